// Files that others share: what a save keeps of a file that belongs to another user or group,
// lives in a sticky folder or has more than one name; and a save that a termination signal
// meets. Other users and groups are made up in the test (run as root; skipped elsewhere).

#include "files/Errors.h"
#include "files/SafeWrite.h"
#include "files/TestFaults.h"

#include "AsUser.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ManyEntries(int count)
{
    std::string text = "Viele\r\n";
    for (int i = 0; i < count; ++i)
        text += "Wort " + std::to_string(i) + "^word " + std::to_string(i) + "^\r\n";
    return text;
}

struct stat StatOf(const fs::path &path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

} // namespace

class SharedFiles : public ScratchDir {};

// Whoever saves, the file keeps its owner, its group, its bits and all its names: renamed over
// where a new file can carry them, written in place where it cannot.
TEST_F(SharedFiles, SaveKeepsOwnerGroupBitsAndNames)
{
    if (!CanBecomeOtherUsers())
        GTEST_SKIP() << "only root may become other users";
    fs::permissions(dir, static_cast<fs::perms>(0755));
    const std::string previous = ManyEntries(100);
    const std::string bytes = ManyEntries(60);
    struct Who {
        uid_t uid;
        gid_t gid;
        std::vector<gid_t> groups;
    };
    struct Case {
        const char *what;
        mode_t folderMode;
        uid_t folderUid;
        gid_t folderGid;
        uid_t fileUid;
        gid_t fileGid;
        mode_t fileMode;
        bool secondName;
        Who saver;
        bool inPlace; // the same inode afterwards, or a new file renamed over it
    };
    const std::vector<Case> cases = {
        {"the owner saves a file of their own",
         0755,
         2222,
         2222,
         2222,
         2222,
         0644,
         false,
         {2222, 2222, {}},
         false},
        {"the owner saves a file of another group of theirs",
         0755,
         2222,
         2222,
         2222,
         5000,
         0640,
         false,
         {2222, 2222, {5000}},
         false},
        {"a member of the file's group saves another's file",
         0775,
         0,
         5000,
         1111,
         5000,
         0660,
         false,
         {2222, 2222, {5000}},
         true},
        {"the owner saves a file of a group no longer theirs",
         0755,
         2222,
         2222,
         2222,
         5000,
         0660,
         false,
         {2222, 2222, {}},
         true},
        {"another user saves in a sticky folder",
         01777,
         0,
         0,
         1111,
         1111,
         0666,
         false,
         {2222, 2222, {}},
         true},
        {"the owner saves a file with two names",
         0755,
         2222,
         2222,
         2222,
         2222,
         0644,
         true,
         {2222, 2222, {}},
         true},
        {"root saves another's file with two names", 0755, 0, 0, 1111, 5000, 0640, true, {0, 0, {}}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / ("f" + std::to_string(n++));
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.folderUid, c.folderGid), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const fs::path path = folder / "s.lek";
        const fs::path second = folder / "zweiter Name.lek";
        WriteBytes(path, previous);
        ASSERT_EQ(::chown(path.c_str(), c.fileUid, c.fileGid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        std::set<std::string> names = {"s.lek"};
        if (c.secondName) {
            fs::create_hard_link(path, second);
            names.insert(second.filename().string());
        }
        const struct stat before = StatOf(path);

        EXPECT_EQ(AsUser(c.saver.uid, c.saver.gid, c.saver.groups,
                         [&]() -> std::string {
                             try {
                                 WriteTextFile(path, bytes);
                             } catch (const std::exception &e) {
                                 return e.what();
                             }
                             return "";
                         }),
                  "");
        const struct stat after = StatOf(path);
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        if (c.secondName) {
            EXPECT_EQ(ReadBytes(second), bytes);
        }
        EXPECT_EQ(FileNames(folder), names);
    }
}

// A termination signal that arrives during a save is held back until the save is over, then
// ends the program: the file holds the whole new text and no temporary file is left, whether
// it was renamed over or written in place.
TEST_F(SharedFiles, TerminationSignalWaitsForTheSaveToEnd)
{
    const fs::path path = dir / "s.lek";
    const std::string previous = ManyEntries(3000); // larger than the new text
    const std::string bytes = ManyEntries(2000);
    for (const bool inPlace : {false, true}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(::testing::Message()
                         << (inPlace ? "in place" : "renamed") << ", " << strsignal(signal));
            WriteBytes(path, previous);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const struct rlimit noCore {};
                ::setrlimit(RLIMIT_CORE, &noCore);
                std::signal(signal, SIG_DFL); // as a program started from a desktop has it
                const TFileFaultsForTest noTemporary(inPlace ? TFileFaults{.tempFileError = EACCES}
                                                             : TFileFaults{});
                WriteTextFile(path, bytes.size(), [&](TTextWriter &out) {
                    const std::size_t half = bytes.size() / 2;
                    out.Append(std::string_view(bytes).substr(0, half));
                    out.Flush();
                    ::kill(::getpid(), signal); // from outside, as `kill` sends it
                    out.Append(std::string_view(bytes).substr(half));
                });
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
            EXPECT_EQ(ReadBytes(path), bytes);
            EXPECT_EQ(FileNames(dir), std::set<std::string>{"s.lek"});
        }
    }
}

// A save under a file-size limit (`ulimit -f`) smaller than the new text: the program lives on
// (no SIGXFSZ ends it), the old file stays whole under every name, the message says why, and
// no temporary file is left. A text that outgrows the limit only while it is written (longer
// than announced) fails like a full disk.
TEST_F(SharedFiles, SaveOverTheFileSizeLimitKeepsTheOldFile)
{
    const fs::path path = dir / "s.lek";
    const fs::path second = dir / "zweiter Name.lek";
    const std::string previous = ManyEntries(100);
    const std::string bytes = ManyEntries(50000); // about 1.2 MiB
    constexpr rlim_t kLimit = rlim_t(1) << 20;
    ASSERT_GT(bytes.size(), kLimit);
    enum class Save { TextFile, WholeFile, LongerThanAnnounced };
    struct Case {
        const char *what;
        bool secondName; // written in place
        Save save;
        std::string expected; // what the child reports
    };
    const std::string message =
        "Datei " + path.string() +
        " kann nicht gespeichert werden: größer als die erlaubte Dateigröße (1048576 Bytes)";
    const Case cases[] = {
        {"replaced", false, Save::TextFile, message},
        {"in place", true, Save::TextFile, message},
        {"store, replaced", false, Save::WholeFile, "false"},
        {"store, in place", true, Save::WholeFile, "false"},
        {"longer than announced, replaced", false, Save::LongerThanAnnounced, "WriteFailed"},
        {"longer than announced, in place", true, Save::LongerThanAnnounced, "WriteFailed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(second);
        WriteBytes(path, previous);
        if (c.secondName)
            fs::create_hard_link(path, second);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe[0]);
            std::signal(SIGXFSZ, SIG_DFL); // as a shell leaves it
            const struct rlimit limit {
                kLimit, kLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string report;
            switch (c.save) {
            case Save::TextFile:
                report = MessageOf<EFSizeLimitError>([&] { WriteTextFile(path, bytes); });
                break;
            case Save::WholeFile:
                report = WriteWholeFile(path, bytes, true) ? "true" : "false";
                break;
            case Save::LongerThanAnnounced: {
                const TWriteResult result = WriteFileSafely(
                    path, previous.size(), [&](TTextWriter &out) { out.Append(bytes); }, true);
                report = result == TWriteResult::WriteFailed ? "WriteFailed" : "not failed";
                break;
            }
            }
            (void)!::write(pipe[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(pipe[1]);
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(report, c.expected);
        if (c.save == Save::LongerThanAnnounced && c.secondName) {
            // Met only while writing in place: the file holds what was written, as on a full disk.
            EXPECT_TRUE(bytes.starts_with(ReadBytes(path)));
        } else {
            EXPECT_EQ(ReadBytes(path), previous);
        }
        if (c.secondName) {
            EXPECT_EQ(StatOf(second).st_ino, StatOf(path).st_ino);
        }
        const std::set<std::string> names = c.secondName ? std::set<std::string>{"s.lek", "zweiter Name.lek"}
                                                         : std::set<std::string>{"s.lek"};
        EXPECT_EQ(FileNames(dir), names);
    }
}
