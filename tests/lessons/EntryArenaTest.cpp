// The arena entries are read into: places outlive the arena, and a block goes back only with
// its last entry. Under AddressSanitizer a place given back early, or a block never given
// back, fails the run.

#include "lessons/EntryArena.h"
#include "lessons/Lessons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(EntryArena, EntriesOutliveTheArenaAcrossBlocks)
{
    // Far more than one block's worth, so that several blocks fill and close.
    constexpr int count = 200000;
    std::vector<std::shared_ptr<TVocabel>> kept;
    std::vector<std::weak_ptr<TVocabel>> dropped;
    {
        TEntryArena arena;
        for (int i = 0; i < count; ++i) {
            auto entry = TVocabel::FromLine("w" + std::to_string(i) + "^m^r", &arena);
            if (i % 997 == 0)
                kept.push_back(entry);
            else if (i % 5 == 0)
                dropped.push_back(entry);
        }
    }
    for (const auto &w : dropped)
        EXPECT_TRUE(w.expired());
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(count / 997 + 1));
    for (std::size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(kept[k]->GetLine(), "w" + std::to_string(k * 997) + "^m^r");
    // Changing a kept entry moves its fields out of the packed line; the place stays its own.
    kept.front()->SetBemerkung("neu");
    EXPECT_EQ(kept.front()->BuildLine(), "w0^m^neu");
}

TEST(EntryArena, ReloadedSetKeepsSharedEntries)
{
    TLessons set;
    set.SetText("A\r\na^1^\r\nb^2^\r\n");
    TVocabulary quiz;
    quiz.Append(*set.GetItems()[0]);
    set.SetText("B\r\nc^3^\r\n");
    ASSERT_EQ(quiz.GetItems().size(), 2u);
    EXPECT_EQ(quiz.GetItems()[1]->GetLine(), "b^2^");
    EXPECT_EQ(set.GetItems()[0]->GetItems()[0]->GetLine(), "c^3^");
}
