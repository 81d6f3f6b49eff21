// The vocabulary list and the test sheet, printed to PDF and read back: every word, meaning
// and remark in order under its lesson, the pages counted and numbered, rows taller than a
// page carried on whole, the answer column empty by direction, Windows-1252 text right.

#include "PrintFixture.h"

#include "files/Errors.h"
#include "platform/Random.h"
#include "print/ListPrint.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Each text found in `text` behind the one before it, or a failure naming the first missing.
void ExpectInOrder(const QString &text, const QStringList &parts)
{
    // Start of the next search. It moves behind each match, so a text listed twice must also occur
    // twice.
    qsizetype at = 0;
    for (const QString &part : parts) {
        const qsizetype found = text.indexOf(part, at);
        // Stops here because a position of -1 would send the next search back to the start. ASSERT
        // leaves only this helper; the calling test runs on.
        ASSERT_GE(found, 0) << "not found in order: " << part.toStdString() << "\n" << text.toStdString();
        at = found + part.size();
    }
}

// Pads the number to four digits, so 7 gives "wort0007". Labels of equal length cannot contain one
// another, as "wort1" would be found in "wort10"; the searches and counts below rely on that.
std::string Numbered(const char *prefix, int i)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%04d", prefix, i);
    return buffer;
}

TEST_F(PrintTest, ListShowsEveryEntryInOrderUnderItsLessonWithWindows1252Text)
{
    // The first line names the lesson and an empty line starts another. In an entry the first
    // field is the word and the last the remark, with the meanings between; "Katze^cat^" has an
    // empty remark.
    Lessons({"Tiere", "Hund^dog^hound^Haustier", "Katze^cat^", "",
             "Geld & Gr\xFC\xDF"
             "e",
             "Preis^5 \x80^price^\x84teuer\x93",
             "Stra\xDF"
             "e^street^road^",
             "\xC4rger^anger^"});
    const auto printer = Printer("list.pdf");
    EXPECT_EQ(PrintList(*printer, job, {}), 1);
    EXPECT_EQ(pdf::Pages(File("list.pdf")), 1);
    const QStringList pages = pdf::PageTexts(File("list.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString &page = pages[0];
    // Text is read line by line across the columns, so "Haustier", beside the first meaning, comes
    // before "hound" on the line below. "Vokabel" is listed again because the second lesson has
    // its own column heads.
    ExpectInOrder(page, {"tiere.lek",
                         "Tiere",
                         "Vokabel",
                         "Bedeutungen",
                         "Bemerkung",
                         "Hund",
                         "dog",
                         "Haustier",
                         "hound",
                         "Katze",
                         "cat",
                         QString::fromUtf8("Geld & Grüße"),
                         "Vokabel",
                         "Preis",
                         QString::fromUtf8("€"),
                         QString::fromUtf8("„teuer“"),
                         "price",
                         QString::fromUtf8("Straße"),
                         "street",
                         "road",
                         QString::fromUtf8("Ärger"),
                         "anger",
                         "03.01.2027",
                         "Seite 1 von 1"});
    // One meaning per line: the second meaning stands on the next line, in the same column.
    const QStringList lines = page.split(u'\n');
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains("dog") && line.contains("hound")) << line.toStdString();
        EXPECT_FALSE(line.contains("street") && line.contains("road")) << line.toStdString();
    }
    const auto dog =
        std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains("dog"); });
    // Both checks come before dog[1] is read: the line must exist and must not be the last.
    ASSERT_NE(dog, lines.end());
    ASSERT_NE(dog + 1, lines.end());
    // An equal offset within the two lines means the same column.
    EXPECT_EQ(dog[1].indexOf("hound"), dog->indexOf("dog"));
}

TEST_F(PrintTest, ManyPagesAreCountedNumberedAndHoldEveryEntryOnce)
{
    std::vector<std::string> lines;
    const int perLesson = 150;
    for (int l = 0; l < 3; ++l) {
        if (l > 0)
            lines.emplace_back();
        lines.push_back(Numbered("Lektion", l));
        for (int i = 0; i < perLesson; ++i) {
            // Runs on through the lessons, so labels stay unique in the document: lesson 2, entry
            // 5 is 305.
            const int n = l * perLesson + i;
            lines.push_back(Numbered("wort", n) + "^" + Numbered("bed", n) + "^" + Numbered("bem", n));
        }
    }
    Lessons(lines);
    const auto printer = Printer("many.pdf");
    const int pages = PrintList(*printer, job, {});
    EXPECT_EQ(pdf::Pages(File("many.pdf")), pages);
    // About 45 one-line rows fit an A4 page at 10 points with 15 mm margins.
    EXPECT_GE(pages, 450 / 55 + 1);
    // Integer division makes the bounds 9 and 13 pages, which leaves room for headings and for
    // differences in font metrics.
    EXPECT_LE(pages, 450 / 35 + 1);

    const QStringList texts = pdf::PageTexts(File("many.pdf"));
    // The loop below indexes texts by page, so a wrong count has to end the test here.
    ASSERT_EQ(texts.size(), pages);
    QString all;
    for (int p = 0; p < pages; ++p) {
        EXPECT_EQ(texts[p].count(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages)), 1) << p;
        EXPECT_TRUE(texts[p].contains("Vokabel")) << "no column heads on page " << p + 1;
        // A heading never ends its page: its table starts beside it.
        const qsizetype heading = texts[p].lastIndexOf(QRegularExpression("Lektion\\d{4}"));
        // -1 on a page where no lesson starts, which then has nothing to check.
        if (heading >= 0) {
            // A missing word gives -1, which also fails the comparison.
            EXPECT_TRUE(texts[p].indexOf(QRegularExpression("wort\\d{4}"), heading) > heading) << p;
        }
        all += texts[p];
    }
    QStringList expected;
    for (int l = 0; l < 3; ++l) {
        expected << QString::fromStdString(Numbered("Lektion", l));
        for (int i = 0; i < perLesson; ++i) {
            const int n = l * perLesson + i;
            expected << QString::fromStdString(Numbered("wort", n))
                     << QString::fromStdString(Numbered("bed", n))
                     << QString::fromStdString(Numbered("bem", n));
        }
    }
    ExpectInOrder(all, expected);
    // The ordered search skips over extra copies, so a row repeated at a page break shows only in
    // this count.
    for (int n = 0; n < 3 * perLesson; ++n)
        EXPECT_EQ(all.count(QString::fromStdString(Numbered("wort", n))), 1) << n;
}

TEST_F(PrintTest, ARowTallerThanAPageGoesOnWholeOverThePages)
{
    std::string meaning;
    // Each piece takes 9 characters with its space, so the loop stops after 889 pieces, teil0000
    // to teil0888, at 8001 characters.
    for (int i = 0; meaning.size() < 8000; ++i)
        meaning += Numbered("teil", i) + " ";
    meaning.pop_back();
    Lessons({"Lang", "vorher^davor^", "lang^" + meaning + "^Ende der Bemerkung", "nachher^danach^"});
    const auto printer = Printer("long.pdf");
    const int pages = PrintList(*printer, job, {});
    EXPECT_GE(pages, 2);
    EXPECT_EQ(pdf::Pages(File("long.pdf")), pages);
    const QStringList texts = pdf::PageTexts(File("long.pdf"));
    QString all;
    for (const QString &t : texts)
        all += t;
    // Every piece of the meaning, once and in order: nothing cut at a page's end.
    QStringList pieces;
    // Collects the labels again by probing upwards; teil0889 is the first one not in the meaning.
    for (int i = 0; meaning.find(Numbered("teil", i)) != std::string::npos; ++i)
        pieces << QString::fromStdString(Numbered("teil", i));
    ExpectInOrder(all, QStringList{"vorher", "lang"} + pieces);
    for (const QString &p : pieces)
        EXPECT_EQ(all.count(p), 1) << p.toStdString();
    // Searched separately, because the remark stands beside the meaning and its text falls
    // somewhere among the pieces.
    ExpectInOrder(all, {"lang", "Ende der Bemerkung", "nachher"});
}

TEST_F(PrintTest, TestSheetLeavesTheAnswerColumnEmptyByDirection)
{
    std::vector<std::string> lines{"Test"};
    const int n = 40;
    for (int i = 0; i < n; ++i)
        lines.push_back(Numbered("wort", i) + "^" + Numbered("bedA", i) + "^" + Numbered("bedB", i) + "^" +
                        Numbered("bem", i));
    Lessons(lines);
    struct Case {
        int direction;
        bool wordsShown, meaningsShown; // for every entry; neither: one of the two, by chance
    };
    // Direction 0 prints the words, 1 the meanings, and 2 picks a side for each entry. 7 is
    // expected to behave like 2.
    for (const Case c :
         {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}, Case{7, false, false}}) {
        SCOPED_TRACE(c.direction);
        // Reset for each direction, so the sides picked by chance are the same on every run.
        RandSeed = 12345;
        const std::string name = "test" + std::to_string(c.direction) + ".pdf";
        const auto printer = Printer(name);
        PrintList(*printer, job, {TListKind::Test, c.direction});
        QString all;
        for (const QString &t : pdf::PageTexts(File(name)))
            all += t;
        ExpectInOrder(all, {"Name:", "Datum:", "Test", "Vokabel", "Bedeutungen", "Bemerkung", "Punkte"});
        int words = 0, meanings = 0;
        for (int i = 0; i < n; ++i) {
            const bool word = all.contains(QString::fromStdString(Numbered("wort", i)));
            const bool meaningA = all.contains(QString::fromStdString(Numbered("bedA", i)));
            const bool meaningB = all.contains(QString::fromStdString(Numbered("bedB", i)));
            // The meanings of an entry are shown or left out together, so meaningA can stand for
            // both below.
            EXPECT_EQ(meaningA, meaningB) << i;
            EXPECT_NE(word, meaningA) << "entry " << i << ": exactly one side is asked";
            EXPECT_TRUE(all.contains(QString::fromStdString(Numbered("bem", i)))) << i;
            words += word;
            meanings += meaningA;
        }
        if (c.wordsShown || c.meaningsShown) {
            EXPECT_EQ(words, c.wordsShown ? n : 0);
            EXPECT_EQ(meanings, c.meaningsShown ? n : 0);
        } else {
            // The split is left to chance, so the test asks only that each side turns up among the
            // 40 entries.
            EXPECT_GT(words, 0);
            EXPECT_GT(meanings, 0);
        }
    }
}

TEST_F(PrintTest, TestSheetDrawsLikeTheQuiz)
{
    // Setting 2 draws Random(2) per entry in entry order, 0 asking the meanings as the quiz
    // does: the same seed gives the quiz's sides.
    std::vector<std::string> lines{"Test"};
    for (int i = 0; i < 20; ++i)
        lines.push_back(Numbered("wort", i) + "^" + Numbered("bed", i) + "^");
    Lessons(lines);
    // The expected sides are drawn first, using up 20 numbers of the sequence.
    RandSeed = 777;
    std::vector<int> drawn;
    for (int i = 0; i < 20; ++i)
        drawn.push_back(Random(2));
    // Back to the same start; without this the sheet would go on with the 21st draw and the sides
    // would not match.
    RandSeed = 777;
    const auto printer = Printer("drawn.pdf");
    PrintList(*printer, job, {TListKind::Test, 2});
    QString all;
    for (const QString &t : pdf::PageTexts(File("drawn.pdf")))
        all += t;
    // A draw of 0 asks for the meanings, so the word must be printed; with 1 it must be absent.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(all.contains(QString::fromStdString(Numbered("wort", i))),
                  drawn[static_cast<std::size_t>(i)] == 0)
            << i;
}

TEST_F(PrintTest, AnUnwritablePdfFailsWithTheFilesMessage)
{
    Lessons({"Tiere", "Hund^dog^"});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The directory "missing" is not created here, so the file cannot be opened for writing.
    const auto target = dir.path() / "missing" / "list.pdf";
    printer.setOutputFileName(QString::fromStdString(target.string()));
    try {
        PrintList(printer, job, {});
        // Reached only if PrintList returns normally. An exception of another type passes the
        // handler and fails the test as well.
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        // The message must carry the full target path, not just the file name.
        EXPECT_EQ(std::string(e.what()), "Datei " + target.string() + " kann nicht erstellt werden");
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
