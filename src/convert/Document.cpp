/*
 * Packs vocabulary entries into one block of text and cleans incoming text until it fits there.
 * Readers pass raw strings through TIntake, whose Take functions drop or convert characters one at
 * a time and count what they changed; the cleaned pieces then go to TVocabDocument, which joins
 * them with "^" and remembers where each line ends. The counters and the first problems gather in
 * the TIntake object over all calls, so Report and ThrowProblems make sense only once the input
 * has been taken. The remaining functions turn document bytes into text for messages and names.
 */
#include "convert/Document.h"

#include "platform/Win1252.h"

#include <QString>
#include <cstdio>

// The fields must already be free of "^", since nothing is escaped here. "Hund" with the meanings
// "dog" and "hound" and the remark "m" becomes "Hund^dog^hound^m", 16 bytes; without meanings only
// the "^" after the word separates it from the remark.
std::uint32_t TVocabDocument::AddEntry(std::string_view word, const std::vector<std::string> &meanings,
                                       std::string_view remark)
{
    Put(word);
    Put("^");
    for (const std::string &m : meanings) {
        Put(m);
        Put("^");
    }
    Put(remark);
    FStarts.push_back(FLines.size());
    // FStarts begins with a single 0 and gains one end per entry, so after the first entry it
    // holds two values and the number returned is 0.
    return static_cast<std::uint32_t>(FStarts.size() - 2);
}

// The line is stored unchecked, so it must already keep the document's rules. It must not point
// into this document's own text, because growing the block may move that text before it is copied.
std::uint32_t TVocabDocument::AddEntryLine(std::string_view line)
{
    Put(line);
    FStarts.push_back(FLines.size());
    return static_cast<std::uint32_t>(FStarts.size() - 2);
}

// The view points into the shared block: adding another entry may move the block and ShortenLines
// rewrites it, so use the view before either happens. The number must be below EntryCount().
std::string_view TVocabDocument::EntryLine(std::uint32_t entry) const
{
    return Text(FStarts[entry], FStarts[entry + 1]);
}

// The views in `out` borrow from `line` and live no longer than it does. The line needs at least
// one "^", which AddEntry always writes. Reusing one `out` for many lines keeps the capacity of
// its vector.
void TVocabDocument::ReadLine(std::string_view line, TEntryView &out)
{
    // The lesson file's entry line: the first "^" ends the word, every further one a meaning.
    out.meanings.clear();
    const std::size_t first = line.find('^');
    out.word = line.substr(0, first);
    std::string_view rest = line.substr(first + 1);
    // Each round cuts one meaning off the front, so what is left after the last "^" is the remark:
    // "dog^hound^m" gives "dog", "hound" and then "m". A line ending in "^" has an empty remark.
    for (std::size_t at = rest.find('^'); at != std::string_view::npos; at = rest.find('^')) {
        out.meanings.push_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    out.remark = rest;
}

// Returns an index rather than a reference, since adding a further lesson may move the vector's
// elements.
std::size_t TVocabDocument::AddLesson(std::string name)
{
    FLessons.push_back({std::move(name), {}});
    return FLessons.size() - 1;
}

// The lead byte carries the top bits and each following byte six more: U+20AC takes the third
// branch and becomes E2 82 AC.
void AppendUtf8(std::string &out, char32_t ch)
{
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

QString DocumentText(TEncoding encoding, std::string_view bytes)
{
    if (encoding == TEncoding::Windows1252)
        return W1252ToQString(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string CodePoint(char32_t ch)
{
    // Room enough for "U+", the eight hex digits a 32-bit value can need, and the closing NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
    return buffer;
}

// The limit counts bytes, not characters, so a text in a non-Latin script is cut after fewer
// letters.
std::string Quoted(std::string_view utf8)
{
    constexpr std::size_t most = 60;
    std::string out = "„";
    if (utf8.size() <= most) {
        out.append(utf8);
    } else {
        // Steps back while the first byte left out is a continuation byte. If a two-byte character
        // starts at 59, byte 60 is its second half, so the cut moves to 59 and the whole character
        // goes.
        std::size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        out.append(utf8.substr(0, cut));
        out.append("…");
    }
    out.append("“");
    return out;
}

// Windows-1252 bytes become UTF-8 before they are quoted, because Quoted looks for character
// boundaries in UTF-8.
std::string QuotedDocumentText(TEncoding encoding, std::string_view bytes)
{
    if (encoding == TEncoding::Utf8)
        return Quoted(bytes);
    return Quoted(W1252ToQString(bytes).toStdString());
}

// Decides the fate of one character: dropped and counted, or written in the document's encoding.
// `afterCr` says whether the input character just before was CR, which `out` can't tell since a CR
// never gets there.
void TIntake::Put(std::string &out, char32_t ch, bool afterCr)
{
    if (ch == '^') {
        ++FCarets;
        return;
    }
    if (ch == '\0') {
        ++FNuls;
        return;
    }
    if (ch == '\r' || ch == '\n') {
        // CR LF counts as one break: the CR is counted and the LF after it is not. A lone LF or a
        // lone CR counts by itself.
        if (!(ch == '\n' && afterCr))
            ++FBreaks;
        return;
    }
    // U+2409 becomes a tab, for example. U+2400, U+240A and U+240D stay as they are, because they
    // would turn into NUL, LF and CR after the tests above that keep these out.
    if (FControlPictures && ch > 0x2400 && ch <= 0x241F && ch != 0x240A && ch != 0x240D)
        ch -= 0x2400;
    if (FEncoding == TEncoding::Utf8) {
        AppendUtf8(out, ch);
        return;
    }
    const char b = W1252FromUnicode(ch);
    // "?" is also the converter's answer for a character the code page lacks, so only a "?" that
    // was not one in the input is a problem. Without FReplace the character is left out of the
    // text and merely recorded.
    if (b == '?' && ch != '?') {
        Problem(ch);
        if (FReplace)
            out.push_back('?');
        return;
    }
    out.push_back(b);
}

std::string TIntake::Take(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = text[i].unicode();
        // ASCII above CR has the same byte in both encodings and needs no counting, so it skips
        // Put. Tabs and the other low control characters take the slower way with CR, LF and NUL.
        if (ch < 0x80 && ch != '^' && ch > '\r') { // the usual case, first
            out.push_back(static_cast<char>(ch));
            continue;
        }
        // Looks at the input, not at `out`, where the CR has already been dropped.
        const bool afterCr = i > 0 && text[i - 1] == QLatin1Char('\r');
        if (QChar::isHighSurrogate(ch) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(static_cast<char16_t>(ch), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(ch)) {
            ch = 0xFFFD; // half a pair is no character
        }
        Put(out, ch, afterCr);
    }
    return out;
}

// Does for UTF-8 what Take does for UTF-16, decoding each character so that Put can treat both
// alike.
std::string TIntake::TakeUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            if (b != '^' && b > '\r')
                out.push_back(static_cast<char>(b));
            else
                Put(out, b, i > 0 && utf8[i - 1] == '\r');
            ++i;
            continue;
        }
        // The readers hand valid UTF-8; anything else stands for U+FFFD.
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // Keeps the payload bits of the lead byte; the loop below adds six per continuation byte.
        // E2 82 AC runs through 0x2, 0x82 and 0x20AC.
        char32_t ch = len == 4 ? b & 0x07 : len == 3 ? b & 0x0F : b & 0x1F;
        // A stray continuation byte has length 1 and fails here, as does a sequence running past
        // the end, so the loop never reads beyond the text.
        bool ok = len > 1 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            ok = (c & 0xC0) == 0x80;
            ch = (ch << 6) | (c & 0x3F);
        }
        Put(out, ok ? ch : 0xFFFD, false);
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still found. A text ending in E2 82 therefore gives two U+FFFD.
        i += ok ? len : 1;
    }
    return out;
}

namespace {

// Removes only the plain space, not tabs or no-break spaces, and returns a view into the same
// text.
QStringView TrimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front() == QLatin1Char(' '))
        s = s.mid(1);
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

} // namespace

// Cuts in three steps: at line breaks, then at `ownSeparator`, then at `split`. Line breaks act as
// separators here and never reach Take, so they are not counted as removed. With `split` ";" the
// text "Hund; Rüde;" gives "Hund" and "Rüde"; the empty last piece is dropped.
std::vector<std::string> TIntake::TakeMeanings(QStringView text, QStringView split, QStringView ownSeparator)
{
    std::vector<std::string> out;
    const auto add = [&](QStringView piece) {
        std::string m = Take(piece);
        // Tested after cleaning, so a piece made only of "^" is dropped as well.
        if (!m.empty())
            out.push_back(std::move(m));
    };
    const auto splitAt = [&](QStringView line) {
        // An empty separator must not reach the loop: it would match at `from` each time and never
        // advance. A line without the separator keeps its outer blanks.
        if (split.isEmpty() || !line.contains(split)) {
            add(line);
            return;
        }
        // The pieces of a split line lose the blanks around the separator: "Hund; Rüde".
        for (qsizetype from = 0;;) {
            const qsizetype at = line.indexOf(split, from);
            add(TrimBlanks(line.mid(from, at < 0 ? -1 : at - from)));
            if (at < 0)
                break;
            from = at + split.size();
        }
    };
    const auto own = [&](QStringView line) {
        if (ownSeparator.isEmpty()) {
            splitAt(line);
            return;
        }
        for (qsizetype from = 0;;) {
            const qsizetype at = line.indexOf(ownSeparator, from);
            splitAt(line.mid(from, at < 0 ? -1 : at - from));
            if (at < 0)
                break;
            from = at + ownSeparator.size();
        }
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        own(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The last line has no break behind it. If the text ends in a break, this passes an empty
    // line, which adds nothing.
    own(text.mid(start));
    return out;
}

namespace {

std::string_view TrimBlanksUtf8(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

// Follows the same steps as TakeMeanings and must be changed together with it, or the same text
// would give different meanings depending on the reader. Searching by bytes can't hit the middle
// of a character, since valid UTF-8 separators start with a lead byte.
std::vector<std::string> TIntake::TakeMeaningsUtf8(std::string_view text, std::string_view split,
                                                   std::string_view ownSeparator)
{
    std::vector<std::string> out;
    const auto add = [&](std::string_view piece) {
        std::string m = TakeUtf8(piece);
        if (!m.empty())
            out.push_back(std::move(m));
    };
    const auto splitAt = [&](std::string_view line) {
        if (split.empty() || line.find(split) == std::string_view::npos) {
            add(line);
            return;
        }
        for (std::size_t from = 0;;) {
            const std::size_t at = line.find(split, from);
            add(TrimBlanksUtf8(
                line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
            if (at == std::string_view::npos)
                break;
            from = at + split.size();
        }
    };
    const auto own = [&](std::string_view line) {
        if (ownSeparator.empty()) {
            splitAt(line);
            return;
        }
        for (std::size_t from = 0;;) {
            const std::size_t at = line.find(ownSeparator, from);
            splitAt(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
            if (at == std::string_view::npos)
                break;
            from = at + ownSeparator.size();
        }
    };
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        own(text.substr(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // `start` is at most `n`, and substr accepts a position equal to the size, so a text ending in
    // a break doesn't throw.
    own(text.substr(start));
    return out;
}

// Counts each problem but keeps details of only the first three, so a bad input costs little
// memory. The place is copied now, so SetWhere and SetPendingEntry must be called before the text
// is taken.
void TIntake::Problem(char32_t ch)
{
    ++FProblemCount;
    if (FProblems.size() < 3)
        FProblems.push_back({FWhere, ch, FPendingEntry});
}

void TIntake::Report(std::vector<std::string> &notes) const
{
    if (FCarets > 0)
        notes.push_back("„^“ entfernt (es trennt in der Lektionsdatei die Felder eines Eintrags): " +
                        std::to_string(FCarets) + "-mal.");
    if (FBreaks > 0)
        notes.push_back(
            "Zeilenumbrüche aus Vokabeln, Bemerkungen oder Lektionsnamen entfernt (ein Eintrag steht "
            "in der Lektionsdatei auf einer Zeile): " +
            std::to_string(FBreaks) + ".");
    if (FNuls > 0)
        notes.push_back("NUL-Zeichen entfernt (NUL beendet eine Lektionsdatei): " + std::to_string(FNuls) +
                        ".");
    // Unreplaced characters are left to ThrowIfProblems, which raises an error instead of a note.
    if (FReplace && FProblemCount > 0)
        notes.push_back(
            std::to_string(FProblemCount) +
            " Zeichen, die eine Lektionsdatei (Windows-1252) nicht halten kann, als „?“ geschrieben.");
}

// `wheres` runs parallel to FProblems, one place for each kept problem. With five problems the
// message gives the count 5, spells out three and ends the list with "; …".
void TIntake::ThrowProblems(const std::string &file, const std::vector<std::string> &wheres) const
{
    std::string message = file + ": " + std::to_string(FProblemCount) +
                          " Zeichen kann eine Lektionsdatei (Windows-1252) nicht halten: ";
    for (std::size_t i = 0; i < FProblems.size(); ++i) {
        if (i > 0)
            message += "; ";
        std::string ch;
        AppendUtf8(ch, FProblems[i].character);
        message += wheres[i] + ": „" + ch + "“ (" + CodePoint(FProblems[i].character) + ")";
    }
    if (FProblemCount > FProblems.size())
        message += "; …";
    message += ". Nichts geschrieben; mit --replace wird „?“ an ihre Stelle geschrieben.";
    throw EConvertError(message);
}

std::string DocumentName(TEncoding encoding, std::string_view utf8)
{
    std::string name;
    if (encoding == TEncoding::Windows1252)
        name = QStringToW1252(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    else
        name.assign(utf8);
    // Runs on the encoded bytes, which works in UTF-8 too, because the bytes of a multi-byte
    // character are all 0x80 or above. Nothing is counted, unlike in TIntake. "a^b" becomes "ab",
    // and a name of only "^" falls back to unnamedLessonName, plain ASCII and thus the same in
    // both encodings.
    std::erase_if(name, [](char c) { return c == '^' || c == '\r' || c == '\n' || c == '\0'; });
    return name.empty() ? std::string(unnamedLessonName) : name;
}
