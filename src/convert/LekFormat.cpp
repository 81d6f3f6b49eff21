// Lesson files: read by the lesson library's grammar, line rules and entry lines, written line
// by line as the lesson set writes them (CR LF after every line, one empty line between lessons).

#include "convert/Formats.h"

#include "lessons/Entry.h"
#include "lessons/LessonFile.h"
#include "lessons/LineScanner.h"
#include "lessons/TextFile.h"
#include "platform/Win1252.h"

#include <cerrno>
#include <unistd.h>

namespace convert_detail {

// May return fewer bytes than asked for, as a pipe does, so callers go on until they get 0.
std::size_t ReadSome(const TSource &source, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(source.fd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A signal came before any byte was read; nothing is lost, so the read is simply repeated.
        if (errno == EINTR)
            continue;
        // A folder can be opened for reading, so it may show up only at this first read.
        if (errno == EISDIR)
            throw EConvertError(source.name + ": ist ein Ordner, keine Datei.");
        throw EConvertError(source.name + ": kann nicht gelesen werden (Lesefehler).");
    }
}

} // namespace convert_detail

namespace {

// A lesson file's lines into the document, by the lesson files' own grammar.
class TLekBuilder {
public:
    TLekBuilder(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake)
        : FSource(source), FDoc(doc), FOptions(options), FIntake(intake)
    {}

    void Line(std::string_view text, const TCarets &carets)
    {
        ++FLineNo;
        FGrammar.Line(text, carets);
    }
    void Finish() { FGrammar.Finish(); }
    std::size_t LineNo() const { return FLineNo; }

    // The grammar's builder.
    void BeginLesson(std::string_view name) { FDoc.AddLesson(std::string(name)); }
    void EndLesson() {}
    [[noreturn]] void Break()
    {
        // An empty line where a lesson should begin stops the loading.
        throw EConvertError(FSource.name + ", Zeile " + std::to_string(FLineNo) +
                            ": leere Zeile, wo ein Lektionsname stehen muss; so lädt auch Merkwerk "
                            "die Datei nicht.");
    }
    void Entry(std::string_view text, const TCarets &)
    {
        const auto entry = TVocabel::FromLine(text);
        std::uint32_t index;
        if (FOptions.split.isEmpty()) {
            FLine.resize(entry->LineSize());
            entry->PutLine(FLine.data());
            index = FDoc.AddEntryLine(FLine);
        } else {
            FMeanings.clear();
            FIntake.SetWhere("Lektion " + QuotedDocumentText(FDoc.Encoding(), FDoc.Lessons().back().name) +
                             ", Zeile " + std::to_string(FLineNo));
            for (const std::string &m : entry->GetBedeutungen()) {
                for (std::string &piece : FIntake.TakeMeanings(W1252ToQString(m), FOptions.split))
                    FMeanings.push_back(std::move(piece));
            }
            index = FDoc.AddEntry(entry->VokabelView(), FMeanings, entry->GetBemerkung());
        }
        FDoc.Lessons().back().entries.push_back(index);
    }

private:
    const TSource &FSource;
    TVocabDocument &FDoc;
    const TReadOptions &FOptions;
    TIntake &FIntake;
    TLessonFileGrammar<TLekBuilder> FGrammar{*this};
    std::size_t FLineNo = 0;
    std::string FLine;
    std::vector<std::string> FMeanings;
};

} // namespace

void ReadLek(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes)
{
    TLineScanner splitter;
    TLekBuilder builder(source, doc, options, intake);
    const auto onLine = [&builder](std::string_view text, const TCarets &carets) {
        builder.Line(text, carets);
    };
    // Read only up to a NUL, which ends a lesson file's text: what follows it is never looked
    // at, so that an endless input (/dev/zero) ends too.
    constexpr std::size_t chunkSize = std::size_t(1) << 16;
    std::string buffer(chunkSize, '\0');
    while (!splitter.Ended()) {
        const std::size_t n = convert_detail::ReadSome(source, buffer.data(), chunkSize);
        if (n == 0)
            break;
        splitter.Feed(std::string_view(buffer.data(), n), onLine);
    }
    const bool nul = splitter.Ended(); // Finish ends it too
    splitter.Finish(onLine);
    builder.Finish();
    if (nul)
        notes.push_back(source.name + ", Zeile " + std::to_string(builder.LineNo()) +
                        ": ein NUL-Zeichen beendet die Lektionsdatei; was danach steht, liest auch Merkwerk "
                        "nicht und wurde nicht übernommen.");
}

void WriteLek(const TVocabDocument &doc, TSink &out)
{
    std::string buffer;
    const auto flush = [&] {
        out.Put(buffer);
        buffer.clear();
    };
    bool first = true;
    for (const TVocabDocument::TLesson &lesson : doc.Lessons()) {
        // The empty line goes before each lesson but the first, so the output does not end with
        // one. It must be a single one: ReadLek refuses a second.
        if (!first)
            buffer.append("\r\n");
        first = false;
        AppendTextLine(buffer, lesson.name);
        for (const std::uint32_t e : lesson.entries) {
            AppendTextLine(buffer, doc.EntryLine(e));
            // Passes the text on in pieces of about 64 KiB, so the whole file is not held in
            // memory. The check follows a complete line, so a piece may be longer by part of that
            // line.
            if (buffer.size() >= (std::size_t(1) << 16))
                flush();
        }
    }
    // Hands over what is left below that size.
    flush();
}
