// The text-file rules shared by both file kinds: line ends, NUL, chunked reading.

#include "lessons/TextFile.h"
#include "lessons/Lessons.h"
#include "lessons/LineScanner.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
    std::string bytes;
    Strings lines;
};

// The rules spelled out byte by byte: a line ends at CR LF, CR or LF, the text at the first
// NUL, and a line end at the very end adds no line.
Strings PlainLines(const std::string &bytes)
{
    Strings lines;
    std::string line;
    bool open = false; // bytes since the last line end
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            line += bytes[i];
            open = true;
            continue;
        }
        lines.push_back(line);
        line.clear();
        open = false;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// The lines and their "^" as the scanner finds them, the bytes given in two pieces.
struct Scanned {
    Strings lines;
    std::vector<TCarets> carets;
};

Scanned ScanInTwo(const std::string &bytes, std::size_t at)
{
    Scanned out;
    TLineScanner scanner;
    const auto add = [&out](std::string_view line, const TCarets &carets) {
        out.lines.emplace_back(line);
        out.carets.push_back(carets);
    };
    scanner.Feed(std::string_view(bytes).substr(0, at), add);
    scanner.Feed(std::string_view(bytes).substr(at), add);
    scanner.Finish(add);
    return out;
}

} // namespace

TEST(TextLines, ScannerFindsThePlainLinesAndEveryLinesCarets)
{
    // Texts thick with line ends and "^", long enough that lines cross the scanner's
    // windows of 64 bytes, cut in two at every place.
    std::mt19937 random(21);
    const std::string alphabet = "ab^^^\r\n";
    std::vector<std::string> texts = {"a^^b\r\n^\r\r\n\n\r^", "W^M1^^M2^R", std::string(130, '^') + "\r\n"};
    for (int t = 0; t < 40; ++t) {
        std::string text(static_cast<std::size_t>(random() % 300), 'x');
        for (char &c : text)
            c = alphabet[random() % alphabet.size()];
        if (t % 4 == 0 && !text.empty())
            text[random() % text.size()] = '\0';
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const Strings lines = PlainLines(text);
        ASSERT_EQ(SplitTextLines(text), lines);
        for (std::size_t at = 0; at <= text.size(); ++at) {
            const Scanned scanned = ScanInTwo(text, at);
            ASSERT_EQ(scanned.lines, lines) << "split at " << at;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const TCarets want = FindCarets(lines[i]);
                const TCarets &got = scanned.carets[i];
                ASSERT_TRUE(got.first == want.first && got.last == want.last && got.doubled == want.doubled)
                    << "line " << i << " split at " << at;
            }
        }
    }
}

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
        EXPECT_EQ(PlainLines(c.bytes), c.lines);
        // However the bytes arrive in two pieces, the lines are the same.
        for (std::size_t at = 0; at <= c.bytes.size(); ++at)
            EXPECT_EQ(ScanInTwo(c.bytes, at).lines, c.lines) << "split at " << at;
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
