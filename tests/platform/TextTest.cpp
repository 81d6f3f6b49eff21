// Windows-1252 conversion, the case-insensitive comparison and the random generator.

#include "platform/Compare.h"
#include "platform/Random.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

// Checks text conversion, comparison and random numbers against fixed expected values and against
// each other. Bytes go to Unicode and back, and a comparison and its key must agree on each pair.
// Draws through Random advance the global RandSeed, so a test sets it before drawing; RandomFrom
// and RandStateAfter work on a state handed to them instead. The collation locale is set before
// the first comparison.
TEST(Win1252, BytesThatDifferFromLatin1)
{
    EXPECT_EQ(W1252ToUnicode(0x80), u'€');
    EXPECT_EQ(W1252ToUnicode(0x8A), u'Š');
    EXPECT_EQ(W1252ToUnicode(0x9A), u'š');
    EXPECT_EQ(W1252ToUnicode(0x9F), u'Ÿ');
    EXPECT_EQ(W1252ToUnicode(0x84), u'„');
    EXPECT_EQ(W1252ToUnicode(0x93), u'“');
    for (unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(W1252ToUnicode(unassigned), unassigned);
    EXPECT_EQ(QStringToW1252(u"€„Ää"), std::string("\x80\x84\xC4\xE4"));
}

TEST(Win1252, AllBytesRoundTrip)
{
    // Holds the zero byte too, at index 0, so a conversion that stopped there would fail the size
    // check.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = W1252ToQString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(QStringToW1252(text), all);
}

TEST(Win1252, UnrepresentableBecomesOneQuestionMark)
{
    // A CJK character, a Latin letter outside the code page, and an emoji (two UTF-16 units).
    EXPECT_EQ(QStringToW1252(QString::fromUtf8("a\u6F22b\u0101c\U0001F600d")), "a?b?c?d");
}

TEST(AnsiSameText, CaseInsensitiveLocaleAware)
{
    SetCollationLocale("de_DE");
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // "Stra\xDF" ends before the e because e is a hex digit and would be read as part of the
    // escape.
    const std::vector<Case> cases = {
        {"Haus", "haus", true},
        {"\xC4rger", "\xE4rger", true}, // Ärger, ärger
        {"\x8A", "\x9A", true},         // Š, š
        {"Stra\xDF"
         "e",
         "STRASSE", true},
        {"\xDF", "ss", true},
        {"haus ", "haus", false},
        {" haus", "haus", false},
        {"co-op", "coop", false},
        {"Haus", "Hause", false},
        {"\xE4", "a", false}, // accents count
        {"", "", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // The trainer matches many answers through the key: equal keys for the same pairs.
        EXPECT_EQ(AnsiSameTextKey(c.a) == AnsiSameTextKey(c.b), c.same) << c.a << " vs " << c.b;
    }
}

TEST(Random, KnownSequence)
{
    RandSeed = 12345;
    std::vector<int> got;
    for (int i = 0; i < 8; ++i)
        got.push_back(Random(100));
    EXPECT_EQ(got, (std::vector<int>{38, 28, 7, 55, 63, 34, 43, 7}));
    // The state is compared as well, since different states can yield the same number: 7 comes up
    // twice above.
    EXPECT_EQ(RandSeed, 340655249u);

    RandSeed = 0xFFFFFFFFu;
    EXPECT_EQ(Random(7), 6);
    EXPECT_EQ(RandSeed, 4160191484u);

    RandSeed = 0;
    EXPECT_EQ(Random(1), 0);
}

TEST(Random, StateAfterStepsIsTheStateAfterThatManyDraws)
{
    for (std::uint32_t seed : {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
        std::uint32_t stepped = seed;
        std::uint64_t done = 0;
        // The counts must ascend: stepped and done carry over, so going from 3 to 64 makes only 61
        // further draws.
        for (std::uint64_t steps : {0u, 1u, 2u, 3u, 64u, 1000u, 65535u, 65536u, 1000003u}) {
            for (; done < steps; ++done)
                RandomFrom(stepped, 10);
            EXPECT_EQ(RandStateAfter(seed, steps), stepped) << "seed " << seed << " steps " << steps;
        }
    }
    // The generator's period is 2^32: that many steps come back to the start.
    EXPECT_EQ(RandStateAfter(777u, std::uint64_t{1} << 32), 777u);
    EXPECT_NE(RandStateAfter(777u, (std::uint64_t{1} << 32) - 1), 777u);
}

TEST(Random, SeedIsTheUtcTimeOfDayInMilliseconds)
{
    using namespace std::chrono;
    const auto msOfDay = [] {
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 86400000;
    };
    const long long before = msOfDay();
    Randomize();
    const long long after = msOfDay();
    // With midnight between the readings, before could be 86399999 and after 2, and no seed lies
    // in such a range.
    if (after < before)
        GTEST_SKIP() << "midnight passed";
    EXPECT_GE(RandSeed, before);
    EXPECT_LE(RandSeed, after);
}
