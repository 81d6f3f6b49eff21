// Reading KVTML: version 2.0 as KDE's vocabulary trainers write it (identifiers for the
// languages, entries with one translation per language, lessons as containers naming their
// entries by id) and version 1.0 of their older releases (<e> entries of an original <o> and
// translations <t>, lessons numbered in <lesson><desc no="N">, an entry's lesson in its m).
// Parsed by expat chunk by chunk, so the XML is never held whole; expat reads no DTD or
// outside entity and bounds entity expansion, and whatever it costs grows with the input.

#include "convert/Formats.h"

#include "platform/Win1252.h"

// Debian's expat is built with DTD support; its header declares the entity guards only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// Streams KVTML through expat into a TVocabDocument in a single pass. Run feeds pieces of input to
// the parser, whose element and text callbacks go through Guard to Start, Characters and End, with
// a stack of tags saying where in the tree the parse stands. An entry is added to the document as
// its element closes, while lessons, references and synonym pairs wait for Finish, since they name
// entries by id. ReadKvtml drives this, and when text said to be UTF-8 proves not to be, it resets
// document, intake and notes and runs a second reader as Windows-1252.
enum class TTag : std::uint8_t {
    Other,
    Kvtml,
    Information,
    Title,
    Identifiers,
    Identifier,
    IdentifierName,
    IdentifierLocale,
    Entries,
    Entry,
    Translation,
    Text,
    Comment,
    Lessons,
    Container,
    ContainerName,
    ContainerEntry,
    Synonyms,
    Pair,
    PairEntry,
    // KVTML 1.0
    V1Lesson,
    V1Desc,
    V1Entry,
    V1Original,
    V1Translation,
};

// Deeper containers than this are no vocabulary; the limit keeps names of bounded length.
constexpr std::size_t maxContainerDepth = 64;
// No vocabulary file has an element with more attributes; expat's cost grows with them.
constexpr std::size_t maxAttributes = 1000;
// Entities may not make the text more than this many times the input (plus a floor for
// small files that use a few for their own convenience).
constexpr std::uint64_t maxExpansion = 8;
// Shared by expat's own guard and by Characters: 10 KiB of input may yield 8 * 10 KiB plus 1 MiB
// of text before the limit bites.
constexpr std::uint64_t expansionFloor = std::uint64_t(1) << 20;
// The two highest values mark slots without an entry, noEntry above skippedEntry, so that a single
// "x >= skippedEntry" tests for both, as FinishMeanings does.
constexpr std::uint32_t noEntry = 0xFFFFFFFF;
constexpr std::uint32_t skippedEntry = 0xFFFFFFFE; // an empty entry of KDE's, left out
// Top bit of a stored reference: set, the rest is an index into the list of names; clear, the
// reference is the id's number itself. PlainNumber takes at most 18 digits, which stay below 2^63,
// so a number cannot set this bit.
constexpr std::uint64_t namedKey = std::uint64_t(1) << 63;

// A lesson container as read. Its references stay unresolved until FinishContainers, because they
// are kept as numbers that TEntryIds can look up once the entries are known.
struct TContainer {
    // Index of the enclosing container in FContainers, -1 for an outermost one. An index and not a
    // pointer, since the vector moves its elements as it grows.
    std::int64_t parent;
    std::string name; // in the document's encoding; empty: none given
    // Values from TEntryIds::Ref in file order; the order becomes that of the lesson's entries.
    std::vector<std::uint64_t> refs;
    // Together with empty refs it marks a pure folder, which becomes no lesson of its own but
    // still lends its name to the lessons inside it.
    bool hasChildren = false;
};

bool Is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The form of std::equal with both ends also compares the lengths, so a mere prefix is not
    // equal. Folding covers A to Z alone and does not depend on the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Looks through expat's attribute array, which alternates name and value and ends with a null
// pointer. The result points into expat's memory and holds only during the current callback, so
// whatever is kept longer must be copied. Null means absent, which differs from an empty value.
const char *Attribute(const char **atts, const char *name)
{
    for (const char **a = atts; *a; a += 2) {
        if (Is(a[0], name))
            return a[1];
    }
    return nullptr;
}

// A number written plainly ("7", not "007" or "+7"), as entry ids are as a rule.
std::optional<std::uint64_t> PlainNumber(std::string_view id)
{
    // Eighteen digits cannot overflow the 64-bit value and leave the top bit free for namedKey.
    // Leading zeros are refused because "7" and "07" are different ids and must not meet in one
    // number; "0" alone is accepted.
    if (id.empty() || id.size() > 18 || (id.size() > 1 && id[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : id) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Where the first byte that is not UTF-8 stands, counted as expat counts (lines from 1, a
// CR LF one break, columns in characters from 1).
class TUtf8Check {
public:
    // The state lives in the fields, so a character cut by the end of one piece is continued by
    // the next call. After the first bad byte nothing more is examined and the position stands.
    void Feed(std::string_view bytes)
    {
        for (const char ch : bytes) {
            if (FBadLine > 0)
                return;
            const auto b = static_cast<unsigned char>(ch);
            if (FNeed > 0) {
                // A wrong continuation byte is reported at the character's start, as FColumn has
                // not yet counted it. In "f\xE4t" the byte E4 announces two more bytes, "t" is not
                // one of them, and column 2 is reported, where E4 stands.
                if (b < FLow || b > FHigh) {
                    Bad();
                    return;
                }
                // The narrowed range holds for the second byte alone; later bytes of the character
                // may be anything from 80 to BF.
                FLow = 0x80;
                FHigh = 0xBF;
                if (--FNeed == 0)
                    ++FColumn;
                continue;
            }
            if (b < 0x80) {
                if (b == '\n') {
                    // The LF of a CR LF finds the line already counted by the CR. FCr is a field
                    // so that this also works when the two bytes fall into different pieces.
                    if (!FCr)
                        ++FLine;
                    FColumn = 0;
                } else if (b == '\r') {
                    ++FLine;
                    FColumn = 0;
                } else {
                    ++FColumn;
                }
                FCr = b == '\r';
                continue;
            }
            FCr = false;
            // C0 and C1 are left out because they could begin only overlong forms of ASCII
            // characters; like stray continuation bytes they end in the last branch.
            if (b >= 0xC2 && b <= 0xDF) {
                FNeed = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                FNeed = 2;
                // After E0 a second byte below A0 would be an overlong form, and after ED one
                // above 9F would encode a surrogate (D800 to DFFF).
                FLow = b == 0xE0 ? 0xA0 : 0x80;
                FHigh = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                FNeed = 3;
                // After F0 a second byte below 90 would be overlong, and after F4 one above 8F
                // would lie beyond 10FFFF.
                FLow = b == 0xF0 ? 0x90 : 0x80;
                FHigh = b == 0xF4 ? 0x8F : 0xBF;
            } else {
                Bad();
                return;
            }
        }
    }
    // To be called once after the last piece: an input that stops inside a character is bad at
    // that character's position.
    void End()
    {
        if (FNeed > 0 && FBadLine == 0)
            Bad();
    }
    // Lines count from 1, so a FBadLine of 0 can stand for "nothing found".
    bool Found() const { return FBadLine > 0; }
    std::uint64_t Line() const { return FBadLine; }
    std::uint64_t Column() const { return FBadColumn; }

private:
    void Bad()
    {
        FBadLine = FLine;
        FBadColumn = FColumn + 1;
    }

    std::uint64_t FLine = 1, FColumn = 0;
    int FNeed = 0;
    unsigned char FLow = 0x80, FHigh = 0xBF;
    bool FCr = false;
    std::uint64_t FBadLine = 0, FBadColumn = 0;
};

// The source's bytes, twice if need be: a file is read again from where it began, standard
// input from what the first reading kept of it.
class TKvtmlInput {
public:
    explicit TKvtmlInput(const TSource &source) : FSource(source)
    {
        // Moving by 0 from the current position tells where the descriptor stands and fails with
        // -1 on a pipe, which decides between seeking back and keeping the bytes. The start need
        // not be offset 0 if something was read from the descriptor before.
        FStart = ::lseek(source.fd, 0, SEEK_CUR);
        FSeekable = FStart >= 0;
    }

    std::size_t Read(char *buffer, std::size_t size)
    {
        if (FReplaying) {
            const std::size_t n = std::min(size, FKept.size() - FReplayAt);
            std::memcpy(buffer, FKept.data() + FReplayAt, n);
            FReplayAt += n;
            return n;
        }
        const std::size_t n = convert_detail::ReadSome(FSource, buffer, size);
        if (!FSeekable)
            FKept.append(buffer, n);
        return n;
    }

    void Rewind()
    {
        if (FSeekable) {
            // lseek returns the new position, so a failure (-1) and a wrong place are caught by
            // the same comparison.
            if (::lseek(FSource.fd, FStart, SEEK_SET) != FStart)
                throw EConvertError(FSource.name + ": kann nicht noch einmal gelesen werden.");
            return;
        }
        FReplaying = true;
        FReplayAt = 0;
    }

private:
    const TSource &FSource;
    off_t FStart = 0;
    bool FSeekable = false;
    bool FReplaying = false;
    std::string FKept;
    std::size_t FReplayAt = 0;
};

enum class TWideCode { None, Utf32Le, Utf32Be };

// UTF-32, which expat does not read, becomes UTF-8 before it gets there.
class TUtf32ToUtf8 {
public:
    explicit TUtf32ToUtf8(TWideCode code) : FBigEndian(code == TWideCode::Utf32Be) {}

    // False at a code unit that is no character.
    bool Convert(std::string_view in, std::string &out)
    {
        // Pieces need not end on a multiple of four bytes. Of a six-byte piece, four become a
        // character and two wait here for the next call.
        FPending.append(in);
        std::size_t at = 0;
        for (; at + 4 <= FPending.size(); at += 4) {
            const auto *p = reinterpret_cast<const unsigned char *>(FPending.data() + at);
            const char32_t ch =
                FBigEndian ? (char32_t(p[0]) << 24 | char32_t(p[1]) << 16 | char32_t(p[2]) << 8 | p[3])
                           : (char32_t(p[3]) << 24 | char32_t(p[2]) << 16 | char32_t(p[1]) << 8 | p[0]);
            // Beyond Unicode's last code point or in the surrogate range there is no character
            // that UTF-8 could encode.
            if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
                return false;
            // The mark is dropped only as the very first character; later on U+FEFF is ordinary
            // text and is passed along.
            if (ch == 0xFEFF && FFirst) {
                FFirst = false;
                continue;
            }
            FFirst = false;
            AppendUtf8(out, ch);
        }
        FPending.erase(0, at);
        return true;
    }
    // To be asked after the last piece: bytes still pending mean that the length was no multiple
    // of four.
    bool Complete() const { return FPending.empty(); }

private:
    bool FBigEndian;
    bool FFirst = true;
    std::string FPending;
};

// Tells UTF-32 by its byte-order mark or by "<" padded with three zero bytes. The little-endian
// patterns would pass for UTF-16 in IsUtf16 as well (FF FE, or "<" and a zero), so a reader that
// finds a wide code here must prefer it. Fewer than four bytes decide nothing.
TWideCode WideCodeOf(std::string_view head)
{
    if (head.size() < 4)
        return TWideCode::None;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
        (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<'))
        return TWideCode::Utf32Be;
    if ((b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
        (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0))
        return TWideCode::Utf32Le;
    return TWideCode::None;
}

// UTF-16 in either order, with a byte-order mark or without (expat knows it by "<").
bool IsUtf16(std::string_view head)
{
    if (head.size() < 2)
        return false;
    const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
    return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || (b0 == 0 && b1 == '<') ||
           (b0 == '<' && b1 == 0);
}

// expat asks here about encodings it does not know itself. Windows-1252 is answered under three
// names with a full table from byte to code point; any other name returns an error, which surfaces
// as an unknown encoding. The forced second reading of ReadKvtml depends on this handler too.
int XMLCALL UnknownEncoding(void *, const XML_Char *name, XML_Encoding *info)
{
    const std::string_view n(name);
    if (!EqualsNoCase(n, "windows-1252") && !EqualsNoCase(n, "cp1252") && !EqualsNoCase(n, "x-cp1252"))
        return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b)
        info->map[b] = W1252ToUnicode(static_cast<unsigned char>(b));
    // With one byte per character the map is enough: there is no multi-byte conversion to call and
    // nothing to release.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

std::string ExpansionLimit()
{
    return "Entitäten vervielfachen den Text über die Grenze hinaus (höchstens das " +
           std::to_string(maxExpansion) +
           "-Fache der Eingabe, mindestens 1 MiB); so arbeitet keine "
           "Vokabeldatei, sie wird nicht gelesen";
}

// expat's message for what is wrong in the XML, in German.
std::string GermanXmlError(XML_Error code)
{
    switch (code) {
    case XML_ERROR_TAG_MISMATCH:
        return "kein wohlgeformtes XML: öffnendes und schließendes Element passen nicht zusammen";
    case XML_ERROR_UNDEFINED_ENTITY:
        return "kein wohlgeformtes XML: eine Entität ist nicht deklariert";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return "kein wohlgeformtes XML: nach dem Ende des Dokuments folgt noch etwas";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return "kein wohlgeformtes XML: ein Attribut steht doppelt";
    case XML_ERROR_BAD_CHAR_REF:
        return "kein wohlgeformtes XML: ungültiger Zeichenverweis";
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return "kein wohlgeformtes XML: die Datei endet mitten im XML";
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return "kein wohlgeformtes XML: die Zeichenkodierung wird nicht unterstützt";
    case XML_ERROR_INVALID_TOKEN:
        return "kein wohlgeformtes XML: ungültiges oder unerwartetes Zeichen";
    case XML_ERROR_SYNTAX:
    case XML_ERROR_MISPLACED_XML_PI:
        return "kein wohlgeformtes XML: unerwartetes Zeichen";
    case XML_ERROR_XML_DECL:
        return "kein wohlgeformtes XML: ungültige XML-Deklaration";
    case XML_ERROR_RECURSIVE_ENTITY_REF:
        return "kein wohlgeformtes XML: Entität verweist auf sich selbst";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        // expat's own guard reports the same text as the count in Characters, so the user sees one
        // message whichever limit is met first.
        return ExpansionLimit();
    case XML_ERROR_NO_MEMORY:
        // Running out of memory is no fault of the file and must not be reported as bad XML.
        // Throwing is possible here because Run calls this after XML_Parse has returned, not from
        // within a callback.
        throw std::bad_alloc();
    default:
        return "kein wohlgeformtes XML";
    }
}

// Entry ids: a plain number finds its entry in a table while it stays near the count of
// entries (as real files count them), any other id through a map; so a file of ten million
// entries costs ten times one of a million.
class TEntryIds {
public:
    // The slot of the entry with this id; noEntry in it when the id is new.
    std::uint32_t &Register(std::string_view id, std::size_t entries)
    {
        if (const auto n = PlainNumber(id)) {
            if (*n < FTable.size())
                return FTable[*n];
            // How far the table may reach: twice the entries so far plus 65536. With no entries
            // yet, id 100 gets a table slot, while id 5000000 goes to the map instead of forcing a
            // table of five million slots.
            const std::uint64_t reach = 2 * std::uint64_t(entries) + (std::uint64_t(1) << 16);
            if (*n < reach) {
                // Growth at least doubles the table up to that reach, so ids counted upwards do
                // not resize it each time: id 100 makes 101 slots, id 101 then makes 202. New
                // slots hold noEntry. Resizing moves the table, so a reference returned earlier
                // must not be used after another call of Register.
                FTable.resize(
                    std::min<std::uint64_t>(reach, std::max<std::uint64_t>(*n + 1, 2 * FTable.size())),
                    noEntry);
                return FTable[*n];
            }
            return FFar.try_emplace(*n, noEntry).first->second;
        }
        return FNamed.try_emplace(std::string(id), noEntry).first->second;
    }

    // A reference kept until the end: the number itself, or the place of its name.
    std::uint64_t Ref(std::string_view id)
    {
        if (const auto n = PlainNumber(id))
            return *n;
        // References have their own list of names, apart from the entries', because a reference
        // may name an id that no entry has. The size passed in is the place the name will take
        // when it is new; a name seen before returns its old place.
        const auto [it, added] = FRefNames.try_emplace(std::string(id), FRefNameList.size());
        // The list points at the map's keys. An unordered_map does not move its nodes when it
        // rehashes, so these pointers stay valid as long as the map keeps the names.
        if (added)
            FRefNameList.push_back(&it->first);
        return namedKey | it->second;
    }

    // Turns a stored reference into an entry number. The answer may also be noEntry for an id
    // without an entry or skippedEntry for a spacer, so callers must test for both before using it
    // as an index.
    std::uint32_t Find(std::uint64_t ref) const
    {
        if (ref & namedKey) {
            const auto it = FNamed.find(*FRefNameList[ref & ~namedKey]);
            return it == FNamed.end() ? noEntry : it->second;
        }
        if (ref < FTable.size())
            return FTable[ref];
        const auto it = FFar.find(ref);
        return it == FFar.end() ? noEntry : it->second;
    }

    // The id as a message shows it: a name in quotes, a number as it stands.
    std::string Text(std::uint64_t ref) const
    {
        return ref & namedKey ? Quoted(*FRefNameList[ref & ~namedKey]) : std::to_string(ref);
    }

private:
    std::vector<std::uint32_t> FTable;
    std::unordered_map<std::uint64_t, std::uint32_t> FFar;
    std::unordered_map<std::string, std::uint32_t> FNamed;
    std::unordered_map<std::string, std::size_t> FRefNames;
    std::vector<const std::string *> FRefNameList;
};

// Reads one document once: Run creates the parser and leaves the parse state behind, so a second
// reading takes a second object. The references given to the constructor must outlive it. Copying
// is barred because the object owns the parser and expat holds its address.
class TKvtmlReader {
public:
    TKvtmlReader(const TSource &source, TKvtmlInput &input, TVocabDocument &doc, const TReadOptions &options,
                 TIntake &intake, TNotes &notes, bool asWindows1252)
        : FSource(source), FInput(input), FDoc(doc), FOptions(options), FIntake(intake), FNotes(notes),
          FAsWindows1252(asWindows1252)
    {
        // A lesson file may hold control bytes that XML cannot; the writer puts their pictures.
        FIntake.SetControlPictures(doc.Encoding() == TEncoding::Windows1252);
    }
    ~TKvtmlReader()
    {
        if (FXml)
            XML_ParserFree(FXml);
    }
    TKvtmlReader(const TKvtmlReader &) = delete;
    TKvtmlReader &operator=(const TKvtmlReader &) = delete;

    // False when a document said to be UTF-8 is not: BadLine and BadColumn say where.
    bool Run()
    {
        std::string chunk(std::size_t(1) << 16, '\0');
        // At least four bytes are needed to recognise UTF-32 by its start, and a pipe may hand
        // over fewer in one read.
        std::size_t n = ReadAtLeast(chunk, 4);
        if (n == 0)
            throw EConvertError(FSource.name + ": die Datei ist leer.");
        const std::string_view head(chunk.data(), n);
        const TWideCode wide = WideCodeOf(head);
        std::optional<TUtf32ToUtf8> utf32;
        if (wide != TWideCode::None)
            utf32.emplace(wide);
        // The check applies to bytes that could be UTF-8. UTF-16 would fail it though expat reads
        // it well, converted UTF-32 is UTF-8 already, and the Windows-1252 reading has nothing to
        // check.
        FCheckUtf8 = !FAsWindows1252 && !utf32 && !IsUtf16(head);
        // An encoding given to expat outranks the one in the XML declaration. That is needed for
        // UTF-32, whose declaration no longer fits the converted bytes, and for the second
        // reading, whose declaration is wrong. With null, expat goes by the declaration.
        Create(FAsWindows1252 ? "windows-1252" : utf32 ? "UTF-8" : nullptr);

        std::string converted;
        bool last = false;
        while (!last) {
            std::string_view bytes(chunk.data(), n);
            // The end shows only as a read of 0 bytes, so the loop makes one more round with an
            // empty piece and tells expat it is the last; that is when a document cut short is
            // reported.
            last = n == 0;
            // Counted before the piece is parsed, because Characters measures the delivered text
            // against it during the parse.
            FConsumed += n;
            if (utf32) {
                converted.clear();
                if (!utf32->Convert(bytes, converted) || (last && !utf32->Complete()))
                    throw EConvertError(FSource.name + ": kein gültiges UTF-32.");
                bytes = converted;
            }
            if (FCheckUtf8) {
                FUtf8.Feed(bytes);
                if (last)
                    FUtf8.End();
            }
            const XML_Status status = XML_Parse(FXml, bytes.data(), static_cast<int>(bytes.size()), last);
            // The order of these checks matters. An exception from a callback also makes XML_Parse
            // fail, so it comes first. Then comes the UTF-8 verdict, since expat would call the
            // same byte merely an invalid token. It has to wait for the parse, as only then is the
            // declared encoding known.
            if (FError)
                std::rethrow_exception(FError);
            if (FUtf8.Found() && DeclaredUtf8())
                return false;
            if (status != XML_STATUS_OK)
                Fail(GermanXmlError(XML_GetErrorCode(FXml)));
            if (last)
                break;
            // Larger pieces as the file grows, up to 1 MiB: expat reads a token cut by a piece's
            // end again from its start, and each piece costs its size twice in memory.
            const std::size_t want =
                std::clamp<std::size_t>(FConsumed / 8, std::size_t(1) << 16, std::size_t(1) << 20);
            if (chunk.size() < want)
                chunk.resize(want);
            n = FInput.Read(chunk.data(), chunk.size());
        }
        // Reached only when expat has accepted the whole document, so lessons are built from
        // complete lists.
        Finish();
        return true;
    }

    std::uint64_t BadLine() const { return FUtf8.Line(); }
    std::uint64_t BadColumn() const { return FUtf8.Column(); }

private:
    // Repeats short reads until the wanted count is there or the input ends; the result may
    // therefore be smaller than asked, and 0 means empty input. It may also be larger, up to the
    // size of the buffer.
    std::size_t ReadAtLeast(std::string &chunk, std::size_t least)
    {
        std::size_t n = 0;
        while (n < least) {
            const std::size_t got = FInput.Read(chunk.data() + n, chunk.size() - n);
            if (got == 0)
                break;
            n += got;
        }
        return n;
    }

    void Create(const char *encoding)
    {
        FXml = XML_ParserCreate(encoding);
        if (!FXml)
            throw std::bad_alloc();
        XML_SetUserData(FXml, this);
        XML_SetParamEntityParsing(FXml, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(FXml, static_cast<float>(maxExpansion));
        XML_SetBillionLaughsAttackProtectionActivationThreshold(FXml, expansionFloor);
        XML_SetUnknownEncodingHandler(FXml, UnknownEncoding, nullptr);
        // A declaration without an encoding leaves FDeclared empty, the same as no declaration;
        // DeclaredUtf8 takes both for UTF-8.
        XML_SetXmlDeclHandler(FXml, [](void *self, const XML_Char *, const XML_Char *encoding, int) {
            static_cast<TKvtmlReader *>(self)->FDeclared = encoding ? encoding : "";
        });
        XML_SetElementHandler(
            FXml,
            [](void *self, const XML_Char *name, const XML_Char **atts) {
                static_cast<TKvtmlReader *>(self)->Guard([&](TKvtmlReader &r) { r.Start(name, atts); });
            },
            [](void *self, const XML_Char *) {
                static_cast<TKvtmlReader *>(self)->Guard([](TKvtmlReader &r) { r.End(); });
            });
        XML_SetCharacterDataHandler(FXml, [](void *self, const XML_Char *s, int len) {
            static_cast<TKvtmlReader *>(self)->Guard(
                [&](TKvtmlReader &r) { r.Characters(std::string_view(s, static_cast<std::size_t>(len))); });
        });
        // When a document refers to an outside DTD, an entity it does not declare is no error for
        // expat but is skipped and told here. Parameter entities belong to the DTD and leave no
        // gap in the text, so they are not counted.
        XML_SetSkippedEntityHandler(FXml, [](void *self, const XML_Char *name, int parameter) {
            if (!parameter)
                static_cast<TKvtmlReader *>(self)->Unresolved(std::string("&") + name + ";");
        });
        XML_SetExternalEntityRefHandler(FXml, [](XML_Parser xml, const XML_Char *, const XML_Char *,
                                                 const XML_Char *systemId, const XML_Char *) {
            static_cast<TKvtmlReader *>(XML_GetUserData(xml))
                ->Unresolved(std::string("SYSTEM ") + Quoted(systemId ? systemId : ""));
            // A return of 0 would make expat give up with an error; this way the parse goes on and
            // the gap appears as a warning.
            return int(XML_STATUS_OK); // read nothing from outside
        });
    }

    // No exception may pass through expat: the first is kept, and the parser stopped.
    template <class F> void Guard(F &&f)
    {
        // expat may still make a callback or two after it was told to stop; they must neither
        // change the state nor replace the first exception.
        if (FError)
            return;
        try {
            f(*this);
        } catch (...) {
            FError = std::current_exception();
            // XML_FALSE stops for good, not for a later resumption. XML_Parse then returns an
            // error, and Run throws the kept exception again outside expat.
            XML_StopParser(FXml, XML_FALSE);
        }
    }

    bool DeclaredUtf8() const { return FDeclared.empty() || EqualsNoCase(FDeclared, "utf-8"); }

    // Stops the reading with the parser's current position; expat counts columns from 0, hence the
    // 1 added. Within a callback the exception is caught by Guard and leaves through Run.
    [[noreturn]] void Fail(const std::string &what) const
    {
        throw EConvertError(FSource.name + ", Zeile " + std::to_string(XML_GetCurrentLineNumber(FXml)) +
                            ", Spalte " + std::to_string(XML_GetCurrentColumnNumber(FXml) + 1) + ": " + what +
                            ".");
    }

    std::uint64_t Line() const { return XML_GetCurrentLineNumber(FXml); }

    void Unresolved(const std::string &what)
    {
        // Every case is counted, but only the first three are kept with their line, which bounds
        // the warning and the memory it takes.
        if (FUnresolved++ < 3)
            FUnresolvedNames.push_back(what + " (Zeile " + std::to_string(Line()) + ")");
    }

    // The elements whose character data is wanted. Child gives nothing but Other inside any of
    // them, so one collected text cannot begin within another.
    static bool Collects(TTag t)
    {
        return t == TTag::Title || t == TTag::IdentifierName || t == TTag::IdentifierLocale ||
               t == TTag::Text || t == TTag::Comment || t == TTag::ContainerName || t == TTag::V1Desc ||
               t == TTag::V1Original || t == TTag::V1Translation;
    }

    // Gives an element its meaning from its parent, since names repeat: "entry" is an entry under
    // <entries>, a reference under <container> and half of a synonym under <pair>. Whatever is
    // unknown becomes Other, and so does everything inside it, which leaves out foreign subtrees
    // whole.
    TTag Child(TTag parent, const char *name) const
    {
        switch (parent) {
        case TTag::Kvtml:
            if (FVersion1)
                return Is(name, "e") ? TTag::V1Entry : Is(name, "lesson") ? TTag::V1Lesson : TTag::Other;
            if (Is(name, "information"))
                return TTag::Information;
            if (Is(name, "identifiers"))
                return TTag::Identifiers;
            if (Is(name, "entries"))
                return TTag::Entries;
            if (Is(name, "lessons"))
                return TTag::Lessons;
            if (Is(name, "synonym"))
                return TTag::Synonyms;
            break;
        case TTag::Information:
            return Is(name, "title") ? TTag::Title : TTag::Other;
        case TTag::Identifiers:
            return Is(name, "identifier") ? TTag::Identifier : TTag::Other;
        case TTag::Identifier:
            return Is(name, "name")     ? TTag::IdentifierName
                   : Is(name, "locale") ? TTag::IdentifierLocale
                                        : TTag::Other;
        case TTag::Entries:
            return Is(name, "entry") ? TTag::Entry : TTag::Other;
        case TTag::Entry:
            return Is(name, "translation") ? TTag::Translation : TTag::Other;
        case TTag::Translation:
            return Is(name, "text") ? TTag::Text : Is(name, "comment") ? TTag::Comment : TTag::Other;
        case TTag::Lessons:
            return Is(name, "container") ? TTag::Container : TTag::Other;
        case TTag::Container:
            if (Is(name, "container"))
                return TTag::Container;
            if (Is(name, "name"))
                return TTag::ContainerName;
            if (Is(name, "entry"))
                return TTag::ContainerEntry;
            break;
        case TTag::Synonyms:
            return Is(name, "pair") ? TTag::Pair : TTag::Other;
        case TTag::Pair:
            return Is(name, "entry") ? TTag::PairEntry : TTag::Other;
        case TTag::V1Lesson:
            return Is(name, "desc") ? TTag::V1Desc : TTag::Other;
        case TTag::V1Entry:
            return Is(name, "o") ? TTag::V1Original : Is(name, "t") ? TTag::V1Translation : TTag::Other;
        default:
            break;
        }
        return TTag::Other;
    }

    void Characters(std::string_view s)
    {
        // All text counts, even what is not collected, since entity expansion costs time anywhere.
        // After 1 MiB of input up to 9 MiB may have been delivered. Plain text stays far below
        // this even when its characters take more bytes in UTF-8 than in the file.
        FDelivered += s.size();
        if (FDelivered > maxExpansion * FConsumed + expansionFloor)
            Fail(ExpansionLimit());
        // expat may deliver one text in several calls, for example around line breaks and
        // entities, so it is appended and used only at the end tag.
        if (FCollectDepth > 0)
            FText.append(s);
    }

    void Start(const char *name, const char **atts)
    {
        std::size_t count = 0;
        while (atts[2 * count])
            ++count;
        if (count > maxAttributes)
            Fail("ein Element hat " + std::to_string(count) + " Attribute, erlaubt sind höchstens " +
                 std::to_string(maxAttributes) + " (so viele hat keine Vokabeldatei)");
        // An empty stack means the outermost element, which decides the version and pushes its own
        // tag.
        if (FStack.empty()) {
            StartDocument(name, atts);
            return;
        }
        const TTag parent = FStack.back();
        const TTag tag = Child(parent, name);
        // Pushed before any early return, for ignored elements too: End pops once for each end
        // tag, and the depths would drift apart otherwise.
        FStack.push_back(tag);
        if (FCollectDepth > 0) {
            // Markup inside a text: its text stays, the markup goes.
            ++FMarkupInText;
            return;
        }
        if (Collects(tag)) {
            // The depth with this element included, 5 for kvtml, entries, entry, translation,
            // text. End knows the text's own end tag by that depth, so <text>a<b>c</b></text>
            // gives "ac".
            FCollectDepth = FStack.size();
            FText.clear();
        }
        if (FVersion1) {
            StartVersion1(tag, name, atts);
            return;
        }
        switch (tag) {
        case TTag::Identifier:
            FIdentifierId = Value(atts, "id");
            FIdentifierName.clear();
            FIdentifierLocale.clear();
            break;
        case TTag::Entry:
            // The first entry settles the languages, so identifiers must stand before the entries
            // to count; later calls do nothing.
            ChooseLanguages();
            // No id and an empty id are kept apart: an entry without one is not registered and
            // cannot be a duplicate.
            FEntryId =
                Attribute(atts, "id") ? std::optional<std::string>(Attribute(atts, "id")) : std::nullopt;
            FEntryLine = Line();
            FWord.clear();
            FMeanings.clear();
            FRemark.clear();
            FEntryHasText = false;
            break;
        case TTag::Translation:
            FTranslationId = Value(atts, "id");
            break;
        case TTag::Container: {
            if (FOpen.size() >= maxContainerDepth)
                Fail("Container sind tiefer als " + std::to_string(maxContainerDepth) +
                     " Ebenen verschachtelt");
            const std::int64_t up = FOpen.empty() ? -1 : static_cast<std::int64_t>(FOpen.back());
            if (up >= 0)
                FContainers[static_cast<std::size_t>(up)].hasChildren = true;
            // The index is noted before the container is added, when the size is still the place
            // it will take.
            FOpen.push_back(FContainers.size());
            FContainers.push_back({up, {}, {}, false});
            break;
        }
        case TTag::ContainerEntry:
            // This tag arises only directly inside a container, so FOpen is not empty here. A
            // missing id becomes a reference to the empty name and is normally counted as unknown
            // at the end.
            FContainers[FOpen.back()].refs.push_back(FIds.Ref(Value(atts, "id")));
            break;
        case TTag::Pair:
            FPairRefs.clear();
            break;
        case TTag::PairEntry:
            FPairRefs.push_back(FIds.Ref(Value(atts, "id")));
            break;
        default:
            break;
        }
    }

    static std::string Value(const char **atts, const char *name)
    {
        const char *v = Attribute(atts, name);
        return v ? v : "";
    }

    void StartDocument(const char *name, const char **atts)
    {
        if (!Is(name, "kvtml"))
            Fail("keine KVTML-Datei: das äußerste Element ist <" + std::string(name) + ">, nicht <kvtml>");
        const char *version = Attribute(atts, "version");
        // Version 1.0 is known by the absence of the attribute, so a file that states "1.0" is
        // refused with the message below.
        FVersion1 = version == nullptr;
        if (version && !Is(version, "2.0"))
            Fail("KVTML-Version " + Quoted(version) +
                 " wird nicht unterstützt, nur 1.0 (ohne Versionsangabe) und 2.0");
        FStack.push_back(TTag::Kvtml);
        if (FVersion1) {
            // In version 1.0 the title is an attribute of the outermost element. The names in the
            // second test are dropped in silence, any other is counted for the closing note.
            for (const char **a = atts; *a; a += 2) {
                if (Is(a[0], "title"))
                    FTitle = a[1];
                else if (!Is(a[0], "encoding") && !Is(a[0], "generator") && !Is(a[0], "cols") &&
                         !Is(a[0], "lines"))
                    NotTaken(std::string("<kvtml ") + a[0] + ">");
            }
        }
    }

    // What KVTML 1.0 holds that a lesson file cannot, counted by kind.
    void NotTaken(const std::string &what) { ++FNotTaken[what]; }

    void StartVersion1(TTag tag, const char *name, const char **atts)
    {
        // Counts the attributes that are not in the given list, so each kind of element states
        // what it uses.
        const auto others = [&](std::initializer_list<const char *> taken) {
            for (const char **a = atts; *a; a += 2) {
                if (Is(a[0], "width"))
                    continue; // a column's width on screen
                bool known = false;
                for (const char *t : taken)
                    known = known || Is(a[0], t);
                if (!known)
                    NotTaken("<" + std::string(name) + " " + a[0] + ">");
            }
        };
        switch (tag) {
        case TTag::V1Lesson:
            others({});
            break;
        case TTag::V1Desc:
            others({"no"});
            FDescNo = Value(atts, "no");
            break;
        case TTag::V1Entry:
            others({"m"});
            ChooseLanguages();
            FEntryLine = Line();
            FEntryLesson = Value(atts, "m");
            FWord.clear();
            FMeanings.clear();
            FRemark.clear();
            FTranslationRemark.clear();
            FTranslationsSeen = 0;
            FEntryHasText = false;
            break;
        case TTag::V1Original:
        case TTag::V1Translation: {
            others({"l", "r"});
            // Languages are numbered by position: the original is "0", the translations "1", "2"
            // and so on in the order they stand in the entry.
            const std::string index =
                tag == TTag::V1Original ? std::string("0") : std::to_string(++FTranslationsSeen);
            const std::string locale = Value(atts, "l");
            const auto is = [&](const std::string &wanted) {
                // A wanted language may be a position or the code in the l attribute. With the
                // defaults "0" and "1", <o> is the word, the first <t> the meanings, and a second
                // <t> gets role -1 and is noted as left out.
                return wanted == index || (!locale.empty() && wanted == locale);
            };
            FV1Role = is(FLanguage0) ? 0 : (FTwoLanguages && is(FLanguage1)) ? 1 : -1;
            if (FV1Role < 0)
                NotTaken(tag == TTag::V1Original ? "<o> einer nicht gewählten Sprache"
                                                 : "weitere Übersetzungen <t>");
            if (const char *r = Attribute(atts, "r"); r && *r) {
                if (FV1Role == 0)
                    FRemark = r;
                else if (FV1Role == 1)
                    FTranslationRemark = r;
                else
                    NotTaken("<" + std::string(name) + " r>");
            }
            break;
        }
        default:
            // The element's own tag is already on the stack, so the parent is the last but one.
            // Only the outermost unknown element is counted, not each one inside it.
            if (FStack[FStack.size() - 2] != TTag::Other) // what lies inside it goes with it
                NotTaken("<" + std::string(name) + ">");
            break;
        }
    }

    void End()
    {
        const TTag tag = FStack.back();
        // Compared before the pop, because FCollectDepth was taken with the element itself on the
        // stack.
        const bool collected = FCollectDepth == FStack.size();
        FStack.pop_back();
        if (FCollectDepth > 0 && !collected)
            return; // the end of markup inside a text
        if (collected)
            FCollectDepth = 0;
        switch (tag) {
        case TTag::Title:
            FTitle = std::move(FText);
            break;
        case TTag::IdentifierName:
            FIdentifierName = std::move(FText);
            break;
        case TTag::IdentifierLocale:
            FIdentifierLocale = std::move(FText);
            break;
        case TTag::Identifier:
            FIdentifiers.push_back({FIdentifierId, FIdentifierName, FIdentifierLocale});
            break;
        case TTag::Text:
            // Asked for every translation, also of languages not taken: an entry with text in any
            // language is no spacer.
            NoteText();
            if (FTranslationId == FLanguage0)
                FWord = std::move(FText);
            else if (FTwoLanguages && FTranslationId == FLanguage1)
                FMeanings = std::move(FText);
            break;
        // A comment on the chosen word's language becomes the remark; comments on other
        // translations are dropped.
        case TTag::Comment:
            if (FTranslationId == FLanguage0)
                FRemark = std::move(FText);
            break;
        case TTag::Entry:
            AddEntry();
            break;
        case TTag::Container:
            FOpen.pop_back();
            break;
        case TTag::ContainerName:
            // A lesson's name belongs to no entry, hence -1. The name is converted at once, so
            // FContainers holds it in the document's encoding.
            FIntake.SetPendingEntry(-1);
            FIntake.SetWhere("Lektion in Zeile " + std::to_string(Line()));
            FContainers[FOpen.back()].name = FIntake.TakeUtf8(FText);
            break;
        case TTag::V1Desc:
            FDescs.emplace_back(FDescNo, std::move(FText));
            break;
        case TTag::V1Original:
        case TTag::V1Translation:
            NoteText();
            if (FV1Role == 0)
                FWord = std::move(FText);
            else if (FV1Role == 1)
                FMeanings = std::move(FText);
            break;
        case TTag::V1Entry:
            // A lesson file's entry has one remark: the original's is preferred, the translation's
            // fills in when there is none, and if both exist the second is counted as not taken.
            if (FRemark.empty())
                FRemark = std::move(FTranslationRemark);
            else if (!FTranslationRemark.empty())
                NotTaken("Bemerkungen der Übersetzung neben einer des Originals");
            // FEntryLessons must run parallel to the document's entries, so a skipped entry adds
            // nothing here; FinishVersion1 uses one index for both.
            if (AddEntry())
                FEntryLessons.push_back(std::move(FEntryLesson));
            break;
        case TTag::Pair:
            // A link needs exactly two entries; a pair with fewer or more is ignored.
            if (FPairRefs.size() == 2)
                FPairs.emplace_back(FPairRefs[0], FPairRefs[1]);
            break;
        default:
            break;
        }
        // A text moved away leaves the string in an unspecified state, and one that was not wanted
        // is still in it; both are cleared here.
        FText.clear();
    }

    // A language for messages: its quoted name, with the locale in brackets if there is one, else
    // the locale alone, else the bare id.
    std::string Describe(const std::string &id) const
    {
        for (const TIdentifier &i : FIdentifiers) {
            if (i.id != id)
                continue;
            if (!i.name.empty())
                return Quoted(i.name) + (i.locale.empty() ? "" : " (" + i.locale + ")");
            if (!i.locale.empty())
                return i.locale;
        }
        return "Kennung " + id;
    }

    // The two languages taken, decided when the first entry begins.
    void ChooseLanguages()
    {
        if (FLanguagesChosen)
            return;
        FLanguagesChosen = true;
        std::string all;
        for (const TIdentifier &i : FIdentifiers)
            all += (all.empty() ? "" : ", ") + i.id + " " + Describe(i.id);
        if (FOptions.languages) {
            FLanguage0 = FOptions.languages->first.toStdString();
            FLanguage1 = FOptions.languages->second.toStdString();
            for (const std::string &wanted : {FLanguage0, FLanguage1}) {
                // Without identifiers, as in version 1.0, there is nothing to check against and
                // the wanted languages are accepted as they are.
                bool found = FIdentifiers.empty();
                for (const TIdentifier &i : FIdentifiers)
                    found = found || i.id == wanted;
                if (!found)
                    Fail("die Sprache " + wanted +
                         " aus --languages gibt es hier nicht (es gibt: " + all.append(")"));
            }
            // Languages chosen by option leave FOwn false, so even the converter's own files are
            // then read by the ordinary rules for meanings.
            return;
        }
        if (FIdentifiers.empty())
            return; // no identifiers given: translations 0 and 1
        FLanguage0 = FIdentifiers[0].id;
        if (FIdentifiers.size() == 1) {
            // Keeps a translation whose id happens to equal the default "1" from being taken as
            // meanings.
            FTwoLanguages = false;
            FNotes.push_back(FSource.name + ": nur eine Sprache (" + Describe(FLanguage0) +
                             "); die Einträge bekommen keine Bedeutungen.");
            return;
        }
        FLanguage1 = FIdentifiers[1].id;
        // Both names must match and there must be exactly two identifiers. FOwn then changes two
        // things: entries without text are kept, and single-line meanings are split late.
        FOwn = FIdentifiers.size() == 2 && FIdentifiers[0].name == convert_detail::ownWordsIdentifier &&
               FIdentifiers[1].name == convert_detail::ownMeaningsIdentifier;
        if (FIdentifiers.size() > 2)
            FNotes.push_back("Warnung: " + FSource.name + ": " + std::to_string(FIdentifiers.size()) +
                             " Sprachen (" + all + "); übernommen werden " + Describe(FLanguage0) +
                             " als Vokabel und " + Describe(FLanguage1) +
                             " als Bedeutungen (andere mit --languages).");
    }

    void NoteText()
    {
        FEntryHasText = FEntryHasText || FText.find_first_not_of(" \t\r\n") != std::string::npos;
    }

    // False when the entry was left out (a repeated id, or one of KDE's empty spacers).
    bool AddEntry()
    {
        // The number the entry will have if it is added, which is also what its id slot will hold.
        const auto index = static_cast<std::uint32_t>(FDoc.EntryCount());
        FIntake.SetWhere(!FEntryId ? "Eintrag in Zeile " + std::to_string(FEntryLine)
                                   : "Eintrag " + *FEntryId);
        FIntake.SetPendingEntry(index);
        std::uint32_t *slot = nullptr;
        if (FEntryId) {
            slot = &FIds.Register(*FEntryId, FDoc.EntryCount());
            // The first entry with an id wins. The id of a skipped spacer counts as taken as well,
            // since its slot holds skippedEntry.
            if (*slot != noEntry) {
                ++FDuplicates;
                if (FDuplicateIds.size() < 3)
                    FDuplicateIds.push_back(*FEntryId + " (Zeile " + std::to_string(FEntryLine) + ")");
                return false;
            }
        }
        if (!FOwn && !FEntryHasText) {
            // KDE's trainers keep empty entries as spacers; a lesson file has no use for them.
            ++FEmptySkipped;
            // Remembering the spacer lets a lesson that names it pass over it in silence instead
            // of reporting an unknown entry.
            if (slot)
                *slot = skippedEntry;
            return false;
        }
        const std::string word = FIntake.TakeUtf8(FWord);
        // Swapping with an empty string gives the memory back, which clear() would not do.
        std::string().swap(FWord);
        std::vector<std::string> meanings;
        // The converter's own single-line text is split at ";" in the end, unless it is one of
        // linked synonyms.
        const bool singleLine = FOwn && FMeanings.find_first_of("\r\n") == std::string::npos;
        // Whether the entry is a linked synonym is not known yet, as the pairs are read
        // separately. The text is therefore stored as one meaning, and FinishMeanings splits it
        // when the links are known.
        if (singleLine) {
            std::string whole = FIntake.TakeUtf8(FMeanings);
            if (!whole.empty())
                meanings.push_back(std::move(whole));
        } else {
            meanings = FIntake.TakeMeaningsUtf8(FMeanings, FSplit);
        }
        std::string().swap(FMeanings); // a text of hundreds of megabytes is held once at a time
        const std::string remark = FIntake.TakeUtf8(FRemark);
        FDoc.AddEntry(word, meanings, remark);
        // One flag for each added entry, pushed right after it, so that the entry's number is its
        // index.
        if (FOwn)
            FSingleLine.push_back(singleLine);
        // The slot is still valid because no other id has been registered since it was obtained.
        if (slot)
            *slot = index;
        return true;
    }

    // Joins the names from the outermost container down to this one. For "Kurs" holding "Tag 1"
    // the result is "Kurs / Tag 1"; an empty part is replaced by unnamedLesson, so the level stays
    // visible. The walk ends at parent -1.
    std::string LessonName(std::size_t c) const
    {
        std::vector<const std::string *> names;
        for (std::int64_t at = static_cast<std::int64_t>(c); at >= 0;
             at = FContainers[static_cast<std::size_t>(at)].parent)
            names.push_back(&FContainers[static_cast<std::size_t>(at)].name);
        std::string name;
        std::reverse(names.begin(), names.end()); // outermost first
        for (const std::string *part : names) {
            if (!name.empty())
                name += " / ";
            name += part->empty() ? std::string(unnamedLesson) : *part;
        }
        return name;
    }

    void Finish()
    {
        // Lessons come first, marking the entries they use; the rest then go into one more lesson.
        // Meanings follow last, because synonyms are merged by their neighbours within finished
        // lessons.
        std::vector<bool> used(FDoc.EntryCount(), false);
        if (FVersion1)
            FinishVersion1(used);
        else
            FinishContainers(used);
        std::vector<std::uint32_t> loose;
        for (std::uint32_t e = 0; e < used.size(); ++e) {
            if (!used[e])
                loose.push_back(e);
        }
        if (!loose.empty()) {
            FIntake.SetPendingEntry(-1);
            FIntake.SetWhere("Titel");
            // The gathering lesson bears the document's title, or a name made from the file's when
            // the title is empty.
            std::string name = FIntake.TakeUtf8(FTitle);
            if (name.empty())
                name = DocumentName(FDoc.Encoding(), FSource.baseName);
            FDoc.Lessons()[FDoc.AddLesson(name)].entries = std::move(loose);
        }
        FinishMeanings();
        if (FEmptySkipped > 0)
            FNotes.push_back(FSource.name +
                             ": leere Einträge (ohne Text in jeder Sprache, wie sie KDEs Trainer als Abstand "
                             "halten) übergangen: " +
                             std::to_string(FEmptySkipped) + ".");
        if (FDuplicates > 0)
            FNotes.push_back("Warnung: " + FSource.name +
                             ": Einträge mit einer schon vergebenen Id übergangen (" +
                             std::to_string(FDuplicates) + "): " + Join(FDuplicateIds, FDuplicates) + ".");
        if (FMarkupInText > 0)
            FNotes.push_back("Warnung: " + FSource.name + ": Auszeichnung in Texten (" +
                             std::to_string(FMarkupInText) +
                             "-mal): ihr Text wurde übernommen, die Auszeichnung nicht.");
        if (FUnresolved > 0)
            FNotes.push_back("Warnung: " + FSource.name + ": Entitäten, die der Umwandler nicht auflöst (" +
                             std::to_string(FUnresolved) +
                             "), fehlen im Text: " + Join(FUnresolvedNames, FUnresolved) + ".");
        if (!FNotTaken.empty()) {
            std::size_t total = 0;
            std::string kinds;
            for (const auto &[what, count] : FNotTaken) {
                total += count;
                kinds += (kinds.empty() ? "" : ", ") + what + " " + std::to_string(count) + "-mal";
            }
            FNotes.push_back("Warnung: " + FSource.name +
                             ": KVTML 1.0, was eine Lektionsdatei nicht hält, nicht übernommen (" +
                             std::to_string(total) + "): " + kinds + ".");
        }
    }

    // The converter's own single-line texts split at ";" (in place: the lines only get
    // shorter), and linked synonyms next to each other in a lesson, of the same word and
    // remark, merged into one entry with all their meanings.
    void FinishMeanings()
    {
        std::unordered_set<std::uint64_t> linked;
        std::vector<bool> paired(FDoc.EntryCount(), false);
        for (const auto &[a, b] : FPairs) {
            const std::uint32_t x = FIds.Find(a), y = FIds.Find(b);
            // Either side may be unknown or a skipped spacer, and both marks lie at or above
            // skippedEntry. An entry linked with itself is no synonym.
            if (x >= skippedEntry || y >= skippedEntry || x == y)
                continue;
            linked.insert(PairKey(x, y));
            // Entries in a pair keep their text whole, whether or not they are merged later.
            paired[x] = paired[y] = true;
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>>().swap(FPairs);
        if (FOwn) {
            TEntryView entry;
            std::vector<std::string_view> pieces;
            // Rebuilds the line as word, each meaning and remark, with "^" between them. A text of
            // "a;b" turns "Wort^a;b^" into "Wort^a^b^". Lines that are not to be split must still
            // be copied to out.
            FDoc.ShortenLines([&](std::uint32_t e, std::string_view line, std::string &out) {
                if (!FSingleLine[e] || paired[e]) {
                    out.assign(line);
                    return;
                }
                TVocabDocument::ReadLine(line, entry);
                if (entry.meanings.empty()) {
                    out.assign(line);
                    return;
                }
                convert_detail::SplitAtSemicolons(entry.meanings[0], pieces);
                out.assign(entry.word);
                out.push_back('^');
                for (const std::string_view m : pieces) {
                    out.append(m);
                    out.push_back('^');
                }
                out.append(entry.remark);
            });
            std::vector<bool>().swap(FSingleLine);
        }
        if (!linked.empty())
            MergeSynonyms(linked);
    }

    static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b)
    {
        // The smaller number goes into the upper half, so a link is found whichever way round it
        // was written: (5, 3) and (3, 5) give the same key.
        return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
    }

    void MergeSynonyms(const std::unordered_set<std::uint64_t> &linked)
    {
        // Builds a second document and swaps it in at the end, since merging removes entries and
        // so changes the numbers of those after them.
        TVocabDocument merged(FDoc.Encoding());
        std::vector<std::uint32_t> moved(FDoc.EntryCount(), noEntry);
        TEntryView first, next;
        std::vector<std::string> meanings;
        for (TVocabDocument::TLesson &lesson : FDoc.Lessons()) {
            std::vector<std::uint32_t> entries;
            const std::vector<std::uint32_t> &old = lesson.entries;
            for (std::size_t j = 0; j < old.size();) {
                TVocabDocument::ReadLine(FDoc.EntryLine(old[j]), first);
                std::size_t k = j + 1;
                meanings.assign(first.meanings.begin(), first.meanings.end());
                // Each entry is compared with its neighbour, so links chain: with 4-5 and 5-6
                // linked, the run 4, 5, 6 becomes one entry though 4 and 6 are not linked. Word
                // and remark must equal those of the first.
                while (k < old.size() && linked.contains(PairKey(old[k - 1], old[k]))) {
                    TVocabDocument::ReadLine(FDoc.EntryLine(old[k]), next);
                    if (next.word != first.word || next.remark != first.remark)
                        break;
                    meanings.insert(meanings.end(), next.meanings.begin(), next.meanings.end());
                    ++k;
                }
                // A run of one is copied as it stands. moved remembers its new number, so an entry
                // listed in several lessons is copied once and shared; a merged run gets a new
                // entry in each lesson where it occurs.
                if (k == j + 1) {
                    std::uint32_t &to = moved[old[j]];
                    if (to == noEntry)
                        to = merged.AddEntryLine(FDoc.EntryLine(old[j]));
                    entries.push_back(to);
                } else {
                    entries.push_back(merged.AddEntry(first.word, meanings, first.remark));
                }
                j = k;
            }
            merged.AddLesson(std::move(lesson.name));
            merged.Lessons().back().entries = std::move(entries);
        }
        FDoc = std::move(merged);
    }

    void FinishContainers(std::vector<bool> &used)
    {
        std::size_t unknown = 0;
        std::vector<std::string> unknownIds;
        for (std::size_t c = 0; c < FContainers.size(); ++c) {
            TContainer &container = FContainers[c];
            // An empty container without children is kept as an empty lesson, and one with both
            // entries and children becomes a lesson beside theirs.
            if (container.refs.empty() && container.hasChildren)
                continue; // only a folder for other containers
            const std::size_t lesson = FDoc.AddLesson(LessonName(c));
            // The reference holds for the loop below because no lesson is added there; a further
            // AddLesson could move the lessons.
            std::vector<std::uint32_t> &entries = FDoc.Lessons()[lesson].entries;
            entries.reserve(container.refs.size());
            for (const std::uint64_t ref : container.refs) {
                const std::uint32_t e = FIds.Find(ref);
                if (e == skippedEntry)
                    continue;
                if (e == noEntry) {
                    ++unknown;
                    if (unknownIds.size() < 3)
                        unknownIds.push_back(
                            QuotedDocumentText(FDoc.Encoding(), FDoc.Lessons()[lesson].name) +
                            " nennt Eintrag " + FIds.Text(ref));
                    continue;
                }
                entries.push_back(e);
                used[e] = true;
            }
            // Frees each list as soon as it is resolved, so references and lesson entries are not
            // both held in full.
            std::vector<std::uint64_t>().swap(container.refs);
        }
        if (unknown > 0)
            FNotes.push_back("Warnung: " + FSource.name +
                             ": Verweise auf Einträge, die es nicht gibt, übergangen (" +
                             std::to_string(unknown) + "): " + Join(unknownIds, unknown) + ".");
    }

    // Lessons in the order the file describes them, each named as described; an entry's m
    // names its lesson by number ("0" or none: no lesson).
    void FinishVersion1(std::vector<bool> &used)
    {
        std::map<std::string, std::size_t> byNumber;
        for (auto &[no, name] : FDescs) {
            FIntake.SetPendingEntry(-1);
            FIntake.SetWhere("Lektion " + no);
            std::string taken = FIntake.TakeUtf8(name);
            if (taken.empty())
                taken = "Lektion " + no;
            const std::size_t lesson = FDoc.AddLesson(taken);
            // Numbers are compared as text. If two descriptions share one, both become lessons,
            // but the entries go to the first.
            byNumber.try_emplace(no, lesson);
        }
        for (std::uint32_t e = 0; e < FEntryLessons.size() && e < FDoc.EntryCount(); ++e) {
            const std::string &m = FEntryLessons[e];
            if (m.empty() || m == "0")
                continue;
            auto it = byNumber.find(m);
            // A number without a description gets a lesson at its first use and is remembered, so
            // further entries join it. Such lessons follow the described ones.
            if (it == byNumber.end())
                it = byNumber.emplace(m, FDoc.AddLesson(DocumentName(FDoc.Encoding(), "Lektion " + m))).first;
            FDoc.Lessons()[it->second].entries.push_back(e);
            used[e] = true;
        }
    }

    static std::string Join(const std::vector<std::string> &items, std::size_t total)
    {
        std::string out;
        for (const std::string &s : items)
            out += (out.empty() ? "" : ", ") + s;
        // The callers keep at most three items but count all: with 5 cases the text is the first
        // three and an ellipsis.
        if (total > items.size())
            out += ", …";
        return out;
    }

    struct TIdentifier {
        std::string id, name, locale;
    };

    const TSource &FSource;
    TKvtmlInput &FInput;
    TVocabDocument &FDoc;
    const TReadOptions &FOptions;
    TIntake &FIntake;
    TNotes &FNotes;
    bool FAsWindows1252;
    // Initialised from FOptions, so it must stay declared after it: members are set up in the
    // order of their declaration.
    std::string FSplit = FOptions.split.toStdString();
    XML_Parser FXml = nullptr;
    std::exception_ptr FError;
    std::string FDeclared;
    bool FCheckUtf8 = false;
    TUtf8Check FUtf8;
    // Bytes taken from the input, as they were before any conversion, and bytes of text handed
    // over by expat; Characters weighs one against the other.
    std::uint64_t FConsumed = 0, FDelivered = 0;

    // One tag for each open element, ignored ones included.
    std::vector<TTag> FStack;
    std::size_t FCollectDepth = 0; // the depth of the element whose text is collected; 0: none
    std::string FText;
    std::size_t FMarkupInText = 0;
    std::size_t FUnresolved = 0;
    std::vector<std::string> FUnresolvedNames;
    bool FVersion1 = false;

    std::string FTitle;
    std::vector<TIdentifier> FIdentifiers;
    std::string FIdentifierId, FIdentifierName, FIdentifierLocale;
    bool FLanguagesChosen = false;
    bool FTwoLanguages = true;
    // The defaults serve files without identifiers, where translations are known by position
    // alone.
    std::string FLanguage0 = "0";
    std::string FLanguage1 = "1";

    std::optional<std::string> FEntryId;
    std::string FTranslationId, FWord, FMeanings, FRemark;
    std::uint64_t FEntryLine = 0;
    TEntryIds FIds;
    std::size_t FDuplicates = 0;
    std::vector<std::string> FDuplicateIds;

    std::vector<TContainer> FContainers;
    // Indexes into FContainers of the containers now open, innermost last.
    std::vector<std::size_t> FOpen;

    bool FOwn = false;             // written by the converter: its identifiers' names
    std::vector<bool> FSingleLine; // own entries whose meanings' text had no line break
    bool FEntryHasText = false;
    std::size_t FEmptySkipped = 0;
    std::vector<std::uint64_t> FPairRefs;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> FPairs;

    // KVTML 1.0
    std::string FDescNo, FEntryLesson, FTranslationRemark;
    std::vector<std::pair<std::string, std::string>> FDescs;
    std::vector<std::string> FEntryLessons;
    int FTranslationsSeen = 0;
    int FV1Role = -1; // 0: the word, 1: the meanings, -1: not taken
    // A sorted map, so the kinds appear in the closing note in a fixed order, whatever their order
    // in the file.
    std::map<std::string, std::size_t> FNotTaken;
};

} // namespace

void ReadKvtml(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
               TNotes &notes)
{
    TKvtmlInput input(source);
    // Taken before the reader is made, because its constructor already changes the intake and a
    // failed first reading may have left problems in it.
    const TIntake freshIntake = intake;
    const std::size_t notesBefore = notes.size();
    bool read;
    std::uint64_t badLine = 0, badColumn = 0;
    {
        // The inner block ends the first reader's life, so its parser and texts are freed before a
        // second one starts.
        TKvtmlReader reader(source, input, doc, options, intake, notes, false);
        read = reader.Run();
        badLine = reader.BadLine();
        badColumn = reader.BadColumn();
    }
    if (!read) {
        // Said to be UTF-8 and is not: what such a file holds is nearly always Windows-1252.
        doc = TVocabDocument(doc.Encoding());
        intake = freshIntake;
        // Drops what the abandoned reading noted but keeps the notes the caller already had.
        notes.resize(notesBefore);
        notes.push_back("Warnung: " + source.name + ": als UTF-8 angegeben, aber Zeile " +
                        std::to_string(badLine) + ", Spalte " + std::to_string(badColumn) +
                        " ist kein gültiges UTF-8; die Datei wurde als Windows-1252 gelesen.");
        input.Rewind();
        TKvtmlReader again(source, input, doc, options, intake, notes, true);
        // The result needs no test: with Windows-1252 forced, the UTF-8 check is off, so Run
        // either returns true or throws.
        again.Run();
    }
    // Comes after the reading because the callback searches the finished lessons. It names the
    // first one that lists the entry, as an entry may stand in several.
    intake.ThrowIfProblems(source.name, [&doc](std::uint32_t entry) {
        for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
            for (const std::uint32_t e : lesson.entries) {
                if (e == entry)
                    return "Lektion " + QuotedDocumentText(doc.Encoding(), lesson.name);
            }
        }
        return std::string("ohne Lektion");
    });
}
