#include "lessons/SplitRead.h"

#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

thread_local std::optional<std::uint64_t> splitThresholdForTest;

// Lessons of a lesson file are rarely longer than this; a file whose lessons are longer is read
// on one thread.
constexpr std::size_t splitWindow = std::size_t{1} << 18;

bool EndsLine(char c)
{
    return c == '\r' || c == '\n';
}

// The length of the line end at bytes[at], 0 when there is none there, or nothing when a CR
// stands last and what follows it is not known.
std::optional<std::size_t> LineEndAt(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size() || !EndsLine(bytes[at]))
        return 0;
    if (bytes[at] == '\n')
        return 1;
    if (at + 1 == bytes.size())
        return std::nullopt;
    return bytes[at + 1] == '\n' ? 2 : 1;
}

} // namespace

TSplitThresholdForTest::TSplitThresholdForTest(std::uint64_t bytes) : FBefore(splitThresholdForTest)
{
    splitThresholdForTest = bytes;
}

TSplitThresholdForTest::~TSplitThresholdForTest()
{
    splitThresholdForTest = FBefore;
}

std::optional<std::size_t> FindSplitIn(std::string_view bytes)
{
    // Every line end is looked at as the first of two; the byte before it must be a line's own.
    for (std::size_t at = bytes.find_first_of("\r\n", 1); at != std::string_view::npos;
         at = bytes.find_first_of("\r\n", at + 1)) {
        const char before = bytes[at - 1];
        if (EndsLine(before) || before == '\0')
            continue;
        const std::optional<std::size_t> first = LineEndAt(bytes, at);
        if (!first)
            return std::nullopt;
        const std::optional<std::size_t> second = LineEndAt(bytes, at + *first);
        if (!second)
            return std::nullopt;
        if (*second > 0)
            return at + *first + *second;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> FindSplit(TReadFile &file)
{
    const std::uint64_t size = file.Size();
    if (size < splitThresholdForTest.value_or(splitThreshold) || size < 2)
        return std::nullopt;
    const std::uint64_t middle = size / 2;
    std::string window(static_cast<std::size_t>(std::min<std::uint64_t>(splitWindow, size - middle)), '\0');
    std::size_t got = 0;
    while (got < window.size()) {
        const long n = file.ReadSomeAt(window.data() + got, window.size() - got, middle + got);
        if (n <= 0)
            break; // the parts' own reading meets a failure again and reports it
        got += static_cast<std::size_t>(n);
    }
    const std::optional<std::size_t> at = FindSplitIn(std::string_view(window.data(), got));
    if (!at)
        return std::nullopt;
    return middle + *at;
}

TPartRead ReadInTwo(std::uint64_t split, const TReadPart &readPart)
{
    using TEnd = TPartRead::TEnd;
    TPartRead second;
    std::thread worker;
    try {
        worker = std::thread([&second, &readPart, split] {
            try {
                second = readPart(split, toFileEnd);
            } catch (...) {
                second.items.clear();
                second.end = TEnd::Thrown;
                second.error = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        return readPart(0, toFileEnd); // no second thread to be had: one reads it all
    }
    TPartRead first;
    try {
        first = readPart(0, split);
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
    if (first.end != TEnd::Done)
        return first;
    if (second.end == TEnd::Failed || second.end == TEnd::Thrown)
        return second;
    first.items.insert(first.items.end(), std::make_move_iterator(second.items.begin()),
                       std::make_move_iterator(second.items.end()));
    first.end = second.end;
    first.error = second.error;
    return first;
}
