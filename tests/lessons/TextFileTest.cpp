// The text-file rules shared by both file kinds: line ends, NUL, chunked reading.

#include "lessons/TextFile.h"
#include "lessons/Lessons.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
    std::string bytes;
    Strings lines;
};

Strings SplitInTwo(const std::string &bytes, std::size_t at)
{
    Strings lines;
    TextLineSplitter splitter;
    const auto add = [&lines](std::string_view line) { lines.emplace_back(line); };
    splitter.Feed(std::string_view(bytes).substr(0, at), add);
    splitter.Feed(std::string_view(bytes).substr(at), add);
    splitter.Finish(add);
    return lines;
}

} // namespace

TEST(TextLines, LineEndsNulAndNoByteOrderMark)
{
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"\r", {""}},
        {"a\0b\r\nc"s, {"a"}},
        {"ab\r\n\0\r\nc"s, {"ab"}},
        {"\0abc"s, {}},
        {"\xEF\xBB\xBF"
         "a\r\n",
         {"\xEF\xBB\xBF"
          "a"}},
        {" \t\x01\x0B\x0C\x80\xFF\r\n", {" \t\x01\x0B\x0C\x80\xFF"}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(SplitTextLines(c.bytes), c.lines);
        // However the bytes arrive in two pieces, the lines are the same.
        for (std::size_t at = 0; at <= c.bytes.size(); ++at)
            EXPECT_EQ(SplitInTwo(c.bytes, at), c.lines) << "split at " << at;
    }
}

class TextFile : public ScratchDir {};

TEST_F(TextFile, LongFileReadsAcrossChunksLikeBytesInMemory)
{
    // Lines of every length put CR LF, CR and LF at every offset of the reader's chunks.
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * (1u << 18); ++i) {
        bytes += i % 7 == 0 ? "" : "Haus^house^";
        bytes += std::string(static_cast<std::size_t>(i % 97), 'x');
        bytes += i % 5 == 0 ? "\r" : i % 3 == 0 ? "\n" : "\r\n";
    }
    bytes += "last";
    WriteBytes(dir / "big.txt", bytes);

    TVocabulary fromFile;
    fromFile.LoadFromFile(dir / "big.txt");
    TVocabulary fromBytes;
    fromBytes.SetText(bytes);
    EXPECT_EQ(fromFile.BuildLines(), fromBytes.BuildLines());
    EXPECT_EQ(fromFile.GetItems().size() + 1, SplitTextLines(bytes).size());
    EXPECT_EQ(fromFile.GetItems().back()->GetBemerkung(), "last");
}
