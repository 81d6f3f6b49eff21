#pragma once

// A large lesson file is read by two threads, one from its start and one from a lesson
// boundary near its middle, each with its own scanner, reader and entry arena; the two
// lists of lessons are joined afterwards. Every outcome is the one a single reading gives.

#include "lessons/Lesson.h"

#include "files/ReadFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// What reading one part of a lesson file gave.
struct TPartRead {
    enum class TEnd {
        Done,   // read to the part's end
        Ended,  // a NUL ended the text: nothing after it counts
        Broken, // a format break (an empty group): `items` holds the lessons completed before it
        Failed, // a read failed: nothing counts
        Thrown, // anything else went wrong (`error`): nothing counts
    };
    std::vector<std::unique_ptr<TVocabulary>> items;
    TEnd end = TEnd::Done;
    std::exception_ptr error; // the format break's error, or what was thrown
};

// Files from this size on are read in two parts: below it a second thread costs more than it
// saves.
constexpr std::uint64_t splitThreshold = std::uint64_t{4} << 20;
// For tests: while it lives, FindSplit on this thread takes another threshold, so that small
// files split. Other threads' readings go on as before.
class TSplitThresholdForTest {
public:
    explicit TSplitThresholdForTest(std::uint64_t bytes);
    ~TSplitThresholdForTest();
    TSplitThresholdForTest(const TSplitThresholdForTest &) = delete;
    TSplitThresholdForTest &operator=(const TSplitThresholdForTest &) = delete;

private:
    std::optional<std::uint64_t> FBefore;
};

// Where, in these bytes, a reader may start as if it had read everything before: after a byte
// that is neither CR, LF nor NUL and two line ends behind it (CR LF, CR or LF each). The byte's
// line is not empty, so the empty line behind it closes a lesson, and a new one starts there.
// Nothing when the bytes hold no such place whole (a CR at their very end is not decided).
std::optional<std::size_t> FindSplitIn(std::string_view bytes);

// A place to split the open file at, near its middle; nothing when the file is small or no
// such place lies within a bounded window behind the middle.
std::optional<std::uint64_t> FindSplit(TReadFile &file);

// Reads the part [begin, end): to be run for [0, split) and for [split, toFileEnd).
using TReadPart = std::function<TPartRead(std::uint64_t begin, std::uint64_t end)>;

// Reads [0, split) on this thread and [split, file end) on a second one, and joins the parts as
// one reading would have them: the first part decides first (a NUL, a format break or a failure
// in it drops the second part); only a first part read to its end lets the second part's
// outcome count, its lessons behind the first part's.
TPartRead ReadInTwo(std::uint64_t split, const TReadPart &readPart);
