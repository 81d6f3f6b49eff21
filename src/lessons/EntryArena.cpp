#include "lessons/EntryArena.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {
// Counted across threads: two readings may fill their arenas side by side.
std::atomic<std::size_t> liveBlocks{0};
} // namespace

std::size_t TEntryArena::LiveBlocks()
{
    return liveBlocks.load();
}

void TEntryArena::Free(Block *block) noexcept
{
    if (block->finals > 0)
        block->final(reinterpret_cast<char *>(block) + headerSize, block->used);
    block->~Block();
    std::free(block);
    --liveBlocks;
}

TEntryArena::~TEntryArena()
{
    CloseBlock();
}

void TEntryArena::CloseBlock() noexcept
{
    if (!FBlock)
        return;
    // What the final function walks: the places handed out. Then the arena lets go of it.
    FBlock->used = FNext;
    Block *const block = FBlock;
    FBlock = nullptr;
    if (--block->refs == 0)
        Free(block);
}

void *TEntryArena::AllocateInNewBlock(std::size_t size)
{
    static_assert(maxPlace <= blockSize - headerSize - slack);
    if (size > maxPlace)
        throw std::bad_alloc();
    void *memory = std::aligned_alloc(blockSize, blockSize);
    if (!memory)
        throw std::bad_alloc();
    ++liveBlocks;
    // The first block of a reading stays in small pages: a small file then costs only the
    // pages it touches. A file that fills it is large, and huge pages spare it most faults, and
    // the system many pages to take back at the end.
    if (FBlocks++ > 0 || FHugeFromStart)
        ::madvise(memory, blockSize, MADV_HUGEPAGE);
    // The arena's own reference, and the one for the place handed out now.
    auto *block = new (memory) Block{static_cast<char *>(memory) + headerSize, 0, FFinal, 2};
    CloseBlock();
    FBlock = block;
    FNext = block->used + size;
    FEnd = static_cast<char *>(memory) + blockSize - slack;
    return block->used;
}
