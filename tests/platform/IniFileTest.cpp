// The settings file: conversion rules, the reading and writing rules of the profile
// functions, and the write error. Every test works on a settings file in a temporary folder.

#include "AsUser.h"
#include "ScopedEnv.h"
#include "TestFiles.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

#include "files/SafeWrite.h"
#include "files/TestFaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDirForTests(dir.path());
        path = SettingsFileName();
    }
    void TearDown() override { SetExeDirForTests({}); }

    std::vector<fs::path> folderEntries() const
    {
        std::vector<fs::path> out;
        for (const auto &e : fs::directory_iterator(dir.path()))
            out.push_back(e.path().filename());
        return out;
    }

    TempDir dir;
    fs::path path;
};

TEST_F(IniFileTest, SettingsFileSitsInTheExecutablesFolder)
{
    EXPECT_EQ(path, dir.path() / "vokabel.ini");
}

TEST_F(IniFileTest, ReadIntegerConversionRules)
{
    struct Case {
        const char *text;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"0x1", 1},
        {"$1", 1},
        {"0X", 2}, // two characters only, and "X" is no digit
        {"0x1A", 26},
        {"0xg", 2},
        {"+1", 1},
        {"-1", -1},
        {"007", 7},
        {"7", 7},
        {"1x", 2},
        {"-$1", 2},
        {"-0x1", 2},
        {"2147483647", INT32_MAX},
        {"2147483648", 2},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 2},
        {"99999999999999999999", 2},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1},
        {"$100000000", 2},
        {"$", 2},
        {"-", 2},
        {"", 2},
        {"ja", 2},
        {"\"  5\"", 5}, // spaces before the number are skipped ...
        {"\"5 \"", 2},  // ... but not behind it
        {"\"\t5\"", 2}, // and only spaces, no other white space
        {"\"  $a\"", 10},
    };
    TIniFile ini(path);
    for (const auto &c : cases) {
        WriteBytes(path, std::string("[trainer]\r\nrichtung=") + c.text + "\r\n");
        EXPECT_EQ(ini.ReadInteger("trainer", "richtung", 2), c.expected) << c.text;
    }
}

TEST_F(IniFileTest, ReadBoolTakesAnyNonZeroAsYes)
{
    struct Case {
        const char *line;
        bool def;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"fehler=0", true, false},     {"fehler=1", false, true}, {"fehler=2", false, true},
        {"fehler=-1", false, true},    {"fehler=", true, true},   {"fehler=nein", true, true},
        {"fehler=true", false, false}, {"other=0", true, true},   {"other=1", false, false},
    };
    TIniFile ini(path);
    for (const auto &c : cases) {
        WriteBytes(path, std::string("[trainer]\r\n") + c.line + "\r\n");
        EXPECT_EQ(ini.ReadBool("trainer", "fehler", c.def), c.expected) << c.line << " default " << c.def;
    }
}

TEST_F(IniFileTest, ReadingFollowsTheProfileFunctions)
{
    WriteBytes(path, "; a comment=9\r\n"
                     "[Trainer]\r\n"
                     "  Richtung  =  5  \r\n"
                     "richtung=6\r\n"
                     "no key line\r\n"
                     "quoted=\"  x  \"\r\n"
                     "single='y'\r\n"
                     "mixed=\"z'\r\n"
                     "inner=a \"b\" c\r\n"
                     "[edit]\n"
                     "leerzeichen=0\n"
                     "[trainer]\r\n"
                     "later=1\r\n"
                     "[last]\r\n"
                     "x=tail");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("TRAINER", "RICHTUNG", 2), 5); // case, blanks, first key wins
    EXPECT_EQ(ini.ReadString("trainer", "no key line", "d"), "d");
    EXPECT_EQ(ini.ReadString("trainer", "quoted", "d"), "  x  ");
    EXPECT_EQ(ini.ReadString("trainer", "single", "d"), "y");
    EXPECT_EQ(ini.ReadString("trainer", "mixed", "d"), "\"z'");
    EXPECT_EQ(ini.ReadString("trainer", "inner", "d"), "a \"b\" c");
    EXPECT_EQ(ini.ReadString("", "; a comment", "d"), "d");
    EXPECT_FALSE(ini.ReadBool("edit", "leerzeichen", true)); // LF line ends
    EXPECT_EQ(ini.ReadString("last", "x", "d"), "tail");     // no final line end
    EXPECT_EQ(ini.ReadString("missing", "x", "d"), "d");
}

TEST_F(IniFileTest, LongValueArrivesCutTo1023Bytes)
{
    const std::string value(2000, 'a');
    WriteBytes(path, "[s]\r\nk=" + value + "\r\n");
    EXPECT_EQ(TIniFile(path).ReadString("s", "k", ""), value.substr(0, 1023));
}

TEST_F(IniFileTest, ReadingNeverCreatesTheFile)
{
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("merkwerk", "dateityp", true));
    EXPECT_EQ(ini.ReadInteger("trainer", "richtung", 2), 2);
    EXPECT_EQ(ini.ReadString("trainer", "richtung", "def"), "def");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(IniFileTest, WritesProduceTheProgramsForms)
{
    TIniFile ini(path);
    ini.WriteInteger("trainer", "richtung", 2);
    ini.WriteInteger("trainer", "reihenfolge", 0);
    ini.WriteBool("trainer", "fehler", true);
    ini.WriteBool("trainer", "bemerkung", true);
    EXPECT_EQ(ReadBytes(path), "[trainer]\r\nrichtung=2\r\nreihenfolge=0\r\nfehler=1\r\nbemerkung=1\r\n");

    ini.WriteBool("merkwerk", "dateityp", false);
    ini.WriteInteger("trainer", "richtung", -5);
    ini.WriteInteger("trainer", "reihenfolge", INT32_MIN);
    ini.WriteInteger("trainer", "neu", INT32_MAX);
    EXPECT_EQ(ReadBytes(path), "[trainer]\r\nrichtung=-5\r\nreihenfolge=-2147483648\r\nfehler=1\r\n"
                               "bemerkung=1\r\nneu=2147483647\r\n[merkwerk]\r\ndateityp=0\r\n");
    EXPECT_EQ(ini.ReadInteger("trainer", "reihenfolge", 0), INT32_MIN);
}

TEST_F(IniFileTest, WritesKeepEverythingElseOfAHandMadeFile)
{
    WriteBytes(path, "; mine\n"
                     "[Trainer]\n"
                     "  Richtung = 1\n"
                     "\n"
                     "[edit]\n"
                     "leerzeichen=1");
    TIniFile ini(path);
    ini.WriteInteger("trainer", "RICHTUNG", 0);    // replaced in place, spelling kept
    ini.WriteInteger("trainer", "reihenfolge", 1); // after the last key, before the blank line
    ini.WriteBool("edit", "x", true);              // the open last line is ended first
    ini.WriteBool("merkwerk", "dateityp", true);
    EXPECT_EQ(ReadBytes(path), "; mine\n"
                               "[Trainer]\n"
                               "Richtung=0\n"
                               "reihenfolge=1\r\n"
                               "\n"
                               "[edit]\n"
                               "leerzeichen=1\r\n"
                               "x=1\r\n"
                               "[merkwerk]\r\n"
                               "dateityp=1\r\n");
}

// A last line that ends in a lone CR (or in nothing) is ended with CR LF before a key or a
// section is appended, so that both read back.
TEST_F(IniFileTest, OpenLastLineIsEndedBeforeAppending)
{
    struct Case {
        const char *before;
        const char *section;
        const char *after;
    };
    const std::vector<Case> cases = {
        {"[trainer]\r\nfehler=0\r", "trainer", "[trainer]\r\nfehler=0\r\nbemerkung=1\r\n"},
        {"[trainer]\r\nfehler=0\r", "edit", "[trainer]\r\nfehler=0\r\n[edit]\r\nbemerkung=1\r\n"},
        {"[trainer]\r\nfehler=0", "trainer", "[trainer]\r\nfehler=0\r\nbemerkung=1\r\n"},
        {"[trainer]\nfehler=0\n", "trainer", "[trainer]\nfehler=0\nbemerkung=1\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before + std::string(" + ") + c.section);
        WriteBytes(path, c.before);
        TIniFile ini(path);
        ini.WriteBool(c.section, "bemerkung", true);
        EXPECT_EQ(ReadBytes(path), c.after);
        EXPECT_FALSE(ini.ReadBool("trainer", "fehler", true));
        EXPECT_TRUE(ini.ReadBool(c.section, "bemerkung", false));
        EXPECT_EQ(ini.ReadString(c.section, "bemerkung", ""), "1");
    }
}

// Every way a write can fail raises the error with the full path and leaves the old file byte
// for byte, without a temporary file: a write cut after some bytes, a full disk, a folder or
// a pipe in the file's place, a file that is there but cannot be read.
TEST_F(IniFileTest, EveryFailedWriteKeepsTheOldFile)
{
    const std::string before = "[trainer]\r\nrichtung=1\r\n";
    struct Case {
        std::string what;
        TFileFaults faults;
    };
    const std::vector<Case> cases = {
        {"cut at 0", {.writeLimit = 0}},
        {"cut at 12", {.writeLimit = 12}},
        {"cut before the last byte", {.writeLimit = 34}},
        {"no inode left", {.tempFileError = ENOSPC}},
        {"over quota", {.tempFileError = EDQUOT}},
        // No temporary file allowed: written in place, where the full disk is met first.
        {"temporary file not allowed, no room", {.tempFileError = EACCES, .reserveError = ENOSPC}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, before);
        {
            const TFileFaultsForTest faults(c.faults);
            try {
                TIniFile(path).WriteInteger("trainer", "reihenfolge", 0);
                ADD_FAILURE() << "no error";
            } catch (const EIniFileException &e) {
                EXPECT_EQ(std::string(e.what()), "nach " + path.string() + " kann nicht geschrieben werden");
            }
        }
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(folderEntries(), std::vector<fs::path>{"vokabel.ini"});
    }

    // A folder or a pipe in its place: reading gives the defaults at once, writing fails.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_THROW(TIniFile(path).WriteBool("merkwerk", "dateityp", true), EIniFileException);
    EXPECT_TRUE(fs::is_empty(path));
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(TIniFile(path).ReadInteger("trainer", "richtung", 2), 2);
    EXPECT_THROW(TIniFile(path).WriteBool("merkwerk", "dateityp", true), EIniFileException);
    EXPECT_TRUE(fs::is_fifo(path));
    fs::remove(path);

    // Writable but not readable: replacing it would lose what we cannot see.
    WriteBytes(path, before);
    fs::permissions(path, fs::perms::owner_write);
    fs::permissions(dir.path(), fs::perms::all);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    RunUnprivileged([&]() -> std::string {
        try {
            TIniFile(path).WriteBool("merkwerk", "dateityp", true);
        } catch (const EIniFileException &) {
            return "";
        }
        return "no error";
    });
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(folderEntries(), std::vector<fs::path>{"vokabel.ini"});
}

TEST_F(IniFileTest, WriteFollowsALinkAndKeepsPermissions)
{
    const fs::path real = dir.path() / "real.ini";
    WriteBytes(real, "[s]\r\nk=1\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, path);
    TIniFile(path).WriteInteger("s", "k", 2);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadBytes(real), "[s]\r\nk=2\r\n");
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileTest, RefusedWriteRaisesWithTheFullPathAndChangesNothing)
{
    const std::string before = "[trainer]\r\nrichtung=1\r\n";
    WriteBytes(path, before);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("trainer", "richtung", 2), 1);
    for (std::int32_t value : {1, 0}) { // the same value fails too: the file is read-only
        try {
            ini.WriteInteger("trainer", "richtung", value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const EIniFileException &e) {
            EXPECT_EQ(std::string(e.what()), "nach " + path.string() + " kann nicht geschrieben werden");
        }
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(folderEntries(), std::vector<fs::path>{"vokabel.ini"}); // no temporary file left

    const fs::path gone = dir.path() / "missing" / "vokabel.ini";
    EXPECT_THROW(TIniFile(gone).WriteBool("merkwerk", "dateityp", true), EIniFileException);
    EXPECT_FALSE(fs::exists(gone.parent_path()));
}

// Where the folder may not be written (by its bits, for root too), an existing writable
// settings file is written in place, as an administrator shares a program installed for
// everyone: a root folder 0755 with a settings file 0666. A missing file cannot be made there.
TEST_F(IniFileTest, UnwritableFolderTakesChangesOnlyInAnExistingFile)
{
    struct Case {
        const char *what;
        bool exists;
        fs::perms folder;
        uid_t user; // 0: the test's own user
    };
    const std::vector<Case> cases = {
        {"own file, folder without write bits", true, static_cast<fs::perms>(0555), 0},
        {"no file, folder without write bits", false, static_cast<fs::perms>(0555), 0},
        {"shared file in root's folder, another user", true, static_cast<fs::perms>(0755), 2222},
        {"no file in root's folder, another user", false, static_cast<fs::perms>(0755), 2222},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.user != 0 && !CanBecomeOtherUsers())
            continue; // only root may become another user
        fs::permissions(dir.path(), fs::perms::owner_all);
        fs::remove(path);
        struct stat before {};
        if (c.exists) {
            WriteBytes(path, "[s]\r\nk=1\r\n");
            fs::permissions(path, static_cast<fs::perms>(0666));
            ::stat(path.c_str(), &before);
        }
        fs::permissions(dir.path(), c.folder);
        const auto write = [&]() -> std::string {
            try {
                TIniFile(path).WriteInteger("s", "k", 2);
            } catch (const EIniFileException &e) {
                return e.what();
            }
            return "";
        };
        const std::string problem = c.user != 0 ? AsUser(c.user, c.user, {}, write) : write();
        if (c.exists) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(ReadBytes(path), "[s]\r\nk=2\r\n");
            struct stat after {};
            ::stat(path.c_str(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino); // in place
            EXPECT_EQ(after.st_mode, before.st_mode);
        } else {
            EXPECT_EQ(problem, "nach " + path.string() + " kann nicht geschrieben werden");
            EXPECT_FALSE(fs::exists(path));
        }
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(folderEntries(), c.exists ? std::vector<fs::path>{"vokabel.ini"} : std::vector<fs::path>{});
    }
}

// Installed for the whole system, the program cannot write beside itself: each user's settings
// are their own, and a file an administrator put beside the program is where they start from.
class SystemSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::permissions(dir.path(), fs::perms::all);
        fs::create_directories(exe);
        WriteBytes(exe / "vokabel.ini", kAdmin);
        fs::permissions(exe / "vokabel.ini", static_cast<fs::perms>(0644));
        fs::permissions(exe, static_cast<fs::perms>(0555));
        fs::create_directories(home);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        }
        SetExeDirForTests(exe);
    }
    void TearDown() override
    {
        SetExeDirForTests({});
        fs::permissions(exe, fs::perms::owner_all);
    }

    static constexpr const char *kAdmin =
        "; set by the administrator\r\n[trainer]\r\nrichtung=1\r\nfehler=0\r\n";
    TempDir dir;
    fs::path exe = dir.path() / "exe";
    fs::path home = dir.path() / "home";
    fs::path own = home / "config" / "merkwerk" / "vokabel.ini";
    ScopedEnv configHome{"XDG_CONFIG_HOME", (home / "config").string()};
};

TEST(SettingsPlace, BesideTheExecutableOnlyWhereItsFolderIsWritableAndNoSystemFolder)
{
    TempDir dir;
    ScopedEnv configHome{"XDG_CONFIG_HOME", "/home/u/.cfg"};
    const fs::path own = "/home/u/.cfg/merkwerk/vokabel.ini";
    struct Case {
        fs::path exeDir;
        fs::path settings;
        fs::path defaults;
    };
    // /usr/bin is writable for root, and still no place for settings.
    const std::vector<Case> cases = {
        {dir.path(), dir.path() / "vokabel.ini", {}},
        {"/usr/bin", own, "/usr/bin/vokabel.ini"},
        {"/usr/lib/merkwerk", own, "/usr/lib/merkwerk/vokabel.ini"},
        {"/usr", own, "/usr/vokabel.ini"},
        {dir.path() / "gone", own, dir.path() / "gone" / "vokabel.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exeDir);
        SetExeDirForTests(c.exeDir);
        EXPECT_EQ(SettingsFileName(), c.settings);
        EXPECT_EQ(SettingsDefaultsFor(SettingsFileName()), c.defaults);
        // Only the user's own file starts from the defaults.
        EXPECT_EQ(SettingsDefaultsFor(dir.path() / "other.ini"), fs::path());
    }
    SetExeDirForTests({});
}

TEST_F(SystemSettingsTest, AFolderTheUserCannotWriteSendsTheSettingsHome)
{
    RunUnprivileged([&]() -> std::string {
        if (SettingsFileName() != own)
            return "settings at " + SettingsFileName().string();
        // Read: the administrator's values, then the defaults; nothing is made.
        if (TIniFile(SettingsFileName()).ReadInteger("trainer", "richtung", 2) != 1 ||
            TIniFile(SettingsFileName()).ReadBool("trainer", "fehler", true) ||
            TIniFile(SettingsFileName()).ReadInteger("trainer", "reihenfolge", 0) != 0 ||
            fs::exists(home / "config"))
            return "reading did not start from the administrator's file, or made something";
        // The first write starts the own file from the administrator's text, in private folders.
        TIniFile(SettingsFileName()).WriteBool("merkwerk", "dateityp", false);
        if (ReadBytes(own) != std::string(kAdmin) + "[merkwerk]\r\ndateityp=0\r\n")
            return "own file holds " + ReadBytes(own);
        for (const fs::path &f : {home / "config", home / "config" / "merkwerk"}) {
            if ((fs::status(f).permissions() & fs::perms::all) != fs::perms::owner_all)
                return f.string() + " is not private";
        }
        // From now on the own file alone counts.
        TIniFile(SettingsFileName()).WriteInteger("trainer", "richtung", 0);
        if (TIniFile(SettingsFileName()).ReadInteger("trainer", "richtung", 2) != 0 ||
            !TIniFile(SettingsFileName()).ReadBool("trainer", "bemerkung", true))
            return "own file not read";
        return "";
    });
    EXPECT_EQ(ReadBytes(exe / "vokabel.ini"), kAdmin);
    EXPECT_EQ(ReadBytes(own), "; set by the administrator\r\n[trainer]\r\nrichtung=0\r\nfehler=0\r\n"
                              "[merkwerk]\r\ndateityp=0\r\n");
}

TEST_F(SystemSettingsTest, WithoutAnAdministratorsFileTheOwnFileStartsEmpty)
{
    fs::permissions(exe, fs::perms::owner_all);
    fs::remove(exe / "vokabel.ini");
    fs::permissions(exe, static_cast<fs::perms>(0555));
    RunUnprivileged([&]() -> std::string {
        if (TIniFile(SettingsFileName()).ReadInteger("trainer", "richtung", 2) != 2)
            return "not the default";
        TIniFile(SettingsFileName()).WriteInteger("trainer", "richtung", 1);
        return ReadBytes(own) == "[trainer]\r\nrichtung=1\r\n" ? "" : "own file holds " + ReadBytes(own);
    });
}

TEST_F(SystemSettingsTest, AnUnwritableHomeFailsWithTheOwnPathAndLeavesNoFolder)
{
    fs::permissions(home, static_cast<fs::perms>(0555));
    RunUnprivileged([&]() -> std::string {
        try {
            TIniFile(SettingsFileName()).WriteBool("edit", "leerzeichen", false);
        } catch (const EIniFileException &e) {
            const std::string expected = "nach " + own.string() + " kann nicht geschrieben werden";
            return e.what() == expected ? "" : e.what();
        }
        return "no error";
    });
    EXPECT_FALSE(fs::exists(home / "config"));

    // The folders could be made, the file then not be written (a full disk): none stays.
    fs::permissions(home, fs::perms::all);
    RunUnprivileged([&]() -> std::string {
        const TFileFaultsForTest fullDisk({.writeLimit = 3});
        try {
            TIniFile(SettingsFileName()).WriteBool("edit", "leerzeichen", false);
        } catch (const EIniFileException &) {
            return "";
        }
        return "no error";
    });
    EXPECT_TRUE(fs::is_empty(home));
}

} // namespace
