#pragma once

// One conversion from an input file to an output file, each in one of the converter's
// formats; the command merkwerk-convert parses its arguments into TConvertOptions and reports
// what Convert returns or raises.

#include "convert/Formats.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Wrong use of the command (a format that cannot be told, an unknown option): the message
// is followed by a hint to --help.
class EUsageError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

struct TConvertOptions {
    std::string input, output; // "-": standard input or output
    std::optional<TFormat> from, to;
    std::string split; // UTF-8; empty: meanings are split at line breaks only
    bool replace = false;
    bool force = false;
    std::optional<std::pair<std::string, std::string>> languages;
    std::optional<bool> header; // CSV and TSV: --header, --no-header; else detected
    TKvtmlOptions kvtml;        // --meanings, --locale
};

// "lek", "kvtml", "csv", "tsv" and "txt" (tab-separated, as "tsv").
std::optional<TFormat> FormatNamed(std::string_view name);
std::optional<TFormat> FormatOfPath(std::string_view path);

struct TConvertResult {
    TNotes notes; // warnings and what was changed, one German line each
    std::size_t lessons = 0;
    std::size_t entries = 0;
};

// Reads the input whole, then writes the output through the program's safe writer (or to
// standard output). Raises EConvertError, and then nothing was written.
TConvertResult Convert(const TConvertOptions &options);
