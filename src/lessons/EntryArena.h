#pragma once

// The entries of a large reading are many and small. Each one allocated on its own, with its
// own reference count, costs more than its text: a million of them cost a million mallocs,
// a million frees at the end and several times the file's size. The arena places the entries
// of one reading one behind the other in 2 MiB blocks instead, and every entry placed in a
// block counts in the block's one reference count: a block goes back to the system, all its
// entries with it, when nothing refers to any of them and the arena no longer places entries
// in it. A second arena of the reading does the same for its lessons' lists. A small reading
// does without (TEntryStore): two fresh blocks would cost it more than all its entries.
//
// The counts are plain integers. A block is counted by one thread at a time: by the reading
// that fills it, and once the reading has ended by whoever holds its entries then. A reading
// on another thread hands them over only through that thread's end (a join) or a lock, which
// orders every count before the handover ahead of every count after it; atomic counts would
// cost every reference taken or let go, for no reader that could see them half-done.
//
// Private to the entries: only the entries, their lists and TEntryStore place and count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class TVocabel;
class TVocabelList;
class TVocabelRef;
struct TCarets;

namespace lessons_detail {
// `size` rounded up to a multiple of `to`.
constexpr std::size_t RoundedUp(std::size_t size, std::size_t to)
{
    return (size + to - 1) / to * to;
}
} // namespace lessons_detail

class TEntryArena {
public:
    TEntryArena() = default;
    TEntryArena(const TEntryArena &) = delete;
    TEntryArena &operator=(const TEntryArena &) = delete;
    ~TEntryArena();

    // Blocks not yet given back, of all arenas: for tests.
    static std::size_t LiveBlocks();
    // Every place may be read (not written) this many bytes past its end, still inside its
    // block: a search may look at sixteen bytes at a time without asking where the text ends.
    static constexpr std::size_t slack = 64;

private:
    friend class TVocabel;
    friend class TVocabelRef;
    friend class TVocabelList;
    friend class TEntryStore;

    // The largest place Allocate hands out.
    static constexpr std::size_t maxPlace = std::size_t{1} << 20;
    static constexpr std::size_t alignment = 8;
    static constexpr std::size_t blockSize = std::size_t{2} << 20;
    // The blocks of an arena that may lie in huge pages: 32 MiB, a million entries' worth.
    static constexpr int hugeBlocks = 16;

    // What a place of `size` bytes takes in its block: the size rounded up to the alignment.
    static constexpr std::size_t Rounded(std::size_t size)
    {
        return lessons_detail::RoundedUp(size, alignment);
    }

    // Room for `size` (at most maxPlace) bytes right behind the previous place, aligned to 8.
    // The block counts one more reference for it, which the caller hands on.
    void *Allocate(std::size_t size)
    {
        size = Rounded(size);
        if (static_cast<std::size_t>(FEnd - FNext) < size)
            return AllocateInNewBlock(size);
        void *p = FNext;
        FNext += size;
        ++FBlock->refs;
        // Places are written right after they are handed out, into memory nobody has touched
        // yet: asking for the lines ahead early hides most of the wait for them.
        __builtin_prefetch(FNext + 512, 1);
        return p;
    }
    // `count` more, and `count` fewer, references to places of one block.
    static void Retain(const void *place, std::size_t count = 1) noexcept { BlockOf(place)->refs += count; }
    static void Release(const void *place, std::size_t count = 1) noexcept
    {
        Block *block = BlockOf(place);
        block->refs -= count;
        if (block->refs == 0)
            Free(block);
    }
    static bool SameBlock(const void *a, const void *b) noexcept { return BlockOf(a) == BlockOf(b); }
    // Makes the block holding `place` let go of its moved entries' fields when it goes.
    static void HoldsMoved(const void *place) noexcept { ++BlockOf(place)->moved; }

    struct Block {
        char *used;        // the places handed out end here
        std::size_t moved; // places whose entry has moved its fields out
        std::size_t refs;  // references to its places, and the arena's own while it places here
    };
    static constexpr std::size_t headerSize = lessons_detail::RoundedUp(sizeof(Block), alignment);

    // Blocks are aligned to their size, so that a place finds its block by its address alone.
    static Block *BlockOf(const void *place) noexcept
    {
        return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(place) &
                                         ~(std::uintptr_t{blockSize} - 1));
    }
    static void Free(Block *block) noexcept;
    void *AllocateInNewBlock(std::size_t size);
    void CloseBlock() noexcept;

    Block *FBlock = nullptr;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    int FBlocks = 0;
    bool FHugeFromStart = false; // a reading known to be large takes huge pages from its start
};

// Where one reading puts its entries and its lessons' lists: once the reading is large enough
// for an arena to pay (arenaFrom bytes), the entries in one arena and the lists, exactly
// sized, one behind the other in a second; else each entry and each list on its own.
class TEntryStore {
public:
    // Readings from this size on place their entries: from here on the arena's two blocks keep
    // less allocated than the entries and lists on their own would (bench/LessonsBench,
    // ReadingBySize: 4.1 MB against 2.4 MB at 256 KiB and 9.5 MB at 1 MiB).
    static constexpr std::uint64_t arenaFrom = std::uint64_t{512} << 10;
    // Readings from this size on take huge pages from their first blocks on.
    static constexpr std::uint64_t hugeFrom = std::uint64_t{8} << 20;

    // The store for a reading of `bytes`, placing from `from` bytes on.
    explicit TEntryStore(std::uint64_t bytes, std::uint64_t from = ArenaFrom());
    // arenaFrom, or what a TArenaFromForTest of this thread says.
    static std::uint64_t ArenaFrom();
    TEntryStore(const TEntryStore &) = delete;
    TEntryStore &operator=(const TEntryStore &) = delete;

    // The entry of an entry line, whose "^" are `carets`.
    TVocabelRef Make(std::string_view line, const TCarets &carets);
    // A lesson's list of the references of `refs` (left empty), exactly sized.
    TVocabelList List(std::vector<TVocabelRef> &refs);

private:
    struct TArenas {
        TEntryArena entries;
        TEntryArena lists;
    };
    std::optional<TArenas> FArenas;
};

// For tests and benchmarks: while it lives, readings begun on this thread take an arena from
// `bytes` on instead of TEntryStore::arenaFrom. Other threads' readings go on as before.
class TArenaFromForTest {
public:
    explicit TArenaFromForTest(std::uint64_t bytes);
    ~TArenaFromForTest();
    TArenaFromForTest(const TArenaFromForTest &) = delete;
    TArenaFromForTest &operator=(const TArenaFromForTest &) = delete;

private:
    std::optional<std::uint64_t> FBefore;
};
