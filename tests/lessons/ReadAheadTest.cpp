// The command-line file read ahead: handed over only when it is what reading the file now
// would give.

#include "lessons/ReadAhead.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

class ReadAheadTest : public ScratchDir {
protected:
    const std::string tiere = "Tiere\r\nHund^dog^\r\n\r\nHaus\r\nT\xFCr^door^\r\n";
};

TEST_F(ReadAheadTest, ReadWholeAndUnchangedIsHandedOverOnce)
{
    const fs::path file = dir / "a.lek";
    WriteBytes(file, tiere);
    ageFile(file);
    TReadAhead::Start(file);
    TReadAhead::Wait();
    // The same stamp, other bytes: only the lessons read ahead still hold the old names.
    rewriteKeepingStamp(file, "Boote\r\nKahn^dog^\r\n\r\nHaus\r\nT\xFCr^door^\r\n");
    std::optional<TFileStamp> stamp;
    const std::unique_ptr<TLessons> lessons = TReadAhead::Take(file, stamp);
    ASSERT_NE(lessons, nullptr);
    EXPECT_EQ(lessons->GetLessonNames(), (Strings{"Tiere", "Haus"}));
    EXPECT_EQ(lessons->GetItems()[1]->GetItems()[0]->GetVokabel(), "T\xFCr");
    EXPECT_EQ(stamp, TFileStamp::Of(file));
    EXPECT_EQ(TReadAhead::Take(file, stamp), nullptr);
}

TEST_F(ReadAheadTest, WhatTheWindowMustReadItselfIsNotHandedOver)
{
    const fs::path file = dir / "a.lek";
    struct Case {
        const char *what;
        std::string bytes; // empty: no file
        std::function<void()> afterReading;
    };
    const Case cases[] = {
        {"changed since", tiere, [&] { WriteBytes(file, tiere + "Maus^mouse^\r\n"); }},
        {"breaks off", "A\r\na^\r\n\r\n\r\nB\r\n", [] {}},
        {"missing", "", [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (!c.bytes.empty())
            WriteBytes(file, c.bytes);
        TReadAhead::Start(file);
        TReadAhead::Wait();
        c.afterReading();
        std::optional<TFileStamp> stamp;
        EXPECT_EQ(TReadAhead::Take(file, stamp), nullptr);
        EXPECT_FALSE(stamp);
        // Over once asked, whatever the answer.
        EXPECT_EQ(TReadAhead::Take(file, stamp), nullptr);
    }
}

// Another file opened: the reading ahead is stopped and let go, and nobody gets it after.
TEST_F(ReadAheadTest, AnotherFileEndsTheReadingAhead)
{
    const fs::path file = dir / "a.lek";
    WriteBytes(file, tiere);
    ageFile(file);
    TReadAhead::Start(file);
    std::optional<TFileStamp> stamp;
    EXPECT_EQ(TReadAhead::Take(dir / "b.lek", stamp), nullptr);
    EXPECT_EQ(TReadAhead::Take(file, stamp), nullptr);
    EXPECT_FALSE(stamp);

    // A second start lets the first reading go the same way.
    TReadAhead::Start(dir / "b.lek");
    TReadAhead::Start(file);
    EXPECT_NE(TReadAhead::Take(file, stamp), nullptr);
}

// A file changed just before it is read may change again within the same tick of the file
// system's clock, unseen by its stamp: such a reading is never handed over, and the window
// reads the file itself.
TEST_F(ReadAheadTest, AFileChangedJustBeforeIsReadByTheWindow)
{
    const fs::path file = dir / "a.lek";
    const std::string boote = "Boote\r\nKahn^dog^\r\n\r\nHaus\r\nT\xFCr^door^\r\n";
    WriteBytes(file, tiere);
    TReadAhead::Start(file);
    TReadAhead::Wait();
    rewriteKeepingStamp(file, boote);
    TLessons lessons;
    EXPECT_FALSE(TReadAhead::Load(lessons, file));
    EXPECT_EQ(lessons.GetLessonNames(), (Strings{"Boote", "Haus"}));
    // The window's own reading keeps no stamp either: it must read the file again when asked.
    EXPECT_FALSE(TFileStamp::BeforeReading(file));
    ageFile(file);
    EXPECT_EQ(TFileStamp::BeforeReading(file), TFileStamp::Of(file));
}

// What a reading ahead hands over while its file is changed under it: a file rewritten with
// other bytes of the same size (also within one tick of the clock, so that its stamp stays),
// cut short, replaced by another and grown, at several moments during the reading, from a file
// saved long before and from one saved just now. The window
// gets what reading the file after the change gives (the lessons read ahead only when they
// are that), never the lessons from before and never a mixture.
TEST_F(ReadAheadTest, AFileChangedWhileReadAheadIsNeverHandedOverStaleOrTorn)
{
    const fs::path file = dir / "a.lek";
    const auto lessonText = [](char word, int entries) {
        std::string text;
        for (int lesson = 0; lesson < 4; ++lesson) {
            if (lesson > 0)
                text += "\r\n";
            text += "Lektion " + std::to_string(lesson) + "\r\n";
            for (int i = 0; i < entries; ++i)
                text += std::string(1, word) + std::to_string(i) + "^meaning " + std::to_string(i) + "^\r\n";
        }
        return text;
    };
    const std::string before = lessonText('a', 8000); // about 800 kB: read over many chunks
    const std::string rewritten = lessonText('b', 8000);
    ASSERT_EQ(before.size(), rewritten.size());
    const auto outcome = [](const std::function<void(TLessons &)> &read) {
        TLessons lessons;
        try {
            read(lessons);
            return lessons.BuildText();
        } catch (const std::exception &e) {
            return std::string("error: ") + e.what();
        }
    };
    struct Change {
        const char *what;
        std::function<void()> change;
        bool withinTheTick = false; // as on a file system whose clock ticks seldom (ext2)
    };
    const Change changes[] = {
        {"rewritten within the tick", [&] { rewriteKeepingStamp(file, rewritten); }, true},
        {"rewritten",
         [&] {
             const int fd = ::open(file.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::pwrite(fd, rewritten.data(), rewritten.size(), 0),
                       static_cast<ssize_t>(rewritten.size()));
             ::close(fd);
         }},
        {"truncated", [&] { fs::resize_file(file, before.size() / 3); }},
        {"replaced",
         [&] {
             WriteBytes(dir / "neu.lek", lessonText('c', 100));
             fs::rename(dir / "neu.lek", file);
         }},
        {"grown",
         [&] {
             std::ofstream out(file, std::ios::binary | std::ios::app);
             out << "\r\nDazu\r\nz^zu^\r\n";
         }},
    };
    for (const Change &c : changes) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(::testing::Message() << c.what << ", round " << round);
            WriteBytes(file, before);
            if (round % 2 == 0 && !c.withinTheTick)
                ageFile(file);
            TReadAhead::Start(file);
            std::this_thread::sleep_for(std::chrono::microseconds(250 * (round / 2)));
            c.change();
            const std::string handed = outcome([&file](TLessons &s) { TReadAhead::Load(s, file); });
            EXPECT_EQ(handed, outcome([&file](TLessons &s) { s.LoadFromFile(file); }));
            EXPECT_NE(handed, outcome([&before](TLessons &s) { s.SetText(before); }));
        }
    }
}

} // namespace
