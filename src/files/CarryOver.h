#pragma once

// What a new file takes over from the old one it replaces: owner and group, extended
// attributes and the access control list.

#include <filesystem>

#include <sys/stat.h>

// Gives the file open at fd the owner and group of `old`, or the group alone where that is
// all that differs (a user may give a file any group they belong to). False when the file
// would change hands: then the save must not replace the old one by it.
bool KeepOwner(int fd, const struct stat &old);

// Gives the file open at fd the extended attributes of the file at `from`, the access control
// list (an attribute too) included. False when one could not be carried over.
bool CopyAttributes(const std::filesystem::path &from, int fd);
