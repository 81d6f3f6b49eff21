// "Vokabeln abfragen": what the trainer remembers across a restart of its windows, the dialog's
// figures, and a quiz over the due entries only, driven through the real handlers.

#include "LayoutCheck.h"
#include "ProgramFixture.h"

#include "trainer/uChoose2.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "trainer/uVokabeln.h"
#include "widgets/BarChart.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace fs = std::filesystem;

namespace {

class VokabelnTest : public ProgramTest {
protected:
    // Shows the trainer over the lesson file's first lesson, entries as entered, word asked.
    void startTrainer()
    {
        fSettings->radioRichtung->SetItemIndex(0);
        fSettings->radioReihenfolge->SetItemIndex(1);
        fSettings->chkFehler->setChecked(false);
        fTrainer->show();
        dialogs.ChooseFile(file);
        fTrainer->Lektionsdateiffnen1->trigger();
        fChoose2->listFile->SetItemIndex(0);
        fChoose2->SpeedButton2->click();
        fChoose2->btnOK->click();
        ASSERT_TRUE(fTrainer->FReady());
    }

    // Poses the next question, answers it and has it judged; the word that was asked.
    static std::string answer(bool right)
    {
        fTrainer->btnGo->click();
        const std::string asked = fTrainer->edtVokabel->Text();
        fTrainer->memoBedeutungen->SetText(right ? meaningOf(asked) : "falsch");
        fTrainer->btnGo->click();
        EXPECT_EQ(fTrainer->memoStatus->Text().rfind(right ? "Das war RICHTIG!" : "Das war FALSCH!", 0), 0u);
        return asked;
    }
    static std::string meaningOf(const std::string &word)
    {
        return word == "Hund" ? "dog" : word == "Katze" ? "cat" : word == "Maus" ? "mouse" : "bird";
    }

    static QStringList figureTexts()
    {
        QStringList texts;
        for (TLabel *label : fVokabeln->labelZahlen)
            texts << label->Caption();
        return texts;
    }

    // Restarts the windows, as closing and starting the program again does.
    void restart()
    {
        DestroyForms();
        CreateForms();
    }

    fs::path file =
        lessonFile("tiere.lek", {"Tiere", "Hund^dog^", "Katze^cat^", "Maus^mouse^", "Vogel^bird^"});
};

} // namespace

TEST_F(VokabelnTest, WhatWasAnsweredIsRememberedAndOnlyTheDueAreAsked)
{
    startTrainer();
    EXPECT_EQ(answer(true), "Hund");
    EXPECT_EQ(answer(false), "Katze");
    dialogs.Answer("OK"); // the summary as the trainer closes
    fTrainer->close();
    restart();
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "merkwerk" / "lernstand.sqlite3"))
        << "the database is in the XDG folder";

    startTrainer();
    fTrainer->Vokabeln1->trigger();
    ASSERT_TRUE(fVokabeln->isVisible());
    EXPECT_FALSE(fTrainer->isEnabled()) << "modal to the trainer";
    EXPECT_EQ(fVokabeln->Caption(), "Vokabeln abfragen");
    // Hund in box 2, Katze back in box 1 (due tomorrow), Maus and Vogel new.
    EXPECT_EQ(figureTexts(),
              (QStringList{"Neu: 2", "Heute fällig: 2", "Box 1 (1 Tag): 3", "Box 2 (2 Tage): 1",
                           "Box 3 (4 Tage): 0", "Box 4 (8 Tage): 0", "Box 5 (16 Tage): 0"}));
    EXPECT_EQ(fVokabeln->labelGesamt->Caption(), "Lernstand der gewählten Lektionen (4 Vokabeln):");
    EXPECT_EQ(fVokabeln->chartLernstand->Values(), (std::vector<std::int64_t>{2, 2, 3, 1, 0, 0, 0}));
    EXPECT_EQ(fVokabeln->chartLernstand->accessibleDescription(), figureTexts().join(QStringLiteral(", ")));
    EXPECT_TRUE(fVokabeln->btnFaellige->isEnabled());
    EXPECT_TRUE(fVokabeln->btnFaellige->isDefault());
    EXPECT_EQ(LayoutProblems(fVokabeln), std::vector<std::string>{});

    // Enter presses "Fällige abfragen": the quiz asks Maus and Vogel, nothing else.
    QTest::keyClick(fVokabeln->btnFaellige, Qt::Key_Return);
    EXPECT_FALSE(fVokabeln->isVisible());
    EXPECT_TRUE(fTrainer->isEnabled());
    EXPECT_EQ(fTrainer->edtVokabel->Text(), "Maus") << "the first due entry is posed at once";
    fTrainer->memoBedeutungen->SetText("mouse");
    fTrainer->btnGo->click();
    EXPECT_EQ(fTrainer->StatusBar1->PanelText(2), "noch 1 Vokabeln (50% erledigt)");
    EXPECT_EQ(answer(true), "Vogel");
    dialogs.Answer("OK");
    fTrainer->btnGo->click();
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text.toStdString(),
              "Fertig!\nDu hast 2 Vokabeln von 2 Versuchen richtig beantwortet.\nDas sind 100.0%!");

    // Now nothing is due: "Fällige abfragen" is disabled, Esc cancels, "Alle abfragen" asks all.
    fTrainer->Vokabeln1->trigger();
    EXPECT_EQ(figureTexts()[1], "Heute fällig: 0");
    EXPECT_EQ(figureTexts()[0], "Neu: 0");
    EXPECT_FALSE(fVokabeln->btnFaellige->isEnabled());
    QTest::keyClick(fVokabeln, Qt::Key_Escape);
    EXPECT_FALSE(fVokabeln->isVisible());
    EXPECT_EQ(fTrainer->btnGo->text(), "Start") << "cancelled: the quiz is as it was";
    fTrainer->Vokabeln1->trigger();
    fVokabeln->btnAlle->click();
    EXPECT_EQ(fTrainer->edtVokabel->Text(), "Hund");
    EXPECT_EQ(fTrainer->Engine().queue().size(), 4u);
}

TEST_F(VokabelnTest, EveryControlIsNamedForTheScreenReader)
{
    startTrainer();
    fTrainer->Vokabeln1->trigger();
    ASSERT_TRUE(fVokabeln->isVisible());
    EXPECT_EQ(fVokabeln->objectName(), "fVokabeln");
    for (QWidget *w : fVokabeln->Client()->findChildren<QWidget *>()) {
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        // What a screen reader is given: a label's name is its text.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    // Tab runs through the three buttons.
    fVokabeln->btnFaellige->setFocus();
    EXPECT_EQ(nextTabStop(fVokabeln->btnFaellige), fVokabeln->btnAlle);
    EXPECT_EQ(nextTabStop(fVokabeln->btnAlle), fVokabeln->btnAbbrechen);
    fVokabeln->btnAbbrechen->click();
}
