#pragma once

// Large, deterministic lesson files for measurements: German words (umlauts as Windows-1252
// bytes) with one to four English meanings and now and then a remark.

#include <cstddef>
#include <string>

// The bytes of a lesson file with `lessons` lessons holding `entries` entries in all; the same
// arguments always give the same bytes.
std::string GenerateLessonFile(std::size_t lessons, std::size_t entries, unsigned seed = 1);

// A text that occurs in some of the generated meanings, for the search measurements.
inline const char *const benchSearchText = "tree";
