// The lesson set and the lesson file.

#include "lessons/EntryArena.h"
#include "lessons/Errors.h"
#include "lessons/Lessons.h"
#include "lessons/TextFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// Builds a named lesson through the setters instead of the file reader, so that expected sets do
// not depend on the reading under test. The lines may have any shape SetLine accepts; "x" is later
// written as "^x". The caller owns the lesson until it moves it into a set.
std::unique_ptr<TVocabulary> Lesson(const std::string &name, const Strings &entryLines)
{
    auto lesson = std::make_unique<TVocabulary>();
    lesson->SetName(name);
    for (const std::string &line : entryLines) {
        // A new entry for each line: a reused one would collect the meanings of the lines before
        // it.
        TVocabelRef entry = TVocabel::New();
        entry->SetLine(line);
        lesson->AddVokabel(entry);
    }
    return lesson;
}

// Every lesson's lines, lessons separated by "--", to compare sets in one assertion.
Strings Dump(const TLessons &set)
{
    Strings out;
    for (const auto &lesson : set.GetItems()) {
        // The separator goes in front of every lesson but the first. A lesson's lines begin with
        // its name, so the output is no longer empty after a first lesson that has no entries.
        if (!out.empty())
            out.push_back("--");
        for (const std::string &line : lesson->BuildLines())
            out.push_back(line);
    }
    return out;
}

} // namespace

TEST(LessonSet, NewSetAndLessonOrder)
{
    TLessons set;
    EXPECT_TRUE(set.GetItems().empty());
    EXPECT_TRUE(set.BuildLines().empty());
    EXPECT_TRUE(set.GetLines().empty());

    set.AddLesson(Lesson("A", {"a^"}));
    set.AddLesson(Lesson("B", {}));
    set.AddLesson(Lesson("C", {"c^", "d^"}));
    EXPECT_EQ(set.GetLessonNames(), (Strings{"A", "B", "C"}));
    // One empty line stands between lessons and none after the last. B has no entries and adds
    // just its name.
    EXPECT_EQ(set.BuildLines(), (Strings{"A", "a^", "", "B", "", "C", "c^", "d^"}));
    EXPECT_EQ(set.GetLines(), set.BuildLines());
    set.ExchangeLessons(0, 2);
    // The exchange gave C, B, A, so index 1 is now B.
    set.DeleteLesson(1);
    EXPECT_EQ(set.GetLessonNames(), (Strings{"C", "A"}));
}

TEST(LessonSet, IndexOutOfRangeNamesTheIndexAndChangesNothing)
{
    // Each call has one bad index, negative or past the end, and the message must name that one,
    // in either argument position of the exchange.
    const std::vector<std::pair<std::function<void(TLessons &)>, const char *>> cases = {
        {[](TLessons &s) { s.DeleteLesson(2); }, "Der Index der Liste überschreitet das Maximum (2)"},
        {[](TLessons &s) { s.DeleteLesson(-1); }, "Der Index der Liste überschreitet das Maximum (-1)"},
        {[](TLessons &s) { s.ExchangeLessons(-3, 0); }, "Der Index der Liste überschreitet das Maximum (-3)"},
        {[](TLessons &s) { s.ExchangeLessons(0, 9); }, "Der Index der Liste überschreitet das Maximum (9)"},
    };
    for (const auto &[call, message] : cases) {
        // A new set for each call, so that damage done by one case cannot hide in the next.
        TLessons set;
        set.AddLesson(Lesson("A", {}));
        set.AddLesson(Lesson("B", {}));
        try {
            call(set);
            ADD_FAILURE() << "no error for " << message;
        } catch (const EListError &e) {
            EXPECT_STREQ(e.what(), message);
        }
        // Both names in their old order show that the index is checked before anything is moved or
        // removed.
        EXPECT_EQ(set.GetLessonNames(), (Strings{"A", "B"}));
    }
}

class LessonSetFile : public ScratchDir {};

TEST_F(LessonSetFile, SavedBytes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, Strings>> lessons;
        std::string bytes;
    };
    // Every line ends in CR LF, the last one too, and an empty line separates lessons. An empty
    // set gives an empty file. The entry "x" has no caret and is saved as the remark "^x"; a
    // single blank is accepted as a lesson name.
    const std::vector<Case> cases = {
        {"empty set", {}, ""},
        {"one lesson without entries", {{"Tiere", {}}}, "Tiere\r\n"},
        {"two and zero entries",
         {{"Tiere", {"Hund^dog^", "Katze^cat^f."}}, {"Leer", {}}},
         "Tiere\r\nHund^dog^\r\nKatze^cat^f.\r\n\r\nLeer\r\n"},
        {"zero and one entries", {{"A", {}}, {" ", {"x"}}}, "A\r\n\r\n \r\n^x\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLessons set;
        for (const auto &[name, lines] : c.lessons)
            set.AddLesson(Lesson(name, lines));
        set.SaveToFile(dir / "s.lek");
        EXPECT_EQ(ReadBytes(dir / "s.lek"), c.bytes);
        // The file holds exactly what BuildText returns, with nothing added in front or behind.
        EXPECT_EQ(set.BuildText(), c.bytes);

        TLessons back;
        // This lesson must be gone after loading, which shows that a load replaces the set's
        // content and does not append to it.
        back.AddLesson(Lesson("replaced", {}));
        back.LoadFromFile(dir / "s.lek");
        EXPECT_EQ(Dump(back), Dump(set));
    }
}

TEST_F(LessonSetFile, LoadedSets)
{
    const Strings tiereLeer = {"Tiere", "Hund^dog^", "--", "Leer"};
    // CR LF, LF and CR all end a line, the last line may lack its end, and one empty line after
    // the last lesson adds no lesson. An empty file gives an empty set.
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"", {}},
        {"Tiere\r\nHund^dog^\r\n\r\nLeer\r\n", tiereLeer},
        {"Tiere\r\nHund^dog^\r\n\r\nLeer\r\n\r\n", tiereLeer},
        {"Tiere\r\nHund^dog^\r\n\r\nLeer", tiereLeer},
        {"Tiere\nHund^dog^\n\nLeer\n", tiereLeer},
        {"Tiere\rHund^dog^\r\rLeer\r", tiereLeer},
        // A line of blanks is no separator: a name where a lesson begins, else a remark.
        {"Tiere\r\n \r\n\r\n \r\nx^\r\n", {"Tiere", "^ ", "--", " ", "x^"}},
    };
    for (const auto &[bytes, expected] : cases) {
        // Printed with escapes, so that the line ends can be told apart in a failure message.
        SCOPED_TRACE(::testing::PrintToString(bytes));
        WriteBytes(dir / "s.lek", bytes);
        TLessons set;
        set.AddLesson(Lesson("replaced", {}));
        set.LoadFromFile(dir / "s.lek");
        EXPECT_EQ(Dump(set), expected);
    }
}

TEST_F(LessonSetFile, EmptyGroupFailsAndKeepsTheLessonsBeforeIt)
{
    struct Case {
        std::string bytes;
        Strings names; // lessons left in the set
    };
    // One empty line ends a lesson, and a second one stands where the next name is expected. In
    // the middle case B is complete when the second empty line fails, so A and B stay and C is
    // never reached. "A" followed by two empty lines fails too, though a single one at the end is
    // accepted.
    const std::vector<Case> cases = {
        {"\r\nTiere\r\n", {}},
        {"A\r\na^\r\n\r\nB\r\n\r\n\r\nC\r\nc^\r\n", {"A", "B"}},
        {"A\r\n\r\n\r\n", {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        WriteBytes(dir / "s.lek", c.bytes);
        TLessons set;
        // Unlike a file that cannot be opened, a format error does not bring the old content back:
        // this lesson is gone in every case.
        set.AddLesson(Lesson("old", {}));
        try {
            set.LoadFromFile(dir / "s.lek");
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            EXPECT_STREQ(e.what(), "Der Index der Liste überschreitet das Maximum (0)");
        }
        EXPECT_EQ(set.GetLessonNames(), c.names);

        TLessons fromLines;
        // Lines handed over directly must fail at the same place and leave the same lessons as the
        // file did.
        EXPECT_THROW(fromLines.SetLines(SplitTextLines(c.bytes)), EListError);
        EXPECT_EQ(fromLines.GetLessonNames(), c.names);
    }
}

// A file that cannot be opened, is no regular file, or fails in the middle of reading (the
// system's read of /proc/self/mem fails at its unmapped first page) leaves the set and a lesson
// as they were, and nothing waits on a pipe without a writer.
TEST_F(LessonSetFile, UnreadableFileLeavesTheSetAsItWas)
{
    // Asserted, because without the pipe its path would merely repeat the case of the missing
    // file.
    ASSERT_EQ(::mkfifo((dir / "pipe.lek").c_str(), 0600), 0);
    // In order: a missing file, a directory, a pipe without a writer and a file whose read fails.
    // All four give the same message, with the path in it.
    for (const fs::path &path : {dir / "nicht da.lek", dir, dir / "pipe.lek", fs::path("/proc/self/mem")}) {
        SCOPED_TRACE(path);
        const std::string message = "Datei " + path.string() + " kann nicht geöffnet werden";
        TLessons set;
        set.AddLesson(Lesson("A", {"a^"}));
        try {
            set.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(Dump(set), (Strings{"A", "a^"}));

        // The lesson still belongs to the set after the failed load, so its own load can be tried
        // on it.
        TVocabulary &lesson = *set.GetItems()[0];
        try {
            lesson.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(lesson.BuildLines(), (Strings{"A", "a^"}));
    }
}

TEST_F(LessonSetFile, QuizLessonOutlivesAReload)
{
    const TArenaFromForTest arena(0); // even these small readings place their entries
    WriteBytes(dir / "s.lek", "A\r\neins^one^\r\n\r\nB\r\nzwei^two^\r\n");
    TLessons set;
    set.LoadFromFile(dir / "s.lek");
    TVocabulary quiz;
    // Appending takes over the entries by reference and joins the names in the order of the calls,
    // here "B, A". The entries of the first reading are now held by both the set and the quiz.
    quiz.Append(*set.GetItems()[1]);
    quiz.Append(*set.GetItems()[0]);
    // Each reading's entries lie in a block of their own, which goes with its last reference.
    const std::size_t blocks = TEntryArena::LiveBlocks();

    // The reload drops the set's own lessons A and B, so from here the quiz alone keeps their
    // entries alive.
    WriteBytes(dir / "t.lek", "C\r\ndrei^three^\r\n");
    set.LoadFromFile(dir / "t.lek");
    EXPECT_EQ(quiz.GetName(), "B, A");
    EXPECT_EQ(quiz.BuildLines(), (Strings{"B, A", "zwei^two^", "eins^one^"}));
    // The count rises because the new reading brings its own memory while the first reading's
    // entries cannot go yet.
    EXPECT_EQ(TEntryArena::LiveBlocks(), blocks + 1);
    // A name without entry lines empties the quiz. That was the last hold on the first reading's
    // entries, and their block goes.
    quiz.SetLines({"leer"});
    EXPECT_EQ(TEntryArena::LiveBlocks(), blocks);

    // Deleting the lesson lets go of its list and of the entries no one else refers to.
    set.DeleteLesson(0);
    // Two blocks go: the list of the deleted lesson and the entries of the second reading, which
    // the quiz never held.
    EXPECT_EQ(TEntryArena::LiveBlocks(), blocks - 2);
}
