#pragma once

// Files that are replaced whole: the new contents go to a temporary file in the same folder,
// which is then renamed over the old one, so a crash or a full disk never leaves half a file.

#include <filesystem>
#include <string>
#include <string_view>

// Whether path could be replaced: its folder (or the nearest existing ancestor, when the
// folder is still missing) is writable, and an existing file is a regular file that is not
// read-only. A file without any write permission bit counts as read-only even for root.
bool CanReplaceFile(const std::filesystem::path &path);

// Replaces path with bytes (creating it when missing; the folder must exist). An existing
// file keeps its permissions; a symbolic link is followed, not replaced. False on any failure,
// and then the old file is unchanged.
bool WriteFileAtomically(const std::filesystem::path &path, std::string_view bytes);

// The whole file, or false when it is missing or cannot be read.
bool ReadWholeFile(const std::filesystem::path &path, std::string &bytes);
