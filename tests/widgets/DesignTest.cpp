// Design units, self-sizing labels, elided texts and Qt's own texts in German.

#include "LayoutCheck.h"

#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/Dialogs.h"
#include "widgets/Forms.h"
#include "widgets/ListBox.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds on the remembered desktop font, not on QApplication::font(), which the test main has
// already replaced by a 6 point one. Only the point size differs between the fonts the tests use.
QFont sized(int points)
{
    QFont f = DesktopFont();
    f.setPointSize(points);
    return f;
}

TEST(Design, UnitsArePixelsAtSmallFontsAndGrowWithLargerOnes)
{
    // The scale has a floor: at 4 points a unit is still one pixel, just as at 6, so the rectangle
    // comes back unchanged. A negative offset has to keep its sign.
    for (int points : {4, 6}) {
        const TDesign d = TDesign::Of(sized(points));
        EXPECT_EQ(d.Rect({144, 0, 75, 25}), QRect(144, 0, 75, 25)) << points << " pt";
        EXPECT_EQ(d.X(-1), -1);
    }
    // Moves up at the end of each round, so 11 points is compared with 6, 14 with 11 and 20 with
    // 14, and growth has to be strict at each step.
    TDesign before = TDesign::Of(sized(6));
    for (int points : {11, 14, 20}) {
        const TDesign d = TDesign::Of(sized(points));
        EXPECT_GT(d.ScaleX(), before.ScaleX()) << points << " pt";
        EXPECT_GT(d.ScaleY(), before.ScaleY()) << points << " pt";
        // The texts that give the designed widths fit the stretched units.
        QFontMetrics fm(sized(points));
        EXPECT_LE(fm.horizontalAdvance(QStringLiteral("Lektionsname:")), d.X(69));
        EXPECT_LE(fm.height(), d.Y(13));
        // Controls that touch in design units touch on the screen.
        const QRect left = d.Rect({0, 0, 193, 10});
        const QRect right = d.Rect({193, 0, 50, 10});
        // QRect::right() is x + width - 1, hence the + 1. Design edge 193 is reached once as a
        // width and once as an x; if the two were rounded apart, a gap or an overlap of a pixel
        // would show.
        EXPECT_EQ(left.right() + 1, right.left());
        before = d;
    }
}

TEST(Design, PlacedControlsFollowTheirOwnFont)
{
    QWidget parent;
    // Set before the button is made, and different from the application's font, so a button scaled
    // by the application's font would fail the geometry check.
    parent.setFont(sized(14));
    QPushButton *b = NewButton(&parent, "btnGo", QStringLiteral("F&ertig"), {144, 0, 75, 25});
    const TDesign d = TDesign::Of(sized(14));
    EXPECT_EQ(b->geometry(), d.Rect({144, 0, 75, 25}));
    EXPECT_EQ(b->objectName(), "btnGo");
    // The accessible name is the caption without its mnemonic mark, and a later caption change has
    // to renew it too.
    EXPECT_EQ(b->accessibleName(), "Fertig");
    SetButtonCaption(b, QStringLiteral("W&eiter"));
    EXPECT_EQ(b->accessibleName(), "Weiter");
}

TEST(Design, LabelsSizeThemselvesHoweverTheTextIsSet)
{
    QWidget parent;
    parent.setFont(sized(9));
    TLabel *count = NewLabel(&parent, "labelAnzahl", QStringLiteral("Anzahl: 0"), {24, 298});
    const int narrow = count->width();
    count->setText(QStringLiteral("Anzahl: 12")); // Qt's setter, through the label
    // No events are processed after setText, so the new width must already be in place when the
    // setter returns.
    EXPECT_EQ(count->width(), count->sizeHint().width());
    EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(QStringLiteral("Anzahl: 12")));
    EXPECT_GT(count->width(), narrow);
    count->SetText("Anzahl: 1");
    // Not compared for equality with the first width, since the digits 0 and 1 may differ in
    // width. Staying below that width plus one digit shows that the label shrank again.
    EXPECT_LT(count->width(), narrow + count->fontMetrics().horizontalAdvance(QStringLiteral("2")));
    EXPECT_EQ(count->Text(), "Anzahl: 1");
}

TEST(Design, TextsTooLongForTheirRoomAreElidedAndWholeInTheTooltip)
{
    QWidget parent;
    parent.setFont(sized(9));
    TLabel *label = NewLabel(&parent, "labelFile", QString(), {16, 16});
    label->SetMaxWidth(200);
    label->SetCaption(QStringLiteral("Lektionen in Datei a.lek:"));
    EXPECT_EQ(label->text(), "Lektionen in Datei a.lek:") << "a text that fits stays whole";
    EXPECT_TRUE(label->toolTip().isEmpty());
    const QString whole = QStringLiteral("Lektionen in Datei eine sehr lange Lektionsdatei mit Namen.lek:");
    label->SetCaption(whole);
    // Only the painted text is shortened. The tooltip, the accessible name and Caption() still
    // give the whole one.
    EXPECT_TRUE(label->text().endsWith(u'…')) << label->text().toStdString();
    EXPECT_LE(label->width(), 200);
    EXPECT_EQ(label->toolTip(), whole);
    EXPECT_EQ(label->accessibleName(), whole);
    EXPECT_EQ(label->Caption(), whole);
    // A short caption after a long one has to clear the tooltip and accessible name, or they would
    // go on giving the earlier text.
    label->SetCaption(QStringLiteral("kurz:"));
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_TRUE(label->accessibleName().isEmpty());

    QWidget window;
    window.setFont(sized(9));
    auto *bar = new TStatusBar({50, 150}, &window);
    bar->resize(600, bar->height());
    window.resize(600, 100);
    window.show();
    const std::string score = "123456 von 7890123 richtig (1%)";
    bar->SetPanelText(1, score);
    EXPECT_TRUE(bar->Panel(1)->text().endsWith(u'…'));
    EXPECT_EQ(bar->Panel(1)->toolTip().toStdString(), score);
    // PanelText gives back what was set, though the panel's label shows the elided form.
    EXPECT_EQ(bar->PanelText(1), score);
    bar->SetPanelText(1, "1 von 2 richtig (50%)");
    EXPECT_EQ(bar->Panel(1)->text(), "1 von 2 richtig (50%)");
    EXPECT_TRUE(bar->Panel(1)->toolTip().isEmpty());
    // The window is visible but no TForm, so LayoutProblems returns before it measures anything.
    EXPECT_EQ(LayoutProblems(&window), std::vector<std::string>{}) << "only windows are checked";
}

// The layout check finds what a user would see cut or covered: a label narrower than its
// text (the lesson selection's "…abgefragt werde"), a count label that kept its old width,
// a caption wider than its button, two controls over each other, a control out of its window.
TEST(LayoutCheck, FindsCutTextsAndCoveredControls)
{
    // Each reported line starts with the window's object name, and mayBeCut looks up its
    // exemptions by it. None of them is for this window.
    TForm form;
    form.setObjectName(QStringLiteral("fChoose2"));
    form.setFont(sized(9));
    // A plain QLabel keeps the geometry it is given, whereas a TLabel would size itself to its
    // text.
    auto *cut = new QLabel(QStringLiteral("Lektionen, die abgefragt werden sollen:"), form.Client());
    cut->setObjectName(QStringLiteral("Label1"));
    cut->setGeometry(232, 16, 120, 13);
    auto *stale = new QLabel(QStringLiteral("Anzahl: 0"), form.Client());
    stale->setObjectName(QStringLiteral("labelAnzahl"));
    stale->move(24, 298);
    // Fixes the width for one digit. The setter below leaves the geometry alone, so the second
    // digit has no room.
    stale->adjustSize();
    stale->QLabel::setText(QStringLiteral("Anzahl: 12")); // past any sizing
    QPushButton *narrow =
        NewButton(form.Client(), "btnLoad", QStringLiteral("aus Datei einfügen..."), {10, 60, 60, 25});
    // Covers x 40 to 114 and y 70 to 94 in design units, btnLoad x 10 to 69 and y 60 to 84, so
    // they share 30 by 15. Neither is a tool button, so shareAnEdge does not excuse it.
    QPushButton *over = NewButton(form.Client(), "btnSave", QStringLiteral("OK"), {40, 70, 75, 25});
    // The right edge, 380 + 75 = 455, lies past the client width of 424.
    QPushButton *out = NewButton(form.Client(), "btnCancel", QStringLiteral("OK"), {380, 300, 75, 25});
    form.SetClientSize(424, 320);
    // LayoutProblems reports nothing for a hidden form, so it has to be shown first.
    form.show();
    QApplication::processEvents();
    std::string all;
    for (const std::string &p : LayoutProblems(&form))
        all += p + '\n';
    // The fragments stop before the measured sizes, which depend on the font.
    for (const char *found :
         {"Label1 \"Lektionen, die abgefragt werden sollen:\" needs", "labelAnzahl \"Anzahl: 12\" needs",
          "btnLoad \"aus Datei einfügen...\" needs", "btnLoad and btnSave overlap", "btnCancel at"})
        EXPECT_NE(all.find(found), std::string::npos) << found << " in:\n" << all;
    (void)narrow;
    (void)over;
    (void)out;
    // Set right, the same window is clean.
    cut->adjustSize();
    stale->adjustSize();
    // These are pixels, not design units: btnLoad now ends at x 159, left of Label1 at 232, and
    // the other two move to free places inside the client area.
    narrow->setGeometry(10, 20, 150, 25);
    over->move(200, 100);
    out->move(300, 200);
    EXPECT_EQ(LayoutProblems(&form), std::vector<std::string>{});
}

// A row as high as the font's height cuts the dots of "Ü" and the tails of "g": the check
// finds that in a plain list view, and the list box's rows keep every letter whole at the
// fonts the windows meet (the design pixels' 6 points, the desktop's, 11 and 14 points).
TEST(LayoutCheck, ListRowsKeepUmlautsAndDescendersWhole)
{
    const std::vector<std::string> items = {"\xDC"
                                            "bung",
                                            "Tiere", "\xC4pfel und Birnen", "gypsy"};
    // Qt's own rows are the font's height up to 11 points; at 14 its one more pixel suffices.
    const struct {
        int points;
        bool plainCut;
    } cases[] = {{6, true}, {9, true}, {11, true}, {14, false}};
    for (const auto [points, plainCut] : cases) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        TForm form;
        form.setObjectName(QStringLiteral("fChoose"));
        form.setFont(sized(points));
        auto *plain = new QListView(form.Client());
        plain->setObjectName(QStringLiteral("plainList"));
        auto *model = new QStringListModel({QStringLiteral("Übung"), QStringLiteral("gypsy")}, plain);
        plain->setModel(model);
        plain->setGeometry(0, 0, 150, 200);
        auto *box = new TListBox(form.Client());
        box->setObjectName(QStringLiteral("listLessons"));
        box->setGeometry(160, 0, 150, 200);
        box->SetItems(items);
        form.SetClientSize(400, 250);
        form.show();
        QApplication::processEvents();
        std::string all;
        for (const std::string &p : LayoutProblems(&form))
            all += p + '\n';
        EXPECT_EQ(all.find("plainList row 0") != std::string::npos, plainCut) << all;
        EXPECT_EQ(all.find("listLessons"), std::string::npos) << all;
        const QFontMetrics fm(box->font());
        const int row = box->visualRect(box->model()->index(0, 0)).height();
        EXPECT_GE(row, fm.tightBoundingRect(QStringLiteral("Üg")).height());
        EXPECT_EQ(box->visualRect(box->model()->index(3, 0)).top(), 3 * row) << "every row as high";
    }
}

// Qt's own texts read German: the context menu of an input, the buttons of a message box
// and the file dialog's.
TEST(German, QtsOwnTexts)
{
    TEdit edit;
    edit.SetText("Haus");
    // The caller owns the menu that Qt creates here.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    // Menu texts carry a mnemonic mark and may have a shortcut after a tab: "&Kopieren\tStrg+C" is
    // compared as "Kopieren".
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            items << StripAccel(a->text()).section(u'\t', 0, 0);
    for (const char *german : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen", "Alles auswählen"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(german)))
            << german << " in " << items.join(u',').toStdString();

    // The box is never shown; its standard buttons have their texts as soon as they are added.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigen"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(StripAccel(box.button(QMessageBox::Cancel)->text()), "Abbrechen");
    EXPECT_EQ(StripAccel(box.button(QMessageBox::Yes)->text()), "Ja");
    EXPECT_EQ(StripAccel(box.button(QMessageBox::No)->text()), "Nein");

    TFileDialogSetup setup;
    setup.nameFilters = {QStringLiteral("Lektionsdateien (*.lek)")};
    auto dialog = BuildFileDialog(nullptr, setup);
    // Makes the dialog Qt's own widgets, so that the labels read below come from Qt's translation
    // and not from the platform.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(StripAccel(dialog->labelText(QFileDialog::Reject)), "Abbrechen");
    EXPECT_EQ(StripAccel(dialog->labelText(QFileDialog::FileType)), "Dateien des Typs:");
}

} // namespace
