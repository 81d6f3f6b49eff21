// The README's pictures of a printed list and a card sheet come from these PDFs: the sample
// lesson file's first two lessons. With MERKWERK_PRINT_PDFS naming a folder, the PDFs are
// kept there (docs/print-list.png and docs/print-cards.png are pdftoppm of them).

#include "PrintFixture.h"

#include "platform/Win1252.h"
#include "print/CardPrint.h"
#include "print/ListPrint.h"

#include <fstream>
#include <sstream>

namespace {

TEST_F(PrintTest, TheSampleLessonsPrintWhole)
{
    std::ifstream in(MERKWERK_EXAMPLES "/deutsch-englisch.lek", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    set.SetText(bytes.str());
    ASSERT_GE(set.GetItems().size(), 2U);
    chosen = std::make_unique<TVocabulary>();
    job.lessons.clear();
    for (std::size_t l = 0; l < 2; ++l) {
        const TVocabulary &lesson = *set.GetItems()[l];
        job.lessons.push_back({lesson.GetName(), chosen->GetItems().size(), lesson.GetItems().size()});
        chosen->Append(lesson);
    }
    job.entries = &chosen->GetItems();
    job.fileName = QStringLiteral("deutsch-englisch.lek");
    job.date = QDate::currentDate();

    const auto list = Printer("liste.pdf");
    EXPECT_EQ(PrintList(*list, job, {}), 1);
    const auto cards = Printer("karten.pdf");
    const int sheets = static_cast<int>((chosen->GetItems().size() + 7) / 8);
    EXPECT_EQ(PrintCards(*cards, job), 2 * sheets);

    QString listText, cardText;
    for (const QString &t : pdf::PageTexts(File("liste.pdf")))
        listText += t;
    for (const QString &t : pdf::PageTexts(File("karten.pdf")))
        cardText += t;
    for (const TVocabelRef &e : chosen->GetItems()) {
        const QString word = Squeezed(W1252ToQString(e->VokabelView()));
        EXPECT_TRUE(Squeezed(listText).contains(word)) << word.toStdString();
        EXPECT_TRUE(Squeezed(cardText).contains(word)) << word.toStdString();
    }

    if (const char *keep = std::getenv("MERKWERK_PRINT_PDFS")) {
        for (const char *name : {"liste.pdf", "karten.pdf"})
            std::filesystem::copy_file(File(name), std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
