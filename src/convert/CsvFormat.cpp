// Comma- or semicolon-separated values as spreadsheets write them (RFC 4180: quoted cells may
// hold separators, quotes and line breaks), and tab-separated text without quoting.
// Columns: word, meanings (one per line of the cell), remark, lesson.

#include "convert/Formats.h"

#include "platform/Win1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// text is what callers read. For a plain cell it views the input text, for a quoted one the
// field's own unquoted string. Copying or moving a quoted field once Next has set the view can
// leave it pointing at the old string, so fields are read in place.
struct TField {
    std::string_view text;
    bool quoted = false;
    std::string unquoted; // a quoted cell's text without its quotes
};

// One pass over the text (UTF-8), record by record.
class TRecordReader {
public:
    // Text and file name are not copied: both must outlive the reader, and the text also the
    // fields handed out. With quoting off, as for TSV, a quote is a character like any other.
    TRecordReader(std::string_view text, char separator, bool quoting, const std::string &file)
        : FText(text), FSeparator(separator), FQuoting(quoting), FFile(file)
    {}

    // Next is to be called only while this is false; at the end it would still deliver one empty
    // cell. A line break closing the text leaves no further record, so "a;b" with a line feed
    // after it is one record, not two.
    bool AtEnd() const { return FAt >= FText.size(); }
    // The line on which the record last read begins, for messages; FLine has by then moved past
    // it, and further still if a quoted cell held line breaks.
    std::size_t Line() const { return FRecordLine; }

    // Reads the next record into `fields`.
    void Next(std::vector<TField> &fields)
    {
        fields.clear();
        FRecordLine = FLine;
        const std::size_t n = FText.size();
        for (;;) {
            TField field;
            // Only a quote as the cell's first character opens quoting; one further in stays text,
            // so the cell 5" Rohr is kept as it stands. ReadQuoted leaves FAt behind the closing
            // quote, and the scan below goes on from there.
            if (FQuoting && FAt < n && FText[FAt] == '"')
                ReadQuoted(field);
            const std::size_t start = FAt;
            while (FAt < n && FText[FAt] != FSeparator && FText[FAt] != '\r' && FText[FAt] != '\n')
                ++FAt;
            // For "ab"c ReadQuoted has delivered ab and the scan found c, which makes the cell
            // abc.
            if (field.quoted) {
                // Spreadsheets write nothing between the closing quote and the separator; what a
                // hand may have put there belongs to the cell.
                field.unquoted.append(FText.substr(start, FAt - start));
            } else {
                field.text = FText.substr(start, FAt - start);
            }
            fields.push_back(std::move(field));
            // A separator means that another cell follows, even an empty one: with a comma as
            // separator, "a," is read as two cells.
            if (FAt < n && FText[FAt] == FSeparator) {
                ++FAt;
                continue;
            }
            // CR LF, a lone CR and a lone LF each end one record. Of two line breaks in a row the
            // second is left standing and forms a record with one empty cell.
            if (FAt < n && FText[FAt] == '\r')
                ++FAt;
            if (FAt < n && FText[FAt] == '\n')
                ++FAt;
            ++FLine;
            break;
        }
        // A quoted cell's view points into its own string, which moved with the field.
        for (TField &f : fields) {
            if (f.quoted)
                f.text = f.unquoted;
        }
    }

private:
    // Called with FAt on the opening quote. Takes the text from quote to quote: a doubled quote
    // adds one quote to the cell and goes on, a single one ends it. The cell "a""b" is thus put
    // together from a, a quote and b.
    void ReadQuoted(TField &field)
    {
        // Kept because FLine moves on with the line breaks inside the cell, while the message has
        // to name the place of the opening quote.
        const std::size_t line = FLine;
        const std::size_t opening = FAt;
        field.quoted = true;
        ++FAt;
        const std::size_t n = FText.size();
        for (;;) {
            const std::size_t quote = FText.find('"', FAt);
            if (quote == std::string_view::npos)
                throw EConvertError(FFile + ", Zeile " + std::to_string(line) + ", Spalte " +
                                    std::to_string(Column(opening)) +
                                    ": das Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.");
            const std::string_view piece = FText.substr(FAt, quote - FAt);
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const std::size_t next = FAt + i + 1;
                // CR LF is counted once, at its LF; a CR counts by itself only when no LF follows.
                // The next character is looked up in the whole text, since the piece may end at
                // the CR.
                if (piece[i] == '\n' || (piece[i] == '\r' && !(next < n && FText[next] == '\n')))
                    ++FLine;
            }
            field.unquoted.append(piece);
            FAt = quote + 1;
            if (FAt < n && FText[FAt] == '"') {
                field.unquoted.push_back('"');
                ++FAt;
                continue;
            }
            return;
        }
    }

    // Columns count characters, not bytes; counted only for a message.
    std::size_t Column(std::size_t at) const
    {
        // Finds the line break before the position. At 0 the subtraction would wrap round to the
        // largest value and search the whole text, hence the case of its own.
        const std::size_t before = at == 0 ? std::string_view::npos : FText.find_last_of("\r\n", at - 1);
        std::size_t column = 1;
        // Continuation bytes of UTF-8 add nothing. If a line starts with ü, a comma and a quote,
        // the quote is at byte 3 of the line, but ü counts once and the comma once, which gives
        // column 3 counted from 1.
        for (std::size_t i = before == std::string_view::npos ? 0 : before + 1; i < at; ++i)
            column += (static_cast<unsigned char>(FText[i]) & 0xC0) != 0x80;
        return column;
    }

    std::string_view FText;
    char FSeparator;
    bool FQuoting;
    const std::string &FFile;
    std::size_t FAt = 0;
    std::size_t FLine = 1;
    std::size_t FRecordLine = 1;
};

// Comma or semicolon: whichever the first record holds more of outside quotes.
char DetectSeparator(std::string_view text)
{
    // A doubled quote switches the state twice and so leaves it as it was. The record a,b;c;d
    // holds one comma and two semicolons and gives the semicolon; a tie, or a record with neither,
    // gives the comma.
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n')
            break;
        else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// The columns a row may hold, and the names a spreadsheet's header gives them.
enum TColumn : std::size_t { WordColumn, MeaningsColumn, RemarkColumn, LessonColumn, columnCount };

std::optional<TColumn> ColumnNamed(std::string_view cell)
{
    static const std::vector<std::pair<std::string_view, TColumn>> names = {
        {"vokabel", WordColumn},
        {"vokabeln", WordColumn},
        {"wort", WordColumn},
        {"deutsch", WordColumn},
        {"begriff", WordColumn},
        {"front", WordColumn},
        {"word", WordColumn},
        {"term", WordColumn},
        {"vorderseite", WordColumn},
        {"bedeutungen", MeaningsColumn},
        {"bedeutung", MeaningsColumn},
        {"übersetzung", MeaningsColumn},
        {"englisch", MeaningsColumn},
        {"back", MeaningsColumn},
        {"translation", MeaningsColumn},
        {"meaning", MeaningsColumn},
        {"meanings", MeaningsColumn},
        {"rückseite", MeaningsColumn},
        {"bemerkung", RemarkColumn},
        {"notiz", RemarkColumn},
        {"kommentar", RemarkColumn},
        {"note", RemarkColumn},
        {"notes", RemarkColumn},
        {"comment", RemarkColumn},
        {"remark", RemarkColumn},
        {"lektion", LessonColumn},
        {"kapitel", LessonColumn},
        {"lesson", LessonColumn},
        {"chapter", LessonColumn},
    };
    // Lowered through QString rather than byte by byte, so that "Übersetzung" finds its entry too;
    // blanks around the name are dropped. New names in the list must be in lower case, or they
    // never match.
    std::string lower =
        QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())).trimmed().toLower().toStdString();
    for (const auto &[name, column] : names) {
        if (lower == name)
            return column;
    }
    return std::nullopt;
}

// Where each cell of a row goes: by position, or as a header row names them.
struct TColumnMap {
    // HeaderMap puts in one place per cell of the header row; a place without a value is a header
    // cell left empty.
    std::vector<std::optional<TColumn>> of; // per cell; empty: by position
    bool header = false;
};

// A first row that names its columns: every cell with something in it is a column's name,
// no column is named twice, and at least two are named.
std::optional<TColumnMap> HeaderMap(const std::vector<TField> &fields)
{
    TColumnMap map;
    map.header = true;
    bool seen[columnCount] = {};
    std::size_t named = 0;
    for (const TField &f : fields) {
        // An empty cell keeps its place so that later columns do not shift: Wort;;Lektion gives
        // word, none, lesson. A quoted empty cell goes on to ColumnNamed, matches nothing there
        // and makes the row an ordinary one.
        if (f.text.empty() && !f.quoted) {
            map.of.emplace_back();
            continue;
        }
        const auto column = ColumnNamed(f.text);
        // One unknown or repeated name is enough to make the row no header. Synonyms count as
        // repeats: Wort;Term names the word column twice.
        if (!column || seen[*column])
            return std::nullopt;
        seen[*column] = true;
        ++named;
        map.of.push_back(column);
    }
    // One name alone does not decide it, as a list with a single column may well begin with the
    // entry "Wort".
    if (named < 2)
        return std::nullopt;
    return map;
}

// Expects the very row the map was made from, so that index i means the same cell in both.
// csvHeader is indexed by TColumn and has to keep that order; the user sees columns counted from
// 1.
std::string DescribeColumns(const TColumnMap &map, const std::vector<TField> &header)
{
    std::string out;
    for (std::size_t i = 0; i < map.of.size(); ++i) {
        if (!map.of[i])
            continue;
        out += (out.empty() ? "" : ", ") + std::string("Spalte ") + std::to_string(i + 1) + " " +
               Quoted(std::string(header[i].text)) + " → " + csvHeader[*map.of[i]];
    }
    return out;
}

// Strict on purpose of its caller's choice: ReadText falls back to Windows-1252 on false, so a
// single malformed sequence decides for the whole text.
bool ValidUtf8(std::string_view s)
{
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t need;
        // Bounds for the first continuation byte, narrowed below for four lead bytes: after E0 and
        // F0 they shut out overlong forms, after ED surrogates, after F4 values beyond U+10FFFF.
        // Later bytes take the full range.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The last continuation byte sits at i + need, and that index must lie within the text: a
        // C3 as the final byte has i + 1 equal to n and fails.
        if (i + need >= n)
            return false;
        for (std::size_t k = 1; k <= need; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return false;
        }
        i += need + 1;
    }
    return true;
}

// The input as UTF-8: as it is, without a byte-order mark; UTF-16 with one is converted;
// anything else not UTF-8 is taken as Windows-1252 (as spreadsheets export it). A NUL is
// refused where it stands: no text table holds one, and standard input may never end.
std::string ReadText(const TSource &source, TNotes &notes)
{
    std::string bytes;
    // These serve the NUL message only. lineStart is an offset into the whole input, so a line may
    // run across several chunks.
    std::size_t line = 1, lineStart = 0;
    bool utf16 = false, first = true;
    ReadChunks(source, [&](std::string_view chunk) {
        if (first) {
            first = false;
            utf16 = chunk.size() >= 2 && ((chunk[0] == '\xFF' && chunk[1] == '\xFE') ||
                                          (chunk[0] == '\xFE' && chunk[1] == '\xFF'));
        }
        // UTF-16 holds a zero byte in each ASCII character, so there the search for NUL has to
        // wait until the text is decoded.
        if (!utf16) {
            // The set is given its length of 2; built from the bare literal it would end before
            // the NUL and hold only the line feed.
            for (std::size_t at = chunk.find_first_of(std::string_view("\n\0", 2));
                 at != std::string_view::npos;
                 at = chunk.find_first_of(std::string_view("\n\0", 2), at + 1)) {
                if (chunk[at] == '\n') {
                    ++line;
                    lineStart = bytes.size() + at + 1;
                    continue;
                }
                throw EConvertError(source.name + ", Zeile " + std::to_string(line) + ", Spalte " +
                                    std::to_string(bytes.size() + at - lineStart + 1) +
                                    ": ein NUL-Zeichen; eine Tabelle als Text enthält keines (ist es eine "
                                    "Tabellenkalkulationsdatei statt CSV?).");
            }
        }
        bytes.append(chunk);
    });
    if (utf16) {
        const bool little = bytes[0] == '\xFF';
        // The mark has told the byte order and is left out. units only views bytes, so the
        // decoding into text must be finished before bytes is freed.
        const QByteArrayView units(bytes.data() + 2, static_cast<qsizetype>(bytes.size() - 2));
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder(units);
        std::string().swap(bytes);
        if (text.contains(QChar(u'\0')))
            throw EConvertError(source.name + ": ein NUL-Zeichen; eine Tabelle als Text enthält keines.");
        return text.toStdString();
    }
    // The mark is dropped on both ways out below; left in, it would stick to the first cell and
    // keep a header's first name from being recognised.
    const std::size_t skip = std::string_view(bytes).starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const bool valid = ValidUtf8(std::string_view(bytes).substr(skip));
    if (valid) {
        bytes.erase(0, skip);
        return bytes;
    }
    notes.push_back(source.name + ": kein gültiges UTF-8, als Windows-1252 gelesen.");
    std::string out;
    // Bytes from 0x80 up take two or three bytes in UTF-8. The extra eighth is room for them; the
    // string grows by itself if there are more.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = skip; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else
            AppendUtf8(out, W1252ToUnicode(b));
    }
    return out;
}

} // namespace

void ReadCsv(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes, bool tabs)
{
    const std::string text = ReadText(source, notes);
    const char separator = tabs ? '\t' : DetectSeparator(text);
    TRecordReader records(text, separator, !tabs, source.name);
    std::vector<TField> fields;
    // Maps a lesson's name to its index in the document. try_emplace is given the lesson count
    // before AddLesson runs, which is the index of the lesson then appended. Rows with the same
    // name share one lesson, even when others stand between them.
    std::unordered_map<std::string, std::size_t> lessons;
    const auto lessonNamed = [&](const std::string &name) {
        const auto [it, added] = lessons.try_emplace(name, doc.Lessons().size());
        if (added)
            doc.AddLesson(name);
        return it->second;
    };
    const std::string defaultLesson = DocumentName(doc.Encoding(), source.baseName);
    // The same separator WriteRows puts between meanings in TSV, where a cell cannot hold a line
    // break.
    const std::string_view ownSeparator = tabs ? "; " : "";
    const std::string split = options.split.toStdString();
    TColumnMap map;
    bool first = true;
    // Views into the current record's fields; the next call of Next makes them invalid, so they
    // are set anew for each row.
    std::string_view cells[columnCount];
    bool quoted[columnCount];
    while (!records.AtEnd()) {
        records.Next(fields);
        const std::string line = std::to_string(records.Line());
        if (first) {
            first = false;
            // options.header has three states, hence the comparison with whole optionals: false
            // skips the search for names, while true and unset both try HeaderMap and part only
            // when it finds no header.
            std::optional<TColumnMap> named =
                options.header == std::optional<bool>(false) ? std::nullopt : HeaderMap(fields);
            if (options.header == std::optional<bool>(true) && !named) {
                // Told that the first row is a header, though it names no columns: skipped,
                // columns by position.
                notes.push_back(source.name +
                                ": erste Zeile als Kopfzeile übergangen (wie mit --header verlangt); "
                                "ihre Namen sind keine bekannten Spaltennamen, die Spalten gelten der "
                                "Reihe nach: Vokabel, Bedeutungen, Bemerkung, Lektion.");
                continue;
            }
            if (named) {
                map = std::move(*named);
                notes.push_back(source.name + ": erste Zeile als Kopfzeile genommen (" +
                                DescribeColumns(map, fields) + "); mit --no-header wäre sie ein Eintrag.");
                continue;
            }
            // No continue here: the first row is data and goes on to be read as an entry.
            notes.push_back(
                source.name + ": erste Zeile ist keine Kopfzeile" +
                (options.header == std::optional<bool>(false) ? std::string(" (--no-header)") : "") +
                "; die Spalten gelten der Reihe nach: Vokabel, Bedeutungen, Bemerkung, Lektion.");
        }
        for (std::size_t c = 0; c < columnCount; ++c) {
            cells[c] = {};
            quoted[c] = false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // With a header, cells it leaves unnamed and cells beyond its end have no column;
            // without one the first four go by position. Under the header Wort;Bedeutung a third
            // cell has no column and is let through only if empty.
            const std::optional<TColumn> column =
                map.header
                    ? (i < map.of.size() ? map.of[i] : std::nullopt)
                    : (i < columnCount ? std::optional<TColumn>(static_cast<TColumn>(i)) : std::nullopt);
            if (column) {
                cells[*column] = fields[i].text;
                quoted[*column] = fields[i].quoted;
                continue;
            }
            // Spreadsheets pad rows with empty cells; only a cell with something in it is one
            // too many.
            if (!fields[i].text.empty() || fields[i].quoted)
                throw EConvertError(
                    source.name + ", Zeile " + line + ": " + std::to_string(fields.size()) +
                    (map.header ? " Spalten, die Kopfzeile benennt nur " + std::to_string(map.of.size())
                                : std::string(" Spalten, erlaubt sind höchstens 4 (Vokabel, "
                                              "Bedeutungen, Bemerkung, Lektion)")) +
                    ".");
        }
        // Set before the lesson's name is taken, so that a remark on the name itself already has
        // its line. Once the name is known, the place is set again with the lesson in it.
        intake.SetWhere("Zeile " + line);
        std::string lessonName = intake.TakeUtf8(cells[LessonColumn]);
        if (lessonName.empty())
            lessonName = defaultLesson;
        bool empty = true;
        // Counts on the lesson being the last column: 0 to 2 are word, meanings and remark. A
        // quoted empty cell makes the row an entry, which is how WriteRows marks a blank one.
        for (std::size_t i = 0; i < 3; ++i)
            empty = empty && cells[i].empty() && !quoted[i];
        if (empty) {
            // No entry: a row that names a lesson keeps that lesson's place even without entries.
            if (!cells[LessonColumn].empty())
                lessonNamed(lessonName);
            continue;
        }
        // Looked up only after the test for an empty row, so blank lines do not create the default
        // lesson.
        const std::size_t lesson = lessonNamed(lessonName);
        intake.SetWhere("Lektion " + QuotedDocumentText(doc.Encoding(), lessonName) + ", Zeile " + line);
        const std::string word = intake.TakeUtf8(cells[WordColumn]);
        std::vector<std::string> meanings =
            intake.TakeMeaningsUtf8(cells[MeaningsColumn], split, ownSeparator);
        const std::string remark = intake.TakeUtf8(cells[RemarkColumn]);
        doc.Lessons()[lesson].entries.push_back(doc.AddEntry(word, meanings, remark));
    }
    // Asked once, after the last row, so that reading does not stop here at the first row with a
    // problem.
    intake.ThrowIfProblems(source.name, [](std::uint32_t) { return std::string(); });
}

namespace {

// Builds rows cell by cell: Field for each cell in column order, then EndRow. Cells come in the
// document's encoding and leave as UTF-8. Text is buffered, and what remains reaches the sink only
// when the writer is destroyed.
class TRowWriter {
public:
    TRowWriter(TSink &out, TEncoding encoding, bool csv) : FOut(out), FEncoding(encoding), FCsv(csv) {}
    ~TRowWriter() { FOut.Put(FBuffer); }

    void Field(std::string_view bytes, bool forceQuotes = false)
    {
        if (!FFirst)
            FBuffer.push_back(FCsv ? ',' : '\t');
        FFirst = false;
        std::string utf8;
        if (FEncoding == TEncoding::Utf8) {
            utf8.assign(bytes);
        } else {
            // In Windows-1252 one byte is one character, so each can be converted by itself.
            for (const char c : bytes)
                AppendUtf8(utf8, W1252ToUnicode(static_cast<unsigned char>(c)));
        }
        if (!FCsv) {
            // Without quoting, a tab within a cell would be read as the start of the next column.
            // WriteNotes tells the user about this change.
            for (char &c : utf8) {
                if (c == '\t')
                    c = ' ';
            }
            FBuffer.append(utf8);
            return;
        }
        // Besides separators, quotes and line breaks, a blank or tab at either end calls for
        // quotes, so that it is visibly part of the cell. A semicolon needs none, as the separator
        // written is the comma.
        const bool quote = forceQuotes || utf8.find_first_of(",\"\r\n") != std::string::npos ||
                           (!utf8.empty() && (utf8.front() == ' ' || utf8.front() == '\t' ||
                                              utf8.back() == ' ' || utf8.back() == '\t'));
        if (!quote) {
            FBuffer.append(utf8);
            return;
        }
        FBuffer.push_back('"');
        // Inner quotes are doubled, the form ReadQuoted undoes: a"b is written as "a""b".
        for (const char c : utf8) {
            if (c == '"')
                FBuffer.push_back('"');
            FBuffer.push_back(c);
        }
        FBuffer.push_back('"');
    }

    void EndRow()
    {
        FBuffer.append(FCsv ? "\r\n" : "\n");
        FFirst = true;
        // Handed on only at the end of a row and from 64 KiB up, which keeps calls to the sink few
        // and the buffer small.
        if (FBuffer.size() >= (std::size_t(1) << 16)) {
            FOut.Put(FBuffer);
            FBuffer.clear();
        }
    }

private:
    TSink &FOut;
    TEncoding FEncoding;
    bool FCsv;
    bool FFirst = true;
    std::string FBuffer;
};

void WriteRows(const TVocabDocument &doc, TSink &out, bool csv)
{
    // Lives until the function returns, and its destructor passes on the last rows. They have thus
    // arrived before WriteOutput asks for the counted size or flushes standard output.
    TRowWriter row(out, doc.Encoding(), csv);
    if (csv) {
        for (const char *h : csvHeader)
            row.Field(h);
        row.EndRow();
    }
    TEntryView entry;
    std::string meanings;
    // Inside a quoted CSV cell each meaning gets a line of its own; TSV has no quotes and joins
    // them in one line.
    const std::string_view between = csv ? "\n" : "; ";
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        // A lesson without entries still gets a row, three empty cells and its name, from which
        // ReadCsv restores the lesson in its place.
        if (lesson.entries.empty()) {
            row.Field({});
            row.Field({});
            row.Field({});
            row.Field(lesson.name);
            row.EndRow();
            continue;
        }
        for (const std::uint32_t e : lesson.entries) {
            TVocabDocument::ReadLine(doc.EntryLine(e), entry);
            meanings.clear();
            for (const std::string_view m : entry.meanings) {
                if (!meanings.empty())
                    meanings.append(between);
                meanings.append(m);
            }
            // An entry with nothing in it is told from a row that only names its lesson by
            // the quotes of its empty word.
            const bool blank = entry.word.empty() && meanings.empty() && entry.remark.empty();
            // A blank entry in lesson A becomes "",,,A, while an empty lesson A is written as
            // ,,,A. Only the forced quotes tell the two apart, and they have an effect in CSV
            // only.
            row.Field(entry.word, blank);
            row.Field(meanings);
            row.Field(entry.remark);
            row.Field(lesson.name);
            row.EndRow();
        }
    }
}

} // namespace

void WriteCsv(const TVocabDocument &doc, TSink &out)
{
    WriteRows(doc, out, true);
}

void WriteTsv(const TVocabDocument &doc, TSink &out)
{
    WriteRows(doc, out, false);
}

void WriteNotes(const TVocabDocument &doc, TFormat format, TNotes &notes, const TKvtmlOptions &kvtml)
{
    if (format == TFormat::Kvtml)
        KvtmlWriteNotes(doc, kvtml, notes);
    if (format != TFormat::Csv && format != TFormat::Tsv)
        return;
    // The keys view the names inside the document, which is const here and outlives the map.
    std::unordered_map<std::string_view, int> seen;
    std::size_t twice = 0;
    std::string names;
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        // A name is counted when it turns up for the second time and not again after that: A, B,
        // A, A counts one. The increment of twice runs for each such name, but only the first
        // three are listed.
        if (++seen[lesson.name] == 2 && twice++ < 3)
            names += (names.empty() ? "" : ", ") + QuotedDocumentText(doc.Encoding(), lesson.name);
    }
    if (twice > 0)
        notes.push_back("Warnung: Lektionsnamen, die mehrfach vorkommen (" + std::to_string(twice) +
                        "): " + names + (twice > 3 ? ", …" : "") +
                        "; wer die Datei wieder einliest, bekommt Lektionen gleichen Namens als eine.");
    if (format != TFormat::Tsv)
        return;
    std::size_t withSeparator = 0, tabs = 0, blank = 0;
    TEntryView entry;
    for (std::uint32_t e = 0; e < doc.EntryCount(); ++e) {
        const std::string_view line = doc.EntryLine(e);
        tabs += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
        TVocabDocument::ReadLine(line, entry);
        // Adds one for a meaning that holds the separator, however often it occurs there.
        for (const std::string_view m : entry.meanings)
            withSeparator += m.find("; ") != std::string_view::npos;
        blank += line == "^";
    }
    if (withSeparator > 0)
        notes.push_back(
            "Warnung: Bedeutungen mit „; “ (" + std::to_string(withSeparator) +
            "): in der TSV-Datei trennt es die Bedeutungen, beim Einlesen werden sie dort geteilt.");
    if (tabs > 0)
        notes.push_back(
            "Warnung: Tabulatoren als Leerzeichen geschrieben (der Tabulator trennt die Spalten): " +
            std::to_string(tabs) + ".");
    // TSV has no quotes to mark such an entry, and ReadCsv makes no entry from a row whose word,
    // meanings and remark are all empty.
    if (blank > 0)
        notes.push_back(
            "Warnung: leere Einträge (" + std::to_string(blank) +
            ") lassen sich in einer TSV-Datei nicht von einer leeren Zeile unterscheiden und gehen "
            "beim Einlesen verloren.");
    // The TSV the converter writes has no header row: a first entry that reads like one would
    // be taken for it.
    if (!doc.Lessons().empty() && !doc.Lessons().front().entries.empty()) {
        // This entry is the first row WriteRows puts out. If the first lesson has no entries, the
        // first row holds at most a lesson name, and one name is too few for HeaderMap.
        TVocabDocument::ReadLine(doc.EntryLine(doc.Lessons().front().entries.front()), entry);
        std::string meanings;
        for (const std::string_view m : entry.meanings)
            meanings += (meanings.empty() ? "" : "; ") + std::string(m);
        const std::string cells[] = {std::string(entry.word), meanings, std::string(entry.remark),
                                     doc.Lessons().front().name};
        // Rebuilds that row as ReadCsv will see it and asks the same HeaderMap, so warning and
        // reader agree. An entry "Wort" with the meaning "Bedeutung" in a lesson called "Lektion"
        // would pass for a header.
        std::vector<TField> fields(4);
        // Sized in advance and never grown, since the fields hold views into these strings.
        std::vector<std::string> utf8(4);
        for (std::size_t i = 0; i < 4; ++i) {
            utf8[i] = doc.Encoding() == TEncoding::Utf8 ? cells[i] : W1252ToQString(cells[i]).toStdString();
            fields[i].text = utf8[i];
        }
        if (HeaderMap(fields))
            notes.push_back(
                "Warnung: der erste Eintrag („" + utf8[0] +
                "“) liest sich wie eine Kopfzeile; beim Einlesen der TSV-Datei --no-header angeben.");
    }
}
