// Saving never destroys the previous file: failures injected after a chosen number of bytes,
// permission bits, symbolic links, files and folders that may not be written.

#include "lessons/Errors.h"
#include "lessons/Lessons.h"
#include "lessons/TextFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class WriteLimit {
public:
    explicit WriteLimit(std::size_t bytes) { SetTextFileWriteLimitForTest(bytes); }
    ~WriteLimit() { SetTextFileWriteLimitForTest(std::nullopt); }
};

TLessons TwoLessons()
{
    TLessons set;
    set.SetText("Tiere\r\nHund^dog^\r\nB\xE4r^bear^\r\n\r\nFarben\r\nrot^red^\r\n");
    return set;
}

std::set<std::string> FileNames(const fs::path &dir)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

fs::perms Perms(const fs::path &path)
{
    return fs::status(path).permissions();
}

// Root may write anything, so checks of refused writes run as an unprivileged user then; the
// check reports what went wrong, or "" when all is well.
void Unprivileged(const std::function<std::string()> &check)
{
    if (::geteuid() != 0) {
        EXPECT_EQ(check(), "");
        return;
    }
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const std::string problem = check();
            std::cerr << problem;
            ::_exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

template <class E> std::string MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("other error: ") + e.what();
    }
    return "no error";
}

} // namespace

class Save : public ScratchDir {};

TEST_F(Save, InjectedWriteFailureKeepsThePreviousFile)
{
    const std::string previous = "Alt\r\nalt^old^\r\n";
    const fs::path path = dir / "s.lek";
    // The lesson set and a single lesson, each cut at the start, inside and at its last byte.
    for (const bool asSet : {true, false}) {
        TLessons set = TwoLessons();
        TVocabulary &lesson = *set.GetItems()[0];
        const std::string bytes = asSet ? set.BuildText() : lesson.BuildText();
        for (const bool existed : {true, false}) {
            for (const std::size_t limit : {std::size_t(0), std::size_t(5), bytes.size() - 1}) {
                SCOPED_TRACE(::testing::Message()
                             << "set " << asSet << ", existed " << existed << ", limit " << limit);
                fs::remove(path);
                if (existed)
                    WriteBytes(path, previous);
                {
                    WriteLimit limitWrites(limit);
                    EXPECT_EQ(MessageOf<EWriteError>([&] {
                                  if (asSet)
                                      set.SaveToFile(path);
                                  else
                                      lesson.SaveToFile(path);
                              }),
                              "Stream-Write-Fehler");
                }
                if (existed) {
                    EXPECT_EQ(ReadBytes(path), previous);
                    EXPECT_EQ(FileNames(dir), std::set<std::string>{"s.lek"}); // no temporary file left
                } else {
                    EXPECT_TRUE(FileNames(dir).empty());
                }
                EXPECT_EQ(asSet ? set.BuildText() : lesson.BuildText(), bytes); // unchanged
            }
        }
        if (asSet)
            set.SaveToFile(path);
        else
            lesson.SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST_F(Save, KeepsPermissionBitsAndSymbolicLinks)
{
    TLessons set = TwoLessons();
    const fs::path path = dir / "s.lek";
    WriteBytes(path, "old\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    set.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), set.BuildText());
    EXPECT_EQ(Perms(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file gets the usual bits: everyone's read and write, less the umask.
    const mode_t mask = ::umask(022);
    set.SaveToFile(dir / "neu.lek");
    ::umask(mask);
    EXPECT_EQ(Perms(dir / "neu.lek"), static_cast<fs::perms>(0644));

    // Through a relative link in another folder: the file it points to is replaced.
    fs::create_directory(dir / "links");
    fs::create_symlink("../s.lek", dir / "links" / "link.lek");
    TLessons other;
    other.SetText("Neu\r\n");
    other.SaveToFile(dir / "links" / "link.lek");
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "link.lek"));
    EXPECT_EQ(fs::read_symlink(dir / "links" / "link.lek"), "../s.lek");
    EXPECT_EQ(ReadBytes(path), "Neu\r\n");
    EXPECT_EQ(Perms(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileNames(dir / "links"), std::set<std::string>{"link.lek"});

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("later.lek", dir / "dangling.lek");
    other.SaveToFile(dir / "dangling.lek");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.lek"));
    EXPECT_EQ(ReadBytes(dir / "later.lek"), "Neu\r\n");
}

TEST_F(Save, FileThatCannotBeCreated)
{
    TLessons set = TwoLessons();
    for (const fs::path &path : {dir / "fehlt" / "s.lek", dir}) {
        EXPECT_EQ(MessageOf<EFCreateError>([&] { set.SaveToFile(path); }),
                  "Datei " + path.string() + " kann nicht erstellt werden");
    }
    EXPECT_TRUE(FileNames(dir).empty());
    EXPECT_EQ(set.GetLessonNames(), (std::vector<std::string>{"Tiere", "Farben"}));
}

TEST_F(Save, ReadOnlyFileIsRefusedEvenInAWritableFolder)
{
    fs::permissions(dir, static_cast<fs::perms>(0777));
    const fs::path path = dir / "nur lesen.lek";
    WriteBytes(path, "old\r\n");
    fs::permissions(path, static_cast<fs::perms>(0444));
    Unprivileged([&]() -> std::string {
        TLessons set = TwoLessons();
        const std::string message = MessageOf<EFCreateError>([&] { set.SaveToFile(path); });
        if (message != "Datei " + path.string() + " kann nicht erstellt werden")
            return "message: " + message;
        if (ReadBytes(path) != "old\r\n")
            return "file changed";
        if (FileNames(dir) != std::set<std::string>{"nur lesen.lek"})
            return "stray file";
        return "";
    });
}

TEST_F(Save, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    fs::permissions(dir, static_cast<fs::perms>(0555));
    const fs::path path = dir / "s.lek";
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    WriteBytes(path, "old\r\n");
    fs::permissions(path, static_cast<fs::perms>(0666));
    fs::permissions(dir, static_cast<fs::perms>(0555));
    Unprivileged([&]() -> std::string {
        TLessons set = TwoLessons();
        const std::string bytes = set.BuildText();
        try {
            set.SaveToFile(path);
        } catch (const std::exception &e) {
            return std::string("save failed: ") + e.what();
        }
        if (ReadBytes(path) != bytes)
            return "not written";
        // Written in place there is no previous file to keep: it holds what was written.
        WriteLimit limit(7);
        if (MessageOf<EWriteError>([&] { set.SaveToFile(path); }) != "Stream-Write-Fehler")
            return "no write error";
        if (ReadBytes(path) != bytes.substr(0, 7))
            return "unexpected content";
        return "";
    });
}

TEST_F(Save, LessonWithoutNameIsRefused)
{
    const fs::path path = dir / "s.lek";
    WriteBytes(path, "old\r\n");
    TLessons set = TwoLessons();
    set.AddLesson(std::make_unique<TVocabulary>());
    EXPECT_EQ(MessageOf<ELessonNameError>([&] { set.SaveToFile(path); }),
              "Eine Lektion ohne Namen kann nicht gespeichert werden");
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    // Its lines are still composed as they are.
    EXPECT_EQ(set.BuildLines().back(), "");
}
