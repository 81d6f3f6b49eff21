#pragma once

// The quiz: the question queue, posing and judging, the score, the remaining count, the clock
// and the summary. It works on the quiz lesson and the controls of its window only through
// QuizWindow, so it runs without any toolkit.

#include "progress/EntryKey.h"
#include "progress/Leitner.h"
#include "trainer/QuizQueue.h"
#include "trainer/QuizWindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TLearningProgress;
class TVocabel;
class TVocabelRef;

class QuizEngine {
public:
    explicit QuizEngine(QuizWindow &window);

    // Where every judged answer is recorded (not owned); none when unset.
    void SetProgress(TLearningProgress *progress) { FProgress = progress; }

    // Resets the quiz for the window's current quiz lesson; when ready, builds the queue.
    void InitQuiz(bool ready);
    // The learning progress of the quiz lesson's entries, and the positions of those due.
    TProgressFigures CountProgress(std::vector<int> *due = nullptr);
    // A ready quiz over these positions of the quiz lesson only (ascending), in the order and
    // with every other rule of a quiz over the whole lesson.
    void InitQuizOf(const std::vector<int> &positions);
    // One step of the quiz: pose the next question, judge the posed one, or end the quiz.
    void btnGoClick();

    void CountRight();
    void CountWrong();
    void ShowRemaining();
    // The summary box, only when at least one answer was judged since InitQuiz.
    void ShowSummary();
    // One tick of the clock.
    void Timer1Timer();
    // The box telling how many entries are still to be asked.
    void Info1Click();

    bool ready() const { return FReady; }
    // Entry indices into the quiz lesson still to be asked; the head is the current question.
    // Kept as integers rather than decimal texts: only their values and their count are ever
    // used.
    std::deque<int> queue() const { return FQueue.Snapshot(); }
    int direction() const { return FDirection; }
    int right() const { return FRight; }
    int wrong() const { return FWrong; }
    int seconds() const { return FSeconds; }
    int minutes() const { return FMinutes; }

private:
    TVocabelRef currentEntry() const;
    void pose(const TVocabel &entry);
    void judge(const TVocabel &entry);
    bool judgeMeanings(const TVocabel &entry, std::string &rightAnswer);
    void answeredRight(const TVocabel &entry);
    void answeredWrong(const TVocabel &entry, const std::string &rightAnswer);
    void showScore();
    // InitQuiz without the queue.
    void reset(bool ready);
    void buildQueue(const std::vector<int> *positions);

    QuizWindow &FWindow;
    TLearningProgress *FProgress = nullptr;
    std::string FIdentity; // the last entry's identity, its buffer kept between answers
    bool FReady = false;
    TQuizQueue FQueue;
    int FDirection = 0;
    int FRight = 0;
    int FWrong = 0;
    int FSeconds = 0;
    int FMinutes = 0;
};

// The bytes that identify an entry's progress: its entry line up to the remark. Into a buffer
// kept by the caller, so that a million entries cost no allocation each.
void EntryIdentity(const TVocabel &entry, std::string &out);
TEntryKey EntryKeyOf(const TVocabel &entry, std::string &buffer);
std::vector<TEntryKey> LessonKeys(const TVocabulary &lesson);

// a * 100 / b rounded to the nearest integer, a half to the even neighbour; b >= 1.
std::int64_t PanelPercent(std::int64_t a, std::int64_t b);

// right / total * 100 with one decimal, rounded half up, "." as the decimal point, padded to
// four characters with blanks on the left; total >= 1.
std::string SummaryPercent(std::int64_t right, std::int64_t total);
