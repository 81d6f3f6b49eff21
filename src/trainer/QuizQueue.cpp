#include "trainer/QuizQueue.h"

#include "platform/Random.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit counts without the POPCNT instruction, which the x86-64 baseline lacks (the compiler's
// popcount would be a library call): the count of each byte of `word`, in that byte.
std::uint64_t ByteCounts(std::uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    return (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

// at[rank][byte]: the place of the rank-th (0-based) set bit of `byte`.
struct TSelectInByte {
    std::uint8_t at[8][256];
    constexpr TSelectInByte() : at{}
    {
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0, rank = 0; bit < 8; ++bit)
                if ((byte >> bit) & 1)
                    at[rank++][byte] = static_cast<std::uint8_t>(bit);
    }
};
constexpr TSelectInByte kSelectInByte;

// The `rank`-th (0-based) set bit of `word`, which holds more than `rank` of them. Without a
// branch: where the way down is random, a guessed branch is wrong half the time, and each
// wrong guess cost more than the whole search (two loops here took 1.7x the shuffle's time).
int SelectBit(std::uint64_t word, int rank)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t upTo = ByteCounts(word) * ones; // in byte i: the set bits of bytes 0 to i
    const auto r = static_cast<std::uint64_t>(rank);
    // The high bit of byte i is set where upTo[i] <= rank (no borrow: upTo[i] <= 64 < 128).
    const std::uint64_t before = ((r * ones | highs) - upTo) & highs;
    const auto place = static_cast<int>(8 * (((before >> 7) * ones) >> 56));
    const auto inByte = static_cast<std::size_t>(r - (((upTo << 8) >> place) & 0xFF));
    return place + kSelectInByte.at[inByte][(word >> place) & 0xFF];
}

// Sixteen children's counts as running sums: upTo[j] counts the entries of children 0 to j.
// Count is 32 bits over groups of entries, 16 bits within a group.
template <class Count> struct TCountNode {
    alignas(16) Count upTo[16];

    // The child holding the `rank`-th entry of the node, which loses it; `rank` becomes the
    // entry's rank within that child.
    std::size_t Take(int &rank)
    {
        std::size_t child = 0;
#if defined(__SSE2__)
        // All sums compared at once, and those from the child on lessened at once: no branch
        // to guess wrong, where the way down is random.
        constexpr std::size_t lanes = 16 / sizeof(Count);
        const __m128i limit = Broadcast(rank + 1);
        const __m128i all = _mm_set1_epi32(-1);
        std::uint64_t below = 0; // sizeof(Count) bits for each sum that is at most `rank`
        for (std::size_t k = 0; k < 16 / lanes; ++k) {
            auto *const v = reinterpret_cast<__m128i *>(upTo + lanes * k);
            const __m128i le = Less(_mm_load_si128(v), limit);
            below |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(le)))
                     << (16 * k);
            _mm_store_si128(v, Add(_mm_load_si128(v), _mm_xor_si128(le, all)));
        }
        // The sums grow from child to child: those at most `rank` come first.
        child = static_cast<std::size_t>(std::countr_one(below)) / sizeof(Count);
#else
        while (upTo[child] <= rank)
            ++child;
        for (std::size_t j = child; j < 16; ++j)
            --upTo[j];
#endif
        // upTo[child - 1], or nothing for the first child (no branch either).
        rank -= static_cast<int>(upTo[(child + 15) % 16]) & -static_cast<int>(child > 0);
        return child;
    }

#if defined(__SSE2__)
    static __m128i Broadcast(int value)
    {
        if constexpr (sizeof(Count) == 2)
            return _mm_set1_epi16(static_cast<short>(value));
        else
            return _mm_set1_epi32(value);
    }
    static __m128i Less(__m128i a, __m128i b)
    {
        if constexpr (sizeof(Count) == 2)
            return _mm_cmplt_epi16(a, b);
        else
            return _mm_cmplt_epi32(a, b);
    }
    static __m128i Add(__m128i a, __m128i b)
    {
        if constexpr (sizeof(Count) == 2)
            return _mm_add_epi16(a, b);
        else
            return _mm_add_epi32(a, b);
    }
#endif
};

// Nodes over `counts`, sixteen to a node (the missing ones of the last node count nothing).
std::vector<TCountNode<std::int32_t>> NodesOver(const std::vector<std::int32_t> &counts)
{
    std::vector<TCountNode<std::int32_t>> nodes((counts.size() + 15) / 16);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        std::int32_t sum = 0;
        for (std::size_t j = 0; j < 16; ++j) {
            const std::size_t i = 16 * n + j;
            sum += i < counts.size() ? counts[i] : 0;
            nodes[n].upTo[j] = sum;
        }
    }
    return nodes;
}

// The entries still in the pool, in groups of 1,024: a bit for each entry, and for each group
// the counts of its sixteen words. Apart, so that the counts (32 bytes a group, 0.3 MB for ten
// million entries) stay in the core's cache while the bits (1.25 MB) do not.
class TPool {
public:
    static constexpr int groupSize = 1024;

    explicit TPool(int n)
        : FCounts((static_cast<std::size_t>(n) + groupSize - 1) / groupSize), FBits(16 * FCounts.size())
    {
        for (std::size_t g = 0; g < FCounts.size(); ++g) {
            const int count = Size(n, g);
            for (int w = 0; w < 16; ++w) {
                const int inWord = std::clamp(count - 64 * w, 0, 64);
                FBits[16 * g + static_cast<std::size_t>(w)] =
                    inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
                FCounts[g].upTo[w] = static_cast<std::int16_t>(std::min(count, 64 * (w + 1)));
            }
        }
    }

    static int Size(int n, std::size_t group)
    {
        return std::min(groupSize, n - static_cast<int>(group) * groupSize);
    }
    std::size_t Groups() const { return FCounts.size(); }

    // The word of `group` that holds its `rank`-th entry; `rank` becomes the entry's rank there.
    std::size_t TakeWord(std::size_t group, int &rank) { return 16 * group + FCounts[group].Take(rank); }

    // The `rank`-th entry still in `word`, which leaves the pool.
    int TakeBit(std::size_t word, int rank)
    {
        const int bit = SelectBit(FBits[word], rank);
        FBits[word] &= ~(std::uint64_t{1} << bit);
        return static_cast<int>(word) * 64 + bit;
    }

    void PrefetchGroup(std::size_t group) const { __builtin_prefetch(&FCounts[group], 1); }
    void PrefetchWord(std::size_t word) const { __builtin_prefetch(&FBits[word], 1); }

private:
    std::vector<TCountNode<std::int16_t>> FCounts;
    std::vector<std::uint64_t> FBits;
};

// The pool-and-delete permutation: each step takes the r-th of the entries still in the pool,
// r drawn from 0 to what remains, and hands it to `take`. A step finds its group through
// sixteen-way nodes of group counts (40 KB for ten million entries), then its entry in the
// group's counts and bits. All its memory is taken where it is made, so that running it on
// another thread cannot fail.
class TRandomDraw {
public:
    explicit TRandomDraw(int n) : FN(std::max(n, 0)), FPool(FN)
    {
        if (FN == 0)
            return;
        std::vector<std::int32_t> sizes(FPool.Groups());
        for (std::size_t g = 0; g < sizes.size(); ++g)
            sizes[g] = TPool::Size(FN, g);
        FLevels.push_back(NodesOver(sizes));
        while (FLevels.back().size() > 1) {
            std::vector<std::int32_t> totals;
            totals.reserve(FLevels.back().size());
            for (const auto &node : FLevels.back())
                totals.push_back(node.upTo[15]);
            FLevels.push_back(NodesOver(totals));
        }
        FStage.resize(FLevels.size() + 2);
    }

    // Draws from `state`, exactly n times unless `stop` is asked for first (then false).
    template <class Take> bool Run(std::uint32_t &state, const std::stop_token &stop, Take &&take)
    {
        // The steps as a pipeline: stage s (a level of group counts, the deepest last, then
        // the group's word, then the bit) of step k runs at time k + s. Each node still sees
        // the steps in their order, and the stages of one time do not wait for each other,
        // where one step's way down is a chain of waits (1M 16-17 ms instead of 25-26, 10M
        // 245 ms instead of 362-379). Each stage fetches what the next one will read: 10M
        // 22.3 ns an entry instead of 25.0 (1M 18.3 either way).
        const int n = FN;
        const std::size_t depth = FLevels.size();
        std::vector<TStep> &stage = FStage;
        for (int t = 0; t < n + static_cast<int>(depth) + 1; ++t) {
            if ((t & 0xFFF) == 0 && stop.stop_requested())
                return false;
            if (t > static_cast<int>(depth))
                take(FPool.TakeBit(stage[depth + 1].node, stage[depth + 1].rank));
            if (t >= static_cast<int>(depth) && t - static_cast<int>(depth) < n) {
                TStep &step = stage[depth];
                stage[depth + 1].node = FPool.TakeWord(step.node, step.rank);
                stage[depth + 1].rank = step.rank;
                FPool.PrefetchWord(stage[depth + 1].node);
            }
            for (std::size_t s = depth; s-- > 0;) {
                const int k = t - static_cast<int>(s);
                if (k < 0 || k >= n)
                    continue;
                if (s == 0)
                    stage[0] = {RandomFrom(state, n - k), 0};
                TStep &step = stage[s];
                const std::size_t next = 16 * step.node + FLevels[depth - 1 - s][step.node].Take(step.rank);
                stage[s + 1] = {step.rank, next};
                if (s + 1 == depth)
                    FPool.PrefetchGroup(next);
                else
                    __builtin_prefetch(&FLevels[depth - 2 - s][next], 1);
            }
        }
        return true;
    }

private:
    struct TStep {
        int rank;
        std::size_t node; // at the stage's level
    };

    int FN;
    TPool FPool;
    std::vector<std::vector<TCountNode<std::int32_t>>> FLevels;
    std::vector<TStep> FStage;
};

} // namespace

std::vector<int> RandomQueueOrder(int n)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(std::max(n, 0)));
    TRandomDraw(n).Run(RandSeed, {}, [&order](int entry) { order.push_back(entry); });
    return order;
}

void TQuizQueue::Reset(int n)
{
    // Assigning an empty thread asks the running draw to stop and waits for it.
    FDrawer = std::jthread();
    FSize = static_cast<std::size_t>(std::max(n, 0));
    FOrder = std::make_unique_for_overwrite<int[]>(FSize);
    FHead = 0;
    FDrawn.store(0, std::memory_order_relaxed);
}

void TQuizQueue::SetEntered(int n, const std::vector<int> *positions)
{
    Reset(n);
    for (std::size_t i = 0; i < FSize; ++i)
        FOrder[i] = positions ? (*positions)[i] : static_cast<int>(i);
    FDrawn.store(FSize, std::memory_order_relaxed);
}

void TQuizQueue::SetRandom(int n, const std::vector<int> *positions)
{
    Reset(n);
    if (FSize == 0)
        return;
    struct TJob {
        TRandomDraw draw;
        std::uint32_t seed;
        std::vector<int> positions; // empty for 0 to n - 1
    };
    // Shared, so that it is still whole when no thread can be had.
    auto job =
        std::make_shared<TJob>(TJob{TRandomDraw(n), RandSeed, positions ? *positions : std::vector<int>()});
    RandSeed = RandStateAfter(RandSeed, FSize);
    auto run = [this, job](const std::stop_token &stop) {
        int *const out = FOrder.get();
        std::size_t k = 0;
        job->draw.Run(job->seed, stop, [&](int entry) {
            out[k++] = job->positions.empty() ? entry : job->positions[static_cast<std::size_t>(entry)];
            // Handed over in steps of 4,096: often enough that nobody waits long, seldom
            // enough to cost nothing.
            if (k % 4096 == 0)
                Drawn(k);
        });
        Drawn(k);
    };
    try {
        FDrawer = std::jthread(run);
    } catch (const std::system_error &) {
        run(std::stop_token()); // no thread to be had: drawn here, as a quiz waits for it anyway
    }
}

// The count changes under the lock, so a reader between its look at the count and its sleep
// cannot miss the wake-up; once every 4,096 slots, and off the UI thread.
void TQuizQueue::Drawn(std::size_t count)
{
    {
        const std::lock_guard lock(FWaitLock);
        FDrawn.store(count, std::memory_order_release);
    }
    FWaitDone.notify_all();
}

void TQuizQueue::WaitFor(std::size_t count) const
{
    if (FDrawn.load(std::memory_order_acquire) >= count)
        return;
    std::unique_lock lock(FWaitLock);
    FWaitDone.wait(lock, [&] { return FDrawn.load(std::memory_order_acquire) >= count; });
}

int TQuizQueue::front() const
{
    WaitFor(FHead + 1);
    return FOrder[FHead];
}

void TQuizQueue::SwapFront(std::size_t r)
{
    WaitFor(FHead + r + 1);
    std::swap(FOrder[FHead], FOrder[FHead + r]);
}

std::deque<int> TQuizQueue::Snapshot() const
{
    WaitFor(FSize);
    return {FOrder.get() + FHead, FOrder.get() + FSize};
}
