#pragma once

// The question queue: entry indices into the quiz lesson, the head the current question. A
// random order is drawn on a thread of its own, so that a quiz over millions of entries starts
// at once; what is not drawn yet is waited for where it is read.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TQuizQueue {
public:
    TQuizQueue() = default;
    TQuizQueue(const TQuizQueue &) = delete;
    TQuizQueue &operator=(const TQuizQueue &) = delete;

    // 0 to n - 1, or these positions, as entered.
    void SetEntered(int n, const std::vector<int> *positions);
    // The same in the order RandomQueueOrder gives from RandSeed, which moves on by n draws
    // at once, as if they had all been drawn.
    void SetRandom(int n, const std::vector<int> *positions);

    bool empty() const { return FHead == FSize; }
    std::size_t size() const { return FSize - FHead; }
    int front() const;
    void pop_front() { ++FHead; }
    // Exchanges the head with the entry r places behind it (0 <= r < size()).
    void SwapFront(std::size_t r);
    // What is still to come, once drawn.
    std::deque<int> Snapshot() const;

private:
    void Reset(int n);
    // Called by the draw: `count` slots are filled.
    void Drawn(std::size_t count);
    void WaitFor(std::size_t count) const;

    std::unique_ptr<int[]> FOrder;
    std::size_t FSize = 0;
    std::size_t FHead = 0;
    // Slots of FOrder the draw has filled; they are the reader's from then on.
    std::atomic<std::size_t> FDrawn{0};
    // A reader waiting for slots, woken by the draw. Not atomic waits: with Debian 12's
    // library they woke about 4 ms late.
    mutable std::mutex FWaitLock;
    mutable std::condition_variable FWaitDone;
    std::jthread FDrawer; // last, so that it stops before what it fills goes
};

// The order in which a random quiz of n entries asks them: n draws Random(n), Random(n - 1),
// ..., Random(1), each taking the r-th of the entries not yet taken, in ascending order.
// Advances the generator exactly n times.
std::vector<int> RandomQueueOrder(int n);
