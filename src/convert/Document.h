#pragma once

// What a conversion holds between reading and writing: the lessons and their entries, packed
// for size (a million entries cost little more than their text), plus what the readers have
// to say about the input (warnings, notes, characters a lesson file cannot hold).

#include "files/Errors.h"

#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The name a lesson gets whose name is empty.
inline constexpr const char *unnamedLessonName = "Ohne Namen";

// A failed conversion: what() is one line in German, naming the file and where it went wrong.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The bytes of the texts in a document. A document bound for a lesson file holds
// Windows-1252 bytes, every other one UTF-8, so that a conversion between KVTML and CSV keeps
// characters a lesson file could not hold.
enum class TEncoding { Windows1252, Utf8 };

// A growing array of plain values in one block that grows by realloc: a large block is
// moved by the system's page tables, never copied, so that growing never holds the old block
// and the new one at once (a std::vector or std::string would, at twice the size).
template <class T> class TGrowingBlock {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TGrowingBlock() = default;
    TGrowingBlock(const TGrowingBlock &other) { Append(other.FData, other.FSize); }
    TGrowingBlock(TGrowingBlock &&other) noexcept { Swap(other); }
    TGrowingBlock &operator=(TGrowingBlock other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~TGrowingBlock() { std::free(FData); }

    std::size_t size() const { return FSize; }
    T *data() { return FData; }
    const T *data() const { return FData; }
    T &operator[](std::size_t i) { return FData[i]; }
    const T &operator[](std::size_t i) const { return FData[i]; }
    T &back() { return FData[FSize - 1]; }
    void push_back(T value) { Append(&value, 1); }
    void Append(const T *values, std::size_t n)
    {
        if (FSize + n > FCapacity) {
            const std::size_t capacity = std::max({FSize + n, FCapacity + FCapacity / 2, std::size_t(64)});
            void *grown = std::realloc(static_cast<void *>(FData), capacity * sizeof(T));
            if (!grown)
                throw std::bad_alloc();
            FData = static_cast<T *>(grown);
            FCapacity = capacity;
        }
        if (n > 0)
            std::memcpy(static_cast<void *>(FData + FSize), values, n * sizeof(T));
        FSize += n;
    }
    void Shrink(std::size_t size) { FSize = std::min(FSize, size); }

private:
    void Swap(TGrowingBlock &other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
    }

    T *FData = nullptr;
    std::size_t FSize = 0, FCapacity = 0;
};

// One entry read back from its entry line.
struct TEntryView {
    std::string_view word;
    std::vector<std::string_view> meanings;
    std::string_view remark;
};

// The lessons and entries. An entry is kept as its entry line (word, "^", each meaning and
// "^", remark: the lesson file's own form, lessons/Lessons.h), all of them in one block of
// text; a lesson lists its entries by number, so an entry may belong to several lessons.
// Texts never hold "^", CR, LF or NUL, and names are never empty: whatever the document
// holds, a lesson file can hold.
class TVocabDocument {
public:
    struct TLesson {
        std::string name;
        std::vector<std::uint32_t> entries;
    };

    explicit TVocabDocument(TEncoding encoding) : FEncoding(encoding) { FStarts.push_back(0); }

    TEncoding Encoding() const { return FEncoding; }

    // Adds an entry from its fields (already cleaned) and returns its number.
    std::uint32_t AddEntry(std::string_view word, const std::vector<std::string> &meanings,
                           std::string_view remark);
    // Adds an entry given as an entry line without empty meanings.
    std::uint32_t AddEntryLine(std::string_view line);
    std::size_t EntryCount() const { return FStarts.size() - 1; }
    std::string_view EntryLine(std::uint32_t entry) const;
    static void ReadLine(std::string_view line, TEntryView &out);

    // Rewrites every entry line in place through `rewrite(entry, line, out)`, which may only
    // make a line shorter (or leave it): no second copy of the text is ever needed.
    template <class Rewrite> void ShortenLines(Rewrite &&rewrite);

    std::size_t AddLesson(std::string name);
    std::vector<TLesson> &Lessons() { return FLessons; }
    const std::vector<TLesson> &Lessons() const { return FLessons; }

private:
    void Put(std::string_view text) { FLines.Append(text.data(), text.size()); }
    std::string_view Text(std::uint64_t from, std::uint64_t end) const
    {
        return {FLines.data() + from, static_cast<std::size_t>(end - from)};
    }

    TEncoding FEncoding;
    TGrowingBlock<char> FLines;           // every entry line, one after the other
    TGrowingBlock<std::uint64_t> FStarts; // entry i is [FStarts[i], FStarts[i + 1])
    std::vector<TLesson> FLessons;
};

template <class Rewrite> void TVocabDocument::ShortenLines(Rewrite &&rewrite)
{
    std::string line;
    std::uint64_t to = 0;
    for (std::size_t e = 0; e < EntryCount(); ++e) {
        const std::uint64_t from = FStarts[e], end = FStarts[e + 1];
        line.clear();
        rewrite(static_cast<std::uint32_t>(e), Text(from, end), line);
        if (line.size() > end - from)
            throw std::logic_error("ShortenLines: a line grew");
        std::memmove(FLines.data() + to, line.data(), line.size());
        FStarts[e] = to;
        to += line.size();
    }
    FStarts.back() = to;
    FLines.Shrink(to);
}

// Brings texts of the input into the document's form and keeps count of what it changed:
// "^", line breaks and NUL leave the texts (as the editor keeps them out of its inputs), and
// a character the lesson file's code page cannot hold is either noted as a problem or, with
// `replace`, written as "?".
class TIntake {
public:
    TIntake(TEncoding encoding, bool replace) : FEncoding(encoding), FReplace(replace) {}

    // Control pictures (U+2401 to U+241F) stand for the control bytes a lesson file may hold
    // but XML may not; a KVTML reader bound for a lesson file sets this to turn them back.
    void SetControlPictures(bool on) { FControlPictures = on; }
    // Where the texts taken next come from, for problems.
    void SetWhere(std::string where) { FWhere = std::move(where); }
    // Takes a problem's place later: the reader knows a KVTML entry's lesson only at the end.
    void SetPendingEntry(std::int64_t entry) { FPendingEntry = entry; }

    // A word, remark, lesson name or one meaning: "^", line breaks and NUL are removed.
    std::string Take(QStringView text);
    // Splits a meanings text at its line breaks (and at `split` when given) into meanings;
    // empty ones are dropped, as a lesson file cannot hold them.
    std::vector<std::string> TakeMeanings(QStringView text, QStringView split, QStringView ownSeparator = {});
    // The same for UTF-8 text, as the XML and CSV readers hold it (never a copy in UTF-16).
    std::string TakeUtf8(std::string_view utf8);
    std::vector<std::string> TakeMeaningsUtf8(std::string_view utf8, std::string_view split,
                                              std::string_view ownSeparator = {});

    struct TProblem {
        std::string where;
        char32_t character;
        std::int64_t entry; // -1, or the entry whose lesson is to be named
    };
    const std::vector<TProblem> &Problems() const { return FProblems; }
    std::size_t ProblemCount() const { return FProblemCount; }
    std::size_t RemovedCarets() const { return FCarets; }
    std::size_t RemovedBreaks() const { return FBreaks; }
    std::size_t RemovedNuls() const { return FNuls; }

    // The notes for the user about what changed; and the error for characters the lesson
    // file cannot hold (when not replaced), with `lessonOf` naming an entry's lesson.
    void Report(std::vector<std::string> &notes) const;
    template <class LessonOf> void ThrowIfProblems(const std::string &file, LessonOf &&lessonOf) const;

private:
    void Put(std::string &out, char32_t ch, bool afterCr);
    void Problem(char32_t ch);
    [[noreturn]] void ThrowProblems(const std::string &file, const std::vector<std::string> &wheres) const;

    TEncoding FEncoding;
    bool FReplace;
    bool FControlPictures = false;
    std::string FWhere;
    std::int64_t FPendingEntry = -1;
    std::vector<TProblem> FProblems; // the first few
    std::size_t FProblemCount = 0;
    std::size_t FCarets = 0, FBreaks = 0, FNuls = 0;
};

// Text conversions between the document's bytes and Qt's strings.
QString DocumentText(TEncoding encoding, std::string_view bytes);
void AppendUtf8(std::string &out, char32_t ch);
// "U+0436"
std::string CodePoint(char32_t ch);
// A text for a message: „text“, cut when long.
std::string Quoted(std::string_view utf8);
std::string QuotedDocumentText(TEncoding encoding, std::string_view bytes);

template <class LessonOf> void TIntake::ThrowIfProblems(const std::string &file, LessonOf &&lessonOf) const
{
    if (FProblemCount == 0 || FReplace)
        return;
    std::vector<std::string> wheres;
    for (const TProblem &p : FProblems)
        wheres.push_back(p.entry >= 0 ? lessonOf(static_cast<std::uint32_t>(p.entry)) + ", " + p.where
                                      : p.where);
    ThrowProblems(file, wheres);
}

// A name from outside the input (a file's base name) in the document's encoding, without what
// a lesson file cannot hold; a character the code page lacks becomes "?" without a word.
std::string DocumentName(TEncoding encoding, std::string_view utf8);
