#pragma once

// The lines of the program's text files (lesson files and single-lesson files):
// Windows-1252 bytes taken as they are, CR LF after every line. Reading and writing the
// files themselves is the files layer's (files/ReadFile, files/SafeWrite).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text held in memory, by the rules of TLineScanner (LineScanner.h).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Appends `line` and CR LF.
inline void AppendTextLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n", 2);
}
