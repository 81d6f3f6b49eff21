/*
 * Keeps a lesson's entry references in one contiguous run, either a place in an arena or a heap
 * allocation. Take fills a list once from a reading's vector; later growth goes through
 * MoveToHeap, which carries the references over before giving the old storage back. A capacity of
 * 0 beside a non-null pointer marks an arena place.
 */
#include "lessons/EntryList.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

TVocabelList::~TVocabelList()
{
    TVocabelRef::ReleaseAll(begin(), end());
    FreeStorage();
}

void TVocabelList::FreeStorage() noexcept
{
    // One Release answers the one count Allocate took for the whole list, however long it is.
    if (Placed())
        TEntryArena::Release(FData);
    else if (FData)
        std::allocator<TVocabelRef>().deallocate(FData, FCapacity);
}

TVocabelList TVocabelList::Take(std::vector<TVocabelRef> &refs, TEntryArena *arena)
{
    TVocabelList list;
    const std::size_t n = refs.size();
    if (n == 0)
        return list;
    // A list of up to a quarter of the largest place: a block then leaves at most that much
    // unused at its end. A lesson longer than 32,768 entries is a rarity; its list goes to the heap.
    if (arena && n * sizeof(TVocabelRef) <= TEntryArena::maxPlace / 4) {
        list.FData = static_cast<TVocabelRef *>(arena->Allocate(n * sizeof(TVocabelRef)));
    } else {
        list.FData = std::allocator<TVocabelRef>().allocate(n);
        list.FCapacity = n;
    }
    std::uninitialized_move(refs.begin(), refs.end(), list.FData);
    list.FSize = n;
    refs.clear();
    return list;
}

const TVocabelRef &TVocabelList::at(std::size_t i) const
{
    if (i >= FSize)
        throw std::out_of_range("TVocabelList::at");
    return FData[i];
}

void TVocabelList::MoveToHeap(std::size_t capacity)
{
    // Allocated first: if this throws, the list still has its old storage and references.
    TVocabelRef *const data = std::allocator<TVocabelRef>().allocate(capacity);
    std::uninitialized_move(begin(), end(), data);
    std::destroy(begin(), end());
    FreeStorage();
    FData = data;
    FCapacity = capacity;
}

void TVocabelList::reserve(std::size_t capacity)
{
    if (capacity > this->capacity())
        MoveToHeap(capacity);
}

void TVocabelList::push_back(TVocabelRef entry)
{
    // A placed list has no spare room, so a push moves it: 3 entries get room for 6.
    if (FSize == capacity())
        MoveToHeap(std::max<std::size_t>(4, 2 * FSize));
    new (FData + FSize) TVocabelRef(std::move(entry));
    ++FSize;
}

void TVocabelList::clear() noexcept
{
    TVocabelRef::ReleaseAll(begin(), end());
    FSize = 0;
}

void TVocabelList::append(const TVocabelList &other)
{
    const std::size_t n = other.FSize;
    if (FSize + n > capacity())
        MoveToHeap(std::max(FSize + n, 2 * capacity()));
    // Read only after the move: `other` may be this list.
    const TVocabelRef *const from = other.FData;
    TVocabelRef *const to = FData + FSize;
    // Copies the bits uncounted; RetainAll then counts the new references together.
    for (std::size_t i = 0; i < n; ++i)
        new (to + i) TVocabelRef(TVocabelRef::TAdopt{}, from[i].FBits);
    TVocabelRef::RetainAll(to, to + n);
    FSize += n;
}

void TVocabelList::insert(std::size_t index, TVocabelRef entry)
{
    push_back(std::move(entry));
    // Inserting x at 1 turns a, b, c, x into a, x, b, c.
    std::rotate(FData + index, end() - 1, end());
}

void TVocabelList::erase(std::size_t index)
{
    // Closes the gap first, so the slot to destroy is the last one.
    std::move(FData + index + 1, end(), FData + index);
    std::destroy_at(FData + FSize - 1);
    --FSize;
}
