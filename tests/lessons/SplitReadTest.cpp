// A large lesson file read on two threads gives what one reading of the same bytes gives.

#include "lessons/SplitRead.h"
#include "lessons/Errors.h"
#include "lessons/Lessons.h"

#include "files/ReadFile.h"
#include "files/TestFaults.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// FindSplitIn gives the offset just behind two line ends in a row that follow a line with at least
// one byte, which is where the next lesson's name begins. The pair CR LF counts as one line end,
// and where no such place can be settled from the given bytes there is no result.
TEST(SplitPlace, AfterALinesOwnByteAndTwoLineEnds)
{
    // In "a\r\n\rb" the CR LF fills offsets 1 and 2 and the lone CR offset 3, so the place is 4.
    // In "a\r\r\nb" the first line end is offset 1 and the second fills 2 and 3, which gives 4
    // again.
    const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
        {"a\n\nb", 3},
        {"a\r\n\r\nb", 5},
        {"a\r\rb", 3},
        {"a\r\n\rb", 4},
        {"a\r\r\nb", 4},    // the second CR takes its LF along
        {"xy\na\n\r\n", 7}, // the place may be the very end
        {"\n\nb\n\nc", 5},  // an empty line before is no line's own byte
        {"a\0\n\nb\n", std::nullopt},
        {"a\r", std::nullopt},
        {"a\n\r", std::nullopt}, // the CR may still take an LF along
        {"a\nb\nc\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[bytes, place] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(FindSplitIn(bytes), place);
    }
}

// Lessons "L<i>" with `entries` entries each (none for every third lesson when asked), every
// line ended by `end`.
std::string LessonText(const std::string &end, int lessons, int entries, bool someEmpty)
{
    std::string text;
    for (int i = 0; i < lessons; ++i) {
        // The empty line goes in front of each lesson but the first, so the text ends with one
        // line end and has no empty line after the last lesson.
        if (i > 0)
            text += end;
        text += "L" + std::to_string(i) + end;
        // With someEmpty, lessons 1, 4, 7 and so on consist of their name alone.
        const int count = someEmpty && i % 3 == 1 ? 0 : entries;
        // Every entry line contains an empty meaning, such as "w0_1^m^^n1^r", so both ways of
        // reading must drop it alike.
        for (int j = 0; j < count; ++j)
            text +=
                "w" + std::to_string(i) + "_" + std::to_string(j) + "^m^^n" + std::to_string(j) + "^r" + end;
    }
    return text;
}

// What a reading left: every lesson's lines, lessons apart by "--", then what it raised.
Strings Outcome(TLessons &set, const std::function<void(TLessons &)> &read)
{
    // Stays "none" when the reading ends normally. Other exception types are not caught here and
    // fail the test.
    std::string error = "none";
    try {
        read(set);
    } catch (const EListError &e) {
        error = std::string("EListError ") + e.what();
    } catch (const EFOpenError &e) {
        error = std::string("EFOpenError ") + e.what();
    }
    // The set is listed after an error as well, so the lessons a broken reading leaves behind are
    // compared along with its message.
    Strings out;
    for (const auto &lesson : set.GetItems()) {
        out.push_back("-- " + lesson->GetName());
        for (const auto &entry : lesson->GetItems())
            out.push_back(entry->BuildLine());
    }
    out.push_back(error);
    return out;
}

class SplitRead : public ScratchDir {
protected:
    // Small files split, for as long as the test runs.
    const TSplitThresholdForTest FSplitSmall{1};

    // Asks for the split directly on a freshly opened file. The tests use it to make sure that
    // there is a split to test and to learn where the second part begins.
    std::optional<std::uint64_t> SplitOf(const std::filesystem::path &path)
    {
        TReadFile file;
        // An ASSERT would not compile here, since it returns without a value and this function has
        // one to give.
        EXPECT_EQ(file.Open(path), TReadResult::Read);
        return FindSplit(file);
    }
};

TEST_F(SplitRead, GivesWhatOneReadingGives)
{
    enum class Change { None, BreakBefore, BreakAfter, NulBefore, NulAfter, NoFinalLineEnd, OneLesson };
    enum class Fail { None, FirstPart, SecondPart };
    struct Case {
        const char *what;
        Change change;
        Fail fail;
        bool failureWins; // the read error decides, not what one reading of the bytes gives
    };
    // The trouble that comes first in the file decides, as in a single reading. A format break or
    // NUL in the first part ends the reading before an unreadable second part matters. A failure
    // at the start of a part wins over a break further on in that part.
    const std::vector<Case> cases = {
        {"plain", Change::None, Fail::None, false},
        {"format break in the first part", Change::BreakBefore, Fail::None, false},
        {"format break in the second part", Change::BreakAfter, Fail::None, false},
        {"NUL in the first part", Change::NulBefore, Fail::None, false},
        {"NUL in the second part", Change::NulAfter, Fail::None, false},
        {"last line without line end", Change::NoFinalLineEnd, Fail::None, false},
        {"one lesson: nowhere to split", Change::OneLesson, Fail::None, false},
        {"first part unreadable", Change::None, Fail::FirstPart, true},
        {"second part unreadable", Change::None, Fail::SecondPart, true},
        {"format break before an unreadable second part", Change::BreakBefore, Fail::SecondPart, false},
        {"NUL before an unreadable second part", Change::NulBefore, Fail::SecondPart, false},
        {"format break behind an unreadable first part", Change::BreakBefore, Fail::FirstPart, true},
        {"format break in an unreadable second part", Change::BreakAfter, Fail::SecondPart, true},
    };
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        for (const bool someEmpty : {false, true}) {
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << ", line end " << testing::PrintToString(end)
                                                << (someEmpty ? ", some lessons empty" : ""));
                // A single lesson has no empty line inside it, so its 200 entries offer no place
                // to split. The other cases get 40 lessons to have places on both sides of the
                // middle.
                std::string bytes = LessonText(end, c.change == Change::OneLesson ? 1 : 40,
                                               c.change == Change::OneLesson ? 200 : 5, someEmpty);
                const std::size_t quarter = bytes.size() / 4;
                // A second empty line in front of the next lesson's name: an empty group.
                const auto breakFrom = [&](std::size_t from) {
                    // The offset found is relative to the cut-off front, so from is added to get
                    // the place in the whole text.
                    const std::optional<std::size_t> name = FindSplitIn(std::string_view(bytes).substr(from));
                    // This leaves the lambda only; the case itself goes on with unchanged bytes.
                    ASSERT_TRUE(name);
                    // The first letter of the name is overwritten by a line end, which makes one
                    // more empty line. The size stays the same, so the offsets computed from it
                    // remain valid.
                    bytes[from + *name] = end.back();
                };
                switch (c.change) {
                case Change::BreakBefore:
                    breakFrom(quarter);
                    break;
                case Change::BreakAfter:
                    breakFrom(3 * quarter);
                    break;
                case Change::NulBefore:
                    // Overwritten in place; the text of the file ends here, wherever in a line
                    // that falls.
                    bytes[quarter] = '\0';
                    break;
                case Change::NulAfter:
                    bytes[3 * quarter] = '\0';
                    break;
                case Change::NoFinalLineEnd:
                    // Takes away both bytes when the line end is CR LF, so no lone CR is left.
                    bytes.resize(bytes.size() - end.size());
                    break;
                default:
                    break;
                }
                const std::filesystem::path path = dir / "s.lek";
                WriteBytes(path, bytes);

                // Taken before the read faults are installed, because finding the split has to
                // read the file.
                const std::optional<std::uint64_t> split = SplitOf(path);
                if (c.change == Change::OneLesson) {
                    EXPECT_FALSE(split);
                } else {
                    ASSERT_TRUE(split);
                    // The damage is placed from one quarter or from three quarters on. The split
                    // has to lie between them, or the cases would not hit the part they are named
                    // for.
                    EXPECT_GT(*split, quarter + 4 * end.size());
                    EXPECT_LT(*split, 3 * quarter);
                }
                TFileFaults faults;
                // The first part fails at offset 0 and the second at the split itself, so a
                // failing second part delivers none of its bytes while the first can be read
                // whole.
                if (c.fail == Fail::FirstPart)
                    faults.readFailsAt = 0;
                else if (c.fail == Fail::SecondPart)
                    faults.readFailsAt = split.value_or(0);
                // Must live until the load below is done.
                const TFileFaultsForTest badSector(faults);

                TLessons before;
                // The same unnamed lesson starts off both sets. It shows whether the old content
                // was replaced, or kept as it must be after a read error.
                before.AddLesson(std::make_unique<TVocabulary>());
                Strings expected;
                // Where the read error wins, the expected result is an untouched set and the error
                // with the file's path. Otherwise it is whatever one reading of the same bytes
                // gives, errors included.
                if (c.failureWins)
                    expected = Outcome(before, [&path](TLessons &) { throw EFOpenError(path.string()); });
                else
                    expected = Outcome(before, [&bytes](TLessons &s) { s.SetText(bytes); });
                TLessons set;
                set.AddLesson(std::make_unique<TVocabulary>());
                // One comparison covers the names, the entries and the error.
                EXPECT_EQ(Outcome(set, [&path](TLessons &s) { s.LoadFromFile(path); }), expected);
            }
        }
    }
}

TEST_F(SplitRead, PartsOfSeveralChunksEach)
{
    // Every third lesson is empty, which leaves 4000 lessons of 20 entries. Their 80,000 lines
    // have at least 14 bytes each, so the text is over the 1,048,576 bytes asserted next.
    const std::string bytes = LessonText("\r\n", 6000, 20, true);
    ASSERT_GT(bytes.size(), std::size_t{4} << 18); // each part is read in several chunks
    const std::filesystem::path path = dir / "s.lek";
    WriteBytes(path, bytes);
    // Without a split both sides would be read in one piece and the comparison would pass without
    // testing anything.
    ASSERT_TRUE(SplitOf(path));
    TLessons whole;
    TLessons split;
    // Both sets start empty, so any difference comes from joining the two parts.
    EXPECT_EQ(Outcome(split, [&path](TLessons &s) { s.LoadFromFile(path); }),
              Outcome(whole, [&bytes](TLessons &s) { s.SetText(bytes); }));
}

} // namespace
