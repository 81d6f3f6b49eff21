// The lexicon search.

#include "lessons/Lessons.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Builds the set entry by entry through SetLine rather than from one text with SetText, a
// difference the last test relies on. Lessons and entries keep the given order, which is also the
// order of the search results.
TLessons Set(const std::vector<std::pair<std::string, Strings>> &lessons)
{
    TLessons set;
    for (const auto &[name, lines] : lessons) {
        auto lesson = std::make_unique<TVocabulary>();
        lesson->SetName(name);
        for (const std::string &line : lines) {
            TVocabelRef entry = TVocabel::New();
            entry->SetLine(line);
            lesson->AddVokabel(entry);
        }
        set.AddLesson(std::move(lesson));
    }
    return set;
}

// A search without a hit returns this one line, not an empty list, so callers can show the result
// as it is.
const Strings nothing = {"Nichts gefunden!"};

} // namespace

TEST(Search, WordsAndMeanings)
{
    // The unnamed lesson, the entry without a word and the names holding ": ", " - " and " | "
    // show that results are put together without escaping or leaving out anything.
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
    // A result line is the lesson name, ": ", the word, then " - " before the first meaning and "
    // | " between further ones. An entry is listed once however many of its meanings match: "o"
    // stands in both "house" and "home", yet gives one line for "Haus". An empty word leaves its
    // place blank, as in ":  - house".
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

TEST(Search, EntriesMadeByTheEditorAreFoundAlike)
{
    // Entries read from lines and entries whose fields were set are searched the same way;
    // "^" in a search text never spans two meanings.
    TLessons set = Set({{"L", {"W^ab^cd^"}}});
    auto lesson = std::make_unique<TVocabulary>();
    lesson->SetName("E");
    TVocabelRef entry = TVocabel::New();
    entry->SetVokabel("W");
    // Set as a field, "x^y" stays one meaning; in a line the same text would be split in two.
    entry->SetBedeutungen({"ab", "cd", "x^y"});
    lesson->AddVokabel(entry);
    set.AddLesson(std::move(lesson));
    EXPECT_EQ(set.SearchBedeutung("cd"), (Strings{"L: W - ab | cd", "E: W - ab | cd | x^y"}));
    // In the line of the first entry "b^c" does stand, across the "^" between "ab" and "cd", so a
    // search running over the line must reject that hit.
    EXPECT_EQ(set.SearchBedeutung("b^c"), nothing);
    // Here the "^" belongs to a single meaning, so a search text holding one cannot simply be
    // refused.
    EXPECT_EQ(set.SearchBedeutung("x^"), Strings{"E: W - ab | cd | x^y"});
    EXPECT_EQ(set.SearchVokabel("W"), (Strings{"L: W - ab | cd", "E: W - ab | cd | x^y"}));
}

TEST(Search, EntryWithoutMeaningsAndEmptyWords)
{
    const TLessons set = Set({{"L", {"Wort^", "^leer^"}}});
    // Without meanings the " - " is left out as well.
    EXPECT_EQ(set.SearchVokabel("Wort"), Strings{"L: Wort"});
    EXPECT_EQ(set.SearchVokabel("^"), nothing);
    EXPECT_EQ(set.SearchBedeutung("leer"), Strings{"L:  - leer"});
    EXPECT_EQ(TLessons().SearchVokabel("a"), nothing);
    EXPECT_EQ(TLessons().SearchBedeutung("a"), nothing);
}

// Entries read from a file's text are searched in place, sixteen bytes at a time; they must
// find exactly what a plain look at each meaning finds, wherever the text stands in it.
TEST(Search, MeaningsReadFromTextFindWhatEachMeaningHolds)
{
    // Meanings shorter than, exactly as long as and longer than sixteen bytes, empty ones, and
    // words and remarks that hold a search text but must not count.
    const Strings lines = {
        "w^a^",
        "w^ab^ba^",
        "w^abcdefghijklmnop^qrstuvwxyz0123456789^abc^",
        "w^xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxab^",
        "w^aXb^aYYb^",
        "w^^^abab^^remark abab",
        "w",
        "w^tree^street^trees^",
        "abab^nothing here^",
    };
    // Some texts are near misses: "abcdefghijklmnopq" would have to run over the "^" behind the
    // sixteen-letter meaning, "ee^st" from "tree" into "street", and "aXYb" has the outer letters
    // of "aXb" and "aYYb" but fits neither.
    const Strings texts = {"a",
                           "ab",
                           "ba",
                           "b",
                           "abc",
                           "aYYb",
                           "aXYb",
                           "abcdefghijklmnopq",
                           "xxxxxxxxxxxxxxxxxxab",
                           "0123456789^",
                           "tree",
                           "trees",
                           "remark",
                           "ee^st",
                           "z"};
    std::string bytes = "L\r\n";
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    // The same lines in both forms: read comes from one text, made from single entries. Both must
    // agree with the plain search below.
    TLessons read;
    read.SetText(bytes);
    TLessons made = Set({{"L", lines}});
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        Strings expected;
        for (const std::string &line : lines) {
            // The meanings: the pieces between the first and the last "^", empty ones left out.
            std::vector<std::string> pieces;
            std::stringstream in(line);
            // getline gives no empty last piece after a closing "^": "w^a^" gives "w" and "a",
            // just as "w^a" does. That is why endsWithCaret is needed to tell a meaning from a
            // remark.
            for (std::string piece; std::getline(in, piece, '^');)
                pieces.push_back(piece);
            // A line without "^" or with nothing after its first one has no meanings. An empty
            // line would leave here too, so back() below has a character to return.
            if (line.find('^') == std::string::npos || pieces.size() < 2)
                continue;
            const bool endsWithCaret = line.back() == '^';
            std::string shown = "L: " + pieces[0];
            bool found = false, first = true;
            // Piece 0 is the word. Without a closing "^" the last piece is the remark and is left
            // out: "w^^^abab^^remark abab" gives six pieces, of which 1 to 4 are looked at and
            // only "abab" is not empty.
            for (std::size_t i = 1; i < pieces.size() - (endsWithCaret ? 0 : 1); ++i) {
                if (pieces[i].empty())
                    continue;
                shown += (first ? " - " : " | ") + pieces[i];
                first = false;
                // The loop goes on after a hit, because the line shown lists all meanings and not
                // only the matching one.
                found = found || pieces[i].find(text) != std::string::npos;
            }
            if (found)
                expected.push_back(shown);
        }
        if (expected.empty())
            expected = nothing;
        EXPECT_EQ(read.SearchBedeutung(text), expected);
        EXPECT_EQ(made.SearchBedeutung(text), expected);
    }
}
