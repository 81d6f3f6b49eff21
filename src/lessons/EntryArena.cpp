#include "lessons/EntryArena.h"

#include "lessons/Entry.h"
#include "lessons/EntryList.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {
// Counted across threads: two readings may fill their arenas side by side.
std::atomic<std::size_t> liveBlocks{0};
// What a TArenaFromForTest of this thread set.
thread_local std::optional<std::uint64_t> arenaFromForTest;
} // namespace

std::size_t TEntryArena::LiveBlocks()
{
    return liveBlocks.load();
}

void TEntryArena::Free(Block *block) noexcept
{
    if (block->moved > 0)
        TVocabel::ReleaseMoved(reinterpret_cast<char *>(block) + headerSize, block->used);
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
    // What ReleaseMoved walks: the places handed out. Then the arena lets go of it.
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
    // The first block of a reading stays in small pages: a reading of a few MiB then costs
    // only the pages it touches. A reading that fills it is large, and huge pages spare it most
    // faults, and the system many pages to take back at the end, but only up to hugeBlocks: a
    // huge page is zeroed whole, and taken from memory that a virtual machine may have handed
    // back to its host, which then costs more than the small pages it spares (DESIGN.md).
    const bool huge = (FBlocks > 0 || FHugeFromStart) && FBlocks < hugeBlocks;
    ++FBlocks;
    if (huge)
        ::madvise(memory, blockSize, MADV_HUGEPAGE);
    // The arena's own reference, and the one for the place handed out now.
    auto *block = new (memory) Block{static_cast<char *>(memory) + headerSize, 0, 2};
    CloseBlock();
    FBlock = block;
    FNext = block->used + size;
    FEnd = static_cast<char *>(memory) + blockSize - slack;
    return block->used;
}

// ---- TEntryStore

std::uint64_t TEntryStore::ArenaFrom()
{
    return arenaFromForTest.value_or(arenaFrom);
}

TEntryStore::TEntryStore(std::uint64_t bytes, std::uint64_t from)
{
    if (bytes < from)
        return;
    FArenas.emplace();
    if (bytes >= hugeFrom) {
        FArenas->entries.FHugeFromStart = true;
        FArenas->lists.FHugeFromStart = true;
    }
}

TVocabelRef TEntryStore::Make(std::string_view line, const TCarets &carets)
{
    if (FArenas)
        return TVocabel::Place(line, carets, FArenas->entries);
    return TVocabel::FromLine(line);
}

TVocabelList TEntryStore::List(std::vector<TVocabelRef> &refs)
{
    return TVocabelList::Take(refs, FArenas ? &FArenas->lists : nullptr);
}

TArenaFromForTest::TArenaFromForTest(std::uint64_t bytes) : FBefore(arenaFromForTest)
{
    arenaFromForTest = bytes;
}

TArenaFromForTest::~TArenaFromForTest()
{
    arenaFromForTest = FBefore;
}
