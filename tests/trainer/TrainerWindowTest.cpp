// The trainer window inside the whole program: the road of a quiz from the main window to
// the summary and back, the menu states, opening files (from the menu and the command line,
// also while a quiz runs, also failing), closing mid-quiz, keyboard and layout.

#include "ProgramFixture.h"
#include "ReadAccessible.h"

#include "lessons/Lessons.h"
#include "lessons/ReadAhead.h"
#include "shell/uMainForm.h"
#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uSettings.h"
#include "trainer/uTrainer.h"
#include "trainer/uVokabeln.h"
#include "widgets/Accessible.h"
#include "widgets/Controls.h"
#include "widgets/ListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace fs = std::filesystem;

namespace {

class TrainerTest : public ProgramTest {
protected:
    fs::path twoLessons()
    {
        return lessonFile("tiere.lek", {"Tiere", "Hund^dog^hound^Haustier", "Katze^cat^", "", "Haus",
                                        "Stra\xDF"
                                        "e^street^road^"});
    }

    void openFile(const fs::path &file)
    {
        dialogs.ChooseFile(file);
        action("Lektionsdateiffnen1")->trigger();
    }

    // Chooses the lessons at these rows, in this order, and confirms.
    static void chooseLessons(const std::vector<int> &rows)
    {
        auto *listFile = find<TListBox>(fChoose2, "listFile");
        for (int row : rows) {
            listFile->SetItemIndex(row);
            find<TSpeedButton>(fChoose2, "SpeedButton2")->click();
        }
        find<QPushButton>(fChoose2, "btnOK")->click();
    }

    // Quiz settings: this direction, entries as entered, no repetition.
    static void settings(int direction, bool repeat = false)
    {
        fSettings->radioRichtung->SetItemIndex(direction);
        fSettings->radioReihenfolge->SetItemIndex(1);
        fSettings->chkFehler->setChecked(repeat);
    }

    static QAction *action(const char *name) { return find<QAction>(fTrainer, name); }
    static QPushButton *go() { return find<QPushButton>(fTrainer, "btnGo"); }
    static TEdit *word() { return find<TEdit>(fTrainer, "edtVokabel"); }
    static TMemo *meanings() { return find<TMemo>(fTrainer, "memoBedeutungen"); }
    static std::string status() { return find<TMemo>(fTrainer, "memoStatus")->Text(); }
    static std::string panel(int i) { return find<TStatusBar>(fTrainer, "StatusBar1")->PanelText(i); }
    static QString light() { return find<TShape>(fTrainer, "ampel")->BrushColor().name(); }

    // The enabled menu items besides the four always enabled ones.
    static QStringList usable()
    {
        QStringList out;
        for (const char *name : {"Lektionenauswhlen1", "Drucken1", "Info1",
                                 "Betrachten1", "Vokabeln1", "Benutzen1"}) {
            if (action(name)->isEnabled())
                out << QString::fromLatin1(name);
        }
        if (go()->isEnabled())
            out << QStringLiteral("btnGo");
        return out;
    }

    static std::string summary(int right, int total, const std::string &percent)
    {
        return "Fertig!\nDu hast " + std::to_string(right) + " Vokabeln von " + std::to_string(total) +
               " Versuchen richtig beantwortet.\nDas sind " + percent + "%!";
    }
};

} // namespace

TEST_F(TrainerTest, RoadOfAQuizFromTheMainWindowAndBack)
{
    fMainForm->show();
    QTest::mouseClick(find<QPushButton>(fMainForm, "btnTrain"), Qt::LeftButton);
    ASSERT_TRUE(fTrainer->isVisible());
    EXPECT_FALSE(fMainForm->isVisible());
    EXPECT_TRUE(fTrainer->windowState() & Qt::WindowMaximized);

    settings(0);
    openFile(twoLessons());
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_FALSE(fTrainer->isEnabled());
    chooseLessons({0, 1});
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_TRUE(fTrainer->isEnabled());
    EXPECT_EQ(fTrainer->Caption(), "Merkwerk - Tiere, Haus");

    // Start: the word is shown, the meanings are typed, Enter in them starts a new line.
    QTest::mouseClick(go(), Qt::LeftButton);
    EXPECT_EQ(go()->text(), "F&ertig");
    EXPECT_EQ(word()->Text(), "Hund");
    EXPECT_EQ(light(), "#ffff00");
    EXPECT_TRUE(find<QTimer>(fTrainer, "Timer1")->isActive());
    fTrainer->Timer1Timer();
    fTrainer->Timer1Timer();
    EXPECT_EQ(panel(0), "00:02");
    QTest::keyClicks(meanings(), "DOG");
    QTest::keyClick(meanings(), Qt::Key_Return);
    QTest::keyClicks(meanings(), "hound");
    EXPECT_EQ(go()->text(), "F&ertig") << "Enter in the meanings must not press the button";
    QTest::mouseClick(go(), Qt::LeftButton);
    EXPECT_EQ(status(), "Das war RICHTIG!\r\n");
    EXPECT_EQ(light(), "#008000");
    EXPECT_EQ(panel(1), "1 von 1 richtig (100%)");
    EXPECT_EQ(panel(2), "noch 2 Vokabeln (33% erledigt)");
    EXPECT_EQ(find<TEdit>(fTrainer, "edtBemerkung")->Text(), "Haustier");

    // The word asked for shown meanings, typed into the word field and sent with Enter.
    settings(1);
    QTest::mouseClick(go(), Qt::LeftButton);
    EXPECT_EQ(meanings()->Text(), "cat\r\n");
    QTest::keyClicks(word(), "Kater");
    QTest::keyClick(word(), Qt::Key_Return);
    EXPECT_EQ(status(), "Das war FALSCH!\r\nRichtig w\xE4re gewesen:\r\nKatze\r\n");
    EXPECT_EQ(light(), "#ff0000");
    EXPECT_EQ(panel(1), "1 von 2 richtig (50%)");
    EXPECT_EQ(panel(2), "noch 2 Vokabeln (33% erledigt)");

    // Enter poses the next question; a typed "ß" reaches the quiz as the byte 0xDF.
    QTest::keyClick(word(), Qt::Key_Return);
    EXPECT_EQ(meanings()->Text(), "street\r\nroad\r\n");
    QTest::keyClicks(word(), QString::fromUtf8("Straße"));
    QTest::keyClick(word(), Qt::Key_Return);
    EXPECT_EQ(status(), "Das war RICHTIG!\r\n");
    EXPECT_EQ(panel(1), "2 von 3 richtig (67%)");
    EXPECT_EQ(panel(2), "noch 0 Vokabeln (100% erledigt)");

    // The press after the last verdict ends the quiz with its summary.
    dialogs.Answer("OK");
    QTest::mouseClick(go(), Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].title, "Information");
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), summary(2, 3, "66.7"));
    EXPECT_EQ(go()->text(), "Start");
    EXPECT_FALSE(find<QTimer>(fTrainer, "Timer1")->isActive());
    EXPECT_EQ(fTrainer->Engine().queue().size(), 3U);

    // Closing after the summary shows none again, and leads back to the main window.
    action("Beenden1")->trigger();
    EXPECT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_FALSE(fTrainer->isVisible());
    EXPECT_TRUE(fMainForm->isVisible());
}

TEST_F(TrainerTest, WindowAtStartAndMenuStates)
{
    EXPECT_EQ(fTrainer->Caption(), "Merkwerk - ");
    EXPECT_EQ(go()->text(), "Start");
    EXPECT_EQ(status(), "   ");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel(i), "");
    EXPECT_EQ(light(), "#ffffff");
    auto *timer = find<QTimer>(fTrainer, "Timer1");
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(usable(), QStringList{});
    for (const char *name : {"Lektionsdateiffnen1", "DruckerEinrichtung1", "Beenden1", "Abfrage1"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;

    // Captions, in menu order, separators as "-".
    QStringList captions;
    for (const char *menu : {"Datei1", "Drucken1", "Einstellungen1", "Start1", "Erfolg1"}) {
        auto *m = find<QMenu>(fTrainer, menu);
        captions << m->title();
        for (QAction *a : m->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(captions, (QStringList{"&Datei",
                                     QString::fromUtf8("&Lektionsdatei öffnen..."),
                                     QString::fromUtf8("Lektionen &auswählen..."),
                                     "-",
                                     "D&rucken",
                                     "Drucker-&Einrichtung...",
                                     "-",
                                     "&Beenden",
                                     "D&rucken",
                                     "&Einzeln...",
                                     "&Liste...",
                                     "&Einstellungen",
                                     "&Abfrage...",
                                     "&Info...",
                                     "&Start",
                                     "&Betrachten",
                                     "-",
                                     "&Vokabeln abfragen...",
                                     "&Lexikon",
                                     "&Benutzen..."}));

    fTrainer->show();
    openFile(twoLessons());
    EXPECT_EQ(usable(), (QStringList{"Lektionenauswhlen1", "Benutzen1"}));
    // The quiz lesson stays what it was until lessons are chosen.
    EXPECT_EQ(fTrainer->Caption(), "Merkwerk - ");
    chooseLessons({1});
    EXPECT_EQ(usable(),
              (QStringList{"Lektionenauswhlen1", "Drucken1", "Info1", "Betrachten1", "Vokabeln1", "Benutzen1",
                           "btnGo"}));
    // "&Vokabeln abfragen..." opens its dialog over the disabled trainer; cancelled, the quiz
    // is as it was.
    action("Vokabeln1")->trigger();
    ASSERT_TRUE(fVokabeln->isVisible());
    EXPECT_FALSE(fTrainer->isEnabled());
    fVokabeln->btnAbbrechen->click();
    EXPECT_FALSE(fVokabeln->isVisible());
    EXPECT_TRUE(fTrainer->isEnabled());
    EXPECT_EQ(status(), "   ");

    // The view mode mark stays when a quiz ends and when lessons are chosen anew.
    action("Betrachten1")->trigger();
    EXPECT_TRUE(action("Betrachten1")->isChecked());
    go()->click();
    EXPECT_EQ(status(), "Betrachten...");
    EXPECT_EQ(meanings()->Text(), "street\r\nroad\r\n");
    go()->click(); // the end, without a summary: nothing was judged
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(action("Betrachten1")->isChecked());
    action("Lektionenauswhlen1")->trigger();
    chooseLessons({});
    EXPECT_EQ(usable(), (QStringList{"Lektionenauswhlen1", "Benutzen1"}));
    EXPECT_TRUE(action("Betrachten1")->isChecked());
    fTrainer->Betrachten1Click();
    EXPECT_FALSE(action("Betrachten1")->isChecked());
}

TEST_F(TrainerTest, OpenDialogSetup)
{
    fTrainer->show();
    dialogs.ChooseFile(std::nullopt);
    action("Lektionsdateiffnen1")->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1U);
    const TFileDialogSetup &d = dialogs.fileDialogs[0];
    EXPECT_FALSE(d.save);
    EXPECT_EQ(d.nameFilters, (QStringList{"Lektionsdateien (*.lek)", "KVTML-Dateien (*.kvtml)",
                                          "Tabellen (*.csv *.tsv *.txt)", "Alle Dateien (*)"}));
    EXPECT_EQ(d.filterIndex, 0);
    EXPECT_EQ(d.defaultSuffix, "lek");
    // Cancelled: nothing changes.
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_TRUE(fTrainer->FFileName.empty());
    EXPECT_EQ(usable(), QStringList{});
}

TEST_F(TrainerTest, OpeningAnotherFileWhileTheClockRunsEndsTheQuizFirst)
{
    fTrainer->show();
    settings(1);
    openFile(twoLessons());
    chooseLessons({0});
    go()->click();
    word()->SetText("Hund");
    go()->click();
    ASSERT_EQ(panel(1), "1 von 1 richtig (100%)");

    // Summary before the selection opens; cancelling it keeps the quiz lesson, with a fresh
    // queue.
    dialogs.Answer("OK");
    openFile(lessonFile("other.lek", {"Andere", "a^b^"}));
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), summary(1, 1, "100.0"));
    EXPECT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(fTrainer->FFileName, dir.path() / "other.lek");
    find<QPushButton>(fChoose2, "btnCancel")->click();
    EXPECT_TRUE(fTrainer->FReady());
    EXPECT_EQ(fTrainer->Caption(), "Merkwerk - Tiere");
    EXPECT_EQ(fTrainer->Engine().queue(), (std::deque<int>{0, 1}));
    EXPECT_EQ(go()->text(), "Start");
    EXPECT_FALSE(find<QTimer>(fTrainer, "Timer1")->isActive());
    // The old quiz lesson's entries outlive the lesson set they were read with.
    go()->click();
    EXPECT_EQ(meanings()->Text(), "dog\r\nhound\r\n");
}

TEST_F(TrainerTest, ClosingMidQuizShowsTheSummaryAndTheQuizGoesOn)
{
    fMainForm->show();
    fMainForm->btnTrain->click();
    settings(1);
    openFile(twoLessons());
    chooseLessons({0});
    go()->click();
    word()->SetText("Falsch");
    go()->click();
    go()->click(); // the next question is posed

    dialogs.Answer("OK");
    fTrainer->close();
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), summary(0, 1, " 0.0"));
    EXPECT_TRUE(fMainForm->isVisible());
    EXPECT_FALSE(fTrainer->isVisible());
    // The clock goes on while the window is hidden.
    EXPECT_TRUE(find<QTimer>(fTrainer, "Timer1")->isActive());
    fTrainer->Timer1Timer();

    fMainForm->btnTrain->click();
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_EQ(meanings()->Text(), "cat\r\n");
    EXPECT_EQ(panel(0), "00:01");
    word()->SetText("Katze");
    go()->click();
    EXPECT_EQ(panel(1), "1 von 2 richtig (50%)");
}

TEST_F(TrainerTest, CommandLineFileIsReadOnEveryShowing)
{
    const fs::path file = twoLessons();
    // Neither a missing file nor a folder counts.
    for (const std::string &arg : {(dir.path() / "missing.lek").string(), dir.path().string()}) {
        SetArguments({arg});
        fTrainer->show();
        EXPECT_FALSE(fChoose2->isVisible()) << arg;
        EXPECT_EQ(usable(), QStringList{}) << arg;
        fTrainer->close();
    }

    SetArguments({file.string()});
    fMainForm->show();
    fMainForm->btnTrain->click();
    EXPECT_EQ(fTrainer->FFileName, file);
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_TRUE(fChoose2->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(usable(), (QStringList{"Lektionenauswhlen1", "Benutzen1"}));
    settings(1);
    chooseLessons({1});
    go()->click();

    // A changed file is read again at the next showing, which ends the running quiz first.
    fTrainer->close();
    lessonFile("tiere.lek", {"Neu", "x^y^"});
    fMainForm->btnTrain->click(); // nothing was judged: no summary

    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(find<TListBox>(fChoose2, "listFile")->Items(), std::vector<std::string>{"Neu"});
    EXPECT_EQ(go()->text(), "Start");
    find<QPushButton>(fChoose2, "btnCancel")->click();
}

TEST_F(TrainerTest, UnchangedCommandLineFileIsKeptBrokenOneReadAgain)
{
    const fs::path file = twoLessons();
    ageFile(file);
    SetArguments({file.string()});
    fMainForm->show();
    const auto showTrainer = [] {
        fMainForm->btnTrain->click();
        // The busy cursor is up only while the file is read.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    };
    showTrainer();
    ASSERT_TRUE(fChoose2->isVisible());
    const TVocabulary *first = fTrainer->FLessons->GetItems().at(0).get();
    find<QPushButton>(fChoose2, "btnCancel")->click();
    fTrainer->close();

    // Unchanged: the very lessons read before, and the lesson selection as after a reading.
    showTrainer();
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(fTrainer->FLessons->GetItems().at(0).get(), first);
    EXPECT_EQ(find<TListBox>(fChoose2, "listFile")->Items(), (std::vector<std::string>{"Tiere", "Haus"}));
    find<QPushButton>(fChoose2, "btnCancel")->click();
    fTrainer->close();

    // Written again, even with the same bytes: read again.
    const std::string bytes = ReadBytes(file);
    fs::remove(file);
    WriteBytes(file, bytes);
    showTrainer();
    EXPECT_NE(fTrainer->FLessons->GetItems().at(0).get(), first);
    find<QPushButton>(fChoose2, "btnCancel")->click();
    fTrainer->close();

    // A file that breaks off is read, and its error shown, at every showing.
    lessonFile("tiere.lek", {"A", "a^", "", "", "B"});
    for (int showing = 1; showing <= 2; ++showing) {
        dialogs.Answer("OK");
        showTrainer();
        ASSERT_EQ(dialogs.boxes.size(), static_cast<std::size_t>(showing));
        EXPECT_EQ(fTrainer->FLessons->GetLessonNames(), std::vector<std::string>{"A"});
        fTrainer->close();
    }
}

TEST_F(TrainerTest, CommandLineFileReadAheadIsWhatTheTrainerShows)
{
    const fs::path file = twoLessons();
    SetArguments({file.string()});
    fMainForm->show();
    // Read ahead, then other names under the same stamp: the trainer takes what was read.
    ageFile(file);
    TReadAhead::Start(file);
    TReadAhead::Wait();
    std::string bytes = ReadBytes(file);
    bytes.replace(bytes.find("Tiere"), 5, "Boote");
    rewriteKeepingStamp(file, bytes);
    fMainForm->btnTrain->click();
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(find<TListBox>(fChoose2, "listFile")->Items(), (std::vector<std::string>{"Tiere", "Haus"}));
    find<QPushButton>(fChoose2, "btnCancel")->click();
    fTrainer->close();

    // Changed after it was read ahead: read again.
    TReadAhead::Start(file);
    TReadAhead::Wait();
    lessonFile("tiere.lek", {"Neu", "x^y^"});
    fMainForm->btnTrain->click();
    ASSERT_TRUE(fChoose2->isVisible());
    EXPECT_EQ(find<TListBox>(fChoose2, "listFile")->Items(), std::vector<std::string>{"Neu"});
    find<QPushButton>(fChoose2, "btnCancel")->click();
}

TEST_F(TrainerTest, UnreadableFileShowsTheErrorBoxAndChangesNothingElse)
{
    fTrainer->show();
    const fs::path missing = dir.path() / "weg.lek";
    dialogs.Answer("OK");
    openFile(missing);
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].icon, TMsgIcon::Stop);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), "Datei " + missing.string() +
                                                       " kann nicht ge\xC3\xB6"
                                                       "ffnet werden.");
    EXPECT_EQ(fTrainer->FFileName, missing);
    EXPECT_FALSE(fChoose2->isVisible());
    EXPECT_EQ(usable(), QStringList{});
}

// What a screen reader is told along a quiz: the answer field that takes the focus tells the
// question, the Go button the verdict in the status text's words, the notice both when the
// focus stays put, the light its state in words, the panels their fixed names.
TEST_F(TrainerTest, ScreenReaderIsToldTheQuestionTheVerdictAndTheLight)
{
    fTrainer->show();
    QApplication::setActiveWindow(fTrainer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fTrainer));
    auto *ampel = find<TShape>(fTrainer, "ampel");
    auto *bar = find<TStatusBar>(fTrainer, "StatusBar1");
    auto notice = [] {
        QCoreApplication::processEvents(); // the verdict is told once the judging is written
        auto *n = fTrainer->findChild<TNotice *>();
        return n ? Accessible(n, QAccessible::Name) : QString();
    };
    auto told = [](QWidget *w) { return Accessible(w, QAccessible::Description); };
    EXPECT_EQ(AccessibleRole(ampel), QAccessible::Graphic);
    EXPECT_EQ(Accessible(ampel, QAccessible::Name), "Ampel: aus");
    const char *names[] = {"Zeit", "Ergebnis", "Verbleibend"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Accessible(bar->Panel(i), QAccessible::Name), names[i]);

    settings(0);
    openFile(twoLessons());
    chooseLessons({0, 1});
    // The offscreen platform still hands the lesson selection's activation on: let it pass.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(fTrainer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fTrainer));
    go()->setFocus();
    QTest::keyClick(go(), Qt::Key_Space);
    ASSERT_TRUE(meanings()->hasFocus());
    EXPECT_EQ(told(meanings()), "Gefragt: Hund");
    EXPECT_EQ(told(word()), "");
    EXPECT_EQ(Accessible(ampel, QAccessible::Name), "Ampel: gelb");
    EXPECT_EQ(told(go()), "") << "no verdict while a question is posed";

    // The clock ticks in its panel's text, its name stays.
    fTrainer->Timer1Timer();
    EXPECT_EQ(Accessible(bar->Panel(0), QAccessible::Name), "Zeit");
    EXPECT_EQ(Accessible(bar->Panel(0), QAccessible::Value), "00:01");

    // Judged by Alt+E: the button takes the focus and tells the verdict with the right answer.
    QTest::keyClicks(meanings(), "dog");
    QTest::keyClick(meanings(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(go()->hasFocus());
    EXPECT_EQ(told(go()), QString::fromUtf8("Das war FALSCH! Richtig wäre gewesen: dog | hound"));
    EXPECT_EQ(notice(), told(go()));
    EXPECT_EQ(Accessible(ampel, QAccessible::Name), "Ampel: rot");
    EXPECT_EQ(Accessible(bar->Panel(1), QAccessible::Value), "0 von 1 richtig (0%)");

    // Meanings shown, the word typed and sent with Enter: the focus stays in the word field,
    // so the notice tells the verdict and the next question.
    settings(1);
    QTest::keyClick(go(), Qt::Key_Space);
    ASSERT_TRUE(word()->hasFocus());
    EXPECT_EQ(told(word()), "Gefragt: cat");
    EXPECT_EQ(told(meanings()), "");
    QTest::keyClicks(word(), "Katze");
    QTest::keyClick(word(), Qt::Key_Return);
    EXPECT_EQ(notice(), "Das war RICHTIG!");
    EXPECT_EQ(Accessible(ampel, QAccessible::Name), QString::fromUtf8("Ampel: grün"));
    QTest::keyClick(word(), Qt::Key_Return);
    EXPECT_TRUE(word()->hasFocus());
    EXPECT_EQ(notice(), "Gefragt: street, road");
    EXPECT_EQ(told(word()), "Gefragt: street, road");
}

TEST_F(TrainerTest, KeyboardAndLayout)
{
    fTrainer->show();
    // Tab runs through the Go button, the word and the meanings only.
    go()->setEnabled(true);
    EXPECT_EQ(nextTabStop(go()), word());
    EXPECT_EQ(nextTabStop(word()), meanings());
    EXPECT_EQ(nextTabStop(meanings()), go());
    for (const char *name : {"memoStatus", "edtBemerkung"})
        EXPECT_FALSE(find<QWidget>(fTrainer, name)->focusPolicy() & Qt::TabFocus) << name;

    // Enter presses the Go button from a single-line field, not from a multi-line one, be
    // it editable or read-only.
    settings(0);
    openFile(twoLessons());
    chooseLessons({0});
    QTest::keyClick(find<TEdit>(fTrainer, "edtBemerkung"), Qt::Key_Return);
    ASSERT_EQ(go()->text(), "F&ertig");
    EXPECT_EQ(word()->Text(), "Hund");
    QTest::keyClick(meanings(), Qt::Key_Return);
    auto *statusMemo = find<TMemo>(fTrainer, "memoStatus");
    statusMemo->setFocus();
    QTest::keyClick(statusMemo, Qt::Key_Return);
    EXPECT_EQ(go()->text(), "F&ertig");
    EXPECT_EQ(meanings()->Text(), "\r\n");

    // Bands from the bottom: status bar, Go panel, status text, remark, the rest.
    fTrainer->setWindowState(Qt::WindowNoState);
    fTrainer->resize(640, 460);
    EXPECT_EQ(find<QWidget>(fTrainer, "StatusBar1")->height(), 19);
    EXPECT_EQ(find<QWidget>(fTrainer, "Panel1")->height(), 25);
    EXPECT_EQ(find<QWidget>(fTrainer, "memoStatus")->height(), 106);
    EXPECT_EQ(find<QWidget>(fTrainer, "panelBemerkung")->height(), 45);
    EXPECT_EQ(go()->geometry(), QRect(144, 0, 75, 25));
    EXPECT_EQ(find<QWidget>(fTrainer, "ampel")->geometry(), QRect(520, 2, 15, 15));
    auto *status = find<TStatusBar>(fTrainer, "StatusBar1");
    EXPECT_EQ(status->Panel(0)->width(), 50);
    EXPECT_EQ(status->Panel(1)->width(), 150);

    auto *remark = find<QWidget>(fTrainer, "panelBemerkung");
    remark->resize(777, 45);
    EXPECT_EQ(find<QWidget>(fTrainer, "edtBemerkung")->geometry(), QRect(0, 17, 777, 19));

    auto *panel = find<QWidget>(fTrainer, "panelVokabelBedeutungen");
    struct Case {
        QSize size;
        QRect word, meanings;
        int labelTop;
    };
    for (const Case &c : {Case{{1000, 400}, {0, 135, 498, 21}, {504, 135, 498, 145}, 119},
                          Case{{101, 100}, {0, -14, 48, 21}, {54, -14, 48, 145}, -30}}) {
        panel->resize(c.size);
        EXPECT_EQ(word()->geometry(), c.word);
        EXPECT_EQ(meanings()->geometry(), c.meanings);
        EXPECT_EQ(find<QLabel>(fTrainer, "labelVokabel")->pos(), QPoint(0, c.labelTop));
        EXPECT_EQ(find<QLabel>(fTrainer, "labelBedeutungen")->pos(), QPoint(c.meanings.x(), c.labelTop));
    }
}

TEST_F(TrainerTest, DialogsKeepTheirWindowDisabled)
{
    fTrainer->show();
    action("Abfrage1")->trigger();
    EXPECT_TRUE(fSettings->isVisible());
    EXPECT_FALSE(fTrainer->isEnabled());
    fSettings->close();
    EXPECT_TRUE(fTrainer->isEnabled());
    fTrainer->close();

    // The main window's "Trainer: &Abfrage..." shows the same dialog over the main window.
    fMainForm->show();
    fMainForm->Abfrage1->trigger();
    EXPECT_TRUE(fSettings->isVisible());
    EXPECT_FALSE(fMainForm->isEnabled());
    fSettings->Button3->click();
    EXPECT_TRUE(fMainForm->isEnabled());
    EXPECT_TRUE(fTrainer->isEnabled());
}

// The answer is read as shown: a no-break space typed into the meanings is the byte 0xA0 of
// the meaning, not a blank; trailing empty lines go and the rest is judged.
TEST_F(TrainerTest, AnswerIsReadAsShown)
{
    fTrainer->show();
    settings(0);
    openFile(lessonFile("nbsp.lek", {"L", "w^a\xA0"
                                          "b^c^"}));
    chooseLessons({0});
    go()->click();
    QTest::keyClicks(meanings(), "C");
    QTest::keyClick(meanings(), Qt::Key_Return);
    QTest::keyClicks(meanings(), "a");
    QTest::sendKeyEvent(QTest::Click, meanings(), Qt::Key_unknown, QString(QChar(0xA0)), Qt::NoModifier);
    QTest::keyClicks(meanings(), "B");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(meanings(), Qt::Key_Return);
    go()->click();
    EXPECT_EQ(status(), "Das war RICHTIG!\r\n");
    EXPECT_EQ(meanings()->Text(), "C\r\na\xA0"
                                  "B\r\n");
}

// The title the window system gets is bounded; the caption keeps every lesson's name.
TEST_F(TrainerTest, LongTitleIsCutForTheWindowSystemOnly)
{
    fTrainer->show();
    const std::string name(100000, 'n');
    openFile(lessonFile("lang.lek", {name, "w^m^"}));
    chooseLessons({0});
    EXPECT_EQ(fTrainer->Caption().toStdString(), "Merkwerk - " + name);
    const QString title = fTrainer->windowHandle()->title();
    EXPECT_EQ(title.size(), TForm::kMaxTitle + 1);
    EXPECT_TRUE(title.startsWith("Merkwerk - nnn"));
    EXPECT_TRUE(title.endsWith(QChar(0x2026)));
}
