#pragma once

// The readers and writers of the converter's formats. A reader fills a document from a
// source and raises EConvertError with the file, line and column of what is wrong; a writer
// turns a document into bytes and may run twice (once to count them, once to write them),
// so it says nothing itself: what the user should know about writing comes from WriteNotes.

#include "convert/Document.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TFormat { Lek, Kvtml, Csv, Tsv };

// Where the bytes come from: an open descriptor (a regular file or standard input).
struct TSource {
    int fd = -1;
    std::string name;     // for messages: the path as given, or "Standardeingabe"
    std::string baseName; // the name of a lesson without one: the file's name without extension
};

// Hands the source's bytes to `onChunk` in large pieces; EConvertError when reading fails.
template <class OnChunk> void ReadChunks(const TSource &source, OnChunk &&onChunk);

struct TReadOptions {
    QString split;                                        // --split: also splits meanings here
    std::optional<std::pair<QString, QString>> languages; // --languages: KVTML identifiers
    std::optional<bool> header;                           // --header, --no-header; else detected
};

// What a reader found worth saying (warnings and notes), in German, one line each.
using TNotes = std::vector<std::string>;

void ReadLek(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes);
void ReadKvtml(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
               TNotes &notes);
void ReadCsv(const TSource &source, TVocabDocument &doc, const TReadOptions &options, TIntake &intake,
             TNotes &notes, bool tabs);

class TSink {
public:
    virtual ~TSink() = default;
    virtual void Put(std::string_view bytes) = 0;
};

// A sink that appends to a string of the caller's.
class TStringSink : public TSink {
public:
    explicit TStringSink(std::string &out) : FOut(out) {}
    void Put(std::string_view bytes) override { FOut.append(bytes); }

private:
    std::string &FOut;
};

// How KVTML holds an entry's several meanings. KDE's trainers show one text per translation
// and a line break in it as a blank, so by default the meanings are joined by "; " (which
// they show and accept as typed); `Lines` is one meaning per line of the text (Merkwerk to
// Merkwerk); `Synonyms` gives each meaning an entry of its own, linked as synonyms, so that
// any one counts as right in Parley. Each form reads back to the same meanings: an entry
// that "; " cannot keep apart is written as lines, and said so.
enum class TMeaningsForm { Semicolon, Lines, Synonyms };

struct TKvtmlOptions {
    TMeaningsForm meanings = TMeaningsForm::Semicolon;
    std::string locale = "und"; // of the meanings' identifier; the words' is German
};

void WriteLek(const TVocabDocument &doc, TSink &out);
void WriteKvtml(const TVocabDocument &doc, TSink &out, const std::string &title,
                const TKvtmlOptions &options = {});
void WriteCsv(const TVocabDocument &doc, TSink &out);
void WriteTsv(const TVocabDocument &doc, TSink &out);
// What writing the document in that format loses or changes.
void WriteNotes(const TVocabDocument &doc, TFormat format, TNotes &notes, const TKvtmlOptions &kvtml = {});
void KvtmlWriteNotes(const TVocabDocument &doc, const TKvtmlOptions &options, TNotes &notes);

// The header row of the CSV the converter writes, in the order of the columns; a reader tells
// a header by its column names.
inline constexpr const char *csvHeader[] = {"Vokabel", "Bedeutungen", "Bemerkung", "Lektion"};

inline constexpr const char *unnamedLesson = unnamedLessonName;

namespace convert_detail {
// The meanings a single-line KVTML text of the converter's own holds: split at ";", each
// without blanks around it, empty ones dropped.
void SplitAtSemicolons(std::string_view text, std::vector<std::string_view> &out);
// Whether `text` as a single-line text reads back to exactly `meanings`.
bool ReadsBackAsSemicolons(std::string_view text, const std::vector<std::string_view> &meanings);
// The names of the converter's own identifiers, which KDE's trainers keep when they save.
inline constexpr const char *ownWordsIdentifier = "Vokabel";
inline constexpr const char *ownMeaningsIdentifier = "Bedeutungen";

// Reads up to `size` bytes; 0 at the end; EConvertError naming the source on failure.
std::size_t ReadSome(const TSource &source, char *buffer, std::size_t size);
} // namespace convert_detail

template <class OnChunk> void ReadChunks(const TSource &source, OnChunk &&onChunk)
{
    constexpr std::size_t chunkSize = std::size_t(1) << 16;
    std::string buffer(chunkSize, '\0');
    for (;;) {
        const std::size_t n = convert_detail::ReadSome(source, buffer.data(), chunkSize);
        if (n == 0)
            break;
        onChunk(std::string_view(buffer.data(), n));
    }
}
