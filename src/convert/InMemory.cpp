#include "convert/InMemory.h"

#include "convert/Convert.h"
#include "files/ReadFile.h"

#include <string_view>

namespace {

// The first bytes of the file, as many as tell its kind.
std::optional<std::string> head(const std::filesystem::path &path)
{
    TReadFile file;
    if (file.Open(path) != TReadResult::Read)
        return std::nullopt;
    std::string bytes(std::size_t(1) << 16, '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        const long n = file.ReadSome(bytes.data() + have, bytes.size() - have);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

// XML begins with "<", in UTF-8 or UTF-16/32 of either byte order, after a byte-order mark
// and blanks; a lesson file's name line may begin with anything else.
bool looksLikeXml(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    for (const char c : bytes) {
        if (c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xFF' || c == '\xFE')
            continue; // UTF-16/32 bytes and marks around the characters
        return c == '<';
    }
    return false;
}

bool looksLikeTable(std::string_view bytes)
{
    if (bytes.find('^') != std::string_view::npos)
        return false;
    return bytes.find_first_of("\t;,") != std::string_view::npos;
}

} // namespace

std::optional<TFormat> ConvertedFormatOf(const std::filesystem::path &path)
{
    const std::optional<TFormat> format = FormatOfPath(path.string());
    if (!format || *format == TFormat::Lek)
        return std::nullopt;
    const std::optional<std::string> bytes = head(path);
    if (!bytes)
        return std::nullopt;
    const bool converted = *format == TFormat::Kvtml ? looksLikeXml(*bytes) : looksLikeTable(*bytes);
    return converted ? format : std::nullopt;
}

TConverted ConvertToLessonText(const std::filesystem::path &path, TFormat from)
{
    TReadFile file;
    if (file.Open(path) != TReadResult::Read)
        throw EFOpenError(path.string());
    const TSource source{file.Fd(), path.string(), path.stem().string()};
    // Bound for a lesson file, as the converter's own conversion to one; a character the
    // code page lacks is refused (EConvertError), not replaced.
    TVocabDocument doc(TEncoding::Windows1252);
    TIntake intake(TEncoding::Windows1252, false);
    const TReadOptions options;
    TConverted out;
    switch (from) {
    case TFormat::Lek:
        ReadLek(source, doc, options, intake, out.notes);
        break;
    case TFormat::Kvtml:
        ReadKvtml(source, doc, options, intake, out.notes);
        break;
    case TFormat::Csv:
    case TFormat::Tsv:
        ReadCsv(source, doc, options, intake, out.notes, from == TFormat::Tsv);
        break;
    }
    intake.Report(out.notes);
    WriteNotes(doc, TFormat::Lek, out.notes);
    TStringSink sink(out.text);
    WriteLek(doc, sink);
    return out;
}

std::string ConversionNotesText(const std::filesystem::path &path, const TNotes &notes)
{
    std::string text = "Beim Umwandeln von " + path.filename().string() + ":";
    for (const std::string &note : notes)
        text += "\n" + note;
    return text;
}
