#include "trainer/QuizEngine.h"

#include "files/Errors.h"
#include "lessons/Lessons.h"
#include "platform/Compare.h"
#include "platform/Random.h"
#include "progress/LearningProgress.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unordered_set>
#include <utility>

namespace {

const char *const kCaptionStart = "Start";
const char *const kCaptionDone = "F&ertig";
const char *const kCaptionNext = "W&eiter";

std::string twoDigits(int value)
{
    std::string text(value < 10 ? "0" : "");
    text += std::to_string(value);
    return text;
}

} // namespace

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

private:
    std::vector<TCountNode<std::int16_t>> FCounts;
    std::vector<std::uint64_t> FBits;
};

// The pool-and-delete permutation: each step takes the r-th of the entries still in the pool,
// r drawn from 0 to what remains, and hands it to `take`. A step finds its group through
// sixteen-way nodes of group counts (40 KB for ten million entries), then its entry in the
// group's counts and bits. Handed over step by step, so that the queue needs no list of
// n entries between (at ten million, 40 MB of fresh pages).
template <class Take> void TakeInRandomOrder(int n, Take &&take)
{
    if (n <= 0)
        return;
    TPool pool(n);
    std::vector<std::int32_t> sizes(pool.Groups());
    for (std::size_t g = 0; g < sizes.size(); ++g)
        sizes[g] = TPool::Size(n, g);
    std::vector<std::vector<TCountNode<std::int32_t>>> levels{NodesOver(sizes)};
    while (levels.back().size() > 1) {
        std::vector<std::int32_t> totals;
        totals.reserve(levels.back().size());
        for (const auto &node : levels.back())
            totals.push_back(node.upTo[15]);
        levels.push_back(NodesOver(totals));
    }
    // The steps as a pipeline: stage s (a level of group counts, the deepest last, then the
    // group's word, then the bit) of step k runs at time k + s. Each node still sees the steps
    // in their order, and the stages of one time do not wait for each other, where one step's
    // way down is a chain of waits (1M 16-17 ms instead of 25-26, 10M 245 ms instead of
    // 362-379).
    const std::size_t depth = levels.size();
    struct TStep {
        int rank;
        std::size_t node; // at the stage's level
    };
    std::vector<TStep> stage(depth + 2);
    for (int t = 0; t < n + static_cast<int>(depth) + 1; ++t) {
        if (t > static_cast<int>(depth))
            take(pool.TakeBit(stage[depth + 1].node, stage[depth + 1].rank));
        if (t >= static_cast<int>(depth) && t - static_cast<int>(depth) < n) {
            TStep &step = stage[depth];
            stage[depth + 1].node = pool.TakeWord(step.node, step.rank);
            stage[depth + 1].rank = step.rank;
        }
        for (std::size_t s = depth; s-- > 0;) {
            const int k = t - static_cast<int>(s);
            if (k < 0 || k >= n)
                continue;
            if (s == 0)
                stage[0] = {Random(n - k), 0};
            TStep &step = stage[s];
            stage[s + 1].node = 16 * step.node + levels[depth - 1 - s][step.node].Take(step.rank);
            stage[s + 1].rank = step.rank;
        }
    }
}

} // namespace

std::vector<int> RandomQueueOrder(int n)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(std::max(n, 0)));
    TakeInRandomOrder(n, [&order](int entry) { order.push_back(entry); });
    return order;
}

std::int64_t PanelPercent(std::int64_t a, std::int64_t b)
{
    const std::int64_t scaled = a * 100;
    std::int64_t quotient = scaled / b;
    const std::int64_t twiceRest = 2 * (scaled % b);
    if (twiceRest > b || (twiceRest == b && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

std::string SummaryPercent(std::int64_t right, std::int64_t total)
{
    // Tenths of a percent in integers, so that 6.25 rounds up as the decimal text says and
    // not as its nearest binary fraction would.
    const std::int64_t tenths = (right * 2000 + total) / (2 * total);
    std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

void EntryIdentity(const TVocabel &entry, std::string &out)
{
    out.assign(entry.VokabelView());
    entry.AppendBedeutungen(out, "^", "^");
    out += '^';
}

TEntryKey EntryKeyOf(const TVocabel &entry, std::string &buffer)
{
    EntryIdentity(entry, buffer);
    return EntryKey(buffer);
}

std::vector<TEntryKey> LessonKeys(const TVocabulary &lesson)
{
    const auto &items = lesson.GetItems();
    std::vector<TEntryKey> keys;
    keys.reserve(items.size());
    std::string buffer;
    for (const TVocabelRef &entry : items)
        keys.push_back(EntryKeyOf(*entry, buffer));
    return keys;
}

QuizEngine::QuizEngine(QuizWindow &window) : FWindow(window) {}

bool QuizEngine::reset(bool ready)
{
    FReady = ready;
    FWindow.setGoCaption(kCaptionStart);
    // Not empty, so the next press poses a question.
    FWindow.setStatusText("   ");
    FWindow.setWordText("");
    FWindow.clearMeanings();
    FWindow.setRemarkText("");
    FRight = 0;
    FWrong = 0;
    FWindow.setGoEnabled(ready);
    FWindow.setQuizMenuEnabled(ready);
    const TVocabulary &lesson = FWindow.quizLesson();
    FWindow.setTitle("Merkwerk - " + lesson.GetName());
    if (!ready)
        return false;

    FSeconds = 0;
    FMinutes = 0;
    for (int panel = 0; panel < 3; ++panel)
        FWindow.setPanelText(panel, "");

    return true;
}

void QuizEngine::InitQuiz(bool ready)
{
    if (reset(ready))
        buildQueue(nullptr);
}

void QuizEngine::buildQueue(const std::vector<int> *positions)
{
    const int n = positions ? static_cast<int>(positions->size())
                            : static_cast<int>(FWindow.quizLesson().GetItems().size());
    auto at = [positions](int i) { return positions ? (*positions)[static_cast<std::size_t>(i)] : i; };
    FQueue.clear();
    if (FWindow.orderSetting() == 1) {
        for (int i = 0; i < n; ++i)
            FQueue.push_back(at(i));
    } else {
        TakeInRandomOrder(n, [this, &at](int i) { FQueue.push_back(at(i)); });
    }
}

TProgressFigures QuizEngine::CountProgress(std::vector<int> *due)
{
    if (!FProgress) {
        if (due)
            due->clear();
        return {};
    }
    return FProgress->Count(LessonKeys(FWindow.quizLesson()), due);
}

void QuizEngine::InitQuizOf(const std::vector<int> &positions)
{
    reset(true);
    buildQueue(&positions);
}

TVocabelRef QuizEngine::currentEntry() const
{
    const auto &items = FWindow.quizLesson().GetItems();
    const int index = FQueue.front();
    // Only a stale queue over a replaced quiz lesson can miss; fail as a list would.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw EListError(index);
    return items[static_cast<std::size_t>(index)];
}

void QuizEngine::btnGoClick()
{
    if (FQueue.empty()) {
        FWindow.stopClock();
        ShowSummary();
        InitQuiz(true);
        return;
    }
    // Held for the whole step, whatever the window does with its quiz lesson meanwhile.
    const TVocabelRef entry = currentEntry();
    if (!FWindow.clockRunning())
        FWindow.startClock();
    if (!FWindow.statusEmpty())
        pose(*entry);
    else
        judge(*entry);
}

void QuizEngine::pose(const TVocabel &entry)
{
    FWindow.setGoCaption(kCaptionDone);
    FWindow.setStatusText("");
    FWindow.setWordText("");
    FWindow.clearMeanings();
    FWindow.setRemarkText("");
    FWindow.setLight(kLightYellow);
    if (FWindow.remarkAtOnceSetting())
        FWindow.setRemarkText(entry.GetBemerkung());

    if (FWindow.viewMode()) {
        FWindow.setStatusText("Betrachten...");
        FWindow.setWordText(entry.GetVokabel());
        FWindow.setMeaningLines(entry.GetBedeutungen());
        FWindow.setRemarkText(entry.GetBemerkung());
        FQueue.pop_front();
        ShowRemaining();
        FWindow.stopClock();
        return;
    }

    const int setting = FWindow.directionSetting();
    if (setting == 0 || setting == 1)
        FDirection = setting;
    else
        FDirection = Random(2);
    if (FDirection == 0) {
        FWindow.setWordText(entry.GetVokabel());
        FWindow.setWordReadOnly(true);
        FWindow.setMeaningsReadOnly(false);
        FWindow.focusMeanings();
    } else {
        FWindow.setMeaningLines(entry.GetBedeutungen());
        FWindow.setMeaningsReadOnly(true);
        FWindow.setWordReadOnly(false);
        FWindow.focusWord();
    }
}

void QuizEngine::judge(const TVocabel &entry)
{
    FWindow.setGoCaption(kCaptionNext);
    std::string rightAnswer;
    bool ok;
    if (FDirection == 0) {
        ok = judgeMeanings(entry, rightAnswer);
    } else {
        ok = FWindow.wordText() == entry.GetVokabel();
        if (!ok)
            rightAnswer = entry.GetVokabel();
    }
    if (ok)
        answeredRight(entry);
    else
        answeredWrong(entry, rightAnswer);
    // Once the window shows the judgement: a box telling of a failure comes after it.
    if (FProgress)
        FProgress->Record(EntryKeyOf(entry, FIdentity), ok);
}

bool QuizEngine::judgeMeanings(const TVocabel &entry, std::string &rightAnswer)
{
    // The answer's lines are read once; trailing empty lines go, all in one step.
    std::vector<std::string> lines = FWindow.meaningLines();
    std::size_t kept = lines.size();
    while (kept > 0 && lines[kept - 1].empty())
        --kept;
    if (kept < lines.size()) {
        FWindow.deleteMeaningLinesFrom(static_cast<int>(kept));
        lines.resize(kept);
    }

    // Every line is looked up among the meanings by its collation key, which two texts share
    // exactly when AnsiSameText finds them equal: time grows with lines plus meanings, not
    // with their product.
    const std::vector<std::string> &meanings = entry.GetBedeutungen();
    std::unordered_set<std::string> keys;
    keys.reserve(meanings.size());
    for (const std::string &meaning : meanings)
        keys.insert(AnsiSameTextKey(meaning));
    bool ok = lines.size() == meanings.size();
    for (const std::string &line : lines) {
        if (!keys.contains(AnsiSameTextKey(line)))
            ok = false;
    }

    if (!ok) {
        for (std::size_t i = 0; i < meanings.size(); ++i) {
            if (i > 0)
                rightAnswer += " | ";
            rightAnswer += meanings[i];
        }
    }
    return ok;
}

void QuizEngine::answeredRight(const TVocabel &entry)
{
    FWindow.appendStatusLine("Das war RICHTIG!");
    FWindow.setLight(kLightGreen);
    FQueue.pop_front();
    CountRight();
    FWindow.setRemarkText(entry.GetBemerkung());
}

void QuizEngine::answeredWrong(const TVocabel &entry, const std::string &rightAnswer)
{
    FWindow.appendStatusLine("Das war FALSCH!");
    FWindow.appendStatusLine("Richtig w\xE4re gewesen:");
    FWindow.appendStatusLine(rightAnswer);
    FWindow.setLight(kLightRed);
    // The entry still heads the queue here, so the remaining panel counts it.
    CountWrong();
    FWindow.setRemarkText(entry.GetBemerkung());
    if (FWindow.repeatWrongSetting()) {
        const int r = Random(static_cast<int>(FQueue.size()));
        std::swap(FQueue[0], FQueue[static_cast<std::size_t>(r)]);
    } else {
        FQueue.pop_front();
    }
}

void QuizEngine::CountRight()
{
    ++FRight;
    showScore();
    ShowRemaining();
}

void QuizEngine::CountWrong()
{
    ++FWrong;
    showScore();
    ShowRemaining();
}

void QuizEngine::showScore()
{
    const int total = FRight + FWrong;
    FWindow.setPanelText(1, std::to_string(FRight) + " von " + std::to_string(total) + " richtig (" +
                                std::to_string(PanelPercent(FRight, total)) + "%)");
}

void QuizEngine::ShowRemaining()
{
    const std::int64_t remaining = static_cast<std::int64_t>(FQueue.size());
    const std::int64_t denominator = remaining + FRight;
    // Nothing left and nothing answered right happens only after viewing the last entry:
    // the quiz is through, so it reads as all done.
    const std::int64_t percent = denominator == 0 ? 100 : PanelPercent(FRight, denominator);
    FWindow.setPanelText(2, "noch " + std::to_string(remaining) + " Vokabeln (" + std::to_string(percent) +
                                "% erledigt)");
}

void QuizEngine::ShowSummary()
{
    const int total = FRight + FWrong;
    if (total == 0)
        return;
    FWindow.showInformation("Fertig!\nDu hast " + std::to_string(FRight) + " Vokabeln von " +
                            std::to_string(total) + " Versuchen richtig beantwortet.\nDas sind " +
                            SummaryPercent(FRight, total) + "%!");
}

void QuizEngine::Timer1Timer()
{
    FWindow.stopClock();
    ++FSeconds;
    if (FSeconds >= 60) {
        ++FMinutes;
        FSeconds = 0;
    }
    FWindow.setPanelText(0, twoDigits(FMinutes) + ":" + twoDigits(FSeconds));
    FWindow.startClock();
}

void QuizEngine::Info1Click()
{
    const std::string prefix = FWindow.clockRunning() ? "Es werden noch " : "Es werden ";
    FWindow.showInformation(prefix + std::to_string(FQueue.size()) + " Vokabeln abgefragt.");
}
