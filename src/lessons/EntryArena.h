#pragma once

// Entries read from a file are many and small. Each one allocated on its own, with its own
// reference count, costs more than its text: a million of them cost a million mallocs,
// a million frees at the end and twice the file's size. The arena places the entries of one
// reading one behind the other in 2 MiB blocks instead (in huge pages where the system offers
// them), and every entry placed in a block counts in the block's one reference count: a block
// goes back to the system, all its entries with it, when nothing refers to any of them and the
// arena no longer places entries in it. A second arena of the reading does the same for its
// lessons' lists. Single-threaded, like the rest of the lesson data: a block is counted by one
// thread at a time (a reading on another thread hands its entries over when it has ended).

#include <cstddef>
#include <cstdint>

class TEntryArena {
public:
    // Runs over the places of a block as it goes, when one of them asked for it (NeedsFinal).
    using TFinal = void (*)(char *begin, char *end);

    explicit TEntryArena(TFinal final) : FFinal(final) {}
    TEntryArena(const TEntryArena &) = delete;
    TEntryArena &operator=(const TEntryArena &) = delete;
    ~TEntryArena();

    // The largest place Allocate hands out.
    static constexpr std::size_t maxPlace = std::size_t{1} << 20;
    static constexpr std::size_t alignment = 8;
    // Every place may be read (not written) this many bytes past its end, still inside its
    // block: a search may look at sixteen bytes at a time without asking where the text ends.
    static constexpr std::size_t slack = 64;

    // Room for `size` (at most maxPlace) bytes right behind the previous place, aligned to 8.
    // The block counts one more reference for it, which the caller hands on.
    void *Allocate(std::size_t size)
    {
        size = (size + alignment - 1) / alignment * alignment;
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
    // One more, and one less, reference to a place of a block.
    static void Retain(const void *place) noexcept { ++BlockOf(place)->refs; }
    static void Release(const void *place) noexcept
    {
        Block *block = BlockOf(place);
        if (--block->refs == 0)
            Free(block);
    }
    // A reading known to be large from its start places even its first block in huge pages.
    void StartInHugePages() { FHugeFromStart = true; }
    // Makes the block holding `place` run the final function over its places when it goes.
    static void NeedsFinal(const void *place) noexcept { ++BlockOf(place)->finals; }
    // Blocks not yet given back, of all arenas: for tests.
    static std::size_t LiveBlocks();

private:
    static constexpr std::size_t blockSize = std::size_t{2} << 20; // one huge page

    struct Block {
        char *used;         // the places handed out end here
        std::size_t finals; // places that asked for the final function
        TFinal final;
        std::size_t refs; // references to its places, and the arena's own while it places here
    };
    static constexpr std::size_t headerSize = (sizeof(Block) + alignment - 1) / alignment * alignment;

    // Blocks are aligned to their size, so that a place finds its block by its address alone.
    static Block *BlockOf(const void *place) noexcept
    {
        return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(place) &
                                         ~(std::uintptr_t{blockSize} - 1));
    }
    static void Free(Block *block) noexcept;
    void *AllocateInNewBlock(std::size_t size);
    void CloseBlock() noexcept;

    TFinal FFinal;
    Block *FBlock = nullptr;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    int FBlocks = 0;
    bool FHugeFromStart = false;
};
