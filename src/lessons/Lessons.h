#pragma once

// The lesson data: entries (TVocabel), lessons (TVocabulary) and the lesson set (TLessons),
// their text lines and files, and the lexicon search. All strings are Windows-1252 bytes.

#include "lessons/EntryArena.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTextWriter;

// A search text, prepared once for a search through many entries.
class TSearchText {
public:
    explicit TSearchText(std::string_view text);
    // Whether the text occurs in `s` as one run of equal bytes; an empty text never does.
    bool FoundIn(std::string_view s) const;
    bool HoldsCaret() const { return FHoldsCaret; }

private:
    std::string_view FText;
    bool FHoldsCaret;
};

// One vocabulary entry: a word, its meanings and a remark. In files it is one entry line:
// the word, "^", each meaning followed by "^", then the remark.
class TVocabel {
public:
    TVocabel() = default;
    TVocabel(const TVocabel &) = delete;
    TVocabel &operator=(const TVocabel &) = delete;

    void SetVokabel(const std::string &s);
    void SetBedeutungen(const std::vector<std::string> &list);
    void AddBedeutung(const std::string &s);
    void SetBemerkung(const std::string &s);
    // Reads an entry line into the fields; the meanings read are added to those already held.
    void SetLine(const std::string &line);
    std::string GetVokabel() const { return std::string(VokabelView()); }
    const std::vector<std::string> &GetBedeutungen() const;
    std::string GetBemerkung() const;
    std::string BuildLine() const;
    std::string GetLine(); // recomposes FLine and returns it

    // A new entry read from an entry line, placed in the arena when one is given.
    static std::shared_ptr<TVocabel> FromLine(std::string_view line, TEntryArena *arena = nullptr);
    std::string_view VokabelView() const;
    // Whether a meaning holds the text.
    bool BedeutungContains(const TSearchText &text) const;
    // Appends the meanings, the first preceded by `first`, every further one by `between`.
    void AppendBedeutungen(std::string &out, std::string_view first, std::string_view between) const;
    // The length of BuildLine's result, and writing it without a temporary string.
    std::size_t LineSize() const;
    char *PutLine(char *out) const;
    // Whether a field holds a NUL byte, which no file may hold (it ends a file's text).
    bool HoldsNul() const;

private:
    // An entry read from a line keeps just that line, recomposed (word, "^", each meaning and
    // "^", remark) with the places where word and remark end: a million entries then cost one
    // small allocation each. The fields as separate strings are made the first time the
    // meanings are asked for as a list or anything is changed; from then on they are what
    // counts, and the line is only the cache that GetLine fills.
    class TLine {
    public:
        TLine() { Assign("^", 0, 1); }
        TLine(const TLine &) = delete;
        TLine &operator=(const TLine &) = delete;
        ~TLine() { Release(); }

        std::string_view View() const { return {Data(), FSize}; }
        // Makes room for `size` bytes and returns where to write them.
        char *Reset(std::size_t size);
        void Assign(std::string_view line, std::size_t wordEnd, std::size_t remarkStart);

        std::uint32_t FWordEnd = 0;     // the word is [0, FWordEnd), then "^"
        std::uint32_t FRemarkStart = 1; // the meanings, each with its "^", end here

    private:
        static constexpr std::size_t inlineSize = 36;
        bool OnHeap() const { return FSize > inlineSize; }
        const char *Data() const;
        void Release();

        std::uint32_t FSize = 0;
        char FBytes[inlineSize]; // the line itself, or a pointer to it when it is longer
    };

    struct TFields {
        std::string FVokabel;
        std::vector<std::string> FBedeutungen; // never holds an empty string
        std::string FBemerkung;
    };

    // Reads a line into a new entry's packed line; false when it cannot hold it.
    bool PackLine(std::string_view line);
    void ReadLineIntoFields(std::string_view line);
    TFields &Fields() const;
    std::string_view PackedBedeutungen() const;

    mutable std::unique_ptr<TFields> FFields; // absent: FLine holds the entry
    TLine FLine;
};

// A lesson: a name and an ordered list of shared entries.
class TVocabulary {
public:
    TVocabulary() = default;

    void SetName(const std::string &s) { FName = s; }
    std::string GetName() const { return FName; }
    void AddVokabel(std::shared_ptr<TVocabel> entry);
    void InsertVokabel(int index, std::shared_ptr<TVocabel> entry);
    void DeleteVokabel(int index);
    void ExchangeVokabeln(int index1, int index2);
    // Appends the other lesson's entries by reference (not copies) and extends the name.
    void Append(const TVocabulary &other);
    const std::vector<std::shared_ptr<TVocabel>> &GetItems() const { return FItems; }
    std::vector<std::string> GetWordList() const;
    std::vector<std::string> BuildLines() const;
    const std::vector<std::string> &GetLines();
    void SetLines(const std::vector<std::string> &lines);
    // Single-lesson file: the name line, then one entry line per entry. Saving refuses
    // (ENulError, nothing written) while the name or an entry holds a NUL byte.
    void LoadFromFile(const std::filesystem::path &path);
    void SaveToFile(const std::filesystem::path &path);

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    friend class TLessons;
    class TReader;

    // The size of BuildText's result, and writing it without a temporary string.
    std::size_t TextSize() const;
    char *PutText(char *out) const;
    void WriteText(TTextWriter &out) const;
    // Raises ENulError when the lesson's text would hold a NUL byte.
    void RefuseNul() const;

    std::vector<std::shared_ptr<TVocabel>> FItems;
    std::string FName;
    std::vector<std::string> FLines = {std::string()};
};

// The lesson set: the lessons of one lesson file, in file order, separated in the file by one
// empty line each.
class TLessons {
public:
    TLessons() = default;

    void AddLesson(std::unique_ptr<TVocabulary> lesson);
    void DeleteLesson(int index);
    void ExchangeLessons(int index1, int index2);
    const std::vector<std::unique_ptr<TVocabulary>> &GetItems() const { return FItems; }
    std::vector<std::string> GetLessonNames() const;
    std::vector<std::string> BuildLines() const;
    const std::vector<std::string> &GetLines();
    void SetLines(const std::vector<std::string> &lines);
    void LoadFromFile(const std::filesystem::path &path);
    // Refuses (ELessonNameError, nothing written) while a lesson has an empty name: its empty
    // name line would read back as a separator and the file would no longer load. Refuses
    // (ENulError, nothing written) while a lesson holds a NUL byte.
    void SaveToFile(const std::filesystem::path &path);
    // Lexicon search: one display line per matching entry, or the single line "Nichts gefunden!".
    std::vector<std::string> SearchVokabel(const std::string &text) const;
    std::vector<std::string> SearchBedeutung(const std::string &text) const;

    // The same as a file's reading and writing, on bytes held in memory.
    void SetText(std::string_view bytes);
    std::string BuildText() const;

private:
    class TReader;

    std::size_t TextSize() const;

    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::vector<std::string> FLines;
};
