// The cards, printed to PDF and read back with word boxes: eight A7 cards per A4 sheet, the
// fronts on one page and the backs, mirrored, on the next; long texts set smaller, then
// wrapped, then carried on to a further card of the entry, never cut and never outside their card.

#include "PrintFixture.h"

#include "platform/Win1252.h"
#include "print/CardPrint.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

constexpr double kPt = 72 / 25.4; // points per millimetre
constexpr double kCardW = 105 * kPt, kCardH = 74 * kPt;

std::string Numbered(const char *prefix, int i)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%04d", prefix, i);
    return buffer;
}

// The card of an A4 portrait sheet (2 x 4 cards, centred) a point lies on: column, row.
std::pair<int, int> CardAt(const pdf::Boxes &b, double x, double y)
{
    const double left = (b.width - 2 * kCardW) / 2, top = (b.height - 4 * kCardH) / 2;
    return {static_cast<int>(std::floor((x - left) / kCardW)),
            static_cast<int>(std::floor((y - top) / kCardH))};
}

// Every word on the card it belongs to, as a whole box.
void ExpectWithin(const pdf::Boxes &b, const pdf::Word &w, std::pair<int, int> card)
{
    const auto a = CardAt(b, w.xMin + 0.5, w.yMin + 0.5);
    const auto z = CardAt(b, w.xMax - 0.5, w.yMax - 0.5);
    EXPECT_EQ(a, card) << w.text.toStdString() << " on page " << w.page;
    EXPECT_EQ(z, card) << w.text.toStdString() << " on page " << w.page;
}

const pdf::Word *Find(const pdf::Boxes &b, const QString &text)
{
    for (const pdf::Word &w : b.words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

TEST_F(PrintTest, CardsBacksSitMirroredBehindTheirFronts)
{
    std::vector<std::string> lines{"Tiere"};
    for (int i = 0; i < 10; ++i)
        lines.push_back(Numbered("wort", i) + "^" + Numbered("bed", i) + "^" + Numbered("zwei", i) + "^" +
                        Numbered("bem", i));
    Lessons(lines);
    const auto printer = Printer("cards.pdf");
    EXPECT_EQ(PrintCards(*printer, job), 4);
    EXPECT_EQ(pdf::Pages(File("cards.pdf")), 4);
    const pdf::Boxes b = pdf::Words(File("cards.pdf"));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const pdf::Word *front = Find(b, QString::fromStdString(Numbered("wort", i)));
        const pdf::Word *back = Find(b, QString::fromStdString(Numbered("bed", i)));
        const pdf::Word *second = Find(b, QString::fromStdString(Numbered("zwei", i)));
        const pdf::Word *remark = Find(b, QString::fromStdString(Numbered("bem", i)));
        ASSERT_TRUE(front && back && second && remark);
        // Sheet i / 8: fronts on its first page, backs on its second.
        EXPECT_EQ(front->page, 2 * (i / 8));
        EXPECT_EQ(back->page, front->page + 1);
        // In entry order, left to right and top to bottom.
        const auto card = CardAt(b, front->x(), front->y());
        EXPECT_EQ(card, std::make_pair(i % 8 % 2, i % 8 / 2));
        ExpectWithin(b, *front, card);
        // Behind it: the same row, the other column; centred texts mirror exactly.
        const std::pair<int, int> behind{1 - card.first, card.second};
        for (const pdf::Word *w : {back, second, remark})
            ExpectWithin(b, *w, behind);
        EXPECT_NEAR(front->x() + back->x(), b.width, 1.5);
        // One meaning per line, the remark below them.
        EXPECT_LT(back->y(), second->y());
        EXPECT_LT(second->y(), remark->y());
    }
    // The lesson's name, small, on each front.
    int names = 0;
    for (const pdf::Word &w : b.words) {
        if (w.text == "Tiere") {
            EXPECT_EQ(w.page % 2, 0);
            EXPECT_LT(w.yMax - w.yMin, 10);
            ++names;
        }
    }
    EXPECT_EQ(names, 10);
}

// A long text: each of its words at least the smallest size, on its card, in order.
void ExpectWholeOnCards(const pdf::Boxes &b, const std::vector<std::string> &words, int page, int slot)
{
    std::size_t next = 0;
    for (const pdf::Word &w : b.words) {
        if (next < words.size() && w.text == QString::fromStdString(words[next])) {
            EXPECT_EQ(w.page, page) << w.text.toStdString();
            ExpectWithin(b, w, {1 - slot % 2, slot / 2});
            // The box holds ascent and descent: above the font's size.
            EXPECT_GE(w.yMax - w.yMin, kMinimumPoints) << w.text.toStdString();
            ++next;
        }
    }
    EXPECT_EQ(next, words.size()) << "missing from " << words[next < words.size() ? next : 0];
}

TEST_F(PrintTest, A2000CharacterMeaningFitsItsCardWhole)
{
    std::vector<std::string> words;
    std::string meaning;
    for (int i = 0; meaning.size() < 2000; ++i) {
        words.push_back(i % 3 == 0 ? Numbered("Bedeutung", i) : Numbered("w", i));
        meaning += words.back() + " ";
    }
    meaning.resize(2000);
    while (words.size() > 0 && meaning.find(words.back()) == std::string::npos)
        words.pop_back();
    words.pop_back(); // the last one may be cut by the 2000
    Lessons({"Lang", "kurz^" + meaning + "^", "danach^zwei^"});
    const auto printer = Printer("long.pdf");
    EXPECT_EQ(PrintCards(*printer, job), 2);
    const pdf::Boxes b = pdf::Words(File("long.pdf"));
    ExpectWholeOnCards(b, words, 1, 0);
    // The text whole, nothing cut, and nothing of it on the other card.
    QString back;
    for (const pdf::Word &w : b.words) {
        if (w.page == 1 && CardAt(b, w.x(), w.y()) == std::make_pair(1, 0))
            back += w.text;
    }
    EXPECT_EQ(back, Squeezed(QString::fromStdString(meaning)));
    const pdf::Word *two = Find(b, "zwei");
    ASSERT_TRUE(two);
    ExpectWithin(b, *two, {0, 0});
}

TEST_F(PrintTest, ATextTooLongForOneCardGoesOnToTheNextCardOfItsEntry)
{
    std::vector<std::string> words;
    std::string meaning;
    for (int i = 0; meaning.size() < 6000; ++i) {
        words.push_back(Numbered("teil", i));
        meaning += words.back() + " ";
    }
    meaning.pop_back();
    Lessons({"Lang", "kurz^" + meaning + "^", "danach^zwei^"});
    const auto printer = Printer("longer.pdf");
    PrintCards(*printer, job);
    const pdf::Boxes b = pdf::Words(File("longer.pdf"));
    // Every piece once, each on a card of the entry, read in order: card by card (0, 1, 2 ...
    // of the first sheet's backs), line by line, left to right.
    std::map<QString, const pdf::Word *> seen;
    for (const pdf::Word &w : b.words) {
        if (w.text.startsWith("teil")) {
            EXPECT_TRUE(seen.emplace(w.text, &w).second) << "twice: " << w.text.toStdString();
            EXPECT_EQ(w.page, 1) << w.text.toStdString();
        }
    }
    ASSERT_EQ(seen.size(), words.size());
    std::tuple<int, double, double> last{0, 0, 0};
    int lastSlot = 0;
    for (const std::string &word : words) {
        const pdf::Word &w = *seen.at(QString::fromStdString(word));
        const auto card = CardAt(b, w.x(), w.y());
        ExpectWithin(b, w, card);
        const int slot = card.second * 2 + (1 - card.first);
        const std::tuple<int, double, double> at{slot, std::round(w.y()), w.x()};
        EXPECT_LT(last, at) << word;
        last = at;
        lastSlot = slot;
    }
    ASSERT_GE(lastSlot, 1);
    // Each card of the entry shows its word and says which of how many it is.
    const int count = lastSlot + 1;
    int fronts = 0;
    for (const pdf::Word &w : b.words)
        fronts += w.page == 0 && w.text == "kurz";
    EXPECT_EQ(fronts, count);
    QString firstPage;
    for (const QString &t : pdf::PageTexts(File("longer.pdf")).mid(0, 1))
        firstPage = t;
    for (int k = 1; k <= count; ++k)
        EXPECT_TRUE(firstPage.contains(QStringLiteral("(%1/%2)").arg(k).arg(count))) << k;
    // The next entry on the card after them.
    const pdf::Word *after = Find(b, "danach");
    ASSERT_TRUE(after);
    EXPECT_EQ(CardAt(b, after->x(), after->y()), std::make_pair(count % 2, count / 2));
}

TEST_F(PrintTest, ALongWordIsSetSmallerBeforeItIsWrapped)
{
    struct Case {
        std::string word;
        bool smaller, wrapped;
    };
    double reference = 0;
    for (const Case &c : {Case{"Hund", false, false}, Case{"Donaudampfschifffahrtsgesellschaft", true, false},
                          Case{"Donaudampfschifffahrtsgesellschaftskapit\xE4n und Rindfleischetikettierungs"
                               "\xFC"
                               "berwachungsaufgaben\xFC"
                               "bertragungsgesetz und Grundst\xFC"
                               "cksverkehrsgenehmigungszust\xE4ndigkeits\xFC"
                               "bertragungsverordnung",
                               true, true}}) {
        SCOPED_TRACE(c.word);
        Lessons({"L", c.word + "^x^"});
        const auto printer = Printer("word.pdf");
        PrintCards(*printer, job);
        const pdf::Boxes b = pdf::Words(File("word.pdf"));
        QString text;
        std::vector<double> rows;
        double height = 0;
        for (const pdf::Word &w : b.words) {
            if (w.page != 0 || w.text == "L")
                continue;
            ExpectWithin(b, w, {0, 0});
            text += w.text;
            if (rows.empty() || std::abs(rows.back() - w.y()) > 1)
                rows.push_back(w.y());
            height = std::max(height, w.yMax - w.yMin);
        }
        EXPECT_EQ(text, Squeezed(W1252ToQString(c.word)));
        EXPECT_EQ(rows.size() > 1, c.wrapped);
        // Against the short word's, at the largest size.
        if (reference == 0)
            reference = height;
        EXPECT_EQ(height < reference - 0.5, c.smaller) << height << " against " << reference;
        EXPECT_GE(height, kMinimumPoints);
    }
}

} // namespace
