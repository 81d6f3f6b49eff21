#pragma once

// The program's one family of errors. Every failure a user can meet is raised as one of
// these (or a class derived from `Exception` in the layer that raises it); what() is the
// German message in UTF-8, ready for the general error box.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Der Index der Liste überschreitet das Maximum (%d)"
class EListError : public Exception {
public:
    explicit EListError(long long index);
};

// "Datei %s kann nicht geöffnet werden"
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string &path);
};

// "Datei %s kann nicht erstellt werden"
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string &path);
};

// "Stream-Write-Fehler"
class EWriteError : public Exception {
public:
    EWriteError();
};

// "Datei %s kann nicht gespeichert werden: größer als die erlaubte Dateigröße (%d Bytes)"
class EFSizeLimitError : public Exception {
public:
    EFSizeLimitError(const std::string &path, unsigned long long limit);
};
