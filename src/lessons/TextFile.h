#pragma once

// The lines of the program's text files (lesson files and single-lesson files):
// Windows-1252 bytes taken as they are, CR LF after every line. Reading and writing the
// files themselves is the files layer's (files/ReadFile, files/SafeWrite).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits bytes into lines. A line ends at CR LF, at CR alone or at LF alone (so LF CR is two
// line ends); the text ends at the first NUL byte; a line end at the very end adds no line.
// Bytes may arrive in chunks of any size: a CR LF or a line split between two chunks reads as
// if it came in one piece. Each line is handed to the callback as a view that is valid only
// during the call.
class TextLineSplitter {
public:
    template <class OnLine> void Feed(std::string_view chunk, OnLine &&onLine)
    {
        if (FEnded || chunk.empty())
            return;
        const char *p = chunk.data();
        const char *const end = p + chunk.size();
        if (FPendingCR) {
            FPendingCR = false;
            if (*p == '\n')
                ++p;
        }
        const char *start = p;
        while (p < end) {
            // Every byte that ends something is at most CR; one compare skips the others.
            if (static_cast<unsigned char>(*p) > '\r') {
                ++p;
                continue;
            }
            const char c = *p;
            if (c != '\r' && c != '\n' && c != '\0') {
                ++p;
                continue;
            }
            if (c == '\0') {
                // The text ends here; what it holds of this line comes out in Finish.
                FCarry.append(start, p - start);
                FEnded = true;
                return;
            }
            EmitLine(std::string_view(start, p - start), onLine);
            ++p;
            if (c == '\r') {
                if (p == end)
                    FPendingCR = true;
                else if (*p == '\n')
                    ++p;
            }
            start = p;
        }
        if (start < end)
            FCarry.append(start, end - start);
    }

    // Hands out a last line that had no line end.
    template <class OnLine> void Finish(OnLine &&onLine)
    {
        if (!FCarry.empty()) {
            onLine(std::string_view(FCarry));
            FCarry.clear();
        }
        FEnded = true;
    }

    // True once a NUL byte was met: nothing after it belongs to the text.
    bool Ended() const { return FEnded; }

private:
    template <class OnLine> void EmitLine(std::string_view piece, OnLine &onLine)
    {
        if (FCarry.empty()) {
            onLine(piece);
        } else {
            FCarry.append(piece);
            onLine(std::string_view(FCarry));
            FCarry.clear();
        }
    }

    std::string FCarry;
    bool FPendingCR = false;
    bool FEnded = false;
};

// The lines of a text held in memory.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Appends `line` and CR LF.
inline void AppendTextLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n", 2);
}
