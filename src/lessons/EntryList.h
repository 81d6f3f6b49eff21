#pragma once

// A lesson's entries, in order (TVocabelList). A list read from a large file lies exactly sized
// in its reading's arena for lists, behind the lists read before it: no list grown on the heap,
// and its pages are the arena's huge pages, not small ones faulted in one by one. The first
// change that needs more room moves the list to the heap.

#include "lessons/Entry.h"

#include <cstddef>
#include <utility>
#include <vector>

class TVocabelList {
public:
    TVocabelList() = default;
    TVocabelList(TVocabelList &&other) noexcept
        : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
          FCapacity(std::exchange(other.FCapacity, 0))
    {}
    TVocabelList &operator=(TVocabelList &&other) noexcept
    {
        TVocabelList(std::move(other)).swap(*this);
        return *this;
    }
    TVocabelList(const TVocabelList &) = delete;
    TVocabelList &operator=(const TVocabelList &) = delete;
    ~TVocabelList();

    // Takes the references of `refs` (left empty), exactly sized: in one place of `arena` when
    // one is given and the list is not too long for it, else on the heap.
    static TVocabelList Take(std::vector<TVocabelRef> &refs, TEntryArena *arena);

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    std::size_t capacity() const { return Placed() ? FSize : FCapacity; }
    TVocabelRef *begin() { return FData; }
    TVocabelRef *end() { return FData + FSize; }
    const TVocabelRef *begin() const { return FData; }
    const TVocabelRef *end() const { return FData + FSize; }
    TVocabelRef &operator[](std::size_t i) { return FData[i]; }
    const TVocabelRef &operator[](std::size_t i) const { return FData[i]; }
    // Throws std::out_of_range past the end.
    const TVocabelRef &at(std::size_t i) const;
    const TVocabelRef &back() const { return FData[FSize - 1]; }

    void reserve(std::size_t capacity);
    // No references left; the room stays.
    void clear() noexcept;
    void push_back(TVocabelRef entry);
    // The references of `other` behind these (other may be this list).
    void append(const TVocabelList &other);
    void insert(std::size_t index, TVocabelRef entry);
    void erase(std::size_t index);
    void swap(TVocabelList &other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
    }

private:
    // In a place of an arena, the list has no room to spare: FCapacity is 0 there.
    bool Placed() const { return FData && FCapacity == 0; }
    void MoveToHeap(std::size_t capacity);
    void FreeStorage() noexcept;

    TVocabelRef *FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};
