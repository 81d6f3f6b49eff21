#pragma once

// Files that are replaced whole: the new contents go to a temporary file in the same folder,
// which is then renamed over the old one, so a crash or a full disk never leaves half a file.
// The rules are those of the lesson files (WriteFileSafely), except that nothing is ever
// written in place.

#include <filesystem>
#include <string>
#include <string_view>

// Whether path could be replaced: its folder (or the nearest existing ancestor, when the
// folder is still missing) is writable, and an existing file is a regular file that is not
// read-only. A file without any write permission bit counts as read-only even for root.
bool CanReplaceFile(const std::filesystem::path &path);

// Replaces path with bytes (creating it when missing; the folder must exist). An existing
// file keeps its permissions, extended attributes and access control list; a symbolic link is
// followed, not replaced. False on any failure, and then the old file is unchanged.
bool WriteFileAtomically(const std::filesystem::path &path, std::string_view bytes);

enum class TReadResult { Read, Missing, Unreadable };

// The whole file. Missing: there is no file (or no folder) of that name. Unreadable: it is
// there but cannot be read, or is no regular file (a pipe is never waited for). A caller that
// means to rewrite the file must not replace what it could not read.
TReadResult ReadFileBytes(const std::filesystem::path &path, std::string &bytes);

// ReadFileBytes == Read.
bool ReadWholeFile(const std::filesystem::path &path, std::string &bytes);

// Folders and files the program made for itself carry a mark (an extended attribute), so that
// it can take them away again without touching what was there before it. Where the file
// system keeps no such marks nothing is marked, and nothing is ever taken away.

// Creates folder with every missing ancestor, marking each one it made. False when the folder
// is not there afterwards.
bool CreateOwnFolders(const std::filesystem::path &folder);
// Removes folder, then its ancestors, as long as each is empty and marked as the program's.
void RemoveOwnFolders(const std::filesystem::path &folder);
void MarkAsOwn(const std::filesystem::path &path);
bool IsOwn(const std::filesystem::path &path);
