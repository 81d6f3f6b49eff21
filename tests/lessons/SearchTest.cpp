// The lexicon search.

#include "lessons/Lessons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TLessons Set(const std::vector<std::pair<std::string, Strings>> &lessons)
{
    TLessons set;
    for (const auto &[name, lines] : lessons) {
        auto lesson = std::make_unique<TVocabulary>();
        lesson->SetName(name);
        for (const std::string &line : lines) {
            auto entry = std::make_shared<TVocabel>();
            entry->SetLine(line);
            lesson->AddVokabel(entry);
        }
        set.AddLesson(std::move(lesson));
    }
    return set;
}

const Strings nothing = {"Nichts gefunden!"};

} // namespace

TEST(Search, WordsAndMeanings)
{
    const TLessons set = Set({
        {"Haus", {"Haustür^front door^", "Dach^roof^", "Haus^house^home^building^nur hier"}},
        {"", {"^house^", "Hausaufgabe^homework^"}},
        {"a: b - c | d", {"x | y^ - ^: ^"}},
    });
    struct Case {
        bool inMeanings;
        std::string text;
        Strings result;
    };
    const std::vector<Case> cases = {
        {false,
         "Haus",
         {"Haus: Haustür - front door", "Haus: Haus - house | home | building", ": Hausaufgabe - homework"}},
        {false, "haus", nothing},  // letter case counts
        {false, "Dach ", nothing}, // blanks count
        {false, "", nothing},      // an empty text matches nothing
        {false, "nur", nothing},   // remarks are not searched
        {false, " | ", {"a: b - c | d: x | y -  -  | : "}},
        {true,
         "o",
         {"Haus: Haustür - front door", "Haus: Dach - roof", "Haus: Haus - house | home | building",
          ":  - house", ": Hausaufgabe - homework"}},
        {true, "ho", {"Haus: Haus - house | home | building", ":  - house", ": Hausaufgabe - homework"}},
        {true, "nur", nothing},
        {true, "", nothing},
        {true, "Roof", nothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.inMeanings ? "meaning: " : "word: ") + c.text);
        EXPECT_EQ(c.inMeanings ? set.SearchBedeutung(c.text) : set.SearchVokabel(c.text), c.result);
    }
}

TEST(Search, EntryWithoutMeaningsAndEmptyWords)
{
    const TLessons set = Set({{"L", {"Wort^", "^leer^"}}});
    EXPECT_EQ(set.SearchVokabel("Wort"), Strings{"L: Wort"});
    EXPECT_EQ(set.SearchVokabel("^"), nothing);
    EXPECT_EQ(set.SearchBedeutung("leer"), Strings{"L:  - leer"});
    EXPECT_EQ(TLessons().SearchVokabel("a"), nothing);
    EXPECT_EQ(TLessons().SearchBedeutung("a"), nothing);
}
