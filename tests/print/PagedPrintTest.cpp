// Each page painted on its own, in any order and on a fresh painter, as the preview paints
// the pages it shows: the same words at the same places as the print in one go. The cases
// put page and sheet breaks inside a lesson's heading, a row split over pages, a test sheet
// drawn at random and an entry whose cards straddle two sheets.

#include "PrintFixture.h"

#include "platform/Random.h"
#include "print/CardPrint.h"
#include "print/ListPrint.h"

#include <QPainter>

#include <functional>

namespace {

// The pages painted last to first, each on a painter of its own.
void PrintBackwards(QPrinter &printer, TPagedPrint &pages)
{
    const int count = pages.PageCount();
    // One painter (a painter begun anew would start the file anew), its state spoilt between
    // pages: no page may depend on what the one before left.
    QPainter painter(&printer);
    for (int page = count - 1; page >= 0; --page) {
        if (page < count - 1)
            printer.newPage();
        pages.PaintPage(painter, page);
        painter.setPen(QPen(Qt::green, 3));
        painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 3));
    }
}

std::string Numbered(const char *prefix, int i)
{
    return prefix + std::to_string(1000 + i);
}

struct Case {
    const char *name;
    std::function<std::vector<std::string>()> lines;
    bool cards;
    TListOptions options;
};

std::vector<std::string> ManyLessons()
{
    std::vector<std::string> lines;
    for (int l = 0; l < 6; ++l) {
        lines.push_back("Lektion " + std::to_string(l));
        for (int i = 0; i < 23 + 7 * l; ++i)
            lines.push_back(Numbered("wort", i) + "^" + Numbered("bed", i) + "^" + Numbered("mehr", i) +
                            (i % 5 == 0 ? "^Bemerkung" : "^"));
        lines.push_back("");
    }
    return lines;
}

std::vector<std::string> LongRow()
{
    std::string meaning;
    for (int i = 0; meaning.size() < 9000; ++i)
        meaning += Numbered("teil", i) + " ";
    return {"Lang", "vorher^davor^", "lang^" + meaning + "^Ende", "nachher^danach^"};
}

std::vector<std::string> CardsOverTwoSheets()
{
    std::string meaning;
    for (int i = 0; meaning.size() < 14000; ++i)
        meaning += Numbered("teil", i) + " ";
    std::vector<std::string> lines{"Karten"};
    for (int i = 0; i < 6; ++i)
        lines.push_back(Numbered("kurz", i) + "^" + Numbered("bed", i) + "^");
    lines.push_back("lang^" + meaning + "^");
    for (int i = 0; i < 9; ++i)
        lines.push_back(Numbered("danach", i) + "^" + Numbered("zwei", i) + "^");
    return lines;
}

class PagedPrintTest : public PrintTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PagedPrintTest, EachPageAloneShowsWhatThePrintInOneGoShows)
{
    const Case &c = GetParam();
    Lessons(c.lines());
    RandSeed = 7;
    const auto whole = Printer("whole.pdf");
    const int pages = c.cards ? PrintCards(*whole, job) : PrintList(*whole, job, c.options);
    ASSERT_GE(pages, 3);

    RandSeed = 7;
    const auto alone = Printer("alone.pdf");
    const auto paged = c.cards ? LayOutCards(*alone, job) : LayOutList(*alone, job, c.options);
    ASSERT_EQ(paged->PageCount(), pages);
    PrintBackwards(*alone, *paged);

    const pdf::Boxes a = pdf::Words(File("whole.pdf"));
    pdf::Boxes b = pdf::Words(File("alone.pdf"));
    for (pdf::Word &w : b.words)
        w.page = pages - 1 - w.page;
    std::stable_sort(b.words.begin(), b.words.end(),
                     [](const pdf::Word &x, const pdf::Word &y) { return x.page < y.page; });
    ASSERT_EQ(a.words.size(), b.words.size());
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        const pdf::Word &x = a.words[i], &y = b.words[i];
        ASSERT_EQ(std::tie(x.page, x.text), std::tie(y.page, y.text)) << i;
        EXPECT_NEAR(x.xMin, y.xMin, 0.01) << x.text.toStdString();
        EXPECT_NEAR(x.yMin, y.yMin, 0.01) << x.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PagedPrintTest,
    ::testing::Values(Case{"HeadingsAtPageBreaks", ManyLessons, false, {}},
                      Case{"TestSheetAtRandom", ManyLessons, false, {TListKind::Test, 2}},
                      Case{"RowOverPages", LongRow, false, {}},
                      Case{"CardsOfOneEntryOnTwoSheets", CardsOverTwoSheets, true, {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
