/*
 * Joins path, index or limit into the German message when an error is constructed and hands the
 * finished string to Exception, so what() returns it without any further formatting.
 */
#include "files/Errors.h"

EListError::EListError(long long index)
    : Exception("Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")")
{}

EFOpenError::EFOpenError(const std::string &path) : Exception("Datei " + path + " kann nicht geöffnet werden")
{}

EFCreateError::EFCreateError(const std::string &path)
    : Exception("Datei " + path + " kann nicht erstellt werden")
{}

EWriteError::EWriteError() : Exception("Stream-Write-Fehler") {}

EFSizeLimitError::EFSizeLimitError(const std::string &path, unsigned long long limit)
    : Exception("Datei " + path + " kann nicht gespeichert werden: größer als die erlaubte Dateigröße (" +
                std::to_string(limit) + " Bytes)")
{}
