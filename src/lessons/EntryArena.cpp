#include "lessons/EntryArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include <sanitizer/asan_interface.h> // no-ops unless built with AddressSanitizer

namespace {
constexpr std::size_t blockSize = std::size_t{2} << 20; // one huge page
constexpr std::size_t alignment = alignof(std::max_align_t);
} // namespace

struct TEntryArena::Block {
    std::size_t live = 0; // places handed out and not given back
    bool open = true;     // the arena still places entries here
};

namespace {
constexpr std::size_t headerSize = (sizeof(TEntryArena::Block) + alignment - 1) / alignment * alignment;
} // namespace

TEntryArena::~TEntryArena()
{
    CloseBlock();
}

void TEntryArena::CloseBlock() noexcept
{
    if (FBlock) {
        FBlock->open = false;
        if (FBlock->live == 0)
            Release(FBlock);
        FBlock = nullptr;
    }
}

void *TEntryArena::Allocate(std::size_t size)
{
    size = (size + alignment - 1) / alignment * alignment;
    if (static_cast<std::size_t>(FEnd - FNext) < size) {
        if (size > blockSize - headerSize)
            throw std::bad_alloc();
        void *memory = std::aligned_alloc(blockSize, blockSize);
        if (!memory)
            throw std::bad_alloc();
        ::madvise(memory, blockSize, MADV_HUGEPAGE);
        CloseBlock();
        FBlock = new (memory) Block;
        // Under AddressSanitizer a place is readable only while it is handed out.
        ASAN_POISON_MEMORY_REGION(static_cast<char *>(memory) + headerSize, blockSize - headerSize);
        FNext = static_cast<char *>(memory) + headerSize;
        FEnd = static_cast<char *>(memory) + blockSize;
    }
    void *p = FNext;
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    FNext += size;
    ++FBlock->live;
    return p;
}

void TEntryArena::Deallocate(void *p, std::size_t size) noexcept
{
    ASAN_POISON_MEMORY_REGION(p, size);
    (void)size;
    // Blocks are aligned to their size: the block begins where the place's offset in it ends.
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(p) & (blockSize - 1);
    auto *block = reinterpret_cast<Block *>(static_cast<char *>(p) - offset);
    if (--block->live == 0 && !block->open)
        Release(block);
}

void TEntryArena::Release(Block *block) noexcept
{
    ASAN_UNPOISON_MEMORY_REGION(block, blockSize);
    block->~Block();
    std::free(block);
}
