// The arena entries are read into: entries outlive the arena, and a block, with everything
// its entries took on since, goes back only when nothing refers to any entry in it. Under
// AddressSanitizer a block given back early, or fields never given back, fail the run. The
// readings here are small; each test makes them place their entries all the same.

#include "lessons/EntryArena.h"
#include "lessons/Lessons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(EntryArena, EntriesOutliveTheArenaAcrossBlocks)
{
    // Far more than one block's worth, so that several blocks fill and close.
    constexpr int count = 300000;
    const std::size_t blocksBefore = TEntryArena::LiveBlocks();
    std::vector<TVocabelRef> kept;
    {
        std::string text = "L\r\n";
        for (int i = 0; i < count; ++i)
            text += "w" + std::to_string(i) + "^m^r\r\n";
        TVocabulary lesson;
        {
            const TArenaFromForTest arena(0);
            lesson.SetText(text); // its arena ends with the reading
        }
        ASSERT_EQ(lesson.GetItems().size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const TVocabelRef entry = lesson.GetItems()[static_cast<std::size_t>(i)];
            if (i % 997 == 0)
                kept.push_back(entry);
            if (i % 3 == 0)
                entry->SetBemerkung("neu"); // the block must give these fields back
        }
    }
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(count / 997 + 1));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::string i = std::to_string(k * 997);
        EXPECT_EQ(kept[k]->GetLine(), "w" + i + (k * 997 % 3 == 0 ? "^m^neu" : "^m^r"));
    }
    // Changing a kept entry moves its fields out of the packed line; the place stays its own.
    kept[1]->SetBemerkung("anders");
    EXPECT_EQ(kept[1]->BuildLine(), "w997^m^anders");
    EXPECT_EQ(kept[2]->BuildLine(), "w1994^m^r");
    // An entry nothing refers to lives on with its block while another entry of it is kept:
    // the blocks of the kept entries are still there, and go with them.
    EXPECT_GT(TEntryArena::LiveBlocks(), blocksBefore + 1);
    kept.clear();
    EXPECT_EQ(TEntryArena::LiveBlocks(), blocksBefore);
}

TEST(EntryArena, ReloadedSetKeepsSharedEntries)
{
    const TArenaFromForTest arena(0);
    TLessons set;
    set.SetText("A\r\na^1^\r\nb^2^\r\n");
    TVocabulary quiz;
    quiz.Append(*set.GetItems()[0]);
    set.SetText("B\r\nc^3^\r\n");
    ASSERT_EQ(quiz.GetItems().size(), 2u);
    EXPECT_EQ(quiz.GetItems()[1]->GetLine(), "b^2^");
    EXPECT_EQ(set.GetItems()[0]->GetItems()[0]->GetLine(), "c^3^");
}

TEST(EntryArena, ReadListsGoWithTheLastOfThem)
{
    const TArenaFromForTest arena(0);
    const std::size_t before = TEntryArena::LiveBlocks();
    {
        TLessons set;
        set.SetText("A\r\na^1^\r\n\r\nB\r\nb^2^\r\nc^3^\r\n");
        // The entries' block, and the block that holds the lessons' lists.
        EXPECT_EQ(TEntryArena::LiveBlocks(), before + 2);
        // A list that grows moves out of its place; the other list still holds the block.
        set.GetItems()[1]->AddVokabel(TVocabel::New());
        EXPECT_EQ(TEntryArena::LiveBlocks(), before + 2);
        set.GetItems()[0]->InsertVokabel(0, TVocabel::New());
        EXPECT_EQ(TEntryArena::LiveBlocks(), before + 1);
        EXPECT_EQ(set.BuildText(), "A\r\n^\r\na^1^\r\n\r\nB\r\nb^2^\r\nc^3^\r\n^\r\n");
    }
    EXPECT_EQ(TEntryArena::LiveBlocks(), before);

    // A lesson longer than 32,768 entries keeps its list on the heap, exactly sized.
    std::string text = "L\r\n";
    for (int i = 0; i < 40000; ++i)
        text += "w^" + std::to_string(i) + "^\r\n";
    TVocabulary lesson;
    lesson.SetText(text);
    EXPECT_EQ(TEntryArena::LiveBlocks(), before + 1);
    lesson.AddVokabel(TVocabel::New());
    EXPECT_EQ(lesson.BuildText(), text + "^\r\n");
}

TEST(EntryArena, AppendedListsCountTheirEntriesBlockByBlock)
{
    const std::size_t blocksBefore = TEntryArena::LiveBlocks();
    const std::size_t ownBefore = TVocabel::LiveOwn();
    // Three lessons over several blocks; the middle one gets entries of their own among them.
    constexpr int perLesson = 100000;
    std::string text;
    for (int l = 0; l < 3; ++l) {
        text += (l ? "\r\nL" : "L") + std::to_string(l) + "\r\n";
        for (int i = 0; i < perLesson; ++i)
            text += "w" + std::to_string(l) + "_" + std::to_string(i) + "^m^\r\n";
    }
    TLessons set;
    {
        const TArenaFromForTest arena(0);
        set.SetText(text);
    }
    ASSERT_EQ(set.GetItems().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        TVocabelRef own = TVocabel::New();
        own->SetVokabel("own" + std::to_string(k));
        set.GetItems()[1]->InsertVokabel(k * 40000, own);
    }
    TVocabulary quiz;
    for (const auto &lesson : set.GetItems())
        quiz.Append(*lesson);
    quiz.Append(quiz);
    const std::size_t size = 2 * (3 * perLesson + 3);
    ASSERT_EQ(quiz.GetItems().size(), size);

    // The set read anew (small: no blocks of its own) lets go of its entries; the quiz
    // lesson's references alone keep them, and each counts once.
    set.SetText("X\r\nx^\r\n");
    EXPECT_GT(TEntryArena::LiveBlocks(), blocksBefore);
    EXPECT_EQ(TVocabel::LiveOwn(), ownBefore + 3 + 1);
    const auto &items = quiz.GetItems();
    EXPECT_EQ(items[0]->GetLine(), "w0_0^m^");
    EXPECT_EQ(items[perLesson + 40000]->GetLine(), "own1^");
    EXPECT_EQ(items[size - 1]->GetLine(), "w2_" + std::to_string(perLesson - 1) + "^m^");
    EXPECT_EQ(items[size / 2 + 2 * perLesson + 3]->GetLine(), "w2_0^m^");

    // Letting go of one copy's references keeps the other's entries.
    TVocabulary half;
    half.Append(quiz);
    const std::size_t room = quiz.GetItems().capacity();
    quiz.Renew(size);
    EXPECT_TRUE(quiz.GetItems().empty());
    EXPECT_EQ(quiz.GetItems().capacity(), room) << "the room is kept for a quiz of this size";
    EXPECT_EQ(half.GetItems()[perLesson + 80000]->GetLine(), "own2^");
    half.Renew(10);
    EXPECT_EQ(half.GetItems().capacity(), 10u) << "too large a room is given back";
    EXPECT_EQ(TEntryArena::LiveBlocks(), blocksBefore);
    EXPECT_EQ(TVocabel::LiveOwn(), ownBefore + 1);
    EXPECT_EQ(half.GetName(), "");
}
