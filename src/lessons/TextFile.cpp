#include "lessons/TextFile.h"

std::vector<std::string> SplitTextLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    TextLineSplitter splitter;
    const auto add = [&lines](std::string_view line) { lines.emplace_back(line); };
    splitter.Feed(bytes, add);
    splitter.Finish(add);
    return lines;
}
