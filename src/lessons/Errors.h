#pragma once

// The program's one family of errors. Every failure a user can meet is raised as one of
// these; what() is the German message in UTF-8, ready for the general error box.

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

// "Eine Lektion ohne Namen kann nicht gespeichert werden": its empty name line would read back
// as the end of a lesson, and the saved file would no longer load.
class ELessonNameError : public Exception {
public:
    ELessonNameError();
};

// "Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden": the text of a lesson file
// ends at its first NUL byte, so everything behind it would be lost at the next load.
class ENulError : public Exception {
public:
    ENulError();
};
