#include "lessons/EntryArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {
constexpr std::size_t blockSize = std::size_t{2} << 20; // one huge page
} // namespace

struct TEntryArena::Block {
    char *used;         // the places handed out end here
    std::size_t finals; // places that asked for the final function
    TEntryArena::TFinal final;
};

namespace {
constexpr std::size_t headerSize = (sizeof(TEntryArena::Block) + TEntryArena::alignment - 1) /
                                   TEntryArena::alignment * TEntryArena::alignment;
static_assert(TEntryArena::maxPlace <= blockSize - headerSize - TEntryArena::slack);

void Release(TEntryArena::Block *block) noexcept
{
    if (block->finals > 0)
        block->final(reinterpret_cast<char *>(block) + headerSize, block->used);
    block->~Block();
    std::free(block);
}
} // namespace

TEntryArena::~TEntryArena()
{
    CloseBlock();
}

void TEntryArena::CloseBlock() noexcept
{
    // What the final function walks: the places handed out.
    if (FOwner)
        FOwner->used = FNext;
}

void *TEntryArena::AllocateInNewBlock(std::size_t size)
{
    if (size > maxPlace)
        throw std::bad_alloc();
    // Aligned to its size, so that a place finds its block by its address alone.
    void *memory = std::aligned_alloc(blockSize, blockSize);
    if (!memory)
        throw std::bad_alloc();
    // The first block of a reading stays in small pages: a small file then costs only the
    // pages it touches. A file that fills it is large, and huge pages spare it most faults.
    if (FBlocks++ > 0)
        ::madvise(memory, blockSize, MADV_HUGEPAGE);
    auto *block = new (memory) Block{static_cast<char *>(memory) + headerSize, 0, FFinal};
    std::shared_ptr<Block> owner;
    try {
        owner = std::shared_ptr<Block>(block, Release);
    } catch (...) {
        Release(block);
        throw;
    }
    CloseBlock();
    FOwner = std::move(owner);
    FNext = block->used + size;
    FEnd = static_cast<char *>(memory) + blockSize - slack;
    return block->used;
}

void TEntryArena::NeedsFinal(const void *place) noexcept
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(place);
    auto *block = reinterpret_cast<Block *>(address & ~(std::uintptr_t{blockSize} - 1));
    ++block->finals;
}
