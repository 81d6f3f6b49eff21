// Lesson files: read by the lesson library's line rules and entry lines, written line by line
// as the lesson set writes them (CR LF after every line, one empty line between lessons).

#include "convert/Formats.h"

#include "lessons/Lessons.h"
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

void ReadLek(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes)
{
    TLineScanner splitter;
    std::size_t lineNo = 0;
    // Says what the next line means: outside a lesson it is a name, inside it is an entry, and an
    // empty line leads back outside. "L1", "a", "", "L2" gives lesson L1 with one entry, then
    // lesson L2.
    bool inLesson = false;
    std::string line;
    std::vector<std::string> meanings;
    const auto onLine = [&](std::string_view text, const TCarets &) {
        ++lineNo;
        if (text.empty()) {
            // The lesson set's rule: an empty line ends a lesson, and one where a lesson should
            // begin stops the loading.
            if (!inLesson)
                throw EConvertError(source.name + ", Zeile " + std::to_string(lineNo) +
                                    ": leere Zeile, wo ein Lektionsname stehen muss; so lädt auch Merkwerk "
                                    "die Datei nicht.");
            inLesson = false;
            return;
        }
        if (!inLesson) {
            doc.AddLesson(std::string(text));
            inLesson = true;
            return;
        }
        const auto entry = TVocabel::FromLine(text);
        std::uint32_t index;
        // Without --split the parsed entry is put together again as a line and added directly,
        // without going through the intake. `line` and `meanings` are declared outside so that
        // their memory is reused.
        if (options.split.isEmpty()) {
            line.resize(entry->LineSize());
            entry->PutLine(line.data());
            index = doc.AddEntryLine(line);
        } else {
            meanings.clear();
            intake.SetWhere("Lektion " + QuotedDocumentText(doc.Encoding(), doc.Lessons().back().name) +
                            ", Zeile " + std::to_string(lineNo));
            for (const std::string &m : entry->GetBedeutungen()) {
                // One meaning of the file can yield several pieces; they stay in order and all
                // belong to the same entry.
                for (std::string &piece : intake.TakeMeanings(W1252ToQString(m), options.split))
                    meanings.push_back(std::move(piece));
            }
            index = doc.AddEntry(entry->VokabelView(), meanings, entry->GetBemerkung());
        }
        // There is a last lesson here, because inLesson becomes true only after AddLesson.
        doc.Lessons().back().entries.push_back(index);
    };
    ReadChunks(source, [&](std::string_view chunk) { splitter.Feed(chunk, onLine); });
    const bool nul = splitter.Ended(); // Finish ends it too
    splitter.Finish(onLine);
    if (nul)
        notes.push_back(source.name + ", Zeile " + std::to_string(lineNo) +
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
