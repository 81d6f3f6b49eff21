/*
 * Copies each line the scanner hands out, since its view lasts only for the call; Finish adds an
 * unterminated last line.
 */
#include "lessons/TextFile.h"

#include "lessons/LineScanner.h"

std::vector<std::string> SplitTextLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    TLineScanner scanner;
    const auto add = [&lines](std::string_view line, const TCarets &) { lines.emplace_back(line); };
    scanner.Feed(bytes, add);
    scanner.Finish(add);
    return lines;
}
