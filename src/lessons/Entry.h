#pragma once

// The entry (TVocabel) and its counted reference (TVocabelRef). All strings are Windows-1252
// bytes. An entry takes one of three forms (DESIGN.md draws them):
//   own     made on its own (New, FromLine, the editor's): its fields on the heap, its count
//           beside it;
//   placed  read from a large file: eight bytes in its reading's arena, its recomposed line
//           right behind them, counted in its arena block;
//   moved   placed, then changed: the fields moved out to the heap, the place points to them.

#include "lessons/EntryArena.h"
#include "lessons/PutBytes.h"
#include "lessons/SearchText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TCarets;

class TVocabel;

// A reference to an entry: entries are shared between lessons, and an entry stays as long as a
// reference to it does. Eight bytes; the count is the entry's own, or its arena block's for an
// entry read from a file. Not for two threads at once, like the rest of the lesson data.
class TVocabelRef {
public:
    TVocabelRef() = default;
    TVocabelRef(const TVocabelRef &other) noexcept : FBits(other.FBits) { Retain(); }
    TVocabelRef(TVocabelRef &&other) noexcept : FBits(std::exchange(other.FBits, 0)) {}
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

    TVocabel *get() const { return reinterpret_cast<TVocabel *>(FBits & ~placedTag); }
    TVocabel *operator->() const { return get(); }
    TVocabel &operator*() const { return *get(); }
    explicit operator bool() const { return FBits != 0; }
    bool operator==(const TVocabelRef &other) const { return FBits == other.FBits; }
    void reset() noexcept { TVocabelRef().swap(*this); }
    void swap(TVocabelRef &other) noexcept { std::swap(FBits, other.FBits); }

private:
    friend class TVocabel;
    friend class TVocabelList;
    // Takes over a reference already counted.
    explicit TVocabelRef(TVocabel *counted);
    struct TAdopt {};
    TVocabelRef(TAdopt, std::uintptr_t bits) noexcept : FBits(bits) {}
    inline void Retain() const noexcept;
    inline void Release() noexcept;
    // Counts each of [begin, end) once more, or once less (then they are left to go without
    // their destructors). The entries placed in one block count in one step.
    static void RetainAll(const TVocabelRef *begin, const TVocabelRef *end) noexcept;
    static void ReleaseAll(const TVocabelRef *begin, const TVocabelRef *end) noexcept;
    template <class Count, class CountOwn>
    static void CountRuns(const TVocabelRef *begin, const TVocabelRef *end, Count count,
                          CountOwn countOwn) noexcept;

    // The entry's address, its lowest bit (always clear in an address: entries are aligned to
    // 8) set for a placed entry. A placed entry is counted in its block, which its address
    // alone finds: counting it touches the block's header and not the entry.
    static constexpr std::uintptr_t placedTag = 1;
    std::uintptr_t FBits = 0;
};

// One vocabulary entry: a word, its meanings and a remark. In files it is one entry line:
// the word, "^", each meaning followed by "^", then the remark. Made only through New and
// FromLine (or a reading), so that every entry is counted.
class TVocabel {
public:
    TVocabel(const TVocabel &) = delete;
    TVocabel &operator=(const TVocabel &) = delete;
    ~TVocabel();

    // A new, empty entry of its own.
    static TVocabelRef New();
    // A new entry of its own, read from an entry line.
    static TVocabelRef FromLine(std::string_view line);
    // Entries of their own not yet destroyed: for tests.
    static std::size_t LiveOwn();

    void SetVokabel(const std::string &s);
    void SetBedeutungen(const std::vector<std::string> &list);
    void AddBedeutung(const std::string &s);
    void SetBemerkung(const std::string &s);
    // Reads an entry line into the fields; the meanings read are added to those already held.
    void SetLine(const std::string &line);

    std::string GetVokabel() const { return std::string(VokabelView()); }
    std::string_view VokabelView() const;
    // A copy: a placed entry has no list of meanings to hand out, and asking changes nothing.
    std::vector<std::string> GetBedeutungen() const;
    std::string GetBemerkung() const;
    std::string BuildLine() const;
    std::string GetLine() const { return BuildLine(); }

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
    friend class TVocabelRef;
    friend class TEntryStore; // places the entries of a large reading
    friend class TEntryArena; // lets go of what placed entries took on, when their block goes

    struct TFields {
        std::string FVokabel;
        std::vector<std::string> FBedeutungen; // never holds an empty string
        std::string FBemerkung;
    };
    struct TOwn;

    TVocabel() = default;

    // FState tells the form:
    //   bit 0 clear: own; the rest points to the fields, or is 0 for "^".
    //   bit 0 set: placed; bits 2-21 hold the line's length, bits 22-41 where its first "^"
    //   stands (the word's end), bits 42-61 where its last one stands (before the remark),
    //   bit 62 whether the line holds a NUL byte.
    //   Bit 1 set as well: moved; the first eight bytes behind the entry point to the fields
    //   instead of holding the line.
    static constexpr std::uintptr_t placedBit = 1;
    static constexpr std::uintptr_t movedBit = 2;
    static constexpr std::uintptr_t nulBit = std::uintptr_t{1} << 62;
    static constexpr int placeBits = 20; // lines of a placed entry are shorter than 2^20 bytes
    static constexpr std::uintptr_t placeMask = (std::uintptr_t{1} << placeBits) - 1;

    // A placed entry read from `line`, whose "^" are `carets`; an own one when the line is too
    // long to place.
    static TVocabelRef Place(std::string_view line, const TCarets &carets, TEntryArena &arena);
    // The place's size in its arena block: the entry and its line.
    static std::size_t PlaceSize(std::size_t lineSize) { return sizeof(TVocabel) + lineSize; }
    // Lets go of the fields of the moved entries among the places [begin, end) of a block.
    static void ReleaseMoved(char *begin, char *end) noexcept;

    bool Packed() const { return (FState & (placedBit | movedBit)) == placedBit; }
    const char *Behind() const { return reinterpret_cast<const char *>(this) + sizeof(TVocabel); }
    char *Behind() { return reinterpret_cast<char *>(this) + sizeof(TVocabel); }
    std::size_t PackedSize() const { return static_cast<std::size_t>((FState >> 2) & placeMask); }
    std::size_t WordEnd() const { return static_cast<std::size_t>((FState >> (2 + placeBits)) & placeMask); }
    std::size_t LastCaret() const
    {
        return static_cast<std::size_t>((FState >> (2 + 2 * placeBits)) & placeMask);
    }
    std::string_view PackedLine() const { return {Behind(), PackedSize()}; }
    std::string_view PackedBedeutungen() const;
    // The fields when made (they lie apart from the entry), else nothing.
    TFields *FieldsIfMade() const;
    // The fields, made from the packed line the first time: the entry is then own or moved.
    TFields &Fields();
    void ReadLineIntoFields(std::string_view line);
    // The ways of an own or moved entry, out of line.
    std::string_view FieldsVokabel() const;
    bool FieldsBedeutungContain(const TSearchText &text) const;
    std::size_t FieldsLineSize() const;
    char *PutFieldsLine(char *out) const;
    bool FieldsHoldNul() const;

    // The own entry this one is: for an entry whose FState has no placedBit.
    TOwn &Own() noexcept;
    void DestroyOwn() noexcept;

    std::uintptr_t FState = 0;
};

// An own entry with its count behind it. The entry is the first member of a standard-layout
// struct, so the struct is reached from the entry's own address.
struct TVocabel::TOwn {
    TVocabel entry;
    std::size_t refs = 1;
};

inline TVocabel::TOwn &TVocabel::Own() noexcept
{
    return *reinterpret_cast<TOwn *>(this);
}

// The ways of a placed entry inline: the walks over a million entries (save, search) take
// them once per entry.

inline std::string_view TVocabel::VokabelView() const
{
    return Packed() ? PackedLine().substr(0, WordEnd()) : FieldsVokabel();
}

inline std::string_view TVocabel::PackedBedeutungen() const
{
    // Each meaning followed by its "^": from behind the first "^" up to the last one.
    return PackedLine().substr(WordEnd() + 1, LastCaret() - WordEnd());
}

inline bool TVocabel::BedeutungContains(const TSearchText &text) const
{
    // A text without "^" found among the packed meanings lies within one of them, since no
    // meaning read from a line holds "^". The line lies in an arena block, which may be read
    // past the line's end.
    static_assert(TEntryArena::slack >= TSearchText::padding);
    if (Packed())
        return !text.HoldsCaret() && text.FoundInPadded(PackedBedeutungen());
    return FieldsBedeutungContain(text);
}

inline std::size_t TVocabel::LineSize() const
{
    return Packed() ? PackedSize() : FieldsLineSize();
}

inline char *TVocabel::PutLine(char *out) const
{
    return Packed() ? lessons_detail::Put(out, PackedLine()) : PutFieldsLine(out);
}

inline bool TVocabel::HoldsNul() const
{
    return Packed() ? (FState & nulBit) != 0 : FieldsHoldNul();
}

inline TVocabelRef::TVocabelRef(TVocabel *counted)
    : FBits(reinterpret_cast<std::uintptr_t>(counted) |
            ((counted->FState & TVocabel::placedBit) ? placedTag : 0))
{}

// Inline: a quiz lesson of a million entries counts a million references at once.
inline void TVocabelRef::Retain() const noexcept
{
    if (FBits & placedTag)
        TEntryArena::Retain(get());
    else if (FBits)
        ++get()->Own().refs;
}

inline void TVocabelRef::Release() noexcept
{
    if (FBits & placedTag)
        TEntryArena::Release(get());
    else if (FBits && --get()->Own().refs == 0)
        get()->DestroyOwn();
}
