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

// The `rank`-th (0-based) set bit of `word`, which holds more than `rank` of them.
int SelectBit(std::uint64_t word, int rank)
{
    const std::uint64_t counts = ByteCounts(word);
    int byte = 0;
    for (int count; (count = static_cast<int>((counts >> (8 * byte)) & 0xFF)) <= rank; ++byte)
        rank -= count;
    std::uint64_t rest = (word >> (8 * byte)) & 0xFF;
    for (; rank > 0; --rank)
        rest &= rest - 1;
    return 8 * byte + std::countr_zero(rest);
}

// Sixteen children's counts as running sums: upTo[j] counts the entries of children 0 to j.
struct alignas(64) TCountNode {
    std::int32_t upTo[16];

    // The child holding the `rank`-th entry of the node, which loses it; `rank` becomes the
    // entry's rank within that child.
    std::size_t Take(int &rank)
    {
#if defined(__SSE2__)
        // Sixteen sums compared at once, and those from the child on lessened at once: no
        // branch to guess wrong, where the way down is random.
        const __m128i limit = _mm_set1_epi32(rank + 1);
        const __m128i all = _mm_set1_epi32(-1);
        std::uint64_t below = 0; // four bits for each sum that is at most `rank`
        for (std::size_t k = 0; k < 4; ++k) {
            auto *const v = reinterpret_cast<__m128i *>(upTo + 4 * k);
            const __m128i le = _mm_cmplt_epi32(_mm_load_si128(v), limit);
            below |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(le)))
                     << (16 * k);
            _mm_store_si128(v, _mm_add_epi32(_mm_load_si128(v), _mm_xor_si128(le, all)));
        }
        // The sums grow from child to child: those at most `rank` come first.
        const auto child = static_cast<std::size_t>(std::countr_one(below) / 4);
        if (child > 0)
            rank -= upTo[child - 1];
        return child;
#else
        std::size_t child = 0;
        while (upTo[child] <= rank)
            ++child;
        if (child > 0)
            rank -= upTo[child - 1];
        for (std::size_t j = child; j < 16; ++j)
            --upTo[j];
        return child;
#endif
    }
};

// Nodes over `counts`, sixteen to a node (the missing ones of the last node count nothing).
template <class Count> std::vector<TCountNode> NodesOver(const std::vector<Count> &counts)
{
    std::vector<TCountNode> nodes((counts.size() + 15) / 16);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        std::int32_t sum = 0;
        for (std::size_t j = 0; j < 16; ++j) {
            const std::size_t i = 16 * n + j;
            sum += i < counts.size() ? static_cast<std::int32_t>(counts[i]) : 0;
            nodes[n].upTo[j] = sum;
        }
    }
    return nodes;
}

// The entries of a group (a node over sixteen words of the pool), with the structure that
// finds the r-th of them still in the pool.
class TGroup {
public:
    static constexpr int size = 1024;

    explicit TGroup(int count)
    {
        for (int w = 0; w < 16; ++w) {
            const int inWord = std::clamp(count - 64 * w, 0, 64);
            FBits[w] = inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
            FNode.upTo[w] = std::min(count, 64 * (w + 1));
        }
    }

    // The `rank`-th entry still in the group, which leaves it.
    int Take(int rank)
    {
        const std::size_t w = FNode.Take(rank);
        const int bit = SelectBit(FBits[w], rank);
        FBits[w] &= ~(std::uint64_t{1} << bit);
        return static_cast<int>(w) * 64 + bit;
    }

private:
    TCountNode FNode;
    std::uint64_t FBits[16];
};

} // namespace

std::vector<int> RandomQueueOrder(int n)
{
    std::vector<int> order;
    if (n <= 0)
        return order;

    // The pool-and-delete permutation: each step takes the r-th of the entries still in the
    // pool, r drawn from 0 to what remains. Taken one by one from one structure over all
    // entries, each step's way down ends in memory larger than the cache from a few million
    // entries on. So the steps go in two passes: the first finds each step's group of 1,024
    // entries and its rank within the group, through counts of groups that stay in the cache;
    // the second takes the entries group by group, steps in their order, each group's
    // structure in the cache. The draws come first, in the order the steps make them.
    const auto count = static_cast<std::size_t>(n);
    order.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        order[k] = Random(n - static_cast<int>(k));

    const std::size_t groups = (count + TGroup::size - 1) / TGroup::size;
    const auto groupSize = [n](std::size_t g) {
        return std::min(TGroup::size, n - static_cast<int>(g) * TGroup::size);
    };
    std::vector<int> sizes(groups);
    for (std::size_t g = 0; g < groups; ++g)
        sizes[g] = groupSize(g);
    std::vector<std::vector<TCountNode>> levels{NodesOver(sizes)};
    while (levels.back().size() > 1) {
        std::vector<int> totals;
        totals.reserve(levels.back().size());
        for (const TCountNode &node : levels.back())
            totals.push_back(node.upTo[15]);
        levels.push_back(NodesOver(totals));
    }
    // First pass: each step's group and its rank there, in place of its draw.
    for (std::size_t k = 0; k < count; ++k) {
        int rank = order[k];
        std::size_t node = 0;
        for (std::size_t l = levels.size(); l-- > 0;)
            node = 16 * node + levels[l][node].Take(rank);
        order[k] = static_cast<int>(node) * TGroup::size + rank;
    }
    // The steps by group, in their order within each group.
    std::vector<std::size_t> next(groups + 1, 0);
    for (std::size_t g = 0; g < groups; ++g)
        next[g + 1] = next[g] + static_cast<std::size_t>(sizes[g]);
    std::vector<std::uint32_t> steps(count);
    for (std::size_t k = 0; k < count; ++k)
        steps[next[static_cast<std::size_t>(order[k] / TGroup::size)]++] = static_cast<std::uint32_t>(k);
    // Second pass: group by group, each step's entry.
    constexpr std::size_t prefetchAhead = 32;
    std::size_t at = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        TGroup group(sizes[g]);
        const int base = static_cast<int>(g) * TGroup::size;
        for (const std::size_t end = at + static_cast<std::size_t>(sizes[g]); at < end; ++at) {
            // The steps of a group lie all over the order: asked for well ahead, their places
            // arrive together instead of one wait after another.
            if (at + prefetchAhead < count)
                __builtin_prefetch(&order[steps[at + prefetchAhead]], 1);
            int &step = order[steps[at]];
            step = base + group.Take(step % TGroup::size);
        }
    }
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
        for (const int i : RandomQueueOrder(n))
            FQueue.push_back(at(i));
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
