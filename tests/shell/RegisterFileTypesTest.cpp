// Registering and removing the lesson file binding: the registry keys, and their mirror in
// the desktop's files. XDG_DATA_HOME, XDG_CONFIG_HOME and PATH point into a temporary folder;
// PATH holds stand-ins for the desktop's cache tools that log their calls.

#include "ScopedEnv.h"
#include "TestFiles.h"

#include "files/SafeWrite.h"
#include "files/TestFaults.h"
#include "platform/DesktopBinding.h"
#include "platform/Registry.h"
#include "shell/RegisterFileTypes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RegisterFileTypesTest : public ::testing::Test {
protected:
    // Makes just the tool folder. The data and config folders stay missing on purpose, because
    // several tests check whether the program creates them or leaves them alone.
    void SetUp() override
    {
        fs::create_directories(bin);
        for (const char *tool : {"update-mime-database", "update-desktop-database"}) {
            WriteBytes(bin / tool,
                       "#!/bin/sh\necho \"" + std::string(tool) + " $1\" >> '" + log.string() + "'\n");
            fs::permissions(bin / tool, fs::perms::owner_all);
        }
    }

    // The default value of a key below HKEY_CLASSES_ROOT, or "<none>" when the key is missing.
    static std::string valueOf(const std::string &subKey)
    {
        TRegistry reg;
        const auto key = reg.OpenKey(HKEY_CLASSES_ROOT, subKey, RegAccess::Read);
        if (!key)
            return "<none>";
        // Tells a key that exists without a default value from a missing one. A key that came into
        // being just as the parent of another, such as lek_file\shell\open, reads as "<no value>".
        const std::string value = reg.ReadStringValue(*key, "").value_or("<no value>");
        reg.CloseKey(*key);
        return value;
    }

    // Adds a key as another program might, with the default value "foreign". Missing parents are
    // made along the way: adding .txt\ShellNew also creates .txt, without a value. The assertion
    // needs a void function, and its failure ends this helper but not the calling test.
    static void addKey(const std::string &subKey)
    {
        TRegistry reg;
        const auto key = reg.CreateKey(HKEY_CLASSES_ROOT, subKey);
        ASSERT_TRUE(key && reg.SetStringValue(*key, "", "foreign"));
    }

    std::string toolCalls() const { return fs::exists(log) ? ReadBytes(log) : ""; }

    // Every file below the temporary folder with its bytes, inode and modification time.
    std::map<fs::path, std::tuple<std::string, ino_t, long long>> snapshot() const
    {
        // The inode shows a file replaced by an identical copy, and the time shows one rewritten
        // in place, so equal snapshots mean more than equal bytes. Seconds and nanoseconds become
        // one number: 2 s and 5 ns give 2000000005. Folders and pipes are left out; reading a pipe
        // without a writer would block.
        std::map<fs::path, std::tuple<std::string, ino_t, long long>> out;
        for (const auto &e : fs::recursive_directory_iterator(dir.path())) {
            struct stat st {};
            if (e.is_regular_file() && ::stat(e.path().c_str(), &st) == 0)
                out[e.path()] = {ReadBytes(e.path()), st.st_ino,
                                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return out;
    }

    // The order of the members matters: they are initialised from top to bottom, the paths are
    // built from dir, and the environment variables at the end take their values from those paths.
    TempDir dir;
    fs::path data = dir.path() / "data";
    fs::path config = dir.path() / "config";
    fs::path bin = dir.path() / "bin";
    fs::path log = dir.path() / "tools.log";
    fs::path store = data / "merkwerk" / "registry.reg";
    fs::path mimePackage = data / "mime" / "packages" / "merkwerk-lektion.xml";
    fs::path desktopEntry = data / "applications" / "merkwerk-lektion.desktop";
    fs::path icon =
        data / "icons" / "hicolor" / "scalable" / "mimetypes" / "application-x-merkwerk-lektion.svg";
    fs::path mimeapps = config / "mimeapps.list";
    ScopedEnv dataHome{"XDG_DATA_HOME", data.string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.string()};
    ScopedEnv path{"PATH", bin.string()};
};

// Five keys get a default value. The sixth one checked, shell\open, exists as the parent of
// command and stays without a value. The program path contains a space, which is why the command
// must put quotes around it.
TEST_F(RegisterFileTypesTest, FirstRegistrationWritesTheFiveKeys)
{
    RegisterFileType("/opt/merk werk/merkwerk");
    EXPECT_EQ(valueOf(".lek"), "lek_file");
    EXPECT_EQ(valueOf("lek_file"), "Lektionsdatei");
    EXPECT_EQ(valueOf("lek_file\\DefaultIcon"), "/opt/merk werk/merkwerk");
    EXPECT_EQ(valueOf("lek_file\\shell"), "open");
    EXPECT_EQ(valueOf("lek_file\\shell\\open"), "<no value>");
    EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"), "\"/opt/merk werk/merkwerk\" \"%1\"");
}

// Registering again overwrites the program's own values inside the existing tree instead of
// clearing the tree first, so a print verb added by someone else survives.
TEST_F(RegisterFileTypesTest, SecondRegistrationPointsAtTheNewPathAndKeepsTheRest)
{
    RegisterFileType("/old/merkwerk");
    addKey("lek_file\\shell\\print");
    RegisterFileType("/new/place/merkwerk");
    EXPECT_EQ(valueOf(".lek"), "lek_file");
    EXPECT_EQ(valueOf("lek_file\\DefaultIcon"), "/new/place/merkwerk");
    EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"), "\"/new/place/merkwerk\" \"%1\"");
    EXPECT_EQ(valueOf("lek_file\\shell\\print"), "foreign");
}

// Removal must take whole trees, since a key with subkeys from other programs would otherwise stay
// behind. The added keys lie up to four levels below lek_file, and .txt stands beside the two
// trees to show that the deletion stops at them.
TEST_F(RegisterFileTypesTest, UnregisterRemovesBothTreesWithForeignSubkeys)
{
    RegisterFileType("/opt/merkwerk");
    addKey(".lek\\OpenWithProgids");
    addKey("lek_file\\shell\\open\\ddeexec\\topic");
    addKey("lek_file\\shell\\print\\command");
    addKey("lek_file\\Zz\\a\\b\\c");
    addKey(".txt\\ShellNew");
    UnregisterFileType();
    EXPECT_EQ(valueOf(".lek"), "<none>");
    EXPECT_EQ(valueOf("lek_file"), "<none>");
    EXPECT_EQ(valueOf(".txt\\ShellNew"), "foreign");
    // Comparing the whole store also catches leftovers that valueOf was not asked about. The .txt
    // block is empty because addKey set a value on ShellNew alone.
    EXPECT_EQ(ReadBytes(store), "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.txt]\r\n\r\n"
                                "[HKEY_CLASSES_ROOT\\.txt\\ShellNew]\r\n@=\"foreign\"\r\n\r\n");
}

TEST_F(RegisterFileTypesTest, UnregisterWithNothingThereTouchesNothing)
{
    UnregisterFileType();
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(config));
    EXPECT_EQ(toolCalls(), "");
}

// Each case blocks the store in another way. Since the store is written before the desktop files,
// a failure there must end the registration with an exception before a desktop file or a cache
// tool is touched.
TEST_F(RegisterFileTypesTest, UnwritableStoreFailsAtTheFirstStepWritingNothing)
{
    struct Case {
        const char *what;
        void (*prepare)(const fs::path &store);
        // Cases that spoil the file system itself leave this at its default; the others inject the
        // fault into the writing code.
        TFileFaults faults = {};
    };
    const std::vector<Case> cases = {
        {"store folder is a file",
         [](const fs::path &s) {
             // Two levels above the store is the data folder. The next line puts an ordinary file
             // where the store's own folder would have to be.
             fs::create_directories(s.parent_path().parent_path());
             WriteBytes(s.parent_path(), "");
         }},
        {"read-only store",
         [](const fs::path &s) {
             fs::create_directories(s.parent_path());
             WriteBytes(s, "REGEDIT4\r\n\r\n");
             fs::permissions(s, fs::perms::owner_read);
         }},
        {"store is a folder", [](const fs::path &s) { fs::create_directories(s); }},
        {"store is a pipe",
         [](const fs::path &s) {
             fs::create_directories(s.parent_path());
             ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
         }},
        {"store folder missing, write cut at once", [](const fs::path &) {}, {.writeLimit = 0}},
        {"write cut after 20 bytes",
         [](const fs::path &s) {
             // The old content has to be longer than the limit to make the cut visible. The header
             // and its blank line take 12 bytes, so 20 bytes end inside the first key line, after
             // "[HKEY_CL". Had the store been overwritten in place, that stump would be all that
             // is left.
             fs::create_directories(s.parent_path());
             WriteBytes(s, "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\fremd]\r\n@=\"x\"\r\n\r\n");
         },
         {.writeLimit = 20}},
        {"full disk",
         [](const fs::path &s) {
             fs::create_directories(s.parent_path());
             WriteBytes(s, "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\fremd]\r\n@=\"x\"\r\n\r\n");
         },
         {.tempFileError = ENOSPC}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty place, as the previous one may have left a pipe, a folder
        // or a plain file under the store's name.
        fs::remove_all(data);
        c.prepare(store);
        const auto before = snapshot();
        {
            // The faults are confined to this block, so that neither the comparison below nor the
            // preparation of the next case runs into them.
            const TFileFaultsForTest faults(c.faults);
            try {
                RegisterFileType("/opt/merkwerk");
                ADD_FAILURE() << "no error";
            } catch (const ERegistryException &e) {
                EXPECT_EQ(std::string(e.what()), "Konnte Daten für '' nicht setzen");
            }
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(toolCalls(), "");
        if (fs::exists(data))
            fs::permissions(data, fs::perms::owner_all);
        if (fs::is_regular_file(store))
            fs::permissions(store, fs::perms::owner_all);
    }
}

TEST_F(RegisterFileTypesTest, DesktopFilesFollowTheBinding)
{
    fs::create_directories(config);
    WriteBytes(mimeapps, "[Default Applications]\ntext/plain=editor.desktop;\n\n[Added Associations]\n"
                         "text/plain=other.desktop;\n");
    // Holds the characters that need care inside a quoted Exec argument, namely the double quote,
    // dollar, backtick and backslash, plus a space, which the quotes alone take care of.
    const std::string exe = "/opt/a b/\"q\"/$x`\\merkwerk";
    RegisterFileType(exe);

    const std::string package = ReadBytes(mimePackage);
    EXPECT_NE(package.find("<mime-type type=\"application/x-merkwerk-lektion\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>Lektionsdatei</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.lek\"/>"), std::string::npos);
    EXPECT_TRUE(fs::exists(icon));
    const std::string entry = ReadBytes(desktopEntry);
    // Two layers of escaping add up here. The quoting rule puts a backslash before a quote,
    // dollar, backtick or backslash, and the string rule of desktop files then doubles each
    // backslash. So a quote ends up behind two backslashes, and a single backslash in the path
    // becomes four.
    EXPECT_NE(entry.find("\nExec=\"/opt/a b/\\\\\"q\\\\\"/\\\\$x\\\\`\\\\\\\\merkwerk\" %f\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-merkwerk-lektion;\n"), std::string::npos);
    // The new line goes to the end of the existing section, before the blank line that closes it.
    // The other program's default and the section after it keep their bytes.
    EXPECT_EQ(ReadBytes(mimeapps), "[Default Applications]\ntext/plain=editor.desktop;\n"
                                   "application/x-merkwerk-lektion=merkwerk-lektion.desktop;\n\n"
                                   "[Added Associations]\ntext/plain=other.desktop;\n");
    // The MIME tool comes first and gets the mime folder itself, not its packages subfolder; the
    // desktop tool gets the applications folder.
    const std::string refreshed = "update-mime-database " + (data / "mime").string() + "\n" +
                                  "update-desktop-database " + (data / "applications").string() + "\n";
    EXPECT_EQ(toolCalls(), refreshed);

    // A start with the binding in place changes no file and starts no program.
    const auto before = snapshot();
    RegisterFileType(exe);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(toolCalls(), refreshed);

    UnregisterFileType();
    EXPECT_FALSE(fs::exists(mimePackage));
    EXPECT_FALSE(fs::exists(desktopEntry));
    EXPECT_FALSE(fs::exists(icon));
    // Just the program's own line is gone, so the list is back to the bytes it had before the
    // registration.
    EXPECT_EQ(ReadBytes(mimeapps), "[Default Applications]\ntext/plain=editor.desktop;\n\n"
                                   "[Added Associations]\ntext/plain=other.desktop;\n");
    // The second copy comes from the removal, which refreshes both caches in the same order. The
    // repeated registration in between added nothing.
    EXPECT_EQ(toolCalls(), refreshed + refreshed);
}

// In an Exec line a percent sign starts a field code, so such a path is replaced by a link below
// the data folder, and the entry names the link. Registering a path without a percent sign takes
// the link away again.
TEST_F(RegisterFileTypesTest, PercentInThePathGoesThroughALink)
{
    const fs::path link = data / "merkwerk" / "merkwerk";
    RegisterFileType("/opt/100%/merkwerk");
    EXPECT_EQ(fs::read_symlink(link), "/opt/100%/merkwerk");
    EXPECT_NE(ReadBytes(desktopEntry).find("\nExec=" + DesktopExecArgument(link.string()) + " %f\n"),
              std::string::npos);
    RegisterFileType("/opt/merkwerk");
    // Asks for the state of the link itself. A plain exists call follows the link, and as its
    // target is not there either, it would report false even if the link had stayed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_NE(ReadBytes(desktopEntry).find("\nExec=\"/opt/merkwerk\" %f\n"), std::string::npos);
}

TEST_F(RegisterFileTypesTest, MirrorCreatesMimeappsWhenMissing)
{
    RegisterFileType("/opt/merkwerk");
    EXPECT_EQ(ReadBytes(mimeapps),
              "[Default Applications]\napplication/x-merkwerk-lektion=merkwerk-lektion.desktop;\n");
    UnregisterFileType();
    EXPECT_FALSE(fs::exists(mimeapps)); // made by the program alone, so taken away again
}

// A desktop file that cannot be written is reported, and what was there stays byte for byte,
// without a temporary file: a write cut after some bytes, a full disk.
TEST_F(RegisterFileTypesTest, FailedDesktopWritesKeepTheOldFiles)
{
    RegisterFileType("/opt/merkwerk");
    const std::string foreign = "[Default Applications]\ntext/plain=editor.desktop;\n";
    // The three rounds cut the write at once, cut it after 30 bytes, and fail the temporary file
    // with a full disk. In each round the entry and the package are missing and mimeapps.list
    // lacks the program's line, so the mirror has something to write; the icon is still in place.
    for (const int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        WriteBytes(mimeapps, foreign);
        fs::remove(desktopEntry);
        fs::remove(mimePackage);
        const auto before = snapshot();
        {
            const TFileFaultsForTest faults(step == 0   ? TFileFaults{.writeLimit = 0}
                                            : step == 1 ? TFileFaults{.writeLimit = 30}
                                                        : TFileFaults{.tempFileError = ENOSPC});
            // Called directly, the mirror reports failure by its return value. RegisterFileType
            // turns the same failure into an exception.
            EXPECT_EQ(MirrorLekBinding(), TMirror::Failed);
        }
        EXPECT_EQ(snapshot(), before);
        // A leftover temporary file would show by a leading dot in its name. The snapshot covers
        // regular files alone, so this loop looks at the names of folders and links as well.
        for (const auto &e : fs::recursive_directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
    EXPECT_EQ(MirrorLekBinding(), TMirror::Changed); // the next call tries again
    EXPECT_TRUE(fs::exists(desktopEntry));
}

// Every entry below the two XDG folders: folders, links and files with their bytes.
std::map<std::string, std::string> xdgTree(const fs::path &data, const fs::path &config)
{
    // Unlike snapshot, this records folders and links but no inodes or times, because a list that
    // was edited and restored is a new file with the old bytes. A missing root gets its own mark,
    // so that a folder left behind empty does not pass for one that was never made.
    std::map<std::string, std::string> out;
    for (const fs::path &root : {data, config}) {
        if (!fs::exists(root)) {
            out[root.string()] = "<missing>";
            continue;
        }
        for (const auto &e : fs::recursive_directory_iterator(root)) {
            // Links are tested first, because the folder test follows them. A link to a missing
            // program would otherwise fall through to the last branch and be read as a file.
            if (e.is_symlink())
                out[e.path().string()] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_directory())
                out[e.path().string()] = "<folder>";
            else
                out[e.path().string()] = ReadBytes(e.path());
        }
    }
    return out;
}

// Switching the binding on and off leaves the XDG folders as they were, byte for byte: what
// the program made (files, folders, a mimeapps.list of its own, the store) goes again, and
// what was there before stays.
TEST_F(RegisterFileTypesTest, OnAndOffLeavesNoLitter)
{
    struct Case {
        const char *what;
        void (*prepare)(const fs::path &data, const fs::path &config);
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const fs::path &, const fs::path &) {}},
        {"empty XDG folders",
         [](const fs::path &d, const fs::path &c) {
             fs::create_directories(d);
             fs::create_directories(c);
         }},
        {"other programs' files",
         [](const fs::path &d, const fs::path &c) {
             fs::create_directories(d / "applications");
             WriteBytes(d / "applications" / "editor.desktop", "[Desktop Entry]\nName=Editor\n");
             fs::create_directories(d / "icons" / "hicolor");
             fs::create_directories(c);
             WriteBytes(c / "mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop;\n");
         }},
        {"an empty mimeapps.list section of its own",
         [](const fs::path &, const fs::path &c) {
             // After removal this list looks just like one the program made for itself: a heading
             // with nothing below. It must stay because it was there before, so emptiness alone
             // cannot decide whether the file is deleted.
             fs::create_directories(c);
             WriteBytes(c / "mimeapps.list", "[Default Applications]\n");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::remove_all(config);
        c.prepare(data, config);
        const auto before = xdgTree(data, config);
        // The second path contains a percent sign and so takes the way through the link, which has
        // to disappear as well, together with its folder.
        for (const char *exe : {"/opt/merkwerk", "/opt/100%/merkwerk"}) {
            RegisterFileType(exe);
            // Without this check a registration that did nothing would pass, since the tree would
            // equal the earlier one anyway.
            ASSERT_TRUE(fs::exists(desktopEntry));
            UnregisterFileType();
            EXPECT_EQ(xdgTree(data, config), before) << exe;
        }
    }
}

// With the real update-mime-database, the database it builds in a mime folder the program
// made goes with the folder.
TEST_F(RegisterFileTypesTest, OnAndOffWithTheRealMimeDatabaseLeavesNoLitter)
{
    if (!fs::exists("/usr/bin/update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed";
    ScopedEnv realPath{"PATH", "/usr/bin:/bin"};
    // The data folder exists beforehand and therefore has to stay, but empty: the generated cache
    // files must go along with the mime folder.
    fs::create_directories(data);
    RegisterFileType("/opt/merkwerk");
    ASSERT_TRUE(fs::exists(data / "mime" / "mime.cache"));
    UnregisterFileType();
    EXPECT_TRUE(fs::is_empty(data));
}

// A path a desktop entry cannot hold as it is goes through the link, which points at the
// executable; the registry keeps the path itself. A plain UTF-8 path is named directly.
TEST_F(RegisterFileTypesTest, PathsAnEntryCannotHoldGoThroughTheLink)
{
    const fs::path link = data / "merkwerk" / "merkwerk";
    // Three kinds of path are gathered here: bytes that are not valid UTF-8 (a lone FF, Latin-1
    // letters, the overlong C0 AF), control characters (tab, line breaks, DEL, and C2 85, which is
    // U+0085), and the percent sign. One literal is split before its "e" because a hex escape
    // would otherwise swallow that letter as another digit.
    const std::vector<std::string> throughLink = {
        "/opt/kaputt\xFF/merkwerk",
        "/opt/latin1 gr\xFC\xDF"
        "e/merkwerk",
        "/opt/tab\there/merkwerk",
        "/opt/line\nbreak/merkwerk",
        "/opt/cr\r/merkwerk",
        "/opt/del\x7F/merkwerk",
        "/opt/nel\xC2\x85/merkwerk",
        "/opt/overlong\xC0\xAF/merkwerk",
        "/opt/50%/merkwerk",
    };
    for (const auto &exe : throughLink) {
        SCOPED_TRACE(::testing::PrintToString(exe));
        RegisterFileType(exe);
        EXPECT_EQ(valueOf("lek_file\\DefaultIcon"), exe);
        EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"), "\"" + exe + "\" \"%1\"");
        EXPECT_EQ(fs::read_symlink(link), exe);
        const std::string entry = ReadBytes(desktopEntry);
        EXPECT_NE(entry.find("\nExec=\"" + link.string() + "\" %f\n"), std::string::npos) << entry;
        // No control byte except the line break may reach the entry. The cast is needed because
        // char may be signed, and bytes from 0x80 up in a UTF-8 path would then count as negative
        // and fail the comparison.
        for (const char c : entry)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << entry;
    }
    RegisterFileType("/opt/gr\xC3\xBC\xC3\x9F"
                     "e/merkwerk");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_NE(ReadBytes(desktopEntry)
                  .find("\nExec=\"/opt/gr\xC3\xBC\xC3\x9F"
                        "e/merkwerk\" %f\n"),
              std::string::npos);
}

// The cache tools' output goes nowhere, and their failure stays silent.
TEST_F(RegisterFileTypesTest, ToolOutputIsNotOurs)
{
    for (const char *tool : {"update-mime-database", "update-desktop-database"}) {
        WriteBytes(bin / tool, "#!/bin/sh\necho out; echo \"" + std::string(tool) + " klagt\" >&2; exit 3\n");
        fs::permissions(bin / tool, fs::perms::owner_all);
    }
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // The capture redirects the process's file descriptors, so output inherited by a child process
    // would be caught too. An exception raised by the tools' exit code would fail the test as
    // well.
    RegisterFileType("/opt/merkwerk");
    UnregisterFileType();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A binding the desktop cannot take is reported as the registration's error; the
// default-application line never names a desktop entry that is not there, and no folder made
// for a file that failed is left: an applications folder without write bits (read-only for
// root too), a data folder whose path leaves no room for the files below it.
TEST_F(RegisterFileTypesTest, HalfMadeBindingIsReportedAndLeavesNoFolder)
{
    const std::string foreign = "[Default Applications]\ntext/plain=editor.desktop;\n";
    // Data folders of 4,060 and 4,064 characters: the store still fits below them, the desktop
    // files do not; at 4,064 not even the icon's folder does.
    const auto longPath = [&](std::size_t length) {
        // Adds components until the path has exactly the wanted length. Each round adds a slash
        // and at most 200 letters, which stays below the usual limit of 255 bytes for a name. With
        // 3,900 characters reached and 4,060 wanted, the last component gets 159 letters: 3,900 +
        // 1 + 159 = 4,060.
        fs::path p = dir.path();
        while (p.string().size() < length)
            p /= std::string(std::min<std::size_t>(length - p.string().size() - 1, 200), 'd');
        return p;
    };
    // Linux takes paths of up to 4,095 bytes. The store adds 22, giving 4,082 and 4,086, which
    // both fit. The icon's folder adds 33: 4,093 still fits, 4,097 does not. So the first length
    // lets folders be made that must be cleared away after the failure, while the second already
    // fails at making them.
    const fs::path longData = longPath(4060);
    const fs::path longerData = longPath(4064);
    struct Case {
        const char *what;
        fs::path data;
        std::function<void()> prepare;
        std::vector<std::string> left; // what is below the data folder afterwards
    };
    const std::vector<Case> cases = {
        {"applications folder without write bits",
         data,
         [&] {
             fs::create_directories(data / "applications");
             fs::permissions(data / "applications", static_cast<fs::perms>(0555));
         },
         {"applications", "icons", "icons/hicolor", "icons/hicolor/scalable",
          "icons/hicolor/scalable/mimetypes",
          "icons/hicolor/scalable/mimetypes/application-x-merkwerk-lektion.svg", "merkwerk",
          "merkwerk/registry.reg", "mime", "mime/packages", "mime/packages/merkwerk-lektion.xml"}},
        {"data folder path of 4,060 characters",
         longData,
         [&] { fs::create_directories(longData); },
         {"merkwerk", "merkwerk/registry.reg"}},
        {"data folder path of 4,064 characters",
         longerData,
         [&] { fs::create_directories(longerData); },
         {"merkwerk", "merkwerk/registry.reg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Points the program at this case's data folder until the end of the round, so valueOf
        // below reads the store from the same place.
        ScopedEnv dataHere{"XDG_DATA_HOME", c.data.string()};
        fs::create_directories(config);
        WriteBytes(mimeapps, foreign);
        c.prepare();
        try {
            RegisterFileType("/opt/merkwerk");
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(std::string(e.what()), "Konnte Daten für '' nicht setzen");
        }
        EXPECT_EQ(valueOf("lek_file\\shell\\open\\command"),
                  "\"/opt/merkwerk\" \"%1\""); // the keys are written
        // The list keeps its old bytes because the desktop entry is missing. In the first case the
        // package and the icon were written and do stay, as the expected list shows.
        EXPECT_EQ(ReadBytes(mimeapps), foreign);
        std::vector<std::string> left;
        for (const auto &e : fs::recursive_directory_iterator(c.data))
            left.push_back(fs::relative(e.path(), c.data).string());
        // Directory iteration has no defined order, so the names are sorted to match the sorted
        // lists in the cases.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        std::error_code ec;
        // Gives the folder its write bits back so that its content can be removed. The error code
        // absorbs the cases in which this folder does not exist.
        fs::permissions(data / "applications", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(data);
        fs::remove_all(config);
    }
}

// A mimeapps.list that is there but cannot be read (no read permission, a pipe) is left as it
// is: replacing it would lose other programs' associations.
TEST_F(RegisterFileTypesTest, UnreadableMimeappsIsLeftAlone)
{
    // Opening a pipe for reading normally waits for a writer, so the registration has to notice
    // the file type instead of just trying to read. That it returns without an exception is part
    // of what is tested.
    fs::create_directories(config);
    ASSERT_EQ(::mkfifo(mimeapps.c_str(), 0600), 0);
    RegisterFileType("/opt/merkwerk");
    EXPECT_TRUE(fs::is_fifo(mimeapps));
    fs::remove(mimeapps);

    const std::string before = "[Default Applications]\ntext/plain=editor.desktop;\n";
    WriteBytes(mimeapps, before);
    // The content is written first, then the read bit goes and the file changes owner. Giving a
    // file to another user needs privileges, so the test stops here when run without them.
    fs::permissions(mimeapps, fs::perms::owner_write);
    ASSERT_EQ(::chown(mimeapps.c_str(), 65534, 65534), 0);
    // Everything else is open to the unprivileged user that runs the program below.
    fs::permissions(dir.path(), fs::perms::all);
    // Leaves out mimeapps.list, whose missing read permission is the point of the test, and links,
    // because setting permissions through a link would change its target.
    for (const fs::path &p : fs::recursive_directory_iterator(dir.path())) {
        if (p != mimeapps && !fs::is_symlink(p))
            fs::permissions(p, fs::is_directory(p) ? fs::perms::all : static_cast<fs::perms>(0666));
    }
    // Runs without privileges because root could read the list in spite of its mode. Removal and a
    // registration under a new path both have a reason to edit the list, and neither may do so.
    RunUnprivileged([&]() -> std::string {
        UnregisterFileType();
        RegisterFileType("/opt/anders/merkwerk");
        return "";
    });
    fs::permissions(mimeapps, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(mimeapps), before);
}

// Installed by the package, the type and the desktop entry are the system's: the switch then
// only names the system's entry as the user's default, and makes no second entry or type.
TEST_F(RegisterFileTypesTest, ASystemBindingOfThisProgramIsNotDoubled)
{
    // The program file and the command on the PATH have different names and are joined by a link.
    // An entry that says just "merkwerk" is recognised only if the name is looked up on the PATH
    // and the link is followed to the file being registered.
    const fs::path system = dir.path() / "system";
    const fs::path program = dir.path() / "lib" / "Merkwerk";
    fs::create_directories(program.parent_path());
    WriteBytes(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    fs::create_symlink(program, bin / "merkwerk"); // merkwerk on the PATH
    const std::string package =
        "<mime-type type=\"application/x-merkwerk-lektion\"><glob pattern=\"*.lek\"/>";
    const std::string mimeLine = "MimeType=application/x-merkwerk-lektion;\n";
    // The first of the two folders does not exist, so the search has to carry on to the second.
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (dir.path() / "elsewhere").string() + ":" + system.string()};

    struct Case {
        const char *what;
        std::string entry;
        bool withPackage;
        bool bySystem;
    };
    // The system's binding counts when three things come together: an Exec line that leads to this
    // program, the MIME type inside the [Desktop Entry] group, and a package that defines the
    // type. Each of the last four cases breaks one of them. The last case must stay last, because
    // its entry is used again after the loop.
    const std::vector<Case> cases = {
        {"entry by name on the PATH", "[Desktop Entry]\nExec=merkwerk %f\n" + mimeLine, true, true},
        {"entry by path, quoted", "[Desktop Entry]\nExec=\"" + program.string() + "\" %f\n" + mimeLine, true,
         true},
        {"another program's entry", "[Desktop Entry]\nExec=/usr/bin/true %f\n" + mimeLine, true, false},
        {"an entry for other types", "[Desktop Entry]\nExec=merkwerk %f\nMimeType=text/plain;\n", true,
         false},
        {"the type in another group", "[Desktop Entry]\nExec=merkwerk %f\n[Desktop Action x]\n" + mimeLine,
         true, false},
        {"no MIME package", "[Desktop Entry]\nExec=merkwerk %f\n" + mimeLine, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(system);
        fs::create_directories(system / "applications");
        fs::create_directories(system / "mime" / "packages");
        WriteBytes(system / "applications" / "merkwerk.desktop", c.entry);
        if (c.withPackage)
            WriteBytes(system / "mime" / "packages" / "merkwerk.xml", package);

        RegisterFileType(program.string());
        // With a system binding none of the three per-user files is made; otherwise all three are.
        // In both situations mimeapps.list gets one line, which differs in the entry it names.
        EXPECT_EQ(fs::exists(mimePackage), !c.bySystem);
        EXPECT_EQ(fs::exists(desktopEntry), !c.bySystem);
        EXPECT_EQ(fs::exists(icon), !c.bySystem);
        EXPECT_EQ(ReadBytes(mimeapps),
                  std::string("[Default Applications]\napplication/x-merkwerk-lektion=") +
                      (c.bySystem ? "merkwerk.desktop" : "merkwerk-lektion.desktop") + ";\n");
        UnregisterFileType();
        EXPECT_FALSE(fs::exists(mimeapps));
        EXPECT_FALSE(fs::exists(data / "mime"));
        EXPECT_FALSE(fs::exists(data / "applications"));
    }

    // A binding made before the package came goes over to the system's at the next start.
    fs::remove(system / "mime" / "packages" / "merkwerk.xml");
    // The last case left a fitting system entry without a package, so this registration still
    // makes the per-user files. Once the package is added, the mirror removes them and switches
    // the default to the system's entry, and a further call finds nothing left to change.
    RegisterFileType(program.string());
    ASSERT_TRUE(fs::exists(desktopEntry));
    WriteBytes(system / "mime" / "packages" / "merkwerk.xml", package);
    EXPECT_EQ(MirrorLekBinding(), TMirror::Changed);
    EXPECT_FALSE(fs::exists(mimePackage));
    EXPECT_FALSE(fs::exists(desktopEntry));
    EXPECT_FALSE(fs::exists(icon));
    EXPECT_EQ(ReadBytes(mimeapps),
              "[Default Applications]\napplication/x-merkwerk-lektion=merkwerk.desktop;\n");
    EXPECT_EQ(MirrorLekBinding(), TMirror::Unchanged);
}

// The package installs the lesson file's icon that the mirror writes for a per-user binding:
// one picture, wherever the type comes from.
TEST_F(RegisterFileTypesTest, ThePackagesTypeIconIsTheMirrorsIcon)
{
    RegisterFileType("/opt/merkwerk");
    EXPECT_EQ(ReadBytes(icon), ReadBytes(fs::path(MERKWERK_DIST_DIR) / "application-x-merkwerk-lektion.svg"));
}

// The argument is put in quotes even when nothing in it needs them. A percent sign is doubled, so
// /50%/x becomes /50%%/x, and a single backslash becomes four. Apostrophes, semicolons and the
// shell's other operators stay as they are, since the quotes already cover them.
TEST(DesktopExecArgument, QuotesByTheDesktopEntryRules)
{
    struct Case {
        const char *arg;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"/usr/bin/merkwerk", "\"/usr/bin/merkwerk\""},
        {"/a b/c", "\"/a b/c\""},
        {"/50%/x", "\"/50%%/x\""},
        {"/\"q\"", "\"/\\\\\"q\\\\\"\""},
        {"/$HOME", "\"/\\\\$HOME\""},
        {"/`x`", "\"/\\\\`x\\\\`\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/it's;&|<>", "\"/it's;&|<>\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopExecArgument(c.arg), c.expected) << c.arg;
}

} // namespace
