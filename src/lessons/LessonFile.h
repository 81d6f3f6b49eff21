#pragma once

// The grammar of lesson files, for every reader of them (the lesson set, the converter), and
// the three ways their lines reach a reader: a list of lines, bytes in memory, an open file.
//
// A lesson file holds lessons one after the other, one empty line between two. A lesson's
// first line is its name, every further line one entry line. An empty line where a name
// should stand (an empty group) breaks the file off: the lessons before it are what it holds.
// The lines themselves are TLineScanner's (LineScanner.h): the text ends at its first NUL.

#include "lessons/LineScanner.h"

#include "files/ReadFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hands a lesson file's lines to `builder` by what they are: BeginLesson(name),
// Entry(line, carets), EndLesson(), and Break() for an empty group, where the reading ends (a
// builder throws there).
template <class Builder> class TLessonFileGrammar {
public:
    explicit TLessonFileGrammar(Builder &builder) : FBuilder(builder) {}

    void Line(std::string_view line, const TCarets &carets)
    {
        if (line.empty() && !FInLesson) {
            FBuilder.Break();
        } else if (line.empty()) {
            FInLesson = false;
            FBuilder.EndLesson();
        } else if (FInLesson) {
            FBuilder.Entry(line, carets);
        } else {
            FInLesson = true;
            FBuilder.BeginLesson(line);
        }
    }

    // At the text's end: the last lesson needs no empty line behind it.
    void Finish()
    {
        if (FInLesson) {
            FInLesson = false;
            FBuilder.EndLesson();
        }
    }

private:
    Builder &FBuilder;
    bool FInLesson = false;
};

namespace lessons_detail {

// The reader `Reader(target, bytes)` fed line by line, then Finish(): the reader changes its
// target only when the reading ends (or breaks off in the file's format), so a file that
// cannot be opened or read changes nothing. `bytes` is what the reading holds, for its choice
// of store.

template <class Reader, class Target> void ReadLines(Target &target, const std::vector<std::string> &lines)
{
    std::uint64_t bytes = 0;
    for (const std::string &line : lines)
        bytes += line.size() + 2;
    Reader reader(target, bytes);
    for (const std::string &line : lines)
        reader.Line(line, FindCarets(line));
    reader.Finish();
}

// The lines of these bytes into the reader, by the scanner's rules.
template <class Reader> void ScanInto(Reader &reader, TLineScanner &scanner, std::string_view bytes)
{
    scanner.Feed(bytes, [&reader](std::string_view l, const TCarets &carets) { reader.Line(l, carets); });
}

template <class Reader> void FinishInto(Reader &reader, TLineScanner &scanner)
{
    scanner.Finish([&reader](std::string_view l, const TCarets &carets) { reader.Line(l, carets); });
    reader.Finish();
}

template <class Reader, class Target> void ReadText(Target &target, std::string_view bytes)
{
    Reader reader(target, bytes.size());
    TLineScanner scanner;
    ScanInto(reader, scanner, bytes);
    FinishInto(reader, scanner);
}

// How many of the open file's bytes [begin, end) there are.
inline std::uint64_t RangeBytes(const TReadFile &file, std::uint64_t begin, std::uint64_t end)
{
    return std::min(end, file.Size()) - std::min(begin, file.Size());
}

// The bytes [begin, end) of an open file into the reader; what ReadFileRange gives. A NUL
// stops the reading there (`ended`); a failed read leaves the reader unfinished.
template <class Reader>
TReadResult ReadRange(Reader &reader, TReadFile &file, std::uint64_t begin, std::uint64_t end, bool &ended)
{
    TLineScanner scanner;
    const TReadResult read = ReadFileRange(file, begin, end, [&](std::string_view chunk) {
        ScanInto(reader, scanner, chunk);
        return !scanner.Ended();
    });
    if (read != TReadResult::Read)
        return read;
    ended = scanner.Ended();
    FinishInto(reader, scanner);
    return read;
}

} // namespace lessons_detail
