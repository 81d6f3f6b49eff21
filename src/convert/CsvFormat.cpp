// Comma- or semicolon-separated values as spreadsheets write them (RFC 4180: quoted cells may
// hold separators, quotes and line breaks), and tab-separated text without quoting.
// Columns: word, meanings (one per line of the cell), remark, lesson.

#include "convert/Formats.h"

#include "platform/Win1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <unordered_map>

namespace {

// A plain cell's text is a view into the whole decoded input, a quoted cell's a view into its own
// unquoted string. A copied or moved field therefore needs its view set again before the source
// goes away.
struct TField {
    QStringView text;
    bool quoted = false;
    QString unquoted; // a quoted cell's text without its quotes
};

// One pass over the text, record by record.
class TRecordReader {
public:
    // The text and the file name are kept by reference, so both must outlive the reader and stay
    // unchanged while it runs.
    TRecordReader(const QString &text, QChar separator, bool quoting, const std::string &file)
        : FText(text), FSeparator(separator), FQuoting(quoting), FFile(file)
    {}

    // A line break at the end of the text adds no further record, because the record before it has
    // already consumed it. An empty text holds no record at all.
    bool AtEnd() const { return FAt >= FText.size(); }
    std::size_t Line() const { return FRecordLine; }

    // Reads the next record into `fields`.
    void Next(std::vector<TField> &fields)
    {
        fields.clear();
        FRecordLine = FLine;
        const qsizetype n = FText.size();
        // Each pass reads one cell. After a separator there is always another one, even at the end
        // of the text: "a," yields "a" and an empty cell. A blank line yields a single empty cell.
        for (;;) {
            TField field;
            // A quote opens a quoted cell only as its first character; in 5" lang it is plain
            // text.
            if (FQuoting && FAt < n && FText[FAt] == u'"')
                ReadQuoted(field);
            const qsizetype start = FAt;
            while (FAt < n && FText[FAt] != FSeparator && FText[FAt] != u'\r' && FText[FAt] != u'\n')
                ++FAt;
            if (field.quoted) {
                // Spreadsheets write nothing between the closing quote and the separator; what a
                // hand may have put there belongs to the cell.
                field.unquoted.append(QStringView(FText).mid(start, FAt - start));
                field.text = field.unquoted;
            } else {
                field.text = QStringView(FText).mid(start, FAt - start);
            }
            fields.push_back(std::move(field));
            if (FAt < n && FText[FAt] == FSeparator) {
                ++FAt;
                continue;
            }
            // CR LF, a single CR and a single LF each end one record. Taking both halves of CR LF
            // here keeps the LF from starting a blank record.
            if (FAt < n && FText[FAt] == u'\r')
                ++FAt;
            if (FAt < n && FText[FAt] == u'\n')
                ++FAt;
            ++FLine;
            FLineStart = FAt;
            break;
        }
        // A quoted cell's view points into its own string, which moved with the field.
        for (TField &f : fields) {
            if (f.quoted)
                f.text = f.unquoted;
        }
    }

private:
    // Expects FAt on the opening quote and leaves it just behind the closing one, where Next goes
    // on. The place of the opening quote is remembered first, because FLine and FLineStart move on
    // with every line break in the cell and the error is to name where the cell began.
    void ReadQuoted(TField &field)
    {
        const std::size_t line = FLine;
        const qsizetype column = FAt - FLineStart + 1;
        field.quoted = true;
        ++FAt;
        const qsizetype n = FText.size();
        for (;;) {
            if (FAt >= n)
                throw EConvertError(FFile + ", Zeile " + std::to_string(line) + ", Spalte " +
                                    std::to_string(column) +
                                    ": das Anführungszeichen wird bis zum Ende der Datei nicht geschlossen.");
            const QChar c = FText[FAt];
            if (c == u'"') {
                // Two quotes in a row stand for one in the text: "a""b" becomes a"b. A single one
                // closes the cell.
                if (FAt + 1 < n && FText[FAt + 1] == u'"') {
                    field.unquoted.append(u'"');
                    FAt += 2;
                    continue;
                }
                ++FAt;
                return;
            }
            // CR LF is counted at its LF and a lone CR at once, so each break adds one to the line
            // number. The break itself stays in the text, where TakeMeanings splits at it.
            if (c == u'\n' || (c == u'\r' && !(FAt + 1 < n && FText[FAt + 1] == u'\n'))) {
                ++FLine;
                FLineStart = FAt + 1;
            }
            field.unquoted.append(c);
            ++FAt;
        }
    }

    const QString &FText;
    QChar FSeparator;
    bool FQuoting;
    const std::string &FFile;
    qsizetype FAt = 0;
    qsizetype FLineStart = 0;
    std::size_t FLine = 1;
    std::size_t FRecordLine = 1;
};

// Comma or semicolon: whichever the first record holds more of outside quotes.
QChar DetectSeparator(const QString &text)
{
    // A doubled quote flips the state twice and so leaves it as it was. In Hund;"dog, hound,
    // cur";m the commas are skipped and two semicolons win over none. A tie, or a record with
    // neither, gives the comma.
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\r' || c == u'\n')
            break;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

// True if the first cells, up to four, equal the column names, regardless of case and outer white
// space. A record of one cell is always data, so a plain word list doesn't lose its first word to
// a chance match.
bool IsHeader(const std::vector<TField> &fields)
{
    if (fields.size() < 2)
        return false;
    for (std::size_t i = 0; i < fields.size() && i < 4; ++i) {
        if (fields[i].text.trimmed().compare(QLatin1String(csvHeader[i]), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

// Decodes the whole input, then turns each record into one entry whose texts have passed through
// the intake. Rows with the same lesson name go to one lesson, wherever they stand. Characters the
// encoding cannot hold are only collected on the way and raised after the last row.
void ReadCsv(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes, bool tabs)
{
    QString text;
    {
        // The raw bytes live only in this block, so they are released before the document grows.
        std::string bytes;
        ReadChunks(source, [&bytes](std::string_view chunk) { bytes.append(chunk); });
        std::string_view view(bytes);
        if (view.starts_with("\xEF\xBB\xBF"))
            view.remove_prefix(3);
        // Stateless makes a sequence cut off at the end of the input an error instead of something
        // kept for a next call. One bad sequence is enough to have the whole input read as
        // Windows-1252: in "Bär" as 42 E4 72, E4 announces continuation bytes and 72 is none.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(QByteArrayView(view.data(), static_cast<qsizetype>(view.size())));
        if (utf8.hasError()) {
            text = W1252ToQString(view);
            notes.push_back(source.name + ": kein gültiges UTF-8, als Windows-1252 gelesen.");
        }
    }
    const QChar separator = tabs ? QChar(u'\t') : DetectSeparator(text);
    TRecordReader records(text, separator, !tabs, source.name);
    std::vector<TField> fields;
    std::unordered_map<std::string, std::size_t> lessons;
    // Gives the lesson's index, adding the lesson at its first mention. The size taken before
    // AddLesson is the index the new lesson gets.
    const auto lessonNamed = [&](const std::string &name) {
        const auto [it, added] = lessons.try_emplace(name, doc.Lessons().size());
        if (added)
            doc.AddLesson(name);
        return it->second;
    };
    const std::string defaultLesson = DocumentName(doc.Encoding(), source.baseName);
    // Without quoting a TSV cell cannot hold a line break, so "; " separates the meanings there,
    // as WriteRows writes them. In CSV the line breaks do that.
    const QString ownSeparator = tabs ? QStringLiteral("; ") : QString();
    bool first = true;
    while (!records.AtEnd()) {
        records.Next(fields);
        const std::string line = std::to_string(records.Line());
        if (first) {
            first = false;
            if (IsHeader(fields))
                continue;
        }
        for (std::size_t i = 4; i < fields.size(); ++i) {
            // Spreadsheets pad rows with empty cells; only a cell with something in it is one
            // too many.
            if (!fields[i].text.isEmpty() || fields[i].quoted)
                throw EConvertError(source.name + ", Zeile " + line + ": " + std::to_string(fields.size()) +
                                    " Spalten, erlaubt sind höchstens 4 (Vokabel, Bedeutungen, Bemerkung, "
                                    "Lektion).");
        }
        // Short rows are filled up with empty, unquoted cells, and surplus empty ones fall away,
        // so the four columns can be indexed below.
        fields.resize(4);
        intake.SetWhere("Zeile " + line);
        // The lesson comes first because the place given for problems in the other cells names it.
        // A problem in the lesson name itself has only the line.
        std::string lessonName = intake.Take(fields[3].text);
        if (lessonName.empty())
            lessonName = defaultLesson;
        // The quotes count as content: "",,,L1 is an empty entry in L1, while ,,,L1 only names the
        // lesson.
        bool empty = true;
        for (std::size_t i = 0; i < 3; ++i)
            empty = empty && fields[i].text.isEmpty() && !fields[i].quoted;
        // The lesson cell is checked as it stood in the input; otherwise a blank line would create
        // the default lesson.
        if (empty) {
            // No entry: a row that names a lesson keeps that lesson's place even without entries.
            if (!fields[3].text.isEmpty())
                lessonNamed(lessonName);
            continue;
        }
        const std::size_t lesson = lessonNamed(lessonName);
        intake.SetWhere("Lektion " + QuotedDocumentText(doc.Encoding(), lessonName) + ", Zeile " + line);
        const std::string word = intake.Take(fields[0].text);
        std::vector<std::string> meanings = intake.TakeMeanings(fields[1].text, options.split, ownSeparator);
        const std::string remark = intake.Take(fields[2].text);
        doc.Lessons()[lesson].entries.push_back(doc.AddEntry(word, meanings, remark));
    }
    // Raised only now so that the message can count the problems of all rows. This reader never
    // sets a pending entry, so every place is already complete and the function for lesson names
    // has nothing to add.
    intake.ThrowIfProblems(source.name, [](std::uint32_t) { return std::string(); });
}

namespace {

// Collects rows in a buffer and passes it on in large pieces. The destructor hands over the rest,
// so the output is complete only once the writer has gone out of scope, and the sink must still
// exist then.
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
        // The output is UTF-8 for either encoding. A Windows-1252 byte is taken to its code point
        // first: 80 is U+20AC and is written as E2 82 AC.
        if (FEncoding == TEncoding::Utf8) {
            utf8.assign(bytes);
        } else {
            for (const char c : bytes)
                AppendUtf8(utf8, W1252ToUnicode(static_cast<unsigned char>(c)));
        }
        // A tab inside a text would start a new column when read back, and there are no quotes to
        // protect it. WriteNotes tells the user about the replacement.
        if (!FCsv) {
            for (char &c : utf8) {
                if (c == '\t')
                    c = ' ';
            }
            FBuffer.append(utf8);
            return;
        }
        // Quotes are needed for the separator, for quotes and for line breaks; cells with a blank
        // or tab at either end get them too. A semicolon needs none, as the separator written is
        // the comma. 5" lang is written as "5"" lang".
        const bool quote = forceQuotes || utf8.find_first_of(",\"\r\n") != std::string::npos ||
                           (!utf8.empty() && (utf8.front() == ' ' || utf8.front() == '\t' ||
                                              utf8.back() == ' ' || utf8.back() == '\t'));
        if (!quote) {
            FBuffer.append(utf8);
            return;
        }
        FBuffer.push_back('"');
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
        // Checked only between rows, so the buffer can pass 64 KiB by the length of its last row.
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

// Writes a row for each place an entry has in a lesson, so an entry listed by two lessons appears
// twice. A lesson without entries gets a row with only its name, which ReadCsv turns back into an
// empty lesson.
void WriteRows(const TVocabDocument &doc, TSink &out, bool csv)
{
    TRowWriter row(out, doc.Encoding(), csv);
    if (csv) {
        for (const char *h : csvHeader)
            row.Field(h);
        row.EndRow();
    }
    TEntryView entry;
    std::string meanings;
    // The meanings "dog" and "hound" share one cell: as two lines in CSV, which Field then quotes,
    // and as "dog; hound" in TSV.
    const std::string_view between = csv ? "\n" : "; ";
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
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
            // In TSV the flag has no effect, since Field returns before it looks at quoting.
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

// Looks for what would change if the written file were read back, and only adds notes; the
// document stays as it is. Other formats get none from here.
void WriteNotes(const TVocabDocument &doc, TFormat format, TNotes &notes)
{
    if (format != TFormat::Csv && format != TFormat::Tsv)
        return;
    std::unordered_map<std::string_view, int> seen;
    std::size_t twice = 0;
    std::string names;
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        // A name counts when it is met the second time, so one that occurs four times still counts
        // once. The right side runs only then and lets the first three names into the message,
        // while the count goes on.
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
        // Counts meanings that hold the separator, not how often it occurs in them.
        for (const std::string_view m : entry.meanings)
            withSeparator += m.find("; ") != std::string_view::npos;
        // An entry line of a lone "^" has an empty word, no meanings and an empty remark.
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
    if (blank > 0)
        notes.push_back(
            "Warnung: leere Einträge (" + std::to_string(blank) +
            ") lassen sich in einer TSV-Datei nicht von einer leeren Zeile unterscheiden und gehen "
            "beim Einlesen verloren.");
}
