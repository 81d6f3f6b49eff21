// The lesson: entries, index errors, Append and shared entries, the single-lesson file.

#include "lessons/Errors.h"
#include "lessons/Lessons.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Strings = std::vector<std::string>;

// Turns a line into an entry. "^" parts the fields and what follows the last "^" is the remark, so
// "Hund^dog^" has the word "Hund", one meaning and an empty remark.
TVocabelRef Entry(const std::string &line)
{
    TVocabelRef entry = TVocabel::New();
    entry->SetLine(line);
    return entry;
}

// Sets the name as given, blanks included, and adds the entries in order. The lesson is returned
// by pointer so that a test can end its life early and see what becomes of its entries.
std::unique_ptr<TVocabulary> Lesson(const std::string &name, const Strings &entryLines)
{
    auto lesson = std::make_unique<TVocabulary>();
    lesson->SetName(name);
    for (const std::string &line : entryLines)
        lesson->AddVokabel(Entry(line));
    return lesson;
}

} // namespace

TEST(Lesson, NewLessonHasOneEmptyLine)
{
    TVocabulary lesson;
    EXPECT_EQ(lesson.GetName(), "");
    EXPECT_TRUE(lesson.GetItems().empty());
    // The name line is there even without entries, so an unnamed, empty lesson gives one empty
    // line, not an empty list.
    EXPECT_EQ(lesson.BuildLines(), Strings{""});
    EXPECT_EQ(lesson.GetLines(), Strings{""});
}

TEST(Lesson, LinesAndWordList)
{
    auto lesson = Lesson(" Tiere ", {"Hund^dog^", "^", "Katze^cat^tomcat^f."});
    EXPECT_EQ(lesson->BuildLines(), (Strings{" Tiere ", "Hund^dog^", "^", "Katze^cat^tomcat^f."}));
    EXPECT_EQ(lesson->GetLines(), lesson->BuildLines());
    // An entry without a word still takes its place in the word list, so positions here match
    // those in GetItems.
    EXPECT_EQ(lesson->GetWordList(), (Strings{"Hund", "", "Katze"}));

    // SetLines replaces the name and all entries: the first line is the name, each further one an
    // entry. The empty line is not skipped; it becomes an empty entry, which is written back as
    // "^".
    lesson->SetLines({"Neu", "", "a^b^"});
    EXPECT_EQ(lesson->GetName(), "Neu");
    EXPECT_EQ(lesson->BuildLines(), (Strings{"Neu", "^", "a^b^"}));
}

TEST(Lesson, EntryOrderOperations)
{
    // A lesson made entry by entry, and one read, whose list lies exactly sized in the
    // reading's arena until a change needs more room.
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "made");
        auto lesson = Lesson("L", {"a^", "b^", "c^"});
        if (read)
            lesson->SetText("L\r\na^\r\nb^\r\nc^\r\n");
        // Deleting index 1 from a, b, c leaves a, c; the exchange then makes it c, a.
        lesson->DeleteVokabel(1);
        lesson->ExchangeVokabeln(0, 1);
        EXPECT_EQ(lesson->GetWordList(), (Strings{"c", "a"}));
        // An index equal to the count is allowed and inserts at the end: c, a, d. Inserting at 0
        // gives z, c, a, d, and at 2 gives z, c, y, a, d.
        lesson->InsertVokabel(2, Entry("d^"));
        lesson->InsertVokabel(0, Entry("z^"));
        lesson->InsertVokabel(2, Entry("y^"));
        EXPECT_EQ(lesson->GetWordList(), (Strings{"z", "c", "y", "a", "d"}));
        // The exchange of both ends gives d, c, y, a, z, and the deletion d, y, a, z.
        lesson->ExchangeVokabeln(0, 4);
        lesson->DeleteVokabel(1);
        // Source and target are the same list, which grows while it is being read. Exactly the
        // four entries present at the start must be added, even if growing moves the list.
        lesson->Append(*lesson);
        EXPECT_EQ(lesson->GetWordList(), (Strings{"d", "y", "a", "z", "d", "y", "a", "z"}));
    }
}

TEST(Lesson, IndexOutOfRangeNamesTheIndexAndChangesNothing)
{
    struct Case {
        const char *what;
        std::function<void(TVocabulary &)> call;
        const char *message;
    };
    // Each call works on a lesson of two entries. Inserting accepts 0 to 2, so 3 is the first
    // index too large; deleting and exchanging accept only 0 and 1, so 2 already fails. For an
    // exchange the message names whichever index is bad.
    const std::vector<Case> cases = {
        {"insert past end", [](TVocabulary &l) { l.InsertVokabel(3, Entry("x^")); },
         "Der Index der Liste überschreitet das Maximum (3)"},
        {"insert negative", [](TVocabulary &l) { l.InsertVokabel(-1, Entry("x^")); },
         "Der Index der Liste überschreitet das Maximum (-1)"},
        {"delete at count", [](TVocabulary &l) { l.DeleteVokabel(2); },
         "Der Index der Liste überschreitet das Maximum (2)"},
        {"delete negative", [](TVocabulary &l) { l.DeleteVokabel(-1); },
         "Der Index der Liste überschreitet das Maximum (-1)"},
        {"exchange first bad", [](TVocabulary &l) { l.ExchangeVokabeln(5, 0); },
         "Der Index der Liste überschreitet das Maximum (5)"},
        {"exchange second bad", [](TVocabulary &l) { l.ExchangeVokabeln(1, 2); },
         "Der Index der Liste überschreitet das Maximum (2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto lesson = Lesson("L", {"a^", "b^"});
        try {
            c.call(*lesson);
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Checked after the error, so an operation must test its indexes before it touches the
        // list; an exchange has to test both.
        EXPECT_EQ(lesson->GetWordList(), (Strings{"a", "b"}));
    }
}

TEST(Lesson, AppendExtendsTheName)
{
    struct Case {
        Strings names; // appended in order to a new lesson
        std::string result;
    };
    // While the name is empty, the appended name is simply taken over, so "" then "B" gives "B".
    // After that ", " and the new name are added even if that name is empty, so "A" then "" gives
    // "A, ".
    const std::vector<Case> cases = {
        {{"A"}, "A"},     {{"A", "B"}, "A, B"},         {{"A", ""}, "A, "},
        {{"", "B"}, "B"}, {{"A", "B", "C"}, "A, B, C"},
    };
    for (const Case &c : cases) {
        TVocabulary quiz;
        for (const std::string &name : c.names)
            quiz.Append(*Lesson(name, {}));
        EXPECT_EQ(quiz.GetName(), c.result);
    }
}

TEST(Lesson, AppendSharesEntriesAndEntriesLiveWhileReferenced)
{
    auto a = Lesson("A", {"eins^one^"});
    auto b = Lesson("B", {"zwei^two^", "drei^three^"});
    TVocabulary quiz;
    quiz.Append(*a);
    quiz.Append(*b);
    // The checks below index up to 2, so the test has to stop here if the size is wrong.
    ASSERT_EQ(quiz.GetItems().size(), 3u);
    // The quiz lesson holds the entry of a first, then the two of b, so its index 2 is index 1 of
    // b.
    EXPECT_EQ(quiz.GetItems()[0], a->GetItems()[0]);
    EXPECT_EQ(quiz.GetItems()[2], b->GetItems()[1]);

    // A change through one lesson is seen through the other.
    b->GetItems()[0]->SetBemerkung("geändert");
    EXPECT_EQ(quiz.GetItems()[1]->GetBemerkung(), "geändert");

    // The lesson goes, its entries stay with the quiz lesson; each goes with its last reference.
    const std::size_t live = TVocabel::LiveOwn();
    b.reset();
    EXPECT_EQ(TVocabel::LiveOwn(), live);
    // Index 1 is "zwei". With b gone the quiz lesson held its last reference, so one entry fewer
    // is alive, and "drei" moves up to index 1.
    quiz.DeleteVokabel(1);
    EXPECT_EQ(TVocabel::LiveOwn(), live - 1);
    EXPECT_EQ(quiz.GetItems()[1]->GetVokabel(), "drei");
    // This drops "eins" and "drei" from the quiz lesson, but a still refers to "eins". Only "drei"
    // goes, which makes two fewer than at the start, not three.
    quiz.SetLines({"Neu"});
    EXPECT_EQ(TVocabel::LiveOwn(), live - 2);

    // Appending a lesson to itself refers to each entry twice.
    a->Append(*a);
    EXPECT_EQ(a->GetName(), "A, A");
    ASSERT_EQ(a->GetItems().size(), 2u);
    EXPECT_EQ(a->GetItems()[0], a->GetItems()[1]);
}

class LessonFile : public ScratchDir {};

TEST_F(LessonFile, SavedBytes)
{
    struct Case {
        const char *what;
        std::unique_ptr<TVocabulary> lesson;
        std::string bytes;
    };
    // A plain array, because a Case owns its lesson through a unique_ptr and could not be copied
    // out of a vector's initializer list. The bytes show that every line, the last included, ends
    // in CR LF, and that an empty entry is written as "^".
    Case cases[] = {
        {"new lesson", std::make_unique<TVocabulary>(), "\r\n"},
        {"name only", Lesson("Tiere", {}), "Tiere\r\n"},
        {"entries", Lesson("Tiere", {"Hund^dog^", "", "B\xE4r^bear^R"}),
         "Tiere\r\nHund^dog^\r\n^\r\nB\xE4r^bear^R\r\n"},
        {"empty name", Lesson("", {"a^"}), "\r\na^\r\n"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.lesson->SaveToFile(dir / "l.txt");
        EXPECT_EQ(ReadBytes(dir / "l.txt"), c.bytes);
        EXPECT_EQ(c.lesson->BuildText(), c.bytes);
    }
}

TEST_F(LessonFile, LoadedLessons)
{
    struct Case {
        std::string bytes;
        std::string name;
        Strings lines; // entry lines as written back
    };
    // CR LF, LF and CR each end a line, and the last line may lack its end. LF followed by CR
    // counts as two ends, which gives an empty entry in between. A NUL ends the whole text: "Hu"
    // is kept, "Katze" is not, and "Hu", having no "^", is read as a remark and written back as
    // "^Hu". The s suffix keeps the bytes behind the NUL in the string.
    const std::vector<Case> cases = {
        {"Tiere\r\n", "Tiere", {}},
        {"Tiere", "Tiere", {}},
        {"Tiere\r\n\r\n", "Tiere", {"^"}},
        {"Tiere\r\nHund^dog^\r\n", "Tiere", {"Hund^dog^"}},
        {"Tiere\r\nHund^dog^", "Tiere", {"Hund^dog^"}},
        {"Tiere\nHund^dog^\n", "Tiere", {"Hund^dog^"}},
        {"Tiere\rHund^dog^\r", "Tiere", {"Hund^dog^"}},
        {"Tiere\n\rHund^dog^", "Tiere", {"^", "Hund^dog^"}},
        {"\r\nHund^dog^\r\n", "", {"Hund^dog^"}},
        {"Tiere\r\nHu\0nd^dog^\r\nKatze^cat^\r\n"s, "Tiere", {"^Hu"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        WriteBytes(dir / "l.txt", c.bytes);
        TVocabulary lesson;
        lesson.LoadFromFile(dir / "l.txt");
        EXPECT_EQ(lesson.GetName(), c.name);
        Strings expected{c.name};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lesson.BuildLines(), expected);
    }
}

TEST_F(LessonFile, SaveAndLoadGiveTheSameLesson)
{
    // The literal is split after \xDF because the following "e" would otherwise be taken as
    // another hex digit. The other entries hold blanks, an empty meaning and an empty word, which
    // must all survive the round trip.
    auto lesson = Lesson("", {"Stra\xDF"
                              "e^street^road^",
                              " ^ ", "x^^y", "^M^"});
    lesson->SaveToFile(dir / "l.txt");
    TVocabulary back;
    // An empty name in the file must replace this one, not leave it standing.
    back.SetName("old");
    back.LoadFromFile(dir / "l.txt");
    EXPECT_EQ(back.GetName(), "");
    EXPECT_EQ(back.BuildLines(), lesson->BuildLines());
}

TEST_F(LessonFile, Failures)
{
    // An empty file: no name line. Entries are gone, the name stays.
    WriteBytes(dir / "empty.txt", "");
    auto lesson = Lesson("Tiere", {"Hund^dog^"});
    try {
        lesson->LoadFromFile(dir / "empty.txt");
        ADD_FAILURE() << "no error";
    } catch (const EListError &e) {
        EXPECT_STREQ(e.what(), "Der Index der Liste überschreitet das Maximum (0)");
    }
    EXPECT_EQ(lesson->GetName(), "Tiere");
    EXPECT_TRUE(lesson->GetItems().empty());

    // SetLines with no lines at all ends like the empty file: the entries are already dropped when
    // the missing name line raises the error.
    lesson = Lesson("Tiere", {"Hund^dog^"});
    EXPECT_THROW(lesson->SetLines({}), EListError);
    EXPECT_EQ(lesson->GetName(), "Tiere");
    EXPECT_TRUE(lesson->GetItems().empty());

    // A file that cannot be opened leaves the lesson as it was.
    lesson = Lesson("Tiere", {"Hund^dog^"});
    // One path does not exist and the other is a directory. Unlike the empty file, both fail at
    // opening, before anything in the lesson is dropped, so the same lesson serves both rounds.
    for (const std::filesystem::path &path : {dir / "missing.txt", dir}) {
        try {
            lesson->LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError &e) {
            EXPECT_EQ(std::string(e.what()), "Datei " + path.string() + " kann nicht geöffnet werden");
        }
        EXPECT_EQ(lesson->BuildLines(), (Strings{"Tiere", "Hund^dog^"}));
    }
}
