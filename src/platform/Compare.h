#pragma once

// Comparisons of Windows-1252 text.

#include <string>
#include <string_view>

// Equal without regard to letter case, by the collation of the user's locale (secondary
// strength: accents count, case does not; "Straße" equals "STRASSE"). Nothing is trimmed.
bool AnsiSameText(const std::string &a, const std::string &b);
// A key for the same comparison: two texts have equal keys exactly when AnsiSameText finds
// them equal, so many texts are matched through a table instead of pair by pair.
std::string AnsiSameTextKey(const std::string &text);

// Chooses the locale AnsiSameText collates by (an ICU locale name, "" for the root
// collation). The program never calls it; the user's locale is taken by default.
void SetCollationLocale(const char *localeName);

// Equal letter by letter without regard to case (each Windows-1252 character upper-cased on
// its own, no collation): how section, key and registry key names match.
bool SameNameIgnoreCase(std::string_view a, std::string_view b);
