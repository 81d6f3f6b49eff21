// The one reader tells a missing file from one it cannot open and from one whose read failed;
// it never waits for a pipe and never reads a folder.

#include "files/ReadFile.h"
#include "files/TestFaults.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stop_token>
#include <thread>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

// Reads real files, a folder, a pipe and failing paths, and checks the reported result together
// with the bytes delivered. One table of cases runs through both ReadFileBytes, which returns a
// result code, and ReadTextFileChunks, which throws, so the two must agree on what counts as a
// failure. Ranges are read from one opened TReadFile, whose chunks a callback collects. The
// injected read failure stays set until it is cleared.
class ReadFile : public ScratchDir {};

TEST_F(ReadFile, TellsMissingFromUnreadableFromReadFailed)
{
    WriteBytes(dir / "da.lek", "Tiere\r\nHund^dog^\r\n");
    WriteBytes(dir / "leer.lek", "");
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that waits
    // would hang here. Mode 0600 rules out permissions as the reason for the refusal.
    ASSERT_EQ(::mkfifo((dir / "pipe.lek").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        TReadResult result;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {dir / "da.lek", TReadResult::Read, "Tiere\r\nHund^dog^\r\n"},
        {dir / "leer.lek", TReadResult::Read, ""},
        {dir / "fehlt.lek", TReadResult::Missing, ""},
        {dir / "fehlt" / "s.lek", TReadResult::Missing, ""},
        {dir / "da.lek" / "s.lek", TReadResult::Missing, ""}, // a file where a folder should be
        {dir, TReadResult::Unreadable, ""},
        {dir / "pipe.lek", TReadResult::Unreadable, ""},
        // The system's read of /proc/self/mem fails at its unmapped first page.
        {"/proc/self/mem", TReadResult::ReadFailed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.string());
        // The old content shows that a failed read empties the string instead of leaving it
        // untouched.
        std::string bytes = "vorher";
        EXPECT_EQ(ReadFileBytes(c.path, bytes), c.result);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(PresentButUnread(c.result),
                  c.result == TReadResult::Unreadable || c.result == TReadResult::ReadFailed);
        // The lesson reader's form: one message for every failure, and its state is changed
        // only once the file is open.
        bool opened = false;
        std::string chunks;
        const auto read = [&] {
            ReadTextFileChunks(
                c.path, [&] { opened = true; },
                [&](std::string_view chunk) {
                    chunks += chunk;
                    return true;
                });
        };
        if (c.result == TReadResult::Read) {
            EXPECT_NO_THROW(read());
            EXPECT_EQ(chunks, c.bytes);
        } else {
            // Caught by hand so that the message can be compared; an exception of another type
            // leaves the block and fails the test.
            try {
                read();
                ADD_FAILURE() << "no error";
            } catch (const EFOpenError &e) {
                EXPECT_EQ(std::string(e.what()), "Datei " + c.path.string() + " kann nicht geöffnet werden");
            }
        }
        // A failed read still counts as opened: the callback runs before the first read, and the
        // exception comes after it.
        EXPECT_EQ(opened, c.result == TReadResult::Read || c.result == TReadResult::ReadFailed);
    }
}

TEST_F(ReadFile, FileWithoutReadPermissionIsUnreadable)
{
    const fs::path path = dir / "geheim.lek";
    WriteBytes(path, "x\r\n");
    fs::permissions(path, fs::perms::owner_write);
    // Others need search permission on the folder, or the path lookup would fail before the file's
    // own mode mattered. The check runs unprivileged because root may read the file regardless; an
    // empty string means success.
    fs::permissions(dir, static_cast<fs::perms>(0755));
    RunUnprivileged([&]() -> std::string {
        std::string bytes;
        const TReadResult r = ReadFileBytes(path, bytes);
        return r == TReadResult::Unreadable ? "" : "result " + std::to_string(static_cast<int>(r));
    });
}

TEST_F(ReadFile, RangeGivesExactlyItsBytesOverSeveralChunks)
{
    std::string bytes(600000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 5);
    WriteBytes(dir / "big", bytes);
    TReadFile file;
    ASSERT_EQ(file.Open(dir / "big"), TReadResult::Read);
    const std::uint64_t size = bytes.size();
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {
        {0, toFileEnd},         {1000, 300000},    {262143, 262145}, {500000, toFileEnd},
        {size - 1, size + 100}, {size, toFileEnd}, {7, 7},
    };
    for (const auto &[begin, end] : ranges) {
        SCOPED_TRACE(testing::Message() << begin << " to " << end);
        std::string got;
        EXPECT_EQ(ReadFileRange(file, begin, end,
                                [&got](std::string_view chunk) {
                                    got.append(chunk);
                                    return true;
                                }),
                  TReadResult::Read);
        EXPECT_EQ(got, bytes.substr(begin, std::min(end, size) - begin));
    }

    // The read that starts at the seam's byte fails: here the second chunk of the range.
    const TFileFaultsForTest badSector({.readFailsAt = 1000 + (1 << 18)});
    std::string got;
    EXPECT_EQ(ReadFileRange(file, 1000, toFileEnd,
                            [&got](std::string_view chunk) {
                                got.append(chunk);
                                return true;
                            }),
              TReadResult::ReadFailed);
    EXPECT_EQ(got, bytes.substr(1000, 1 << 18));
}

// A reading called off through its stop: the next read of its thread fails, whatever the file;
// reads on other threads, and after the scope, go on as before.
TEST_F(ReadFile, AStoppedReadingFailsOnItsOwnThreadOnly)
{
    const fs::path path = dir / "gross.lek";
    WriteBytes(path, std::string(std::size_t(3) << 18, 'x')); // three chunks
    std::stop_source stop;
    {
        const TReadStopScope stoppable(stop.get_token());
        std::string other;
        int chunks = 0;
        EXPECT_EQ(
            ReadFileChunks(
                path, [] {},
                [&](std::string_view) {
                    if (++chunks == 1) {
                        stop.request_stop();
                        std::thread([&] { EXPECT_EQ(ReadFileBytes(path, other), TReadResult::Read); }).join();
                    }
                    return true;
                }),
            TReadResult::ReadFailed);
        EXPECT_EQ(chunks, 1);
        EXPECT_EQ(other.size(), std::size_t(3) << 18);
        TReadFile file;
        ASSERT_EQ(file.Open(path), TReadResult::Read);
        char byte = 0;
        EXPECT_EQ(file.ReadSomeAt(&byte, 1, 0), -1);
        EXPECT_EQ(errno, ECANCELED);
    }
    std::string bytes;
    EXPECT_EQ(ReadFileBytes(path, bytes), TReadResult::Read);
}
