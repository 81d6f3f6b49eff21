// The trainer's print items inside the whole program, offscreen: enabled with the quiz
// lesson, the preview of the chosen lessons (list and test sheet, cards), a print that fails,
// and the page setup kept and written to "drucken". Qt's own dialogs are answered through
// the dialog backend.

#include "Pdf.h"
#include "ProgramFixture.h"

#include "lessons/Lessons.h"
#include "platform/IniFile.h"
#include "trainer/uChoose2.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"
#include "widgets/PrintDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The scripted boxes and files, and Qt's own dialogs given to the test instead of a user.
class PrintDialogs : public ScriptedDialogs {
public:
    // Plays the user: it gets the open dialog and returns its result code. A dialog opened from
    // within the handler comes back to this same function, so handlers that meet two kinds tell
    // them apart by object name.
    std::function<int(QDialog &)> onDialog;
    std::vector<QString> shown; // object names, in order

    // The name is noted before the handler runs, so an outer dialog stands ahead of those opened
    // inside it. Without a handler the dialog counts as cancelled.
    int QtDialog(QDialog &dialog) override
    {
        shown.push_back(dialog.objectName());
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }
};

class PrintWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as fTrainer is used right after it.
        ProgramTest::SetUp();
        fTrainer->show();
    }

    // Goes the user's way through the menu and the lesson chooser. Row 0 is "Tiere" with two
    // entries, row 1 "Geld" with one, row 2 "Leer" with none. The order of rows is the order of
    // choice, and an empty list confirms the chooser with nothing chosen. A row taken over keeps
    // its place in the list, so {0, 1} gives the first two lessons, three entries together.
    void openAndChoose(const std::vector<int> &rows)
    {
        // The lines are Windows-1252: 80 is the euro sign, 84 and 93 are the German quotation
        // marks.
        const fs::path file = lessonFile("tiere.lek", {"Tiere", "Hund^dog^Haustier", "Katze^cat^", "", "Geld",
                                                       "Preis^5 \x80^\x84teuer\x93", "", "Leer"});
        // The answer is laid ready before the trigger, because the file dialog is asked for while
        // trigger() runs.
        print.ChooseFile(file);
        action("Lektionsdateiffnen1")->trigger();
        auto *listFile = find<TListBox>(fChoose2, "listFile");
        for (int row : rows) {
            listFile->SetItemIndex(row);
            find<TSpeedButton>(fChoose2, "SpeedButton2")->click();
        }
        find<QPushButton>(fChoose2, "btnOK")->click();
    }

    static QAction *action(const char *name) { return find<QAction>(fTrainer, name); }

    // Saves what the preview shows as a PDF through its button, the file chosen in the file dialog.
    void printToPdf(TPreviewDialog &dialog, const fs::path &file)
    {
        print.ChooseFile(file);
        find<QAction>(&dialog, "actPdf")->trigger();
    }

    static QString text(const fs::path &file)
    {
        // The pages are joined into one string, so that positions found in it compare across page
        // breaks.
        QString all;
        for (const QString &t : pdf::PageTexts(file))
            all += t;
        return all;
    }

    // Handlers capture a test's locals by reference while this member outlives the test body, so
    // no dialog may open once the body has ended.
    PrintDialogs print;
};

TEST_F(PrintWindowTest, PrintItemsFollowTheQuizLesson)
{
    EXPECT_FALSE(find<QMenu>(fTrainer, "Drucken1")->isEnabled());
    // The printer setup needs no lesson, so it is expected enabled in every state this test passes
    // through.
    EXPECT_TRUE(action("DruckerEinrichtung1")->isEnabled());
    // An open file with nothing chosen is not enough to print.
    openAndChoose({});
    EXPECT_FALSE(find<QMenu>(fTrainer, "Drucken1")->isEnabled());
    EXPECT_TRUE(action("DruckerEinrichtung1")->isEnabled());
    action("Lektionenauswhlen1")->trigger();
    auto *listFile = find<TListBox>(fChoose2, "listFile");
    listFile->SetItemIndex(0);
    find<TSpeedButton>(fChoose2, "SpeedButton2")->click();
    find<QPushButton>(fChoose2, "btnOK")->click();
    EXPECT_TRUE(find<QMenu>(fTrainer, "Drucken1")->isEnabled());
    EXPECT_TRUE(action("Einzeln1")->isEnabled());
    EXPECT_TRUE(action("Liste1")->isEnabled());
    // Choosing nothing takes the quiz lesson, and printing, away again.
    action("Lektionenauswhlen1")->trigger();
    find<QPushButton>(fChoose2, "btnOK")->click();
    EXPECT_FALSE(find<QMenu>(fTrainer, "Drucken1")->isEnabled());
    EXPECT_TRUE(action("DruckerEinrichtung1")->isEnabled());
}

TEST_F(PrintWindowTest, TheListPrintsTheChosenLessonsInTheChosenOrder)
{
    openAndChoose({1, 0});
    fSettings->radioRichtung->SetItemIndex(1);
    const fs::path list = dir.path() / "liste.pdf";
    const fs::path test = dir.path() / "test.pdf";
    int pages = 0;
    // This runs inside the trigger() further down, while the program waits for the dialog's
    // result; what it leaves in pages and the two files is examined afterwards.
    print.onDialog = [&](QDialog &d) {
        // A cast to a reference throws on a dialog of another type, so a wrong dialog fails the
        // test instead of giving a null pointer.
        auto &dialog = dynamic_cast<TPreviewDialog &>(d);
        EXPECT_TRUE(dialog.accessibleName().endsWith(" - Liste")) << dialog.accessibleName().toStdString();
        EXPECT_EQ(dialog.accessibleName(), dialog.windowTitle());
        // The preview shows its pages once it is up.
        dialog.show();
        pages = dialog.PageCount();
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("chkTestbogen"));
        EXPECT_NE(box, nullptr);
        // ASSERT_NE cannot stand here, as it returns void and this lambda returns int; leaving by
        // hand keeps the null pointer from being used below.
        if (!box)
            return int(QDialog::Rejected);
        EXPECT_EQ(box->text(), "&Testbogen");
        // The accessible name leaves out the & that marks the shortcut letter in the label.
        EXPECT_EQ(box->accessibleName(), "Testbogen");
        // Saved before the box is ticked: the same open preview gives first the list, then the
        // test sheet.
        printToPdf(dialog, list);
        box->setChecked(true);
        printToPdf(dialog, test);
        return int(QDialog::Accepted);
    };
    action("Liste1")->trigger();
    // The two file choices made for the PDFs do not appear here; this list takes just the dialogs
    // that went through QtDialog.
    EXPECT_EQ(print.shown, std::vector<QString>{"PreviewListe1"});
    EXPECT_TRUE(print.boxes.empty());
    EXPECT_EQ(pages, 1);

    const QString all = text(list);
    // The chosen lessons only, "Geld" first; "Leer" was not chosen.
    const qsizetype geld = all.indexOf("Geld"), tiere = all.indexOf("Tiere");
    // indexOf gives -1 for a missing text. With geld known to be at least 0, each later "greater
    // than" proves that a text is present as well as where it stands.
    EXPECT_GE(geld, 0);
    EXPECT_GT(tiere, geld);
    EXPECT_GT(all.indexOf("Preis"), geld);
    // The bytes 84 and 93 of the lesson file come out of the PDF as Unicode quotation marks.
    EXPECT_GT(all.indexOf(QString::fromUtf8("„teuer“")), geld);
    EXPECT_GT(all.indexOf("Hund"), tiere);
    EXPECT_GT(all.indexOf("Katze"), all.indexOf("Hund"));
    EXPECT_FALSE(all.contains("Leer"));
    EXPECT_TRUE(all.contains("tiere.lek"));
    EXPECT_TRUE(all.contains(QDate::currentDate().toString("dd.MM.yyyy")));

    // Direction 1: the words are asked, so their column is empty.
    const QString sheet = text(test);
    EXPECT_TRUE(sheet.contains("Punkte"));
    EXPECT_TRUE(sheet.contains("dog"));
    EXPECT_TRUE(sheet.contains("Haustier"));
    // The words of both lessons must be gone, while the other columns checked above keep their
    // text.
    EXPECT_FALSE(sheet.contains("Hund"));
    EXPECT_FALSE(sheet.contains("Preis"));
}

TEST_F(PrintWindowTest, ATestSheetDrawnAtRandomPrintsAsThePreviewShowedIt)
{
    std::vector<std::string> lines{"Viele"};
    for (int i = 0; i < 30; ++i)
        lines.push_back("wort" + std::to_string(100 + i) + "^bed" + std::to_string(100 + i) + "^");
    print.ChooseFile(lessonFile("viele.lek", lines));
    action("Lektionsdateiffnen1")->trigger();
    find<TListBox>(fChoose2, "listFile")->SetItemIndex(0);
    find<TSpeedButton>(fChoose2, "SpeedButton2")->click();
    find<QPushButton>(fChoose2, "btnOK")->click();
    // Direction 2 has the side asked drawn entry by entry; it is set before the preview opens.
    fSettings->radioRichtung->SetItemIndex(2);
    print.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<TPreviewDialog &>(d);
        dialog.findChild<QCheckBox *>(QStringLiteral("chkTestbogen"))->setChecked(true);
        // The preview laid out anew, then printed twice: the same sides each time.
        dialog.LayOutAnew();
        printToPdf(dialog, dir.path() / "eins.pdf");
        printToPdf(dialog, dir.path() / "zwei.pdf");
        return int(QDialog::Accepted);
    };
    action("Liste1")->trigger();
    const QString one = text(dir.path() / "eins.pdf"), two = text(dir.path() / "zwei.pdf");
    // The texts keep their layout, so a blank in another column would show too. If either print
    // drew its own sides, 30 entries would hardly come out alike twice.
    EXPECT_EQ(one, two);
    // Both sides occur: drawn, not fixed.
    EXPECT_TRUE(one.contains("wort1") && one.contains("bed1")) << one.toStdString();
}

TEST_F(PrintWindowTest, ThePreviewPaintsOnlyThePagesItShowsMovesThroughThemAndPrints)
{
    std::vector<std::string> lines{"Viele"};
    for (int i = 0; i < 600; ++i)
        lines.push_back("wort" + std::to_string(1000 + i) + "^bed" + std::to_string(1000 + i) + "^");
    print.ChooseFile(lessonFile("viele.lek", lines));
    action("Lektionsdateiffnen1")->trigger();
    find<TListBox>(fChoose2, "listFile")->SetItemIndex(0);
    find<TSpeedButton>(fChoose2, "SpeedButton2")->click();
    find<QPushButton>(fChoose2, "btnOK")->click();
    const fs::path printed = dir.path() / "gedruckt.pdf";
    int pages = 0;
    print.onDialog = [&](QDialog &d) {
        // Printing from the preview opens this second dialog while the outer call of the same
        // lambda is still at its actDrucken line.
        if (d.objectName() == "PrintDialog1") {
            // The user picks a PDF file as the printer.
            QPrinter *printer = dynamic_cast<QPrintDialog &>(d).printer();
            // The dialog's own printer is redirected, so the print started after Accepted lands in
            // a file that can be read back.
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(printed.string()));
            return int(QDialog::Accepted);
        }
        auto &dialog = dynamic_cast<TPreviewDialog &>(d);
        // A fixed size keeps the number of pages in view predictable for the bounds below.
        dialog.resize(700, 800);
        dialog.show();
        // Lets the pending resize and paint events through; before that the count of painted pages
        // would say nothing about the view.
        QApplication::processEvents();
        pages = dialog.PageCount();
        auto *number = find<QSpinBox>(&dialog, "spinSeite");
        EXPECT_GE(pages, 8);
        EXPECT_EQ(number->maximum(), pages);
        EXPECT_EQ(find<QLabel>(&dialog, "lblSeiten")->text().trimmed(), QStringLiteral("von %1").arg(pages));
        EXPECT_EQ(number->value(), 1);
        // The first page fills the view's width: it and perhaps the next are painted, no more.
        EXPECT_GE(dialog.PaintedPages(), 1);
        EXPECT_LE(dialog.PaintedPages(), 2);

        find<QAction>(&dialog, "actLetzteSeite")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(dialog.CurrentPage(), pages);
        EXPECT_EQ(number->value(), pages);
        // Two pages for each of the two places visited. With at least eight pages in the document,
        // painting those jumped over would break this bound.
        EXPECT_LE(dialog.PaintedPages(), 4);
        find<QAction>(&dialog, "actVorigeSeite")->trigger();
        // Checked without processing events: the current page changes within the trigger itself.
        EXPECT_EQ(dialog.CurrentPage(), pages - 1);
        // Number box and page are tied both ways: here the box moves the page, below an action
        // moves the box.
        number->setValue(3);
        EXPECT_EQ(dialog.CurrentPage(), 3);
        find<QAction>(&dialog, "actErsteSeite")->trigger();
        EXPECT_EQ(number->value(), 1);

        // Across, the pages are shorter: more of them.
        find<QAction>(&dialog, "actQuerformat")->trigger();
        EXPECT_EQ(dialog.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_GT(dialog.PageCount(), pages);
        EXPECT_TRUE(find<QAction>(&dialog, "actQuerformat")->isChecked());
        EXPECT_FALSE(find<QAction>(&dialog, "actHochformat")->isChecked());
        find<QAction>(&dialog, "actHochformat")->trigger();
        // Upright again gives the same count, so laying out is repeatable. The turn back also has
        // to precede the print, whose page count is compared with pages at the end.
        EXPECT_EQ(dialog.PageCount(), pages);

        find<QAction>(&dialog, "actDrucken")->trigger();
        // An accepted print dialog closes the preview as accepted too, and the handler passes that
        // result on.
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        return dialog.result();
    };
    action("Liste1")->trigger();
    EXPECT_EQ(print.shown, (std::vector<QString>{"PreviewListe1", "PrintDialog1"}));
    EXPECT_TRUE(print.boxes.empty());
    EXPECT_EQ(pdf::Pages(printed), pages);
    // The entries run from 1000 to 1599, so finding the last one shows that the print reached its
    // end, beyond the pages the preview had painted.
    EXPECT_TRUE(text(printed).contains("wort1599"));
}

TEST_F(PrintWindowTest, ThePreviewZoomsAndTakesAPageSetupMadeInIt)
{
    openAndChoose({0, 1});
    print.onDialog = [&](QDialog &d) {
        if (d.objectName() == "PageSetup1") {
            // Changing the dialog's printer and returning Accepted is what a user's choice and OK
            // amount to.
            dynamic_cast<QPageSetupDialog &>(d).printer()->setPageSize(QPageSize(QPageSize::A6));
            return int(QDialog::Accepted);
        }
        auto &dialog = dynamic_cast<TPreviewDialog &>(d);
        dialog.resize(700, 800);
        dialog.show();
        QApplication::processEvents();
        auto *view = find<QScrollArea>(&dialog, "scrSeiten");
        // The width of this panel stands for the zoom in the checks below.
        auto *pages = find<QWidget>(&dialog, "pnlSeiten");
        // Fitted to the width at first; the whole page fits the view's height.
        EXPECT_LE(pages->width(), view->viewport()->width());
        // Multiplied before it is divided, since these are integers: for a view of 680 the bound
        // is 510, whereas 3 / 4 alone would be 0. It rules out a page left small in a wide view.
        EXPECT_GT(pages->width(), view->viewport()->width() * 3 / 4);
        find<QAction>(&dialog, "actGanzeSeite")->trigger();
        EXPECT_LE(pages->height(), view->viewport()->height());
        const int whole = pages->width();
        find<QAction>(&dialog, "actVergroessern")->trigger();
        EXPECT_GT(pages->width(), whole);
        // One step in and two steps out end below the zoom that showed the whole page.
        find<QAction>(&dialog, "actVerkleinern")->trigger();
        find<QAction>(&dialog, "actVerkleinern")->trigger();
        EXPECT_LT(pages->width(), whole);
        // A smaller paper chosen in the preview: the pages shown anew, narrower at the same zoom.
        const int wide = pages->width();
        find<QAction>(&dialog, "actSeiteEinrichten")->trigger();
        EXPECT_EQ(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A6);
        // From A4 to A6 the width halves, 210 to 105 mm. Three quarters as the bound leaves room
        // for borders that do not shrink with the paper.
        EXPECT_LT(pages->width(), wide * 3 / 4);
        EXPECT_EQ(find<QSpinBox>(&dialog, "spinSeite")->maximum(), dialog.PageCount());
        return int(QDialog::Rejected);
    };
    action("Liste1")->trigger();
    EXPECT_EQ(print.shown, (std::vector<QString>{"PreviewListe1", "PageSetup1"}));
}

TEST_F(PrintWindowTest, CardsPreviewAndCancellingPrintsNothing)
{
    openAndChoose({0});
    const fs::path cards = dir.path() / "karten.pdf";
    print.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<TPreviewDialog &>(d);
        EXPECT_TRUE(dialog.accessibleName().endsWith(" - Karten")) << dialog.accessibleName().toStdString();
        printToPdf(dialog, cards);
        return int(QDialog::Accepted);
    };
    action("Einzeln1")->trigger();
    EXPECT_EQ(print.shown, std::vector<QString>{"PreviewEinzeln1"});
    EXPECT_EQ(pdf::Pages(cards), 2);
    EXPECT_TRUE(text(cards).contains("Katze"));

    // Cancelled unseen: nothing painted, nothing written.
    const fs::path none = dir.path() / "nichts.pdf";
    // Outside the handler this pointer is just compared with null, as the preview it came from may
    // be gone by then.
    QPrinter *seen = nullptr;
    print.onDialog = [&](QDialog &d) {
        seen = dynamic_cast<TPreviewDialog &>(d).printer();
        // The printer is aimed at a file on purpose: had anything been painted on it, the file
        // would exist.
        seen->setOutputFormat(QPrinter::PdfFormat);
        seen->setOutputFileName(QString::fromStdString(none.string()));
        return int(QDialog::Rejected);
    };
    action("Liste1")->trigger();
    // Shows that the handler ran; otherwise the missing file would prove nothing.
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(PrintWindowTest, AFailingPrintShowsTheErrorBoxAndLosesNothing)
{
    openAndChoose({0, 1});
    const std::string caption = fTrainer->Caption().toStdString();
    // The folder "fehlt" does not exist, so creating the file fails whatever rights the user has.
    const fs::path target = dir.path() / "fehlt" / "liste.pdf";
    print.onDialog = [&](QDialog &d) {
        printToPdf(dynamic_cast<TPreviewDialog &>(d), target);
        return int(QDialog::Accepted);
    };
    // The error box comes up during the trigger, so its answer has to be ready beforehand.
    print.Answer("OK");
    action("Liste1")->trigger();
    // An ASSERT, because the next lines index the first box and must not run on an empty list.
    ASSERT_EQ(print.boxes.size(), 1U);
    EXPECT_EQ(print.boxes[0].icon, TMsgIcon::Stop);
    EXPECT_EQ(print.boxes[0].text.toStdString(), "Datei " + target.string() + " kann nicht erstellt werden.");
    EXPECT_FALSE(fs::exists(target));
    // The quiz lesson and what prints stay as they were.
    EXPECT_EQ(fTrainer->Caption().toStdString(), caption);
    // Two entries from "Tiere" and one from "Geld".
    EXPECT_EQ(fTrainer->FVocabulary->GetItems().size(), 3U);
    EXPECT_EQ(fTrainer->FChosenLessons.size(), 2U);
    EXPECT_TRUE(find<QMenu>(fTrainer, "Drucken1")->isEnabled());
}

TEST_F(PrintWindowTest, ThePageSetupIsKeptForLaterPrintsAndInTheSettingsFile)
{
    {
        // The other sections stay as they are.
        std::ofstream(ini, std::ios::binary) << "[trainer]\r\nrichtung=0\r\n";
    }
    print.onDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<QPageSetupDialog &>(d);
        EXPECT_EQ(dialog.objectName(), "PageSetup1");
        EXPECT_EQ(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A4);
        dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    };
    action("DruckerEinrichtung1")->trigger();
    EXPECT_EQ(fTrainer->FPrintSetup.paper.id(), QPageSize::A5);
    // Opened anew from disk, so the checks see what was really written and not a value held by the
    // program.
    const TIniFile file(ini);
    // The fallbacks 2, -1 and false differ from the values expected, so a missing key cannot pass
    // for a stored one.
    EXPECT_EQ(file.ReadInteger("trainer", "richtung", 2), 0);
    EXPECT_EQ(file.ReadInteger("drucken", "papier", -1), QPageSize::A5);
    EXPECT_TRUE(file.ReadBool("drucken", "querformat", false));

    // The next print starts from it.
    openAndChoose({0});
    // Starts without a valid size, so A5 can come only from the handler.
    QPageSize used;
    print.onDialog = [&](QDialog &d) {
        used = dynamic_cast<TPreviewDialog &>(d).printer()->pageLayout().pageSize();
        return int(QDialog::Rejected);
    };
    action("Liste1")->trigger();
    EXPECT_EQ(used.id(), QPageSize::A5);

    // Cancelled: nothing changes.
    print.onDialog = [](QDialog &d) {
        // The dialog's printer is changed and then the dialog refused: the program may take the
        // setup over on Accepted alone, whatever the printer holds by then.
        dynamic_cast<QPageSetupDialog &>(d).printer()->setPageSize(QPageSize(QPageSize::A3));
        return int(QDialog::Rejected);
    };
    action("DruckerEinrichtung1")->trigger();
    EXPECT_EQ(fTrainer->FPrintSetup.paper.id(), QPageSize::A5);

    // And the next start reads it.
    DestroyForms();
    // The forms are built afresh, so the A5 landscape setup has to come from the settings file;
    // fTrainer points to the new form from here on.
    CreateForms();
    EXPECT_EQ(fTrainer->FPrintSetup.paper.id(), QPageSize::A5);
    EXPECT_EQ(fTrainer->FPrintSetup.orientation, QPageLayout::Landscape);
}

TEST_F(PrintWindowTest, AnUnwritableSettingsFileGivesTheErrorBoxAndKeepsTheChoice)
{
    {
        std::ofstream(ini, std::ios::binary) << "[trainer]\r\nrichtung=0\r\n";
    }
    // Without a write bit the file is read-only, for root too.
    ::chmod(ini.c_str(), 0444);
    print.onDialog = [](QDialog &d) {
        dynamic_cast<QPageSetupDialog &>(d).printer()->setPageSize(QPageSize(QPageSize::A5));
        return int(QDialog::Accepted);
    };
    // The failed write is reported while the action runs, so the answer is queued first.
    print.Answer("OK");
    action("DruckerEinrichtung1")->trigger();
    ASSERT_EQ(print.boxes.size(), 1U);
    EXPECT_EQ(print.boxes[0].text.toStdString(), "nach " + ini.string() + " kann nicht geschrieben werden.");
    // The choice holds in memory for this run although the file could not take it.
    EXPECT_EQ(fTrainer->FPrintSetup.paper.id(), QPageSize::A5);
}

} // namespace
