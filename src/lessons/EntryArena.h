#pragma once

// Entries read from a file are many and small. Each one allocated on its own, with its own
// reference count, costs more than its text: a million of them cost a million mallocs,
// a million frees at the end and twice the file's size. The arena places the entries of one
// reading one behind the other in 2 MiB blocks instead (in huge pages where the system offers
// them), and every entry placed in a block shares the block's one reference count: a block
// goes back to the system, all its entries with it, when nothing refers to any of them and the
// arena no longer places entries in it. Single-threaded, like the rest of the lesson data.

#include <cstddef>
#include <memory>

class TEntryArena {
public:
    struct Block;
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
    void *Allocate(std::size_t size)
    {
        size = (size + alignment - 1) / alignment * alignment;
        if (static_cast<std::size_t>(FEnd - FNext) < size)
            return AllocateInNewBlock(size);
        void *p = FNext;
        FNext += size;
        return p;
    }
    // The owner of the block that the last place came from: a reference to an entry placed
    // there shares it (std::shared_ptr's aliasing constructor).
    const std::shared_ptr<Block> &Owner() const { return FOwner; }
    // Makes the block holding `place` run the final function over its places when it goes.
    static void NeedsFinal(const void *place) noexcept;

private:
    void *AllocateInNewBlock(std::size_t size);
    void CloseBlock() noexcept;

    TFinal FFinal;
    std::shared_ptr<Block> FOwner;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    int FBlocks = 0;
};
