// Saving lessons goes through the safe writer: a failed save reports the program's message,
// leaves the previous file and the lessons as they were; a lesson without a name is refused.
// The writer's own rules are tested in tests/files.

#include "lessons/Errors.h"
#include "lessons/Lessons.h"

#include "files/Errors.h"
#include "files/SafeWrite.h"
#include "files/TestFaults.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every write stops after that many bytes, as on a full disk.
class WriteLimit : TFileFaultsForTest {
public:
    explicit WriteLimit(std::size_t bytes) : TFileFaultsForTest({.writeLimit = bytes}) {}
};

TLessons TwoLessons()
{
    TLessons set;
    set.SetText("Tiere\r\nHund^dog^\r\nB\xE4r^bear^\r\n\r\nFarben\r\nrot^red^\r\n");
    return set;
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

// A NUL ends a file's text where it stands, so a lesson holding one is never written: the
// lesson file and the single-lesson file both stay as they were.
TEST_F(Save, LessonWithANulIsRefused)
{
    const std::string nul("n\0l", 3);
    const std::function<void(TVocabulary &)> plant[] = {
        [&](TVocabulary &l) { l.SetName(nul); },
        [&](TVocabulary &l) { l.GetItems().at(0)->SetVokabel(nul); },
        [&](TVocabulary &l) { l.GetItems().at(0)->AddBedeutung(nul); },
        [&](TVocabulary &l) { l.GetItems().at(1)->SetBemerkung(nul); },
        // Read from lines handed over, not from a file's text, whose lines end at a NUL.
        [&](TVocabulary &l) {
            l.SetLines({"Tiere", "Hund^dog^", "K" + nul + "^cat^"});
        },
    };
    const fs::path path = dir / "s.lek";
    for (const auto &put : plant) {
        WriteBytes(path, "old\r\n");
        TLessons set = TwoLessons();
        put(*set.GetItems().at(0));
        EXPECT_EQ(MessageOf<ENulError>([&] { set.SaveToFile(path); }),
                  "Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden");
        EXPECT_EQ(MessageOf<ENulError>([&] { set.GetItems().at(0)->SaveToFile(path); }),
                  "Eine Lektion mit einem Nullzeichen kann nicht gespeichert werden");
        EXPECT_EQ(ReadBytes(path), "old\r\n");
        EXPECT_EQ(FileNames(dir), std::set<std::string>{"s.lek"});
        // The other lesson, without one, is written.
        set.GetItems().at(1)->SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), "Farben\r\nrot^red^\r\n");
    }
}

// A lesson set saved under a file-size limit smaller than its text, as the editor saves it:
// the program lives on, the previous file stays whole, also where it is written in place (a
// second name), and the message says why.
TEST_F(Save, OverTheFileSizeLimitKeepsThePreviousFile)
{
    const fs::path path = dir / "s.lek";
    const std::string previous = "Alt\r\nalt^old^\r\n";
    TLessons set;
    std::string text = "Viele\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "Wort " + std::to_string(i) + "^word^\r\n";
    set.SetText(text);
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "replaced");
        fs::remove(dir / "zwei.lek");
        WriteBytes(path, previous);
        if (secondName)
            fs::create_hard_link(path, dir / "zwei.lek");
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 4096;
        EXPECT_EXIT(
            {
                std::signal(SIGXFSZ, SIG_DFL);
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::cerr << MessageOf<EFSizeLimitError>([&] { set.SaveToFile(path); });
                ::_exit(0);
            },
            ::testing::ExitedWithCode(0),
            "^Datei " + path.string() +
                " kann nicht gespeichert werden: größer als die erlaubte Dateigröße \\(4096 Bytes\\)$");
        EXPECT_EQ(ReadBytes(path), previous);
        const std::set<std::string> names =
            secondName ? std::set<std::string>{"s.lek", "zwei.lek"} : std::set<std::string>{"s.lek"};
        EXPECT_EQ(FileNames(dir), names);
    }
}
