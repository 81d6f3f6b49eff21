// The command-line file read ahead: handed over only when it is what reading the file now
// would give.

#include "lessons/ReadAhead.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    TReadAhead::Start(file);
    TReadAhead::Wait();
    // The same stamp, other bytes: only the lessons read ahead still hold the old names.
    rewriteKeepingStamp(file, "Boote\r\nKahn^dog^\r\n\r\nHaus\r\nT\xFCr^door^\r\n");
    std::optional<TFileStamp> stamp;
    // Another file leaves it for the window that asks for this one.
    EXPECT_EQ(TReadAhead::Take(dir / "b.lek", stamp), nullptr);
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

} // namespace
