#pragma once

// Entries read from a file are many and small. Allocated one by one, a million of them cost a
// million mallocs and frees and a page fault for every fifty. The arena places the entries of
// a large file in 2 MiB blocks instead, in huge pages where the system offers them. A
// block goes back to the system when the last entry in it is gone and the arena no longer
// places entries in it. Single-threaded, like the rest of the lesson data.

#include <cstddef>

class TEntryArena {
public:
    TEntryArena() = default;
    TEntryArena(const TEntryArena &) = delete;
    TEntryArena &operator=(const TEntryArena &) = delete;
    ~TEntryArena();

    // The arena to place the next entry of a file in: none for the first few thousand, which
    // malloc serves well, so that the usual small file costs no 2 MiB block.
    TEntryArena *Next() { return ++FRequests > smallFile ? this : nullptr; }

    // Room for one object of at most a few hundred bytes, aligned for any type.
    void *Allocate(std::size_t size);
    // Gives back what Allocate handed out; needs no arena, as the place names its block.
    static void Deallocate(void *p, std::size_t size) noexcept;

    struct Block;

private:
    void CloseBlock() noexcept;
    static void Release(Block *block) noexcept;

    Block *FBlock = nullptr;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    std::size_t FRequests = 0;
    static constexpr std::size_t smallFile = 8192;
};

// The allocator for std::allocate_shared. The control block keeps a copy of it, which only
// ever deallocates, so the arena need not outlive the entries.
template <class T> struct TEntryAllocator {
    using value_type = T;

    explicit TEntryAllocator(TEntryArena &arena) : FArena(&arena) {}
    template <class U> TEntryAllocator(const TEntryAllocator<U> &other) : FArena(other.FArena) {}

    T *allocate(std::size_t n) { return static_cast<T *>(FArena->Allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { TEntryArena::Deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const TEntryAllocator<U> &) const noexcept { return true; }

    TEntryArena *FArena;
};
