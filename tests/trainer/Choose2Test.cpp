// The lesson selection: what "->", "<-", ">>", "<<" and a double click do to the chosen
// list and its lesson positions, what "OK" makes of them, and what leaves things alone.

#include "ProgramFixture.h"
#include "ReadAccessible.h"

#include "widgets/Accessible.h"

#include "lessons/Lessons.h"
#include "trainer/uChoose2.h"
#include "trainer/uTrainer.h"

#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QPushButton>
#include <QTest>

namespace fs = std::filesystem;

namespace {

class Choose2Test : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Two lessons named "A" with different entries, "Bär", and one without a name (which
        // no file holds, so it is added by hand).
        file = lessonFile("englisch.lek", {"A", "eins^one^", "", "B\xE4r", "zwei^two^", "drei^three^", "",
                                           "A", "vier^four^"});
        fTrainer->show();
        dialogs.ChooseFile(file);
        fTrainer->Lektionsdateiffnen1->trigger();
        ASSERT_TRUE(fChoose2->isVisible());
        fChoose2->close();
        auto unnamed = std::make_unique<TVocabulary>();
        unnamed->AddVokabel(TVocabel::FromLine("f\xFCnf^five^"));
        fTrainer->FLessons->AddLesson(std::move(unnamed));
        fTrainer->Lektionenauswhlen1->trigger();
        ASSERT_TRUE(fChoose2->isVisible());
        listFile = fChoose2->listFile;
        listLessons = fChoose2->listLessons;
    }

    static void press(const char *button) { find<TSpeedButton>(fChoose2, button)->click(); }
    void add(int row)
    {
        listFile->SetItemIndex(row);
        press("SpeedButton2");
    }

    using Names = std::vector<std::string>;
    Names chosen() const { return listLessons->Items(); }

    // The words of the quiz lesson, in order.
    static std::vector<std::string> quizWords()
    {
        std::vector<std::string> out;
        for (const auto &e : fTrainer->FVocabulary->GetItems())
            out.push_back(e->GetVokabel());
        return out;
    }

    fs::path file;
    TListBox *listFile = nullptr;
    TListBox *listLessons = nullptr;
};

} // namespace

TEST_F(Choose2Test, WindowAndControls)
{
    EXPECT_EQ(fChoose2->windowTitle(), QString::fromUtf8("Lektionen auswählen..."));
    EXPECT_EQ(fChoose2->Client()->size(), QSize(424, 320));
    EXPECT_EQ(fChoose2->labelFile->text(), "Lektionen in Datei englisch.lek:");
    EXPECT_EQ(fChoose2->labelFile->pos(), QPoint(16, 16));
    EXPECT_GT(fChoose2->labelFile->width(), 89) << "the label grows with its text";
    EXPECT_EQ(fChoose2->Label1->text(), "Lektionen, die abgefragt werden sollen:");
    EXPECT_EQ(listFile->geometry(), QRect(16, 40, 180, 201));
    EXPECT_EQ(listLessons->geometry(), QRect(232, 40, 180, 201));
    const char *arrows[] = {">>", "->", "<-", "<<"};
    const char *names[] = {"Alle Lektionen übernehmen", "Lektion übernehmen", "Lektion entfernen",
                           "Alle Lektionen entfernen"};
    // Between the two lists in the tab order; Tab reaches them, a click leaves the focus.
    QWidget *before = listFile;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SpeedButton" + std::to_string(i + 1);
        auto *b = find<TSpeedButton>(fChoose2, name.c_str());
        EXPECT_EQ(b->text(), arrows[i]);
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(names[i]));
        EXPECT_EQ(b->geometry(), QRect(200, 88 + 24 * i, 25, 25));
        EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(nextTabStop(before), b);
        before = b;
    }
    EXPECT_EQ(fChoose2->btnOK->geometry(), QRect(320, 272, 89, 25));
    EXPECT_EQ(fChoose2->btnCancel->geometry(), QRect(216, 272, 97, 25));
    EXPECT_EQ(nextTabStop(before), listLessons);
    EXPECT_EQ(nextTabStop(listLessons), fChoose2->btnOK);
    EXPECT_EQ(nextTabStop(fChoose2->btnOK), fChoose2->btnCancel);

    // Lesson names shown as Windows-1252, an empty name as an empty line.
    EXPECT_EQ(listFile->Items(), (Names{"A", "B\xE4r", "A", ""}));
    EXPECT_EQ(listFile->model()->index(1, 0).data().toString(), QString::fromUtf8("Bär"));
    EXPECT_EQ(listFile->accessibleName(), "Lektionen in Datei englisch.lek:");
}

TEST_F(Choose2Test, ChoosingKeepsNamesAndPositionsTogether)
{
    // Nothing selected: "->", a double click and "<-" change nothing.
    press("SpeedButton2");
    fChoose2->listFileDblClick();
    press("SpeedButton3");
    EXPECT_TRUE(chosen().empty());

    // The second "A", twice (once by double click), and "Bär" between.
    add(2);
    add(1);
    const QPoint third = listFile->visualRect(listFile->model()->index(2, 0)).center();
    QTest::mouseClick(listFile->viewport(), Qt::LeftButton, {}, third);
    QTest::mouseDClick(listFile->viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(chosen(), (Names{"A", "B\xE4r", "A"}));
    EXPECT_EQ(fChoose2->FIndices, (std::vector<int>{2, 1, 2}));

    // "<-" takes exactly the selected line; the other "A" stays.
    listLessons->SetItemIndex(0);
    press("SpeedButton3");
    EXPECT_EQ(chosen(), (Names{"B\xE4r", "A"}));
    EXPECT_EQ(fChoose2->FIndices, (std::vector<int>{1, 2}));

    // ">>" replaces the choice by all lessons, "->" adds the selected one once more.
    press("SpeedButton1");
    listFile->SetItemIndex(3);
    press("SpeedButton2");
    EXPECT_EQ(chosen(), (Names{"A", "B\xE4r", "A", "", ""}));
    EXPECT_EQ(fChoose2->FIndices, (std::vector<int>{0, 1, 2, 3, 3}));

    press("SpeedButton4");
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(fChoose2->FIndices.empty());

    // The quiz uses the lesson at the chosen position, in the chosen order, twice if chosen
    // twice; Enter presses "OK".
    add(2);
    add(1);
    add(2);
    QTest::keyClick(listLessons, Qt::Key_Return);
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_EQ(quizWords(), (std::vector<std::string>{"vier", "zwei", "drei", "vier"}));
    EXPECT_EQ(fTrainer->Caption(), QString::fromUtf8("Merkwerk - A, Bär, A"));
    EXPECT_TRUE(fTrainer->FReady());
    EXPECT_EQ(fTrainer->Engine().queue().size(), 4U);
}

TEST_F(Choose2Test, EveryShowingStartsAfresh)
{
    add(0);
    fChoose2->btnOK->click();
    fTrainer->Lektionenauswhlen1->trigger();
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(fChoose2->FIndices.empty());
    EXPECT_EQ(listFile->Count(), 4);
    EXPECT_FALSE(fTrainer->isEnabled());

    // Esc, the close box and "Abbrechen" all leave the quiz lesson in place.
    add(1);
    QTest::keyClick(listFile, Qt::Key_Escape);
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_TRUE(fTrainer->isEnabled());
    fTrainer->Lektionenauswhlen1->trigger();
    add(1);
    fChoose2->close();
    EXPECT_TRUE(fTrainer->isEnabled());
    // The choice goes with its indices: the two lists never differ in length.
    EXPECT_TRUE(chosen().empty());
    EXPECT_TRUE(fChoose2->FIndices.empty());
    EXPECT_EQ(quizWords(), std::vector<std::string>{"eins"});
    EXPECT_TRUE(fTrainer->FReady());

    // "OK" with nothing chosen empties the quiz lesson: no quiz is ready.
    fTrainer->Lektionenauswhlen1->trigger();
    fChoose2->btnOK->click();
    EXPECT_TRUE(quizWords().empty());
    EXPECT_FALSE(fTrainer->FReady());
    EXPECT_EQ(fTrainer->Caption(), "Merkwerk - ");
}

// By keyboard alone: Tab reaches the buttons between the lists, Space presses them, and each
// move is told through the button that has the focus (and the window's notice).
TEST_F(Choose2Test, LessonsMovedByKeysAndEachMoveTold)
{
    QApplication::setActiveWindow(fChoose2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fChoose2));
    listFile->setFocus();
    QTest::keyClick(listFile, Qt::Key_Down);
    QTest::keyClick(listFile, Qt::Key_Down);
    ASSERT_EQ(listFile->ItemIndex(), 1);
    auto *all = find<TSpeedButton>(fChoose2, "SpeedButton1");
    auto *one = find<TSpeedButton>(fChoose2, "SpeedButton2");
    auto *back = find<TSpeedButton>(fChoose2, "SpeedButton3");
    auto *none = find<TSpeedButton>(fChoose2, "SpeedButton4");
    auto notice = [] { return Accessible(fChoose2->findChild<TNotice *>(), QAccessible::Name); };
    QTest::keyClick(listFile, Qt::Key_Tab);
    QTest::keyClick(all, Qt::Key_Tab);
    ASSERT_TRUE(one->hasFocus());
    QTest::keyClick(one, Qt::Key_Space);
    EXPECT_EQ(listLessons->Items(), (Names{"B\xE4r"}));
    const struct {
        TSpeedButton *button;
        const char *told;
        Names chosen;
    } moves[] = {
        {one, "Übernommen: Bär. Gewählt: 2", {"B\xE4r", "B\xE4r"}},
        {back, "Keine Lektion markiert.", {"B\xE4r", "B\xE4r"}},
        {none, "Alle entfernt. Gewählt: 0", {}},
        {all, "Alle übernommen. Gewählt: 4", {"A", "B\xE4r", "A", ""}},
    };
    for (const auto &move : moves) {
        move.button->setFocus();
        QTest::keyClick(move.button, Qt::Key_Space);
        EXPECT_EQ(listLessons->Items(), move.chosen) << move.told;
        EXPECT_EQ(Accessible(move.button, QAccessible::Description), QString::fromUtf8(move.told));
        EXPECT_EQ(notice(), QString::fromUtf8(move.told));
    }
    listLessons->SetItemIndex(0);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(listLessons->Items(), (Names{"B\xE4r", "A", ""}));
    EXPECT_EQ(Accessible(back, QAccessible::Description), QString::fromUtf8("Entfernt: A. Gewählt: 3"));
    // The told text leaves the button with the focus.
    listLessons->setFocus();
    EXPECT_EQ(Accessible(back, QAccessible::Description), "");
}
