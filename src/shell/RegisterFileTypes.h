#pragma once

// The binding of lesson files (".lek") to the program, in the registry below
// HKEY_CLASSES_ROOT and, mirrored from there, on the desktop.

#include "files/Errors.h"

#include <string>

// "Konnte Daten für '%s' nicht setzen", %s the name of the value (empty: the default value).
class ERegistryException : public Exception {
public:
    explicit ERegistryException(const std::string &valueName);
};

// Writes the five keys that bind ".lek" to the executable at path (its bytes, as the file
// system gives them); existing keys keep their other contents, and mirrors the binding onto
// the desktop. Throws ERegistryException when a key, or a desktop file the binding needs,
// cannot be written; the steps before stay written.
void RegisterFileType(const std::string &path);

// Removes ".lek" and "lek_file" with everything below them. Reports nothing.
void UnregisterFileType();
