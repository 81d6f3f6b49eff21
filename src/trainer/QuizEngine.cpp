/*
 * Runs a vocabulary quiz that advances by presses of one button, with the texts, settings, clock
 * and lesson all reached through FWindow. FQueue holds positions in the window's quiz lesson, not
 * entries, so a replaced lesson needs a new queue from InitQuiz or InitQuizOf. A press either
 * poses the entry at the front or judges the answer to it, and the status text decides which:
 * empty means a question is open. Judging updates the counts, the panels and the queue, then hands
 * the result to FProgress, if set, under a key made from the entry's own text.
 */
#include "trainer/QuizEngine.h"

#include "files/Errors.h"
#include "lessons/Lessons.h"
#include "platform/Compare.h"
#include "platform/Random.h"
#include "progress/LearningProgress.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

namespace {

const char *const kCaptionStart = "Start";
const char *const kCaptionDone = "F&ertig";
const char *const kCaptionNext = "W&eiter";

// Pads values below ten only: 7 gives "07", while 100 minutes stay "100".
std::string twoDigits(int value)
{
    std::string text(value < 10 ? "0" : "");
    text += std::to_string(value);
    return text;
}

} // namespace

// a as a percentage of b in whole numbers, an exact half going to the even neighbour. 1 of 8 is 12
// rest 4, a tie on an even 12, so 12; 3 of 8 is 37 rest 4, a tie on an odd 37, so 38. b must not
// be zero.
std::int64_t PanelPercent(std::int64_t a, std::int64_t b)
{
    const std::int64_t scaled = a * 100;
    std::int64_t quotient = scaled / b;
    const std::int64_t twiceRest = 2 * (scaled % b);
    if (twiceRest > b || (twiceRest == b && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

// Half a tenth rounds up, unlike the ties in PanelPercent: 1 of 16 is (2000 + 16) / 32 = 63
// tenths, "6.3". Short results are padded on the left to four characters, and "100.0" keeps its
// five. total must not be zero.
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

// The text an entry's progress key is computed from. A change to its make-up gives other keys,
// under which answers recorded earlier are no longer found. What out held before is replaced.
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

// One key per entry in lesson order, so an index here is also a position in the lesson. Recording
// and counting both go through EntryKeyOf, which keeps their keys alike.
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

// Without ready, the button and menu are disabled, and the elapsed time and the three panels keep
// what they showed.
void QuizEngine::reset(bool ready)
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
        return;

    FSeconds = 0;
    FMinutes = 0;
    for (int panel = 0; panel < 3; ++panel)
        FWindow.setPanelText(panel, "");
}

void QuizEngine::InitQuiz(bool ready)
{
    reset(ready);
    if (ready)
        buildQueue(nullptr);
}

// Without positions the whole lesson is asked; with them, just the entries they name. An order
// setting of 1 keeps the given order, any other value shuffles.
void QuizEngine::buildQueue(const std::vector<int> *positions)
{
    const int n = positions ? static_cast<int>(positions->size())
                            : static_cast<int>(FWindow.quizLesson().GetItems().size());
    if (FWindow.orderSetting() == 1)
        FQueue.SetEntered(n, positions);
    else
        FQueue.SetRandom(n, positions);
}

// Without a progress object, due is still emptied, so the caller never reads positions left from
// an earlier count.
TProgressFigures QuizEngine::CountProgress(std::vector<int> *due)
{
    if (!FProgress) {
        if (due)
            due->clear();
        return {};
    }
    return FProgress->Count(LessonKeys(FWindow.quizLesson()), due);
}

// Asks a selection once: when its queue runs out, btnGoClick starts again through InitQuiz, which
// takes the whole lesson.
void QuizEngine::InitQuizOf(const std::vector<int> &positions)
{
    reset(true);
    buildQueue(&positions);
}

// The queue must not be empty; btnGoClick tests that first.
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
        // The summary comes before InitQuiz, which sets the counts it reports back to zero.
        ShowSummary();
        InitQuiz(true);
        return;
    }
    // Held for the whole step, whatever the window does with its quiz lesson meanwhile.
    const TVocabelRef entry = currentEntry();
    // Started before posing, because view mode stops the clock again within pose.
    if (!FWindow.clockRunning())
        FWindow.startClock();
    // The status text is the state: pose empties it, judge appends to it, and reset fills it with
    // blanks. View mode writes "Betrachten..." there, so the next press poses the following entry
    // instead of judging.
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
        // A viewed entry leaves the queue at once and counts neither as right nor as wrong.
        FQueue.pop_front();
        ShowRemaining();
        FWindow.stopClock();
        return;
    }

    // Any setting but 0 and 1 draws the direction anew for each question. FDirection keeps the
    // draw, since judge must know which side was asked.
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
        // The word must match exactly, upper and lower case included, whereas meanings are
        // compared by their collation keys.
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

// Order does not matter, but the number of lines must equal the number of meanings. rightAnswer is
// appended to, and only on a wrong answer, so it must come in empty.
bool QuizEngine::judgeMeanings(const TVocabel &entry, std::string &rightAnswer)
{
    // The answer's lines are read once; trailing empty lines go, all in one step.
    std::vector<std::string> lines = FWindow.meaningLines();
    // Only empty lines at the end go: "Haus", "", "" leaves one line, while an empty line between
    // two others stays and counts.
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
    // Removed before counting, so the panel leaves it out: the first right answer of ten shows 9
    // remaining and 1 / (9 + 1) = 10%.
    FQueue.pop_front();
    CountRight();
    FWindow.setRemarkText(entry.GetBemerkung());
}

void QuizEngine::answeredWrong(const TVocabel &entry, const std::string &rightAnswer)
{
    FWindow.appendStatusLine("Das war FALSCH!");
    // The umlaut is a single byte here, not UTF-8. The escape ends at the "r", which is no hex
    // digit; a letter from a to f after it would be read as part of it.
    FWindow.appendStatusLine("Richtig w\xE4re gewesen:");
    FWindow.appendStatusLine(rightAnswer);
    FWindow.setLight(kLightRed);
    // The entry still heads the queue here, so the remaining panel counts it.
    CountWrong();
    FWindow.setRemarkText(entry.GetBemerkung());
    // With repetition on, the entry is swapped to a random place instead of removed, so it leaves
    // the queue only once answered right. It may also stay in front and be asked again at once.
    if (FWindow.repeatWrongSetting()) {
        const int r = Random(static_cast<int>(FQueue.size()));
        FQueue.SwapFront(static_cast<std::size_t>(r));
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

// Called after a count has been raised, so total is at least 1 and PanelPercent can divide by it.
void QuizEngine::showScore()
{
    const int total = FRight + FWrong;
    FWindow.setPanelText(1, std::to_string(FRight) + " von " + std::to_string(total) + " richtig (" +
                                std::to_string(PanelPercent(FRight, total)) + "%)");
}

// The share is taken of the entries remaining plus those answered right. A wrong answer that is
// not repeated drops out of both: of ten entries, one wrong and then one right leaves 8, and 1 /
// (8 + 1) shows 11%.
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
    // A quiz that was only viewed, or had no entries, has no answers; returning here also keeps
    // SummaryPercent from dividing by zero.
    if (total == 0)
        return;
    FWindow.showInformation("Fertig!\nDu hast " + std::to_string(FRight) + " Vokabeln von " +
                            std::to_string(total) + " Versuchen richtig beantwortet.\nDas sind " +
                            SummaryPercent(FRight, total) + "%!");
}

// Each call counts as one second, whatever time really passed. The sixtieth turns "00:59" into
// "01:00"; minutes run on without an hour.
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
    // A running clock is taken as the sign that the quiz has begun, hence "noch".
    const std::string prefix = FWindow.clockRunning() ? "Es werden noch " : "Es werden ";
    FWindow.showInformation(prefix + std::to_string(FQueue.size()) + " Vokabeln abgefragt.");
}
