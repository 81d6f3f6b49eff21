// The eight windows as a user sees them: every text whole and no control over another, at the
// desktop's font and at larger ones, in each state the windows reach; every access key where
// it belongs.

#include "LayoutCheck.h"
#include "ProgramWorld.h"
#include "ScriptedDialogs.h"

#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "platform/AppPaths.h"
#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "trainer/uVokabeln.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace fs = std::filesystem;

namespace {

// A lesson file whose name is longer than any label's room, with a lesson of twelve entries.
const char *const kLongName = "Deutsch-Englisch fuer die Mittelstufe mit allen Lektionen des Jahres.lek";

std::string lessonText()
{
    std::string text = "Tiere im Haus und auf dem Hof\r\n";
    for (int i = 0; i < 12; ++i)
        text += "Wort" + std::to_string(i) + "^word" + std::to_string(i) + "^\r\n";
    text += "\r\nFarben\r\nrot^red^\r\nblau^blue^\r\n";
    return text;
}

// The program in a temporary world, made at the font a test asks for.
class Windows : public ::testing::Test {
protected:
    void Make(const QFont &font)
    {
        WriteBytes(lessons, lessonText());
        const char *none[] = {"Merkwerk"};
        CaptureArguments(1, none);
        UseApplicationFont(font);
        CreateForms();
        made = true;
    }
    void TearDown() override
    {
        if (made)
            DestroyForms();
        UseApplicationFont(DesignPixelsFont());
    }

    static void Show(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    ProgramWorld world;
    fs::path lessons = world.dir.path() / kLongName;
    ScriptedDialogs dialogs;
    bool made = false;
};

// --- Layout

struct FontCase {
    const char *name;
    int points; // 0: the desktop's font as the platform gives it
};

class WindowLayout : public Windows, public ::testing::WithParamInterface<FontCase> {
protected:
    void SetUp() override
    {
        QFont font = DesktopFont();
        if (GetParam().points > 0)
            font.setPointSize(GetParam().points);
        std::cout << "windows at " << font.toString().toStdString() << std::endl;
        Make(font);
    }

    // Un-maximised and shrunk as far as it goes: no further than its minimum, which is no
    // more than the screen.
    static void Smallest(QWidget *window)
    {
        window->showNormal();
        QApplication::processEvents(); // restored at its design size first
        window->resize(50, 50);
        QApplication::processEvents();
        EXPECT_EQ(window->size(), window->minimumSize());
        EXPECT_GT(window->minimumWidth(), 600);
        EXPECT_LE(window->frameGeometry().width(), window->screen()->availableGeometry().width());
        EXPECT_LE(window->frameGeometry().height(), window->screen()->availableGeometry().height());
    }

    // Every visible window, checked in the state the test has reached.
    static void Check(const char *state)
    {
        QApplication::processEvents();
        EXPECT_EQ(LayoutProblemsOfVisibleWindows(), "") << "in the state: " << state;
    }
};

TEST_P(WindowLayout, EveryWindowInEveryStateShowsItsTextsWholeAndNothingOverlaps)
{
    fMainForm->show();
    Check("main window");

    // The trainer, maximised, and its lesson selection with the long file name.
    fMainForm->btnTrainClick();
    EXPECT_TRUE(fTrainer->isMaximized());
    Check("trainer without a lesson file");
    dialogs.ChooseFile(lessons);
    fTrainer->Lektionsdateiffnen1->trigger();
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_TRUE(fChoose2->labelFile->text().endsWith(u'…')) << fChoose2->labelFile->text().toStdString();
    EXPECT_EQ(fChoose2->labelFile->toolTip(), QStringLiteral("Lektionen in Datei %1:").arg(kLongName));
    Check("lesson selection with a long file name");
    fChoose2->SpeedButton1->click();
    fChoose2->btnOK->click();
    Check("quiz ready");
    fTrainer->btnGo->click();
    Check("question posed");
    fTrainer->btnGo->click();
    Check("answer judged");
    Smallest(fTrainer);
    Check("trainer at its smallest");
    fTrainer->showMaximized();
    fTrainer->StatusBar1->SetPanelText(1, "123456 von 7890123 richtig (1%)");
    EXPECT_TRUE(fTrainer->StatusBar1->Panel(1)->text().endsWith(u'…'));
    EXPECT_EQ(fTrainer->StatusBar1->Panel(1)->toolTip(), "123456 von 7890123 richtig (1%)");
    EXPECT_EQ(fTrainer->StatusBar1->PanelText(1), "123456 von 7890123 richtig (1%)");
    Check("a score longer than its panel");

    fTrainer->Abfrage1->trigger();
    Check("quiz settings");
    fSettings->Button3->click();
    fTrainer->Benutzen1->trigger();
    fLexikon->btnSeek->click();
    Check("lexicon with results");
    fLexikon->Button1->click();
    fTrainer->Vokabeln1->trigger();
    ASSERT_TRUE(fVokabeln->isVisible());
    Check("Vokabeln abfragen");
    fVokabeln->btnAbbrechen->click();
    dialogs.Answer(QStringLiteral("OK"));
    fTrainer->close();

    // The editor: no document, then the file, its lesson manager, a lesson of twelve entries.
    fMainForm->btnEditClick();
    EXPECT_TRUE(fEditor->isMaximized());
    Check("editor without a document");
    dialogs.ChooseFile(lessons);
    fEditor->VorhandeneLektionsdateiffnen1->trigger();
    ASSERT_TRUE(fChoose->isVisible());
    Check("lesson manager with a long file name");
    fChoose->listLessons->SetItemIndex(0);
    fChoose->btnNewClick();
    Check("lesson name dialog");
    fEditName->close();
    fChoose->listLessons->SetItemIndex(0);
    fChoose->btnEdit->click();
    EXPECT_EQ(fEditor->labelAnzahl->text(), "Anzahl: 12");
    Check("editor with a lesson of twelve entries");
    Smallest(fEditor);
    Check("editor at its smallest");
    fEditor->showMaximized();
    fEditor->listVokabel->SetItemIndex(3);
    fEditor->btnDelete->click();
    EXPECT_EQ(fEditor->labelAnzahl->text(), "Anzahl: 11");
    Check("editor after a delete");
    dialogs.Answer(QStringLiteral("&Nein"));
    fEditor->close();
    Check("main window again");
}

// The default font of a fresh machine (Qt's "Sans Serif" at 9 points, as on an X desktop
// without settings), the designed size in that face, and a desktop's larger fonts. CTest
// runs these once more with the whole screen scaled by two (QT_SCALE_FACTOR=2).
INSTANTIATE_TEST_SUITE_P(Fonts, WindowLayout,
                         ::testing::Values(FontCase{"desktop", 0}, FontCase{"8pt", 8}, FontCase{"11pt", 11},
                                           FontCase{"14pt", 14}),
                         [](const auto &info) { return std::string(info.param.name); });

// The dialogs are placed for their one size: asked to grow or shrink, they keep it.
TEST_F(Windows, DialogsKeepTheirSize)
{
    Make(DesignPixelsFont());
    fMainForm->btnEditClick();
    fEditor->NeueLektionsdateierstelle1->trigger();
    fEditor->Neu1->trigger(); // the lesson manager and the lesson name dialog
    for (TForm *dialog : std::initializer_list<TForm *>{fSettings, fChoose2, fLexikon, fEditName, fChoose}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QApplication::processEvents();
        const QSize size = dialog->size();
        EXPECT_TRUE(dialog->HasFixedSize());
        EXPECT_EQ(dialog->minimumSize(), size);
        EXPECT_EQ(dialog->maximumSize(), size);
        for (const QSize asked : {size + QSize(80, 60), QSize(40, 30)}) {
            dialog->resize(asked);
            QApplication::processEvents();
            EXPECT_EQ(dialog->size(), size);
        }
    }
}

// --- Access keys

// Where a key goes: the button of this name is pressed, or the menu of this name opens.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *target;
};

class AccessKeys : public Windows {
protected:
    void SetUp() override { Make(DesignPixelsFont()); }

    // Sends each key to the window, as the window system does, and sees where it went.
    static void Expect(QWidget *window, std::initializer_list<KeyCase> cases)
    {
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        for (const KeyCase &c : cases) {
            const QString target = QString::fromLatin1(c.target);
            SCOPED_TRACE(window->objectName().toStdString() + " " +
                         QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString() + " -> " +
                         c.target);
            // An open menu took the activation and the focus; both go back to the window.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            focus->setFocus();
            if (auto *menu = window->findChild<QMenu *>(target)) {
                QSignalSpy opened(menu, &QMenu::aboutToShow);
                QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
                EXPECT_EQ(opened.count(), 1) << "the menu did not open";
                // Closed as a user would: Esc closes the menu, Esc again leaves the menu bar.
                auto *bar = static_cast<QMainWindow *>(window)->menuBar();
                QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
                QTest::qWait(20);
                if (bar->hasFocus())
                    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
                QTest::qWait(20);
                EXPECT_FALSE(menu->isVisible());
            } else {
                auto *button = window->findChild<QAbstractButton *>(target);
                ASSERT_NE(button, nullptr);
                QSignalSpy pressed(button, &QAbstractButton::clicked);
                QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
                EXPECT_EQ(pressed.count(), 1) << "the button was not pressed";
                for (auto *m : window->findChildren<QMenu *>())
                    EXPECT_FALSE(m->isVisible()) << m->objectName().toStdString() << " opened as well";
                if (!window->isVisible())
                    return; // the button closed its window
            }
        }
    }
};

TEST_F(AccessKeys, MainWindow)
{
    Show(fMainForm);
    Expect(fMainForm, {{Qt::Key_D, Qt::AltModifier, "Datei1"},
                       {Qt::Key_E, Qt::AltModifier, "Einstellungen1"},
                       {Qt::Key_F10, Qt::NoModifier, "Datei1"}});
}

TEST_F(AccessKeys, TrainerGoButtonBeforeTheSettingsMenu)
{
    fMainForm->btnTrainClick();
    dialogs.ChooseFile(lessons);
    fTrainer->Lektionsdateiffnen1->trigger();
    fChoose2->SpeedButton1->click();
    fChoose2->btnOK->click();
    Show(fTrainer);
    // "Start" claims no letter: Alt+E is the settings menu's.
    Expect(fTrainer, {{Qt::Key_E, Qt::AltModifier, "Einstellungen1"},
                      {Qt::Key_D, Qt::AltModifier, "Datei1"},
                      {Qt::Key_S, Qt::AltModifier, "Start1"},
                      {Qt::Key_L, Qt::AltModifier, "Erfolg1"},
                      {Qt::Key_F10, Qt::NoModifier, "Datei1"}});
    fTrainer->btnGo->click();
    ASSERT_EQ(fTrainer->btnGo->text(), "F&ertig");
    fTrainer->memoBedeutungen->setFocus(); // meanings are typed here and submitted by the key
    Expect(fTrainer, {{Qt::Key_E, Qt::AltModifier, "btnGo"}});
    ASSERT_EQ(fTrainer->btnGo->text(), "W&eiter");
    Expect(fTrainer, {{Qt::Key_E, Qt::AltModifier, "btnGo"}, {Qt::Key_D, Qt::AltModifier, "Datei1"}});
    // A disabled button claims nothing.
    fTrainer->btnGo->setEnabled(false);
    Expect(fTrainer, {{Qt::Key_E, Qt::AltModifier, "Einstellungen1"}});
}

TEST_F(AccessKeys, EditorButtonsBeforeTheLessonsMenu)
{
    fMainForm->btnEditClick();
    Show(fEditor);
    fEditor->edtVokabel->setFocus();
    dialogs.Answer(QStringLiteral("OK")); // "hinzufügen" without a lesson file says why
    Expect(fEditor, {{Qt::Key_L, Qt::AltModifier, "btnDelete"},
                     {Qt::Key_H, Qt::AltModifier, "btnAdd"},
                     {Qt::Key_N, Qt::AltModifier, "btnChange"},
                     {Qt::Key_F, Qt::AltModifier, "btnClear"},
                     {Qt::Key_D, Qt::AltModifier, "Datei1"},
                     {Qt::Key_E, Qt::AltModifier, "Einstellungen1"},
                     {Qt::Key_F10, Qt::NoModifier, "Datei1"}});
    EXPECT_EQ(fEditor->edtVokabel->Text(), "") << "no letter was typed";
}

TEST_F(AccessKeys, Dialogs)
{
    fSettings->DisableWhileShown(fMainForm);
    Show(fSettings);
    Expect(fSettings, {{Qt::Key_G, Qt::AltModifier, "Button1"}, {Qt::Key_A, Qt::AltModifier, "Button3"}});
    EXPECT_FALSE(fSettings->isVisible()) << "Abbrechen closed it";
    Show(fSettings);
    Expect(fSettings, {{Qt::Key_O, Qt::AltModifier, "Button2"}});

    fMainForm->btnEditClick();
    fEditor->NeueLektionsdateierstelle1->trigger();
    fEditor->Auswhlen1->trigger();
    Show(fChoose);
    Expect(fChoose, {{Qt::Key_N, Qt::AltModifier, "btnNew"}});
    ASSERT_TRUE(fEditName->isVisible());
    Show(fEditName);
    Expect(fEditName, {{Qt::Key_O, Qt::AltModifier, "btnClose"}});
    EXPECT_FALSE(fEditName->isVisible());
    // The lesson selection and the lexicon have no access keys: their captions carry none.
    for (QWidget *w : {static_cast<QWidget *>(fChoose2), static_cast<QWidget *>(fLexikon)})
        for (auto *b : w->findChildren<QAbstractButton *>())
            EXPECT_FALSE(b->text().contains(u'&')) << b->objectName().toStdString();
}

} // namespace
