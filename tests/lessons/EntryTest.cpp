// The entry and its entry line.

#include "lessons/EntryArena.h"
#include "lessons/Lessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// One input line and what an entry must answer after reading it. The rebuilt text can differ from
// the input: a line without a caret gains a leading one ("abc" becomes "^abc"), and empty meanings
// drop out ("W^^R" becomes "W^R").
struct LineCase {
    std::string line;
    std::string word;
    Strings meanings;
    std::string remark;
    std::string rebuilt;
};

} // namespace

TEST(Entry, SetLineReadsEveryShapeOfLine)
{
    // The text before the first caret is the word, the text after the last caret is the remark,
    // and the pieces between are meanings, of which empty ones are dropped. Without a caret the
    // whole line is the remark. So "W^M1^^M2^" gives the word W, the meanings M1 and M2 and an
    // empty remark.
    const std::vector<LineCase> cases = {
        {"", "", {}, "", "^"},
        {"abc", "", {}, "abc", "^abc"},
        {"^", "", {}, "", "^"},
        {"^^", "", {}, "", "^"},
        {"W^", "W", {}, "", "W^"},
        {"W^R", "W", {}, "R", "W^R"},
        {"W^^R", "W", {}, "R", "W^R"},
        {"W^M1^", "W", {"M1"}, "", "W^M1^"},
        {"W^M1^M2^R", "W", {"M1", "M2"}, "R", "W^M1^M2^R"},
        {"W^M1^^M2^", "W", {"M1", "M2"}, "", "W^M1^M2^"},
        {"^M1^", "", {"M1"}, "", "^M1^"},
        // Blanks are data, and a meaning of blanks alone stays a meaning.
        {" W ^ M1 ^  ^ R ", " W ", {" M1 ", "  "}, " R ", " W ^ M1 ^  ^ R "},
        // Windows-1252 bytes pass untouched.
        {"\xC4rger^vexation^\xDF", "\xC4rger", {"vexation"}, "\xDF", "\xC4rger^vexation^\xDF"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE("line: " + c.line);
        // An entry read from a file keeps the line as read, packed in its reading's arena, until
        // it is changed; one made on its own reads into separate fields. Both must answer alike.
        const std::size_t blocks = TEntryArena::LiveBlocks();
        // Declared outside the inner block, so the lesson and its entry outlive the arena setting.
        TVocabulary read;
        {
            const TArenaFromForTest arena(0);
            // "L" is taken as the lesson's name and c.line as its single entry line. An empty
            // c.line still makes an entry, as the size check below requires.
            read.SetLines({"L", c.line});
        }
        ASSERT_EQ(read.GetItems().size(), 1u);
        const TVocabelRef packed = read.GetItems()[0];
        // Without a placed entry the loop below would compare two entries of the same kind and
        // prove nothing about the packed one.
        ASSERT_GT(TEntryArena::LiveBlocks(), blocks) << "the entry is placed";
        const TVocabelRef fields = TVocabel::New();
        fields->SetLine(c.line);
        for (const TVocabelRef &entry : {packed, fields}) {
            EXPECT_EQ(entry->GetVokabel(), c.word);
            EXPECT_EQ(entry->GetBemerkung(), c.remark);
            EXPECT_EQ(entry->BuildLine(), c.rebuilt);
            EXPECT_EQ(entry->GetLine(), c.rebuilt);
            EXPECT_EQ(entry->GetBedeutungen(), c.meanings);
            // Asked again after the meanings and the line were fetched, so a getter that changed
            // the entry's state would show here.
            EXPECT_EQ(entry->GetVokabel(), c.word);
            EXPECT_EQ(entry->GetBemerkung(), c.remark);
            EXPECT_EQ(entry->GetLine(), c.rebuilt);
            // The size counts the bytes of the rebuilt line without a line end: 3 for "W^R".
            EXPECT_EQ(entry->LineSize(), c.rebuilt.size());
        }
        // FromLine reads the line as SetLine does on a new entry.
        EXPECT_EQ(TVocabel::FromLine(c.line)->BuildLine(), c.rebuilt);
    }
}

TEST(Entry, NewEntryIsEmpty)
{
    const TVocabelRef made = TVocabel::New();
    TVocabel &entry = *made;
    EXPECT_EQ(entry.GetVokabel(), "");
    EXPECT_TRUE(entry.GetBedeutungen().empty());
    EXPECT_EQ(entry.GetBemerkung(), "");
    // The caret between word and remark is written even when both are empty.
    EXPECT_EQ(entry.GetLine(), "^");
}

TEST(Entry, SettersSkipEmptyMeaningsOnly)
{
    const TVocabelRef made = TVocabel::New();
    TVocabel &entry = *made;
    // Three of the six strings are empty and fall out. The blank and the second "a" stay, in their
    // order.
    entry.SetBedeutungen({"", "a", "", " ", "a", ""});
    EXPECT_EQ(entry.GetBedeutungen(), (Strings{"a", " ", "a"}));
    entry.AddBedeutung("");
    EXPECT_EQ(entry.GetBedeutungen().size(), 3u);
    entry.AddBedeutung("b");
    EXPECT_EQ(entry.GetBedeutungen().back(), "b");
    // Handed its own list, the entry keeps it.
    entry.SetBedeutungen(entry.GetBedeutungen());
    // If the argument refers to the entry's own list, clearing that list before copying would
    // leave nothing here.
    EXPECT_EQ(entry.GetBedeutungen(), (Strings{"a", " ", "a", "b"}));
    entry.SetBedeutungen({});
    EXPECT_TRUE(entry.GetBedeutungen().empty());

    entry.SetVokabel(" Haus ");
    entry.SetBemerkung("R");
    EXPECT_EQ(entry.BuildLine(), " Haus ^R");
    // The caret must stay when the remark goes: " Haus " alone would be read back as a remark, not
    // as a word.
    entry.SetBemerkung("");
    EXPECT_EQ(entry.BuildLine(), " Haus ^");
}

TEST(Entry, SetLineAddsToMeaningsAndReplacesWordAndRemark)
{
    const TVocabelRef made = TVocabel::New();
    TVocabel &entry = *made;
    entry.SetVokabel("old");
    entry.AddBedeutung("M0");
    entry.SetBemerkung("old remark");
    // Reading into a used entry appends M1 behind M0, while word and remark are overwritten. A
    // caller who wants just the line's meanings has to start from an entry without any.
    entry.SetLine("W^M1^R");
    EXPECT_EQ(entry.GetVokabel(), "W");
    EXPECT_EQ(entry.GetBedeutungen(), (Strings{"M0", "M1"}));
    EXPECT_EQ(entry.GetBemerkung(), "R");
    // No caret, so the word is emptied rather than left at "W".
    entry.SetLine("only a remark");
    EXPECT_EQ(entry.GetVokabel(), "");
    EXPECT_EQ(entry.GetBemerkung(), "only a remark");
}

TEST(Entry, LineRoundTripsFieldsWithoutCaret)
{
    const TVocabelRef made = TVocabel::New();
    TVocabel &entry = *made;
    // None of the fields holds a caret, since one inside a field would be read back as a
    // separator.
    entry.SetVokabel("gehen");
    entry.SetBedeutungen({"to go", "to walk", " "});
    entry.SetBemerkung("ging, gegangen");
    const TVocabelRef madeBack = TVocabel::New();
    TVocabel &back = *madeBack;
    // Read into a new entry, because meanings already present would be kept in front of those from
    // the line.
    back.SetLine(entry.BuildLine());
    EXPECT_EQ(back.GetVokabel(), entry.GetVokabel());
    EXPECT_EQ(back.GetBedeutungen(), entry.GetBedeutungen());
    EXPECT_EQ(back.GetBemerkung(), entry.GetBemerkung());
}
