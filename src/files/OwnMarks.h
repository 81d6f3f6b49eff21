#pragma once

// Folders and files the program made for itself carry a mark (an extended attribute), so that
// it can take them away again without touching what was there before it. Where the file
// system keeps no such marks nothing is marked, and nothing is ever taken away.

#include <filesystem>

// Creates folder with every missing ancestor, marking each one it made. False when the folder
// is not there afterwards; then the folders this call made are gone again.
bool CreateOwnFolders(const std::filesystem::path &folder);
// Removes folder, then its ancestors, as long as each is empty and marked as the program's.
void RemoveOwnFolders(const std::filesystem::path &folder);
void MarkAsOwn(const std::filesystem::path &path);
bool IsOwn(const std::filesystem::path &path);
