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
#include <utility>
#include <vector>

class TReadFile;
class TTextWriter;
struct TCarets;
struct TPartRead;

// A search text, prepared once for a search through many entries.
class TSearchText {
public:
    explicit TSearchText(std::string_view text);
    // Whether the text occurs in `s` as one run of equal bytes; an empty text never does.
    bool FoundIn(std::string_view s) const;
    // The same, for `s` that may be read up to TEntryArena::slack bytes past its end.
    bool FoundInPadded(std::string_view s) const;
    bool HoldsCaret() const { return FHoldsCaret; }

private:
    std::string_view FText;
    bool FHoldsCaret;
};

class TVocabel;

// A reference to an entry: entries are shared between lessons, and an entry stays as long as a
// reference to it does. Eight bytes; the count is the entry's own, or its arena block's for an
// entry read from a file. Not for two threads at once, like the rest of the lesson data.
class TVocabelRef {
public:
    TVocabelRef() = default;
    TVocabelRef(const TVocabelRef &other) noexcept : FEntry(other.FEntry) { Retain(); }
    TVocabelRef(TVocabelRef &&other) noexcept : FEntry(std::exchange(other.FEntry, nullptr)) {}
    TVocabelRef &operator=(const TVocabelRef &other) noexcept
    {
        TVocabelRef(other).swap(*this);
        return *this;
    }
    TVocabelRef &operator=(TVocabelRef &&other) noexcept
    {
        TVocabelRef(std::move(other)).swap(*this);
        return *this;
    }
    ~TVocabelRef() { Release(); }

    TVocabel *get() const { return FEntry; }
    TVocabel *operator->() const { return FEntry; }
    TVocabel &operator*() const { return *FEntry; }
    explicit operator bool() const { return FEntry != nullptr; }
    bool operator==(const TVocabelRef &other) const { return FEntry == other.FEntry; }
    void reset() noexcept { TVocabelRef().swap(*this); }
    void swap(TVocabelRef &other) noexcept { std::swap(FEntry, other.FEntry); }

private:
    friend class TVocabel;
    // Takes over a reference already counted.
    explicit TVocabelRef(TVocabel *counted) : FEntry(counted) {}
    inline void Retain() const noexcept;
    inline void Release() noexcept;

    TVocabel *FEntry = nullptr;
};

// One vocabulary entry: a word, its meanings and a remark. In files it is one entry line:
// the word, "^", each meaning followed by "^", then the remark.
class TVocabel {
public:
    TVocabel() = default;
    TVocabel(const TVocabel &) = delete;
    TVocabel &operator=(const TVocabel &) = delete;
    ~TVocabel();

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
    std::string GetLine(); // composes the entry line anew

    // A new, empty entry of its own (not placed in an arena).
    static TVocabelRef New();
    // Entries of their own not yet destroyed: for tests.
    static std::size_t LiveOwn();

    // A new entry read from an entry line, placed in the arena when one is given.
    static TVocabelRef FromLine(std::string_view line, TEntryArena *arena = nullptr);
    // The same, with the line's "^" already found.
    static TVocabelRef FromLine(std::string_view line, const TCarets &carets, TEntryArena &arena);
    // The arena's final function for entries: lets go of what placed entries took on since.
    static void ReleasePlaced(char *begin, char *end) noexcept;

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
    struct TFields {
        std::string FVokabel;
        std::vector<std::string> FBedeutungen; // never holds an empty string
        std::string FBemerkung;
    };

    // An entry read from a file is placed in an arena, its line right behind it, recomposed:
    // word, "^", each meaning and "^", remark. Eight bytes and the line, nothing else. The
    // fields as separate strings are made the first time the meanings are asked for as a list
    // or anything is changed; from then on they are what counts. FState tells which:
    //   bit 0 clear: made on its own; the rest points to the fields, or is 0 for "^".
    //   bit 0 set: placed; bits 2-21 hold the line's length, bits 22-41 where its first "^"
    //   stands (the word's end), bits 42-61 where its last one stands (before the remark),
    //   bit 62 whether the line holds a NUL byte.
    //   Bit 1 set: the fields were made, and the first bytes behind the entry point to them
    //   instead of holding the line.
    static constexpr std::uintptr_t placedBit = 1;
    static constexpr std::uintptr_t fieldsBit = 2;
    static constexpr std::uintptr_t nulBit = std::uintptr_t{1} << 62;
    static constexpr int placeBits = 20; // lines of a placed entry are shorter than 2^20 bytes
    static constexpr std::uintptr_t placeMask = (std::uintptr_t{1} << placeBits) - 1;

    bool Packed() const { return (FState & (placedBit | fieldsBit)) == placedBit; }
    char *Behind() const { return reinterpret_cast<char *>(const_cast<TVocabel *>(this)) + sizeof(TVocabel); }
    std::size_t PackedSize() const { return static_cast<std::size_t>((FState >> 2) & placeMask); }
    std::size_t WordEnd() const { return static_cast<std::size_t>((FState >> (2 + placeBits)) & placeMask); }
    std::size_t LastCaret() const
    {
        return static_cast<std::size_t>((FState >> (2 + 2 * placeBits)) & placeMask);
    }
    std::string_view PackedLine() const { return {Behind(), PackedSize()}; }
    std::string_view PackedBedeutungen() const;
    TFields *FieldsIfMade() const;
    TFields &Fields() const;
    void ReadLineIntoFields(std::string_view line);

    friend class TVocabelRef;
    // An entry of its own, with its reference count in front of it.
    struct TOwn;
    std::size_t &OwnCount() const noexcept
    {
        return *reinterpret_cast<std::size_t *>(reinterpret_cast<char *>(const_cast<TVocabel *>(this)) -
                                                ownCountSize);
    }
    void Retain() const noexcept
    {
        if (FState & placedBit)
            TEntryArena::Retain(this);
        else
            ++OwnCount();
    }
    void Release() const noexcept
    {
        if (FState & placedBit)
            TEntryArena::Release(this);
        else if (--OwnCount() == 0)
            DestroyOwn();
    }
    void DestroyOwn() const noexcept;
    static constexpr std::size_t ownCountSize = sizeof(std::size_t);

    mutable std::uintptr_t FState = 0;
};

inline void TVocabelRef::Retain() const noexcept
{
    if (FEntry)
        FEntry->Retain();
}

inline void TVocabelRef::Release() noexcept
{
    if (FEntry)
        FEntry->Release();
}

// A lesson's entries, in order. A list read from a file lies exactly sized in its reading's
// arena, behind the lists read before it: no list grown on the heap, and for a large file no
// small pages for the system to take back one by one when the program ends. The first change
// that needs more room moves the list to the heap.
class TVocabelList {
public:
    TVocabelList() = default;
    TVocabelList(TVocabelList &&other) noexcept
        : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
          FCapacity(std::exchange(other.FCapacity, 0))
    {}
    TVocabelList &operator=(TVocabelList &&other) noexcept
    {
        TVocabelList(std::move(other)).swap(*this);
        return *this;
    }
    TVocabelList(const TVocabelList &) = delete;
    TVocabelList &operator=(const TVocabelList &) = delete;
    ~TVocabelList();

    // Takes the references of `refs` (left empty) into one place of `arena`.
    static TVocabelList Place(std::vector<TVocabelRef> &refs, TEntryArena &arena);

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    std::size_t capacity() const { return Placed() ? FSize : FCapacity; }
    TVocabelRef *begin() { return FData; }
    TVocabelRef *end() { return FData + FSize; }
    const TVocabelRef *begin() const { return FData; }
    const TVocabelRef *end() const { return FData + FSize; }
    TVocabelRef &operator[](std::size_t i) { return FData[i]; }
    const TVocabelRef &operator[](std::size_t i) const { return FData[i]; }
    // Throws std::out_of_range past the end.
    const TVocabelRef &at(std::size_t i) const;
    const TVocabelRef &back() const { return FData[FSize - 1]; }

    void reserve(std::size_t capacity);
    void push_back(TVocabelRef entry);
    void insert(std::size_t index, TVocabelRef entry);
    void erase(std::size_t index);
    void swap(TVocabelList &other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
    }

private:
    // In a place of an arena, the list has no room to spare: FCapacity is 0 there.
    bool Placed() const { return FData && FCapacity == 0; }
    void MoveToHeap(std::size_t capacity);
    void FreeStorage() noexcept;

    TVocabelRef *FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

// A lesson: a name and an ordered list of shared entries.
class TVocabulary {
public:
    TVocabulary() = default;

    void SetName(const std::string &s) { FName = s; }
    std::string GetName() const { return FName; }
    void AddVokabel(TVocabelRef entry);
    void InsertVokabel(int index, TVocabelRef entry);
    void DeleteVokabel(int index);
    void ExchangeVokabeln(int index1, int index2);
    // Appends the other lesson's entries by reference (not copies) and extends the name.
    void Append(const TVocabulary &other);
    const TVocabelList &GetItems() const { return FItems; }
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

    // What a text is sized for: memory holds any bytes; a file refuses (ENulError) a text that
    // would hold a NUL byte, and a lesson set's file (ELessonNameError) a lesson without a name.
    enum class TTextFor { Memory, File };
    // The size of BuildText's result, and writing it without a temporary string.
    std::size_t TextSize(TTextFor use = TTextFor::Memory) const;
    char *PutText(char *out) const;
    void WriteText(TTextWriter &out) const;

    TVocabelList FItems;
    std::string FName;
    std::unique_ptr<std::vector<std::string>> FLines; // made by the first GetLines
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
    // A large file is read by two threads (TThreads::Two), unless nobody waits for it yet.
    enum class TThreads { Two, One };
    void LoadFromFile(const std::filesystem::path &path, TThreads threads = TThreads::Two);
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

    // Reads the lessons of the file's bytes [begin, end), from a lesson's start.
    static TPartRead ReadPart(TReadFile &file, std::uint64_t begin, std::uint64_t end);
    std::size_t TextSize(TVocabulary::TTextFor use = TVocabulary::TTextFor::Memory) const;

    std::vector<std::unique_ptr<TVocabulary>> FItems;
    std::vector<std::string> FLines;
};
