// The sample lesson file in examples/: what the program itself writes, and every lesson in it
// ready for a quiz.

#include "lessons/Lessons.h"
#include "TestFiles.h"
#include "trainer/QuizEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The trainer window as far as the engine sees it: the fields a user types into and reads.
class QuizDesk : public QuizWindow {
public:
    const TVocabulary &quizLesson() const override { return lesson; }
    void setGoCaption(const std::string &) override {}
    void setGoEnabled(bool) override {}
    bool statusEmpty() const override { return status.empty(); }
    void setStatusText(const std::string &t) override { status = t.empty() ? Lines{} : Lines{t}; }
    void appendStatusLine(const std::string &l) override { status.push_back(l); }
    void setWordText(const std::string &t) override { word = t; }
    std::string wordText() const override { return word; }
    void setWordReadOnly(bool) override {}
    void focusWord() override {}
    void setMeaningLines(const Lines &l) override { meanings = l; }
    void clearMeanings() override { meanings.clear(); }
    int meaningLineCount() const override { return static_cast<int>(meanings.size()); }
    std::string meaningLine(int i) const override { return meanings.at(static_cast<std::size_t>(i)); }
    void deleteMeaningLine(int i) override { meanings.erase(meanings.begin() + i); }
    void setMeaningsReadOnly(bool) override {}
    void focusMeanings() override {}
    void setRemarkText(const std::string &) override {}
    void setLight(LightColour) override {}
    void setQuizMenuEnabled(bool) override {}
    bool viewMode() const override { return false; }
    void setTitle(const std::string &) override {}
    void setPanelText(int, const std::string &) override {}
    void startClock() override { clock = true; }
    void stopClock() override { clock = false; }
    bool clockRunning() const override { return clock; }
    void showInformation(const std::string &) override {}
    int directionSetting() const override { return direction; }
    int orderSetting() const override { return 1; } // as entered
    bool repeatWrongSetting() const override { return false; }
    bool remarkAtOnceSetting() const override { return false; }

    TVocabulary lesson;
    std::string word;
    Lines status, meanings;
    bool clock = false;
    int direction = 0;
};

const std::filesystem::path kSample = std::filesystem::path(MERKWERK_EXAMPLES_DIR) / "deutsch-englisch.lek";

using SampleLessons = ScratchDir;

TEST_F(SampleLessons, SavingItUnchangedGivesTheSameBytes)
{
    const std::string original = ReadBytes(kSample);
    ASSERT_FALSE(original.empty());
    TLessons lessons;
    lessons.LoadFromFile(kSample);
    lessons.SaveToFile(dir / "saved.lek");
    EXPECT_EQ(ReadBytes(dir / "saved.lek"), original);
}

// Loading and saving would keep UTF-8 too: the bytes themselves must be Windows-1252.
TEST(SampleLessonsContent, IsWindows1252WithUmlautsAndSharpS)
{
    const std::string bytes = ReadBytes(kSample);
    for (const char c : {'\xE4', '\xF6', '\xFC', '\xC4', '\xDC', '\xDF'}) // ä ö ü Ä Ü ß
        EXPECT_NE(bytes.find(c), std::string::npos) << "no byte " << int(static_cast<unsigned char>(c));
    EXPECT_EQ(bytes.find('\xC3'), std::string::npos) << "UTF-8 sequences";
}

// What the sample is there to show: a few lessons of a dozen entries, every entry answerable
// in both directions, several with more than one meaning and with remarks.
TEST(SampleLessonsContent, LessonsOfWordsWithMeaningsAndRemarks)
{
    TLessons lessons;
    lessons.LoadFromFile(kSample);
    const auto &items = lessons.GetItems();
    EXPECT_GE(items.size(), 3u);
    EXPECT_LE(items.size(), 4u);
    int severalMeanings = 0, remarks = 0;
    for (const auto &lesson : items) {
        SCOPED_TRACE(lesson->GetName());
        EXPECT_FALSE(lesson->GetName().empty());
        EXPECT_GE(lesson->GetItems().size(), 10u);
        for (const auto &entry : lesson->GetItems()) {
            EXPECT_FALSE(entry->GetVokabel().empty());
            EXPECT_FALSE(entry->GetBedeutungen().empty()) << entry->GetVokabel();
            severalMeanings += entry->GetBedeutungen().size() > 1 ? 1 : 0;
            remarks += entry->GetBemerkung().empty() ? 0 : 1;
        }
    }
    EXPECT_GT(severalMeanings, 5);
    EXPECT_GT(remarks, 5);
}

// Chosen alone, every lesson is quizzed to its end in both directions, and the right answers
// (the meanings in their order, or the word) are judged right.
TEST(SampleLessonsQuiz, EveryLessonIsQuizzedToTheEnd)
{
    TLessons lessons;
    lessons.LoadFromFile(kSample);
    for (const auto &chosen : lessons.GetItems()) {
        for (const int direction : {0, 1}) {
            SCOPED_TRACE(chosen->GetName() + ", direction " + std::to_string(direction));
            QuizDesk desk;
            desk.direction = direction;
            desk.lesson.Append(*chosen);
            QuizEngine engine(desk);
            engine.InitQuiz(true);
            const auto &entries = desk.lesson.GetItems();
            for (const auto &entry : entries) {
                engine.btnGoClick(); // pose
                if (direction == 0)
                    desk.meanings = entry->GetBedeutungen();
                else
                    desk.word = entry->GetVokabel();
                engine.btnGoClick(); // judge
                ASSERT_EQ(desk.status, Lines{"Das war RICHTIG!"}) << entry->GetLine();
            }
            EXPECT_TRUE(engine.queue().empty());
            EXPECT_EQ(engine.right(), static_cast<int>(entries.size()));
            EXPECT_EQ(engine.wrong(), 0);
        }
    }
}

} // namespace
