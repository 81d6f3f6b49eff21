#pragma once

// KVTML files and tables for the windows: the editor and the trainer open them as they open a
// lesson file. The file is converted in memory by the converter's rules (as `merkwerk-convert
// FILE out.lek` would write it) into a lesson file's text, which the lesson data then reads.

#include "convert/Formats.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

// The open dialogs' choices: lesson files first (and chosen), then what is converted.
inline const QString kOpenFilesFilter =
    QStringLiteral("Lektionsdateien (*.lek)|*.lek|KVTML-Dateien (*.kvtml)|*.kvtml|"
                   "Tabellen (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|Alle Dateien (*.*)|*.*");

// The converter's format to read the file in, or none for a lesson file. Only a name ending
// in .kvtml, .csv, .tsv or .txt (in any case) is converted, and only when the file's first
// bytes are not a lesson file's: a .kvtml file that does not begin with "<" (after a
// byte-order mark and blanks), or a table that holds "^" (every entry line of a lesson file
// does) or none of tab, ";" and "," is a lesson file as before. A file that cannot be read
// is left to the lesson file's reading and its message.
std::optional<TFormat> ConvertedFormatOf(const std::filesystem::path &path);

struct TConverted {
    std::string text; // a lesson file's bytes
    TNotes notes;     // what the converter has to say, one German line each
};

// Reads the file in that format. EFOpenError when it cannot be read, EConvertError when it
// cannot be converted (with the file, line and column).
TConverted ConvertToLessonText(const std::filesystem::path &path, TFormat from);

// The notes in one text for one box: a line naming the file, then each note on its own line.
std::string ConversionNotesText(const std::filesystem::path &path, const TNotes &notes);
