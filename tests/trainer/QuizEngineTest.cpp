// The quiz engine driven through a plain window: queue, posing, judging, panels, clock,
// summary and Info.

#include "trainer/QuizEngine.h"
#include "files/Errors.h"
#include "lessons/Lessons.h"
#include "platform/Compare.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Stands in for the real window without any widget: setters store what the engine shows in public
// fields, getters hand the engine what a test has put there. A test plays the user by writing
// word, meanings or a setting between two presses, and checks the display by reading the fields
// afterwards.
class FakeWindow : public QuizWindow {
public:
    // Dereferences the pointer, so lesson must hold an object whenever the engine may ask; tests
    // put in an empty TVocabulary rather than null.
    const TVocabulary &quizLesson() const override { return *lesson; }
    void setGoCaption(const std::string &c) override { goCaption = c; }
    void setGoEnabled(bool e) override { goEnabled = e; }
    bool statusEmpty() const override { return status.empty(); }
    // An empty text leaves no line at all instead of one empty line, so that statusEmpty() is true
    // after the status has been cleared. The three blanks of a fresh quiz do count as a line.
    void setStatusText(const std::string &t) override { status = t.empty() ? Lines{} : Lines{t}; }
    void appendStatusLine(const std::string &l) override { status.push_back(l); }
    void setWordText(const std::string &t) override { word = t; }
    std::string wordText() const override { return word; }
    void setWordReadOnly(bool r) override { wordReadOnly = r; }
    void focusWord() override { focus = "word"; }
    void setMeaningLines(const Lines &l) override { meanings = l; }
    void clearMeanings() override { meanings.clear(); }
    Lines meaningLines() const override { return meanings; }
    // The argument is the number of lines kept. A number above the present size would add empty
    // lines, because resize() works in both directions.
    void deleteMeaningLinesFrom(int i) override { meanings.resize(static_cast<std::size_t>(i)); }
    void setMeaningsReadOnly(bool r) override { meaningsReadOnly = r; }
    void focusMeanings() override { focus = "meanings"; }
    void setRemarkText(const std::string &t) override { remark = t; }
    void setLight(LightColour c) override { light = c; }
    void setQuizMenuEnabled(bool e) override { menuEnabled = e; }
    bool viewMode() const override { return view; }
    void setTitle(const std::string &t) override { title = t; }
    // at() throws for a panel outside 0 to 2, so a wrong index fails the test instead of writing
    // elsewhere.
    void setPanelText(int p, const std::string &t) override { panels.at(static_cast<std::size_t>(p)) = t; }
    // The clock is just a flag and never fires by itself; time passes when a test calls
    // Timer1Timer().
    void startClock() override { clock = true; }
    void stopClock() override { clock = false; }
    bool clockRunning() const override { return clock; }
    // Messages pile up over the whole test, so a test either counts on from the earlier ones or
    // clears infos first.
    void showInformation(const std::string &t) override { infos.push_back(t); }
    int directionSetting() const override { return direction; }
    int orderSetting() const override { return order; }
    bool repeatWrongSetting() const override { return repeatWrong; }
    bool remarkAtOnceSetting() const override { return remarkAtOnce; }

    std::unique_ptr<TVocabulary> lesson = std::make_unique<TVocabulary>();
    std::string goCaption, word, remark, title, focus;
    bool goEnabled = false, menuEnabled = false, wordReadOnly = false, meaningsReadOnly = false;
    Lines status, meanings, infos;
    LightColour light{255, 255, 255};
    bool view = false, clock = false;
    // Panel 0 shows the time, 1 the score and 2 what remains.
    std::array<std::string, 3> panels;
    // Direction 0 shows the word and asks for the meanings, 1 the reverse, and other values draw
    // one of the two for each question. Order 1 asks as entered, other values shuffle.
    int direction = 0, order = 1;
    bool repeatWrong = false, remarkAtOnce = false;
};

struct Entry {
    std::string word;
    Lines meanings;
    std::string remark;
};

// Adds the entries in the given order and drops none, so entry i of the list is the one that index
// i in the quiz queue refers to. The tests depend on that match.
std::unique_ptr<TVocabulary> makeLesson(const std::vector<Entry> &entries, const std::string &name = "L")
{
    auto lesson = std::make_unique<TVocabulary>();
    lesson->SetName(name);
    for (const Entry &e : entries) {
        TVocabelRef v = TVocabel::New();
        v->SetVokabel(e.word);
        for (const auto &m : e.meanings)
            v->AddBedeutung(m);
        v->SetBemerkung(e.remark);
        lesson->AddVokabel(v);
    }
    return lesson;
}

// Word, meaning and remark carry the same number, so a shown text tells which index was asked:
// entry 3 is "w3", "m3", "r3".
std::vector<Entry> numbered(int n)
{
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({"w" + std::to_string(i), {"m" + std::to_string(i)}, "r" + std::to_string(i)});
    return entries;
}

// The shuffle exactly as described: a pool of indices, each draw deleted from it.
std::vector<int> poolAndDelete(int n)
{
    std::vector<int> pool, queue;
    for (int i = 0; i < n; ++i)
        pool.push_back(i);
    for (int k = 0; k < n; ++k) {
        // The range shrinks with the pool: n, n-1, down to 1. Draws of 1, 0, 0 for n = 3 take 1
        // from {0,1,2}, 0 from {0,2} and then 2, giving {1,0,2}. The last draw has no choice left
        // but is still made, since the number of calls decides the seed that is compared
        // afterwards.
        const int r = Random(static_cast<int>(pool.size()));
        queue.push_back(pool[static_cast<std::size_t>(r)]);
        // Erasing moves the rest of the pool up, so the cost grows with the square of n. That is
        // why the tests with 300,000 entries take RandomQueueOrder() as their reference, after it
        // has been checked against this function.
        pool.erase(pool.begin() + r);
    }
    return queue;
}

// Makes a copy that can be compared with a vector and stays as it was while the engine goes on
// changing its queue.
std::vector<int> asVector(const std::deque<int> &q)
{
    return {q.begin(), q.end()};
}

class QuizTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Locale and seed are set before each test, because RandSeed is global and an earlier test
        // leaves it wherever its draws ended.
        SetCollationLocale("de_DE");
        RandSeed = 12345;
    }

    // Replaces the lesson and begins a quiz over all of it. The order setting must be in place
    // before the call, as InitQuiz() builds the queue from it.
    void start(const std::vector<Entry> &entries)
    {
        w.lesson = makeLesson(entries);
        engine.InitQuiz(true);
    }

    // The entry whose turn it is, both before it is posed and between posing and verdict, since it
    // leaves the head only when judged. The queue must not be empty: front() has no defined result
    // then.
    const TVocabel &head() const
    {
        return *w.lesson->GetItems().at(static_cast<std::size_t>(engine.queue().front()));
    }

    // Poses the next question and answers it right in the direction it was posed.
    void answerRight()
    {
        // The first press poses, the second judges. An empty status proves that a question was
        // really posed: on an empty queue the press would end the quiz and leave three blanks, in
        // view mode it would leave "Betrachten...". A failed ASSERT returns from this helper only;
        // the calling test runs on.
        engine.btnGoClick();
        ASSERT_TRUE(w.status.empty());
        // Asks the engine and not the window's setting, because with a random direction only the
        // engine knows what was drawn.
        if (engine.direction() == 0)
            w.meanings = head().GetBedeutungen();
        else
            w.word = head().GetVokabel();
        engine.btnGoClick();
        ASSERT_EQ(w.status.front(), "Das war RICHTIG!");
    }

    void answerWrong()
    {
        engine.btnGoClick();
        ASSERT_TRUE(w.status.empty());
        // Fills both fields, so the answer is wrong whichever direction was posed. No lesson used
        // with this helper may contain "nonsense".
        w.meanings = {"nonsense"};
        w.word = "nonsense";
        engine.btnGoClick();
        ASSERT_EQ(w.status.front(), "Das war FALSCH!");
    }

    FakeWindow w;
    // Declared after w because it works on that window: members are built in this order and
    // destroyed in reverse, so the window outlives the engine.
    QuizEngine engine{w};
};

TEST(RandomQueueOrder, SamePermutationAsPoolAndDelete)
{
    // Both ends of the seed range are included, and n starts at 0, where the order must be empty
    // and the seed untouched.
    for (std::uint32_t seed : {0u, 1u, 42u, 0x9E3779B9u, 0xFFFFFFFFu}) {
        for (int n = 0; n <= 300; ++n) {
            RandSeed = seed;
            const std::vector<int> expected = poolAndDelete(n);
            const std::uint32_t seedAfter = RandSeed;
            // Both functions draw from the same global generator, so the seed has to be put back
            // before the second one runs.
            RandSeed = seed;
            ASSERT_EQ(RandomQueueOrder(n), expected) << "seed " << seed << " n " << n;
            ASSERT_EQ(RandSeed, seedAfter) << "the generator must advance exactly n times";
        }
    }
    // Past 16,384 entries the counts take a second level.
    for (int n : {511, 512, 513, 1000, 4097, 16384, 16385, 20000}) {
        // The sizes lie just below, on and above powers of two, such as 511, 512, 513 and 16384,
        // 16385, where a count kept in blocks would go wrong by one.
        RandSeed = 777;
        const std::vector<int> expected = poolAndDelete(n);
        RandSeed = 777;
        ASSERT_EQ(RandomQueueOrder(n), expected) << "n " << n;
    }
}

TEST_F(QuizTest, InitQuizBuildsTheQueueByTheOrderSetting)
{
    w.lesson = makeLesson(numbered(7), "Tiere");
    // Order 1 as entered; order 0 and any value not offered shuffle.
    w.order = 1;
    engine.InitQuiz(true);
    EXPECT_EQ(asVector(engine.queue()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    for (int order : {0, -1, 7}) {
        w.order = order;
        RandSeed = 99;
        // The expected order is drawn first and the seed then reset, so that the engine meets the
        // same random numbers.
        const std::vector<int> expected = poolAndDelete(7);
        RandSeed = 99;
        engine.InitQuiz(true);
        EXPECT_EQ(asVector(engine.queue()), expected) << "order " << order;
    }
    EXPECT_TRUE(engine.ready());
    EXPECT_EQ(w.title, "Merkwerk - Tiere");
    EXPECT_EQ(w.goCaption, "Start");
    EXPECT_TRUE(w.goEnabled);
    EXPECT_TRUE(w.menuEnabled);
    // A fresh quiz shows three blanks, not nothing. This differs from the empty status of a posed
    // question, which answerRight() and answerWrong() rely on.
    EXPECT_EQ(w.status, Lines{"   "});
}

// A random quiz over many entries is drawn while it is already being asked: what the quiz
// reads (the head, the place a wrong answer goes to, the count) must be what drawing it all
// first would give, however far the drawing has got.
class LargeQuizTest : public QuizTest {
protected:
    // Large enough that a first answer can come while the queue is still being drawn.
    static constexpr int n = 300000;

    void SetUp() override
    {
        QuizTest::SetUp();
        // One entry many times over: the order, not the entries, is under test.
        TVocabelRef entry = TVocabel::New();
        entry->SetVokabel("Haus");
        entry->AddBedeutung("house");
        w.lesson = std::make_unique<TVocabulary>();
        // The same reference is added n times, so the lesson costs little and one answer fits
        // whichever index is at the head.
        for (int i = 0; i < n; ++i)
            w.lesson->AddVokabel(entry);
        // With direction fixed at 0 no question draws a number. The generator then moves only for
        // the queue and for the place of a wrong answer, which is what the tests count.
        w.order = 0;
        w.direction = 0;
        w.repeatWrong = true;
    }
};

TEST_F(LargeQuizTest, WrongAnswerAtOnceGoesWhereTheWholeDrawWouldPutIt)
{
    for (std::uint32_t seed : {1u, 20240601u, 0xFFFFFFFFu}) {
        RandSeed = seed;
        std::vector<int> expected = RandomQueueOrder(n);
        // A repeated wrong answer trades places with a randomly drawn place of the queue, the head
        // itself included. With {5,8,2,9} and r = 2 the queue becomes {2,8,5,9}; with r = 0 it
        // stays as it is.
        const int r = Random(n);
        std::swap(expected[0], expected[static_cast<std::size_t>(r)]);
        const std::uint32_t seedAfter = RandSeed;

        RandSeed = seed;
        engine.InitQuiz(true);
        answerWrong(); // at once: the draw has most likely not reached place r yet
        // The seed is checked before the whole queue is read, so it has to stand past all n draws
        // even if the drawing itself is not finished.
        EXPECT_EQ(RandSeed, seedAfter) << "n draws for the queue, then one for the place";
        EXPECT_EQ(w.panels[2], "noch 300000 Vokabeln (0% erledigt)");
        EXPECT_EQ(asVector(engine.queue()), expected) << "seed " << seed;
        // The text says "noch" because the clock has been running since the question was posed.
        engine.Info1Click();
        EXPECT_EQ(w.infos.back(), "Es werden noch 300000 Vokabeln abgefragt.");
    }
}

TEST_F(LargeQuizTest, NewQuizStopsTheDrawOfTheOldOne)
{
    RandSeed = 5;
    engine.InitQuiz(true);
    // A second quiz at once: the first draw stops unfinished, the second starts where n
    // draws after the first one's start leave the generator.
    const std::uint32_t second = RandStateAfter(5, n);
    engine.InitQuiz(true);
    RandSeed = second;
    const std::vector<int> expected = RandomQueueOrder(n);
    // Both starts count for n draws each, 600,000 together, although the first quiz was abandoned
    // before its order was needed.
    EXPECT_EQ(RandSeed, RandStateAfter(5, 2 * static_cast<std::uint64_t>(n)));
    for (int k = 0; k < 3; ++k)
        answerRight();
    const std::vector<int> asked = asVector(engine.queue());
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(n - 3));
    // Three right answers have taken the first three places away; everything behind them must be
    // unmoved, so the comparison begins at place 3.
    EXPECT_TRUE(std::equal(asked.begin(), asked.end(), expected.begin() + 3));

    // An engine going away mid-draw stops it before its queue goes (AddressSanitizer would
    // see the draw write into freed memory).
    for (int k = 0; k < 5; ++k) {
        QuizEngine other{w};
        other.InitQuiz(true);
    }
}

TEST_F(LargeQuizTest, DueQuizOverManyPositionsDrawsThePositions)
{
    std::vector<int> positions;
    for (int i = 1; i < n; i += 3)
        positions.push_back(i);
    RandSeed = 77;
    // This order holds places within positions, not entries of the lesson; the loop below
    // translates them.
    const std::vector<int> order = RandomQueueOrder(static_cast<int>(positions.size()));
    RandSeed = 77;
    engine.InitQuizOf(positions);
    positions.assign(positions.size(), -1); // the quiz holds its own copy
    const std::vector<int> queue = asVector(engine.queue());
    ASSERT_EQ(queue.size(), order.size());
    // Position j has the value 1 + 3j, so a drawn place 2 must appear in the queue as entry 7. The
    // formula is used because positions has been overwritten by now.
    for (std::size_t k = 0; k < order.size(); ++k)
        ASSERT_EQ(queue[k], 1 + 3 * order[k]) << "place " << k;
}

TEST_F(QuizTest, InitQuizNotReadyKeepsClockPanelsAndQueue)
{
    // Gives the engine something to lose: a judged answer, filled panels, a running clock and the
    // queue {1,2}.
    start(numbered(3));
    answerWrong();
    engine.Timer1Timer();
    const auto queueBefore = asVector(engine.queue());
    const auto panelsBefore = w.panels;

    w.lesson = std::make_unique<TVocabulary>();
    w.order = 7; // not read when not ready
    const std::uint32_t seed = RandSeed;
    engine.InitQuiz(false);
    // Order 7 would shuffle and move the seed, so an unchanged seed shows that no queue was drawn.
    EXPECT_EQ(RandSeed, seed);
    EXPECT_FALSE(engine.ready());
    EXPECT_FALSE(w.goEnabled);
    EXPECT_FALSE(w.menuEnabled);
    EXPECT_EQ(w.title, "Merkwerk - ");
    EXPECT_EQ(w.goCaption, "Start");
    EXPECT_EQ(w.status, Lines{"   "});
    // The counts go back to 0 while seconds, panels and queue keep the old quiz's values, so here
    // the score panel and the counts differ on purpose.
    EXPECT_EQ(engine.right() + engine.wrong(), 0);
    EXPECT_EQ(engine.seconds(), 1);
    EXPECT_EQ(w.panels, panelsBefore);
    EXPECT_EQ(asVector(engine.queue()), queueBefore);
    EXPECT_TRUE(w.clock) << "InitQuiz leaves the clock as it is";
    // The kept queue names entries the new quiz lesson lacks: a press fails cleanly.
    EXPECT_THROW(engine.btnGoClick(), EListError);
}

TEST_F(QuizTest, JudgingAnswers)
{
    struct Case {
        const char *what;
        Entry entry;
        int direction;
        Lines meaningsTyped;
        std::string wordTyped;
        bool right;
        Lines meaningsAfter; // the field after judging (trailing empty lines gone)
    };
    const Entry haus{"Haus", {"Haus", "Heim"}, "Bem"};
    const Entry bare{"nichts", {}, ""};
    // The verdicts follow two rules. Meanings need as many lines as the entry has, after trailing
    // empty lines are dropped, and each line must equal one of the meanings regardless of case.
    // {"Haus","Haus"} is therefore right for {"Haus","Heim"}: two lines, both found. The word must
    // match exactly, including case and blanks.
    const std::vector<Case> cases = {
        {"any case, any order", haus, 0, {"heim", "HAUS"}, "", true, {"heim", "HAUS"}},
        {"one line for two meanings", haus, 0, {"Haus"}, "", false, {"Haus"}},
        {"empty line between", haus, 0, {"Haus", "", "Heim"}, "", false, {"Haus", "", "Heim"}},
        {"trailing empty lines vanish", haus, 0, {"Haus", "Heim", "", ""}, "", true, {"Haus", "Heim"}},
        {"a blank line is not empty", haus, 0, {"Haus", "Heim", " "}, "", false, {"Haus", "Heim", " "}},
        {"repeats are not noticed", haus, 0, {"Haus", "Haus"}, "", true, {"Haus", "Haus"}},
        {"trailing blank in a meaning", haus, 0, {"Haus ", "Heim"}, "", false, {"Haus ", "Heim"}},
        {"umlaut case", {"x", {"\xC4rger"}, ""}, 0, {"\xE4rger"}, "", true, {"\xE4rger"}},
        {"no meanings, empty field", bare, 0, {}, "", true, {}},
        {"no meanings, only empty lines", bare, 0, {"", ""}, "", true, {}},
        {"no meanings, something typed", bare, 0, {"etwas"}, "", false, {"etwas"}},
        {"word exact", haus, 1, {"Haus", "Heim"}, "Haus", true, {"Haus", "Heim"}},
        {"word lower case", haus, 1, {"Haus", "Heim"}, "haus", false, {"Haus", "Heim"}},
        {"word trailing blank", haus, 1, {"Haus", "Heim"}, "Haus ", false, {"Haus", "Heim"}},
        {"word leading blank", haus, 1, {"Haus", "Heim"}, " Haus", false, {"Haus", "Heim"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w.direction = c.direction;
        start({c.entry});
        engine.btnGoClick();
        ASSERT_EQ(w.goCaption, "F&ertig");
        if (c.direction == 0) {
            EXPECT_EQ(w.word, c.entry.word);
            EXPECT_TRUE(w.meanings.empty());
            EXPECT_TRUE(w.wordReadOnly);
            EXPECT_FALSE(w.meaningsReadOnly);
            EXPECT_EQ(w.focus, "meanings");
            // Typed only after posing, because posing empties the field. In the other direction
            // the field already shows the meanings and just the word is typed.
            w.meanings = c.meaningsTyped;
        } else {
            EXPECT_EQ(w.word, "");
            EXPECT_EQ(w.meanings, c.entry.meanings);
            EXPECT_TRUE(w.meaningsReadOnly);
            EXPECT_FALSE(w.wordReadOnly);
            EXPECT_EQ(w.focus, "word");
            w.word = c.wordTyped;
        }
        EXPECT_EQ(w.light, kLightYellow);
        EXPECT_EQ(w.remark, "") << "remark waits for the verdict";
        engine.btnGoClick();
        EXPECT_EQ(w.goCaption, "W&eiter");
        // The engine removes the trailing empty lines from the field itself, so the user sees the
        // shortened answer too, not only the verdict.
        EXPECT_EQ(w.meanings, c.meaningsAfter);
        EXPECT_EQ(w.remark, c.entry.remark);
        if (c.right) {
            EXPECT_EQ(w.status, Lines{"Das war RICHTIG!"});
            EXPECT_EQ(w.light, kLightGreen);
            EXPECT_EQ(engine.right(), 1);
        } else {
            // Builds the solution line expected in the status: the word, or the meanings joined as
            // in "Haus | Heim". For an entry without meanings it stays empty, and the status must
            // still have that third line.
            std::string shown;
            if (c.direction == 1)
                shown = c.entry.word;
            else
                for (std::size_t i = 0; i < c.entry.meanings.size(); ++i)
                    shown += (i ? " | " : "") + c.entry.meanings[i];
            EXPECT_EQ(w.status, (Lines{"Das war FALSCH!", "Richtig w\xE4re gewesen:", shown}));
            EXPECT_EQ(w.light, kLightRed);
            EXPECT_EQ(engine.wrong(), 1);
        }
    }
}

TEST_F(QuizTest, NQuestionsForNEntriesThenSummaryAndFreshQueue)
{
    w.order = 0;
    w.direction = 2;
    start(numbered(6));
    std::vector<int> asked;
    for (int i = 0; i < 6; ++i) {
        // Taken before answering, since a right answer removes the head.
        asked.push_back(engine.queue().front());
        answerRight();
        EXPECT_TRUE(w.clock);
    }
    // The order was random, so the indices are sorted first. Getting 0 to 5 back proves that no
    // entry was asked twice or left out.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(engine.queue().empty());
    EXPECT_EQ(w.panels[2], "noch 0 Vokabeln (100% erledigt)");
    // The last verdict does not end the quiz yet; the summary waits for the next press, so that
    // the user can read the verdict first.
    EXPECT_TRUE(w.infos.empty());

    engine.btnGoClick();
    ASSERT_EQ(w.infos.size(), 1u);
    EXPECT_EQ(w.infos[0],
              "Fertig!\nDu hast 6 Vokabeln von 6 Versuchen richtig beantwortet.\nDas sind 100.0%!");
    EXPECT_FALSE(w.clock);
    EXPECT_EQ(w.goCaption, "Start");
    EXPECT_EQ(w.status, Lines{"   "});
    EXPECT_EQ(engine.queue().size(), 6u);
    EXPECT_EQ(engine.right(), 0);
    EXPECT_EQ(w.panels, (std::array<std::string, 3>{}));
}

TEST_F(QuizTest, OrderAsEnteredUntilAWrongAnswerIsRepeated)
{
    w.repeatWrong = true;
    start(numbered(6));
    answerRight();
    answerRight();
    EXPECT_EQ(asVector(engine.queue()), (std::vector<int>{2, 3, 4, 5}));

    // Looks ahead at the engine's next draw without using it up. Both variables start equal;
    // Random() advances RandSeed, and the last swap restores the old state and leaves the advanced
    // one in replay. The engine then draws the same r.
    std::uint32_t replay = RandSeed;
    std::swap(replay, RandSeed);
    const int r = Random(4);
    std::swap(replay, RandSeed);
    std::vector<int> expected{2, 3, 4, 5};
    std::swap(expected[0], expected[static_cast<std::size_t>(r)]);

    answerWrong();
    EXPECT_EQ(asVector(engine.queue()), expected);
    // The share done is right answers over right plus remaining: 2 of 2 + 4 gives 33%. The wrong
    // entry is still in the queue, so it counts among the 4.
    EXPECT_EQ(w.panels[2], "noch 4 Vokabeln (33% erledigt)") << "the wrong entry still counts";
}

TEST_F(QuizTest, WrongLastEntry)
{
    // With repetition the last entry comes back until it is answered right.
    w.repeatWrong = true;
    start({{"Haus", {"house"}, ""}});
    // With a single entry the drawn place can only be 0, so the entry trades places with itself
    // and remains at the head.
    for (int i = 0; i < 3; ++i) {
        answerWrong();
        EXPECT_EQ(asVector(engine.queue()), std::vector<int>{0});
        EXPECT_EQ(w.panels[2], "noch 1 Vokabeln (0% erledigt)");
    }
    answerRight();
    // The score counts attempts, not entries: three wrong ones and a right one make 1 of 4.
    EXPECT_EQ(w.panels[1], "1 von 4 richtig (25%)");
    EXPECT_EQ(w.panels[2], "noch 0 Vokabeln (100% erledigt)");
    engine.btnGoClick();
    ASSERT_EQ(w.infos.size(), 1u);
    EXPECT_EQ(w.infos[0],
              "Fertig!\nDu hast 1 Vokabeln von 4 Versuchen richtig beantwortet.\nDas sind 25.0%!");

    // Without repetition it leaves, yet the panel counts it, and the next press ends the quiz.
    w.repeatWrong = false;
    start({{"Haus", {"house"}, ""}});
    answerWrong();
    // The panel is written with the wrong entry still counted, although it has left the queue,
    // hence 1 remaining beside an empty queue.
    EXPECT_EQ(w.panels[2], "noch 1 Vokabeln (0% erledigt)");
    EXPECT_TRUE(engine.queue().empty());
    engine.btnGoClick();
    // The second message in this test, since a new quiz does not clear infos. The two blanks
    // before 0.0 come from the percentage being padded to four characters.
    ASSERT_EQ(w.infos.size(), 2u);
    EXPECT_EQ(w.infos[1],
              "Fertig!\nDu hast 0 Vokabeln von 1 Versuchen richtig beantwortet.\nDas sind  0.0%!");
}

TEST_F(QuizTest, RandomDirectionDrawnPerQuestionAndKeptUntilJudged)
{
    // 2 is the random setting; values that mean nothing else are treated like it.
    for (int setting : {2, -1, 7}) {
        SCOPED_TRACE(setting);
        w.direction = setting;
        start(numbered(12));
        // A second generator state that runs beside the engine's. For each question it is swapped
        // in, advanced by one draw and swapped out, so expected is the engine's coming draw while
        // RandSeed itself stays untouched.
        std::uint32_t replay = RandSeed;
        for (int i = 0; i < 12; ++i) {
            std::swap(replay, RandSeed);
            const int expected = Random(2);
            std::swap(replay, RandSeed);

            engine.btnGoClick();
            ASSERT_EQ(engine.direction(), expected);
            EXPECT_EQ(w.wordReadOnly, expected == 0);
            // The setting changes before the verdict: the posed direction still judges.
            w.direction = 1 - expected;
            const TVocabel &e = head();
            if (expected == 0)
                w.meanings = e.GetBedeutungen();
            else
                w.word = e.GetVokabel();
            engine.btnGoClick();
            EXPECT_EQ(w.status.front(), "Das war RICHTIG!");
            w.direction = setting;
        }
        EXPECT_EQ(RandSeed, replay) << "one draw per question, none elsewhere";
    }
}

TEST_F(QuizTest, ViewModeFromTheStart)
{
    w.view = true;
    w.remarkAtOnce = false;
    start({{"a", {"1", "2"}, "ra"}, {"b", {}, "rb"}, {"c", {"3"}, ""}});
    const std::uint32_t seed = RandSeed;
    // Each shown entry leaves the queue at once, so the first press on three entries leaves 2.
    // With nothing judged the share done stays 0%, except that 0 remaining always reads 100%, even
    // with no right answer.
    const char *remaining[] = {"noch 2 Vokabeln (0% erledigt)", "noch 1 Vokabeln (0% erledigt)",
                               "noch 0 Vokabeln (100% erledigt)"};
    const std::vector<Entry> shown = {{"a", {"1", "2"}, "ra"}, {"b", {}, "rb"}, {"c", {"3"}, ""}};
    for (int i = 0; i < 3; ++i) {
        engine.btnGoClick();
        EXPECT_EQ(w.status, Lines{"Betrachten..."});
        EXPECT_EQ(w.goCaption, "F&ertig");
        EXPECT_EQ(w.word, shown[static_cast<std::size_t>(i)].word);
        EXPECT_EQ(w.meanings, shown[static_cast<std::size_t>(i)].meanings);
        EXPECT_EQ(w.remark, shown[static_cast<std::size_t>(i)].remark);
        EXPECT_EQ(w.light, kLightYellow);
        EXPECT_EQ(w.panels[2], remaining[i]);
        EXPECT_FALSE(w.clock);
    }
    EXPECT_EQ(RandSeed, seed) << "view mode draws no direction";
    EXPECT_EQ(w.panels[1], "");
    // The fourth press finds the queue empty and begins a fresh quiz over all three entries.
    engine.btnGoClick();
    EXPECT_TRUE(w.infos.empty()) << "nothing judged, no summary";
    EXPECT_EQ(w.goCaption, "Start");
    EXPECT_EQ(engine.queue().size(), 3u);
}

TEST_F(QuizTest, ViewModeSwitchedOnAfterAQuestionWasPosed)
{
    start(numbered(3));
    engine.btnGoClick();
    // The mode changes between posing and verdict. The question already posed must still be
    // judged; viewing begins with the entry after it.
    w.view = true;
    w.meanings = {"m0"};
    engine.btnGoClick();
    EXPECT_EQ(w.status.front(), "Das war RICHTIG!");
    EXPECT_EQ(w.panels[1], "1 von 1 richtig (100%)");
    engine.btnGoClick();
    EXPECT_EQ(w.status, Lines{"Betrachten..."});
    EXPECT_EQ(w.word, "w1");
    EXPECT_EQ(w.meanings, Lines{"m1"});
    // One right answer and one entry left: 1 of 1 + 1 is 50%. The viewed entry has left the queue
    // but does not count as right.
    EXPECT_EQ(w.panels[2], "noch 1 Vokabeln (50% erledigt)");
    EXPECT_FALSE(w.clock);
}

TEST_F(QuizTest, RemarkAtOnce)
{
    w.remarkAtOnce = true;
    start({{"a", {"1"}, "Bemerkung"}});
    // Posing alone must show the remark here; with the setting off it appears with the verdict, as
    // JudgingAnswers checks.
    engine.btnGoClick();
    EXPECT_EQ(w.remark, "Bemerkung");
}

TEST_F(QuizTest, ScoreAndRemainingPanels)
{
    struct Case {
        int right, wrong;
        const char *score;
        const char *remaining;
    };
    // Right answers first, then wrong ones, repetition off, over right + wrong + 2 entries.
    // The last wrong entry is still counted as remaining when the panel is written.
    const std::vector<Case> cases = {
        {1, 7, "1 von 8 richtig (12%)", "noch 3 Vokabeln (25% erledigt)"},
        {3, 5, "3 von 8 richtig (38%)", "noch 3 Vokabeln (50% erledigt)"},
        {5, 3, "5 von 8 richtig (62%)", "noch 3 Vokabeln (62% erledigt)"},
        {7, 1, "7 von 8 richtig (88%)", "noch 3 Vokabeln (70% erledigt)"},
        {0, 1, "0 von 1 richtig (0%)", "noch 3 Vokabeln (0% erledigt)"},
        {3, 1, "3 von 4 richtig (75%)", "noch 3 Vokabeln (50% erledigt)"},
        {2, 0, "2 von 2 richtig (100%)", "noch 2 Vokabeln (50% erledigt)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        // Two entries more than are answered, so the queue never runs empty and no press ends the
        // quiz.
        start(numbered(c.right + c.wrong + 2));
        for (int i = 0; i < c.right; ++i)
            answerRight();
        for (int i = 0; i < c.wrong; ++i)
            answerWrong();
        EXPECT_EQ(w.panels[1], c.score);
        // For 5 right and 3 wrong of 10 entries, 2 are still queued and the last wrong one is
        // counted with them, making 3. The share is 5 of 5 + 3, which is 62.5% and is shown as
        // 62%.
        EXPECT_EQ(w.panels[2], c.remaining);
    }
}

TEST(Percentages, PanelRoundsHalfToEven)
{
    // Each row is part, whole and expected percentage. Ties go to the even neighbour: 1/8 is 12.5
    // and gives 12, 3/8 is 37.5 and gives 38, 1/200 is 0.5 and gives 0. In the last row, part
    // times 100 no longer fits into 32 bits, so the calculation must be done in 64.
    const std::vector<std::array<std::int64_t, 3>> cases = {{1, 8, 12},
                                                            {3, 8, 38},
                                                            {5, 8, 62},
                                                            {7, 8, 88},
                                                            {1, 3, 33},
                                                            {2, 3, 67},
                                                            {1, 200, 0},
                                                            {3, 200, 2},
                                                            {0, 1, 0},
                                                            {1, 1, 100},
                                                            {1, 40, 2},
                                                            {3, 40, 8},
                                                            {2147483647, 2147483647, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(PanelPercent(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(Percentages, SummaryRoundsHalfUpAtOneDecimal)
{
    struct Case {
        std::int64_t right, total;
        const char *text;
    };
    // Ties go up here, unlike in the panel: 1/16 is 6.25 and gives 6.3, where rounding to even
    // would give 6.2. 1/2000 is exactly 0.05 and gives 0.1, while 1/2001 lies just below and gives
    // 0.0. Results under 10 get a leading blank, so the text is at least four characters wide.
    const std::vector<Case> cases = {
        {1, 16, " 6.3"}, {2, 3, "66.7"},  {1, 3, "33.3"},    {1, 20, " 5.0"},   {0, 7, " 0.0"},
        {5, 5, "100.0"}, {1, 80, " 1.3"}, {1, 2000, " 0.1"}, {1, 2001, " 0.0"}, {1, 8, "12.5"},
        {3, 16, "18.8"}, {1, 6, "16.7"},  {7, 160, " 4.4"},  {1, 400, " 0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SummaryPercent(c.right, c.total), c.text) << c.right << "/" << c.total;
}

TEST_F(QuizTest, SummaryText)
{
    start(numbered(16));
    answerRight();
    for (int i = 0; i < 15; ++i)
        answerWrong();
    engine.ShowSummary();
    ASSERT_EQ(w.infos.size(), 1u);
    EXPECT_EQ(w.infos[0],
              "Fertig!\nDu hast 1 Vokabeln von 16 Versuchen richtig beantwortet.\nDas sind  6.3%!");
    // Resets nothing, so it can be shown again.
    engine.ShowSummary();
    EXPECT_EQ(w.infos.size(), 2u);
    EXPECT_EQ(engine.right(), 1);
    EXPECT_EQ(engine.wrong(), 15);

    // A new quiz sets the counts back to 0, and without a judged answer there is no total to
    // divide by.
    start(numbered(2));
    engine.ShowSummary();
    EXPECT_EQ(w.infos.size(), 2u) << "nothing judged: no message";
}

TEST_F(QuizTest, ClockTexts)
{
    // Minutes are not turned into hours and may grow past two digits: 545 ticks are 9 * 60 + 5 and
    // give 09:05, 6000 give 100:00.
    const std::vector<std::pair<int, const char *>> cases = {{1, "00:01"},    {59, "00:59"},  {60, "01:00"},
                                                             {61, "01:01"},   {545, "09:05"}, {600, "10:00"},
                                                             {6000, "100:00"}};
    for (const auto &[ticks, text] : cases) {
        start(numbered(1));
        // Starting a quiz clears the time left by the previous case.
        EXPECT_EQ(w.panels[0], "");
        engine.btnGoClick();
        for (int i = 0; i < ticks; ++i)
            engine.Timer1Timer();
        EXPECT_EQ(w.panels[0], text) << ticks;
        EXPECT_TRUE(w.clock) << "the tick re-arms the clock";
        EXPECT_EQ(engine.minutes() * 60 + engine.seconds(), ticks);
    }
}

TEST_F(QuizTest, InfoWithAndWithoutNoch)
{
    start(numbered(10));
    engine.Info1Click();
    engine.btnGoClick();
    engine.Info1Click();
    w.view = true;
    w.meanings = {"m0"};
    engine.btnGoClick(); // judged
    engine.btnGoClick(); // shown, clock stopped
    engine.Info1Click();
    // "noch" depends on the clock, not on progress. The first text comes before any question; at
    // the second the clock runs, and the posed entry still counts; at the third one entry has been
    // judged and one viewed, leaving 8, and viewing has stopped the clock.
    EXPECT_EQ(w.infos, (Lines{"Es werden 10 Vokabeln abgefragt.", "Es werden noch 10 Vokabeln abgefragt.",
                              "Es werden 8 Vokabeln abgefragt."}));
}

TEST_F(QuizTest, QuizLessonWithoutEntries)
{
    start({});
    EXPECT_EQ(w.goCaption, "Start");
    EXPECT_TRUE(w.goEnabled);
    // Without entries a press goes straight on to a fresh quiz: no question, no clock and no
    // summary, however often it is repeated.
    for (int i = 0; i < 3; ++i) {
        engine.btnGoClick();
        EXPECT_TRUE(engine.queue().empty());
        EXPECT_EQ(w.goCaption, "Start");
        EXPECT_EQ(w.status, Lines{"   "});
        EXPECT_FALSE(w.clock);
        EXPECT_TRUE(engine.ready());
    }
    EXPECT_TRUE(w.infos.empty());
}

} // namespace

// --- The learning progress: what the quiz records, and a quiz over the due entries.

#include "Bytes.h"
#include "TempDir.h"
#include "progress/LearningProgress.h"
#include "progress/SqliteStore.h"

#include <cstring>
#include <set>

#include <sys/mount.h>

namespace {

constexpr TSeconds kDay = kSecondsPerDay;
// The tests' time starts here and moves only when a test changes now, so recorded times can be
// compared exactly.
constexpr TSeconds kStart = 1'800'000'000;

// Adds a learning progress held in memory to the quiz, with a clock the test sets by hand. Each
// judged answer passes from the engine through progress into the store, which stateOf() reads
// back; notices meant for the user are collected in told.
class ProgressQuizTest : public QuizTest {
protected:
    ProgressQuizTest()
    {
        progress.SetTell([this](TLearningProgress::TNotice kind, const std::string &text) {
            told.push_back({kind, text});
        });
        engine.SetProgress(&progress);
    }

    // Reads the store directly, so something must have opened it before: a judged answer or
    // CountProgress(). Until then store is null.
    TEntryState stateOf(const TVocabel &entry)
    {
        std::string buffer;
        return store->Lookup({EntryKeyOf(entry, buffer)}).front();
    }
    const TVocabel &entry(int i) const { return *w.lesson->GetItems().at(static_cast<std::size_t>(i)); }

    // Poses every question left and answers it right, in the direction posed; the words asked.
    std::vector<std::string> answerAllRight()
    {
        // The loop ends because each right answer takes the head out of the queue. The word is
        // noted first, while its entry is still there.
        std::vector<std::string> asked;
        while (!engine.queue().empty()) {
            asked.push_back(head().GetVokabel());
            answerRight();
        }
        return asked;
    }

    TSeconds now = kStart;
    // Set when progress has its store made, and owned by progress, not by the test. As long as it
    // is null, no store has been opened, which ViewModeRecordsNothing uses as its proof.
    TMemoryProgressStore *store = nullptr;
    // Takes two functions: one makes the store when it is first needed, the other tells the time.
    // The second reads now at each call, so changing now affects the next answer.
    TLearningProgress progress{[this] {
                                   auto made = std::make_unique<TMemoryProgressStore>();
                                   store = made.get();
                                   return made;
                               },
                               [this] { return now; }};
    std::vector<std::pair<TLearningProgress::TNotice, std::string>> told;
};

} // namespace

TEST(Leitner, BoxTable)
{
    // Right moves one box up to 5 at most, wrong back to 1; new counts as box 1.
    struct Case {
        int before;
        bool right;
        int after;
    };
    for (const Case c :
         {Case{0, true, 2}, Case{0, false, 1}, Case{1, true, 2}, Case{2, true, 3}, Case{3, true, 4},
          Case{4, true, 5}, Case{5, true, 5}, Case{5, false, 1}, Case{3, false, 1}}) {
        // Starts from a last answer at time 5 and zero counts, so both the new time 99 and the
        // single added count show.
        const TEntryState after = Answered({c.before, 5, 0, 0}, c.right, 99);
        EXPECT_EQ(after.box, c.after) << c.before << (c.right ? " right" : " wrong");
        EXPECT_EQ(after.last, 99);
        EXPECT_EQ(after.right + after.wrong, 1);
    }
    // Due exactly when the box's interval has passed since the last answer, not a second before.
    EXPECT_TRUE(IsDue(TEntryState{}, kStart));
    // The waiting time doubles from box to box. An entry in box 3 answered at kStart is due from
    // kStart plus four days on, and one second earlier it is not.
    const int days[] = {1, 2, 4, 8, 16};
    for (int box = 1; box <= 5; ++box) {
        const TEntryState state{box, kStart, 1, 0};
        const TSeconds interval = days[box - 1] * kDay;
        EXPECT_FALSE(IsDue(state, kStart)) << box;
        EXPECT_FALSE(IsDue(state, kStart + interval - 1)) << box;
        EXPECT_TRUE(IsDue(state, kStart + interval)) << box;
        EXPECT_FALSE(IsDue(state, kStart - 1000)) << "a clock set back makes nothing due, box " << box;
    }
}

TEST_F(ProgressQuizTest, EveryJudgedAnswerIsRecordedWithTheClocksTime)
{
    w.direction = 0;
    start(numbered(3));
    answerRight();
    // Moves the clock between answers so that each state shows whether its own moment was
    // recorded. The order is as entered, so the i-th answer belongs to entry i.
    now += 10;
    answerWrong();
    w.direction = 1; // one progress whatever the direction
    now += 10;
    answerRight();
    EXPECT_EQ(stateOf(entry(0)), (TEntryState{2, kStart, 1, 0}));
    EXPECT_EQ(stateOf(entry(1)), (TEntryState{1, kStart + 10, 0, 1}));
    EXPECT_EQ(stateOf(entry(2)), (TEntryState{2, kStart + 20, 1, 0}));
    EXPECT_EQ(store->States().size(), 3u);
    EXPECT_TRUE(told.empty());

    // A second quiz: the right one climbs, the wrong one starts again from box 1.
    engine.btnGoClick(); // the summary, and a fresh quiz
    now += 3 * kDay;
    answerRight();
    answerRight();
    answerWrong();
    // Over both rounds entry 0 goes from new to box 2 and then 3, entry 1 falls to box 1 and
    // climbs to 2, and entry 2 reaches 2 and falls back to 1 with one right and one wrong answer
    // counted.
    EXPECT_EQ(stateOf(entry(0)).box, 3);
    EXPECT_EQ(stateOf(entry(1)).box, 2);
    EXPECT_EQ(stateOf(entry(2)), (TEntryState{1, kStart + 20 + 3 * kDay, 1, 1}));
}

TEST_F(ProgressQuizTest, ViewModeRecordsNothing)
{
    w.view = true;
    start(numbered(3));
    // Three presses show the entries and the fourth ends the round, so the end of a round is
    // covered as well.
    for (int i = 0; i < 4; ++i)
        engine.btnGoClick();
    // Not even opened: nothing was judged.
    EXPECT_EQ(store, nullptr);
}

TEST_F(ProgressQuizTest, TheEntrysTextIsItsIdentityWhateverLessonFileOrRemark)
{
    // The same word and meanings read from a file's text, made by hand with another remark,
    // in another lesson: one progress. A changed or reordered meaning is another entry.
    TVocabulary fromFile;
    // The first line is the lesson's name. In the others the fields are separated by ^: word,
    // meanings, and last the remark. The ^ at the end of the Baum line thus means an empty remark,
    // not a second meaning.
    fromFile.SetText("Eins\r\nHaus^house^building^aus Datei A\r\nBaum^tree^\r\n");
    w.lesson = makeLesson({{"Haus", {"house", "building"}, "ganz andere Bemerkung"},
                           {"Haus", {"building", "house"}, ""},
                           {"Haus", {"house"}, ""},
                           {"H\xE4user", {"house", "building"}, ""},
                           {"Baum", {"tree"}, "x"}},
                          "Zwei");
    std::string a, b;
    const auto key = [&](const TVocabel &e) { return EntryKeyOf(e, a); };
    EXPECT_EQ(EntryKeyOf(*fromFile.GetItems()[0], b), key(entry(0)));
    EXPECT_EQ(EntryKeyOf(*fromFile.GetItems()[1], b), key(entry(4)));
    const std::set<TEntryKey> distinct{key(entry(0)), key(entry(1)), key(entry(2)), key(entry(3)),
                                       key(entry(4))};
    EXPECT_EQ(distinct.size(), 5u);

    // Answered in the file's lesson, counted in the other one.
    auto fileLesson = std::make_unique<TVocabulary>();
    fileLesson->SetText("Eins\r\nHaus^house^building^aus Datei A\r\n");
    // Puts the file's lesson into the window and keeps the other aside; the second swap restores
    // it. InitQuiz() follows each swap, because the queue holds indices that fit just the lesson
    // it was built for.
    std::swap(w.lesson, fileLesson);
    w.order = 1;
    w.direction = 0;
    engine.InitQuiz(true);
    answerRight();
    std::swap(w.lesson, fileLesson);
    engine.InitQuiz(true);
    std::vector<int> due;
    const TProgressFigures figures = engine.CountProgress(&due);
    EXPECT_EQ(figures.total, 5);
    EXPECT_EQ(figures.fresh, 4);
    EXPECT_EQ(figures.due, 4);
    // A new entry counts as box 1 and is due. The four never answered stand there, and Haus,
    // answered right a moment ago, stands in box 2 and is not due.
    EXPECT_EQ(figures.boxes, (std::array<std::int64_t, 5>{4, 1, 0, 0, 0}));
    EXPECT_EQ(due, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ProgressQuizTest, AQuizOfTheDueEntriesAsksExactlyThemUnderEveryDirectionAndOrder)
{
    // Six entries: 1 new, 3 in box 1 a day ago, 5 in box 3 four days ago are due; 0 in box 2
    // a day ago, 2 in box 5 a week ago and 4 in box 1 an hour ago are not.
    w.lesson = makeLesson(numbered(6));
    engine.InitQuiz(true);
    (void)engine.CountProgress(); // opens the store
    ASSERT_NE(store, nullptr);
    std::string buffer;
    const auto put = [&](int i, int box, TSeconds ago) {
        const TEntryKey key = EntryKeyOf(entry(i), buffer);
        if (box == 1)
            store->Record(key, false, now - ago);
        // Box 1 needs a wrong answer, higher boxes a row of right ones. The first right answer
        // takes a new entry to box 2, so box - 1 of them are enough: two for box 3, four for box
        // 5.
        for (int b = 1; b < box; ++b)
            store->Record(key, true, now - ago);
        ASSERT_EQ(stateOf(entry(i)).box, box);
    };
    put(0, 2, kDay);
    put(2, 5, 7 * kDay);
    put(3, 1, kDay);
    put(4, 1, 3600);
    put(5, 3, 4 * kDay);

    std::vector<int> due;
    const TProgressFigures figures = engine.CountProgress(&due);
    ASSERT_EQ(due, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(figures.due, 3);
    EXPECT_EQ(figures.fresh, 1);
    // Box 1 holds entry 1, which is new, with entries 3 and 4; entry 0 is in box 2, entry 5 in box
    // 3 and entry 2 in box 5.
    EXPECT_EQ(figures.boxes, (std::array<std::int64_t, 5>{3, 1, 1, 0, 1}));

    for (int order : {0, 1}) {
        for (int direction : {0, 1, 2}) {
            w.order = order;
            w.direction = direction;
            RandSeed = 4711;
            std::vector<int> expected = due;
            if (order == 0) {
                const std::vector<int> shuffled = RandomQueueOrder(3);
                // The shuffle gives places within due, not entries: {2,0,1} over {1,3,5} asks 5,
                // 1, 3.
                expected = {due[static_cast<std::size_t>(shuffled[0])],
                            due[static_cast<std::size_t>(shuffled[1])],
                            due[static_cast<std::size_t>(shuffled[2])]};
                RandSeed = 4711;
            }
            // due was counted once before the loops. The answers of earlier rounds move these
            // entries to higher boxes, but the quiz takes the positions it is given and does not
            // check them again.
            engine.InitQuizOf(due);
            EXPECT_EQ(asVector(engine.queue()), expected) << order << direction;
            EXPECT_EQ(w.goCaption, "Start");
            EXPECT_TRUE(engine.ready());
            w.infos.clear();
            engine.Info1Click();
            EXPECT_EQ(w.infos.back(), "Es werden 3 Vokabeln abgefragt.");
            const std::vector<std::string> asked = answerAllRight();
            EXPECT_EQ(asked, (std::vector<std::string>{"w" + std::to_string(expected[0]),
                                                       "w" + std::to_string(expected[1]),
                                                       "w" + std::to_string(expected[2])}))
                << order << direction;
            EXPECT_EQ(w.panels[2], "noch 0 Vokabeln (100% erledigt)");
            w.infos.clear();
            engine.btnGoClick(); // the summary, then a quiz over the whole lesson again
            EXPECT_EQ(w.infos,
                      Lines{"Fertig!\nDu hast 3 Vokabeln von 3 Versuchen richtig beantwortet.\nDas sind "
                            "100.0%!"});
            EXPECT_EQ(engine.queue().size(), 6u);
        }
    }
}

TEST_F(ProgressQuizTest, DueQuizRepeatsWrongAnswersAmongTheDueOnly)
{
    w.lesson = makeLesson(numbered(4));
    engine.InitQuiz(true);
    w.repeatWrong = true;
    w.direction = 0;
    // The numbers are positions in the lesson. The wrong entry may trade places just within these
    // two, so entries 0 and 3 must not appear.
    engine.InitQuizOf({1, 2});
    answerWrong();
    EXPECT_EQ(engine.queue().size(), 2u);
    const std::deque<int> queue = engine.queue();
    // Compared as a set, because the drawn place decides which of the two is now in front.
    std::set<int> left(queue.begin(), queue.end());
    EXPECT_EQ(left, (std::set<int>{1, 2}));
}

// A store that cannot be kept: the quiz goes on to its summary exactly as without one, and the
// user is told once.
class FailingStoreTest : public QuizTest {
protected:
    void quizGoesOnAndTellsOnce(const std::filesystem::path &file, const std::string &expectedStart)
    {
        // The store is opened by this function when first needed, so a failure to open comes in
        // the middle of the quiz and not here.
        TLearningProgress failing([file] { return std::make_unique<TSqliteProgressStore>(file); });
        std::vector<std::string> told;
        failing.SetTell([&](TLearningProgress::TNotice, const std::string &text) { told.push_back(text); });
        engine.SetProgress(&failing);
        w.direction = 0;
        start(numbered(4));
        answerRight();
        answerWrong();
        answerRight();
        answerRight();
        w.infos.clear();
        engine.btnGoClick();
        EXPECT_EQ(w.infos, Lines{"Fertig!\nDu hast 3 Vokabeln von 4 Versuchen richtig beantwortet.\nDas sind "
                                 "75.0%!"});
        std::vector<int> due;
        // Counting uses the failed progress once more. It must still return the lesson's size, and
        // must not cause a second notice.
        const TProgressFigures figures = engine.CountProgress(&due);
        EXPECT_EQ(figures.total, 4);
        // The text after the assertion is evaluated only if it fails. A list that is neither empty
        // nor of size 1 has at least two notices, so told[1] exists then.
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? "" : told[1]);
        EXPECT_TRUE(failing.Told());
        // rfind() with start 0 can match only at the very beginning, so this checks how the text
        // starts and leaves the cause after it open.
        EXPECT_EQ(told[0].rfind(expectedStart, 0), 0u) << told[0];
        lastTold = told[0];
        // failing ends with this function while the engine lives on, so the engine has to let go
        // of the pointer first.
        engine.SetProgress(nullptr);
    }
    TempDir dir;
    std::string lastTold;
};

TEST_F(FailingStoreTest, ReadOnlyFolder)
{
    // Root writes wherever the bits forbid it: for root the folder is a read-only mount.
    const auto folder = dir.path() / "merkwerk";
    std::filesystem::create_directories(folder);
    bool mounted = false;
    if (::geteuid() == 0) {
        if (::mount("none", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a read-only tmpfs here (" << std::strerror(errno) << ")";
        mounted = true;
    } else {
        // Read and execute let the owner list and enter the folder, but without write no file can
        // be created in it.
        std::filesystem::permissions(folder,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    quizGoesOnAndTellsOnce(folder / "lernstand.sqlite3", "Der Lernstand kann nicht gespeichert werden: ");
    EXPECT_FALSE(std::filesystem::exists(folder / "lernstand.sqlite3"));
    // The mount has to go before the temporary folder around it is removed. MNT_DETACH takes it
    // out of the tree even if something there is still in use.
    if (mounted)
        ::umount2(folder.c_str(), MNT_DETACH);
}

TEST_F(FailingStoreTest, ReadOnlyFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only file";
    const auto file = dir.path() / "lernstand.sqlite3";
    {
        // Creates a complete store and closes it at the end of the block, before the write
        // permission is taken away. The failure thus concerns an existing file, unlike in
        // ReadOnlyFolder.
        TSqliteProgressStore made(file);
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    quizGoesOnAndTellsOnce(file, "Der Lernstand kann nicht gespeichert werden: ");
}

TEST_F(FailingStoreTest, NewerSchemaIsLeftAlone)
{
    const auto file = dir.path() / "lernstand.sqlite3";
    {
        TSqliteProgressStore made(file);
        made.Record(1, true, 5);
    }
    // The schema's version stands in the file's header, big-endian at byte 60.
    std::string before = ReadBytes(file);
    ASSERT_GE(before.size(), 100u);
    // The length is given explicitly because the text begins with zero bytes, at which a plain
    // string literal would end.
    ASSERT_EQ(before.substr(60, 4), std::string("\0\0\0\1", 4));
    // The last of the four big-endian bytes is the lowest, so this turns version 1 into 2.
    before[63] = '\2';
    WriteBytes(file, before);
    quizGoesOnAndTellsOnce(file, "Der Lernstand kann nicht gespeichert werden: ");
    EXPECT_NE(lastTold.find("neueren Fassung"), std::string::npos) << lastTold;
    // Compares every byte: a store of a higher version must be neither converted nor written to,
    // even though four answers were judged meanwhile.
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(FailingStoreTest, FullDisk)
{
    const auto mount = dir.path() / "klein";
    std::filesystem::create_directory(mount);
    if (::mount("none", mount.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); needs root";
    // Unmounts on every way out, including the return of a failed ASSERT. As a local variable it
    // goes before the fixture's dir, which could not be removed with the mount still in it.
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};
    const auto file = mount / "lernstand.sqlite3";
    {
        // Made while there is still room, so that the schema exists and it is a later write that
        // meets the full disk.
        TSqliteProgressStore made(file);
    }
    // Everything but a few bytes taken.
    const int fd = ::open((mount / "fill").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    // Writes until nothing more is taken: write() returns -1 when the disk is full, which ends the
    // loop.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    // The expected start is longer than in the other tests, because here the cause must be named
    // too. The umlaut in this notice is two bytes of UTF-8, whereas the quiz's status lines use a
    // single byte.
    quizGoesOnAndTellsOnce(file,
                           "Der Lernstand kann nicht gespeichert werden: der Datentr\xC3\xA4ger ist voll");
}
