// The safe writer never destroys the previous file: permission bits, symbolic links, files
// and folders that may not be written, no temporary file, names of any length, attributes,
// a full disk.

#include "files/SafeWrite.h"
#include "files/Errors.h"
#include "files/TestFaults.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every write stops after that many bytes, as on a full disk.
class WriteLimit : TFileFaultsForTest {
public:
    explicit WriteLimit(std::size_t bytes) : TFileFaultsForTest({.writeLimit = bytes}) {}
};

const std::string kTwoLessons = "Tiere\r\nHund^dog^\r\nB\xE4r^bear^\r\n\r\nFarben\r\nrot^red^\r\n";

fs::perms Perms(const fs::path &path)
{
    return fs::status(path).permissions();
}

} // namespace

class SafeWrite : public ScratchDir {};

TEST_F(SafeWrite, KeepsPermissionBitsAndSymbolicLinks)
{
    const fs::path path = dir / "s.lek";
    WriteBytes(path, "old\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteTextFile(path, kTwoLessons);
    EXPECT_EQ(ReadBytes(path), kTwoLessons);
    EXPECT_EQ(Perms(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file gets the usual bits: everyone's read and write, less the umask.
    const mode_t mask = ::umask(022);
    WriteTextFile(dir / "neu.lek", kTwoLessons);
    EXPECT_EQ(Perms(dir / "neu.lek"), static_cast<fs::perms>(0644));
    for (const mode_t other : {mode_t(0), mode_t(027), mode_t(077)}) {
        ::umask(other);
        const fs::path fresh = dir / ("neu" + std::to_string(other) + ".lek");
        WriteTextFile(fresh, kTwoLessons);
        EXPECT_EQ(Perms(fresh), static_cast<fs::perms>(0666 & ~other)) << other;
        fs::remove(fresh);
    }
    ::umask(mask);

    // Through a relative link in another folder: the file it points to is replaced.
    fs::create_directory(dir / "links");
    fs::create_symlink("../s.lek", dir / "links" / "link.lek");
    WriteTextFile(dir / "links" / "link.lek", "Neu\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "link.lek"));
    EXPECT_EQ(fs::read_symlink(dir / "links" / "link.lek"), "../s.lek");
    EXPECT_EQ(ReadBytes(path), "Neu\r\n");
    EXPECT_EQ(Perms(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileNames(dir / "links"), std::set<std::string>{"link.lek"});

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("later.lek", dir / "dangling.lek");
    WriteTextFile(dir / "dangling.lek", "Neu\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.lek"));
    EXPECT_EQ(ReadBytes(dir / "later.lek"), "Neu\r\n");
}

TEST_F(SafeWrite, ReadOnlyFileIsRefusedEvenInAWritableFolder)
{
    fs::permissions(dir, static_cast<fs::perms>(0777));
    const fs::path path = dir / "nur lesen.lek";
    WriteBytes(path, "old\r\n");
    fs::permissions(path, static_cast<fs::perms>(0444));
    RunUnprivileged([&]() -> std::string {
        const std::string message = MessageOf<EFCreateError>([&] { WriteTextFile(path, kTwoLessons); });
        if (message != "Datei " + path.string() + " kann nicht erstellt werden")
            return "message: " + message;
        if (ReadBytes(path) != "old\r\n")
            return "file changed";
        if (FileNames(dir) != std::set<std::string>{"nur lesen.lek"})
            return "stray file";
        return "";
    });
}

TEST_F(SafeWrite, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    fs::permissions(dir, static_cast<fs::perms>(0555));
    const fs::path path = dir / "s.lek";
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    WriteBytes(path, "old\r\n");
    fs::permissions(path, static_cast<fs::perms>(0666));
    fs::permissions(dir, static_cast<fs::perms>(0555));
    RunUnprivileged([&]() -> std::string {
        const std::string &bytes = kTwoLessons;
        try {
            WriteTextFile(path, bytes);
        } catch (const std::exception &e) {
            return std::string("save failed: ") + e.what();
        }
        if (ReadBytes(path) != bytes)
            return "not written";
        // Written in place there is no previous file to keep: it holds what was written.
        WriteLimit limit(7);
        if (MessageOf<EWriteError>([&] { WriteTextFile(path, bytes); }) != "Stream-Write-Fehler")
            return "no write error";
        if (ReadBytes(path) != bytes.substr(0, 7))
            return "unexpected content";
        return "";
    });
}

namespace {

class InjectedError : TFileFaultsForTest {
public:
    InjectedError(std::optional<int> temp, std::optional<int> reserve)
        : TFileFaultsForTest({.tempFileError = temp, .reserveError = reserve})
    {}
};

// A lesson file larger than the one it replaces.
std::string ManyEntries(int count)
{
    std::string text = "Viele\r\n";
    for (int i = 0; i < count; ++i)
        text += "Wort " + std::to_string(i) + "^word " + std::to_string(i) + "^\r\n";
    return text;
}

ino_t Inode(const fs::path &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Without a temporary file the old file is overwritten only when permissions are the reason;
// a full disk, too long a name or any other trouble leaves it as it was. In place, the new
// size is reserved first, so a disk without room fails before a byte changes.
TEST_F(SafeWrite, NoTemporaryFileOverwritesOnlyWhenPermissionsForbidIt)
{
    const std::string previous = "Alt\r\nalt^old^\r\n";
    const fs::path path = dir / "s.lek";
    const std::string bytes = ManyEntries(50);
    struct Case {
        int tempError;
        std::optional<int> reserveError;
        const char *outcome; // "created", "written" or "write error"
    };
    const std::vector<Case> cases = {
        {ENOSPC, std::nullopt, "created"},       {EDQUOT, std::nullopt, "created"},
        {ENAMETOOLONG, std::nullopt, "created"}, {EMFILE, std::nullopt, "created"},
        {EIO, std::nullopt, "created"},          {EROFS, std::nullopt, "created"},
        {EACCES, std::nullopt, "written"},       {EPERM, std::nullopt, "written"},
        {EACCES, EOPNOTSUPP, "written"}, // a file system that cannot reserve
        {EACCES, ENOSPC, "write error"},         {EPERM, EDQUOT, "write error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "temp " << std::strerror(c.tempError) << ", reserve "
                                          << (c.reserveError ? std::strerror(*c.reserveError) : "-"));
        WriteBytes(path, previous);
        std::string message;
        {
            InjectedError inject(c.tempError, c.reserveError);
            message = MessageOf<Exception>([&] { WriteTextFile(path, bytes); });
        }
        if (std::string(c.outcome) == "written") {
            EXPECT_EQ(message, "no error");
            EXPECT_EQ(ReadBytes(path), bytes);
        } else {
            EXPECT_EQ(message, std::string(c.outcome) == "created"
                                   ? "Datei " + path.string() + " kann nicht erstellt werden"
                                   : "Stream-Write-Fehler");
            EXPECT_EQ(ReadBytes(path), previous);
        }
        EXPECT_EQ(FileNames(dir), std::set<std::string>{"s.lek"});
    }
}

TEST_F(SafeWrite, NameOfAnyLengthIsReplacedWhole)
{
    // The longest name a folder takes: "." + name + a suffix would not fit.
    const fs::path path = dir / (std::string(251, 'n') + ".lek");
    WriteBytes(path, "Alt\r\n");
    const ino_t before = Inode(path);
    WriteTextFile(path, kTwoLessons);
    EXPECT_EQ(ReadBytes(path), kTwoLessons);
    EXPECT_NE(Inode(path), before); // a new file renamed over the old one, not written in place
    EXPECT_EQ(FileNames(dir), std::set<std::string>{path.filename().string()});
}

// Whatever is not a regular file we may write is refused and left exactly as it is: loops of
// symbolic links, a pipe (which must not block), a folder, a file without any write bit (also
// for root, as the read-only attribute is).
TEST_F(SafeWrite, TargetsThatAreRefusedStayAsTheyAre)
{
    fs::create_symlink("b.lek", dir / "a.lek");
    fs::create_symlink("a.lek", dir / "b.lek");
    fs::create_symlink("selbst.lek", dir / "selbst.lek");
    fs::create_symlink("a.lek", dir / "zur schleife.lek");
    ASSERT_EQ(::mkfifo((dir / "pipe.lek").c_str(), 0600), 0);
    fs::create_directory(dir / "ordner.lek");
    for (const char *mode : {"0444", "0000"}) {
        const fs::path p = dir / (std::string("nur lesen ") + mode + ".lek");
        WriteBytes(p, "old\r\n");
        fs::permissions(p, static_cast<fs::perms>(std::stoi(mode, nullptr, 8)));
    }
    const auto before = [&] {
        std::map<std::string, std::string> state;
        for (const auto &e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.is_symlink())
                state[name] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_fifo())
                state[name] = "fifo";
            else if (e.is_directory())
                state[name] = "folder";
            else
                state[name] = "file " + std::to_string(Inode(e.path()));
        }
        return state;
    };
    const auto state = before();
    for (const char *name : {"a.lek", "selbst.lek", "zur schleife.lek", "pipe.lek", "ordner.lek",
                             "nur lesen 0444.lek", "nur lesen 0000.lek"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteTextFile(path, kTwoLessons); }),
                  "Datei " + path.string() + " kann nicht erstellt werden");
        EXPECT_EQ(MessageOf<EFCreateError>([&] {
                      WriteTextFile(path, kTwoLessons.size(),
                                    [](TTextWriter &out) { out.Append(kTwoLessons); });
                  }),
                  "Datei " + path.string() + " kann nicht erstellt werden");
    }
    EXPECT_EQ(before(), state);
    fs::permissions(dir / "nur lesen 0000.lek", fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(dir / "nur lesen 0444.lek"), "old\r\n");
    EXPECT_EQ(ReadBytes(dir / "nur lesen 0000.lek"), "old\r\n");
}

// The access control list is an extended attribute of its own: version 2, then per entry a
// tag, the permissions and an id.
TEST_F(SafeWrite, KeepsExtendedAttributesAndTheAccessControlList)
{
    const fs::path path = dir / "s.lek";
    WriteBytes(path, "Alt\r\n");
    fs::permissions(path, static_cast<fs::perms>(0640));
    const std::string comment = "Lektion f\xFCr Anna";
    if (::setxattr(path.c_str(), "user.merkwerk.notiz", comment.data(), comment.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    std::string acl;
    const auto entry = [&acl](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        acl.append(reinterpret_cast<const char *>(&id), 4);
    };
    const std::uint32_t version = 2;
    acl.append(reinterpret_cast<const char *>(&version), 4);
    entry(0x01, 6, 0xFFFFFFFF); // owner rw
    entry(0x02, 6, 65534);      // the named user rw
    entry(0x04, 4, 0xFFFFFFFF); // group r
    entry(0x10, 6, 0xFFFFFFFF); // mask rw
    entry(0x20, 0, 0xFFFFFFFF); // others nothing
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    const auto attribute = [&](const char *name) {
        std::string value(256, '\0');
        const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    const std::string aclBefore = attribute("system.posix_acl_access");
    const fs::perms permsBefore = Perms(path);
    const ino_t inode = Inode(path);

    WriteTextFile(path, kTwoLessons);
    ASSERT_NE(Inode(path), inode);
    EXPECT_EQ(ReadBytes(path), kTwoLessons);
    EXPECT_EQ(attribute("user.merkwerk.notiz"), comment);
    EXPECT_EQ(attribute("system.posix_acl_access"), aclBefore);
    EXPECT_EQ(Perms(path), permsBefore);
}

// A real full file system where one can be mounted: first without a free inode, then without
// a free block. The old file stays byte for byte and no temporary file is left.
class FullDisk : public SafeWrite {
protected:
    void SetUp() override
    {
        SafeWrite::SetUp();
        mount = dir / "klein";
        fs::create_directory(mount);
        if (::mount("none", mount.c_str(), "tmpfs", 0, "size=256k,nr_inodes=6,mode=0777") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the injected failures above cover the same paths";
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(mount.c_str(), MNT_DETACH);
        SafeWrite::TearDown();
    }
    // Fills the file system: new files until no inode is left, or one file until no block is.
    void Fill(bool inodes)
    {
        if (inodes) {
            for (int i = 0;; ++i) {
                const int fd = ::open((mount / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644);
                if (fd < 0)
                    break;
                ::close(fd);
            }
            return;
        }
        const int fd = ::open((mount / "fill").c_str(), O_CREAT | O_WRONLY, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    fs::path mount;
    bool mounted = false;
};

TEST_F(FullDisk, OldFileSurvives)
{
    const fs::path path = mount / "s.lek";
    const std::string previous = ManyEntries(1000);
    const std::string bytes = ManyEntries(3000); // about three times the old file
    for (const bool inodes : {true, false}) {
        SCOPED_TRACE(inodes ? "no inode" : "no block");
        for (const auto &e : fs::directory_iterator(mount))
            fs::remove(e.path());
        WriteBytes(path, previous);
        ASSERT_EQ(ReadBytes(path), previous);
        Fill(inodes);
        const auto files = FileNames(mount);
        EXPECT_EQ(MessageOf<Exception>([&] { WriteTextFile(path, bytes); }),
                  inodes ? "Datei " + path.string() + " kann nicht erstellt werden" : "Stream-Write-Fehler");
        EXPECT_EQ(ReadBytes(path), previous);
        EXPECT_EQ(FileNames(mount), files);
    }
    // In place (the folder may not be written), the reservation meets the full disk.
    fs::remove(mount / "fill");
    WriteBytes(path, previous);
    fs::permissions(path, static_cast<fs::perms>(0666));
    Fill(false);
    fs::permissions(mount, static_cast<fs::perms>(0555));
    fs::permissions(dir, static_cast<fs::perms>(0755));
    RunUnprivileged([&]() -> std::string {
        const std::string message = MessageOf<Exception>([&] { WriteTextFile(path, bytes); });
        if (message != "Stream-Write-Fehler")
            return "message: " + message;
        return ReadBytes(path) == previous ? "" : "old file changed";
    });
    fs::permissions(mount, static_cast<fs::perms>(0777));
}
