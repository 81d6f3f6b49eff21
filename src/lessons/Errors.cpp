#include "lessons/Errors.h"

EListError::EListError(long long index)
    : Exception("Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")")
{}

EFOpenError::EFOpenError(const std::string &path) : Exception("Datei " + path + " kann nicht geöffnet werden")
{}

EFCreateError::EFCreateError(const std::string &path)
    : Exception("Datei " + path + " kann nicht erstellt werden")
{}

EWriteError::EWriteError() : Exception("Stream-Write-Fehler") {}

ELessonNameError::ELessonNameError() : Exception("Eine Lektion ohne Namen kann nicht gespeichert werden") {}

ENulError::ENulError() : Exception("Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden") {}
