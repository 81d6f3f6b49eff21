// The lexicon: searching the trainer's open lesson file by word and by meaning, the count of
// result lines, and what stays between showings.

#include "ProgramFixture.h"
#include "ReadAccessible.h"

#include "widgets/Accessible.h"

#include "trainer/uChoose2.h"
#include "trainer/uLexikon.h"
#include "trainer/uTrainer.h"
#include "widgets/Controls.h"
#include "widgets/Panels.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Every test starts with the trainer shown, tiere.lek open and the lexicon on screen. Searches go
// through the window's own controls, and the outcome is read back from its two memos.
class LexikonTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fTrainer->show();
        // An empty string ends a lesson and the next line names the following one. "und" occurs in
        // three words across both lessons, one word equals the search field's initial text, and
        // "Katze" has two meanings.
        open(lessonFile("tiere.lek", {"Tiere", "Hund^dog^", "Hundeh\xFCtte^kennel^", "", "Mehr",
                                      "Seehund^seal^", "...Suchtext...^dots^", "Katze^cat^tomcat^"}));
        fTrainer->Benutzen1->trigger();
        ASSERT_TRUE(fLexikon->isVisible());
    }

    void open(const std::filesystem::path &file)
    {
        // The choice is made before the action is triggered, so that it is there when the action
        // asks for a file.
        dialogs.ChooseFile(file);
        fTrainer->Lektionsdateiffnen1->trigger();
        // Opening a file brings up the lesson selection, which disables the trainer while it
        // shows. Closing it gives the trainer back without choosing any lesson.
        fChoose2->close();
    }

    // Mode 0 searches the words, mode 1 the meanings. The mode is clicked on each call, so none is
    // left over from an earlier search. The text is in Windows-1252 bytes, "\xFC" being "ü".
    void search(const char *text, int mode = 0)
    {
        fLexikon->edtSuchtext->SetText(text);
        fLexikon->radioModus->Button(mode)->click();
        QTest::mouseClick(fLexikon->btnSeek, Qt::LeftButton);
    }

    static std::string results() { return fLexikon->memoErgebnis->Text(); }
    static std::string statistics() { return fLexikon->memoStatistik->Text(); }
};

} // namespace

TEST_F(LexikonTest, WindowAndControls)
{
    EXPECT_EQ(fLexikon->windowTitle(), "Lexikon benutzen...");
    EXPECT_EQ(fLexikon->Client()->size(), QSize(432, 282));
    EXPECT_EQ(fLexikon->labelFile->text(), "Lektionsdatei:");
    EXPECT_EQ(fLexikon->radioModus->geometry(), QRect(0, 25, 233, 110));
    EXPECT_EQ(fLexikon->radioModus->ItemIndex(), 0);
    EXPECT_EQ(fLexikon->GroupBox1->geometry(), QRect(233, 25, 199, 110));
    EXPECT_EQ(fLexikon->Panel2->geometry(), QRect(0, 135, 432, 41));
    EXPECT_EQ(fLexikon->edtSuchtext->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(fLexikon->edtSuchtext->width(), 297);
    EXPECT_EQ(fLexikon->btnSeek->geometry(), QRect(312, 8, 57, 25));
    EXPECT_EQ(fLexikon->Button1->geometry(), QRect(376, 8, 43, 25));
    EXPECT_EQ(fLexikon->memoErgebnis->geometry(), QRect(0, 176, 432, 106));
    EXPECT_EQ(fLexikon->focusWidget(), fLexikon->edtSuchtext);
    // The trainer stays disabled as long as the lexicon is open; the tests that close the window
    // check that it comes back.
    EXPECT_FALSE(fTrainer->isEnabled());

    // Tab order: results, search button, search text, "Fertig!", mode (its checked item is its
    // one tab stop; the second item follows it in the chain, reached by the arrows), statistics.
    std::vector<QWidget *> chain{fLexikon->memoErgebnis};
    // Six steps pass the five other stops and return to the first, which shows that the ring holds
    // no further stop.
    for (int i = 0; i < 6; ++i)
        chain.push_back(nextTabStop(chain.back()));
    EXPECT_EQ(chain, (std::vector<QWidget *>{fLexikon->memoErgebnis, fLexikon->btnSeek, fLexikon->edtSuchtext,
                                             fLexikon->Button1, fLexikon->radioModus->Button(0),
                                             fLexikon->memoStatistik, fLexikon->memoErgebnis}));
    EXPECT_EQ(fLexikon->radioModus->Button(0)->nextInFocusChain(), fLexikon->radioModus->Button(1));
}

TEST_F(LexikonTest, Searches)
{
    // The initial text is searched as it stands.
    QTest::mouseClick(fLexikon->btnSeek, Qt::LeftButton);
    EXPECT_EQ(results(), "Mehr: ...Suchtext... - dots\r\n");
    EXPECT_EQ(statistics(), "Anzahl der Ergebnisse:1\r\n");

    struct Case {
        const char *text;
        int mode;
        std::string results;
        std::string count;
    };
    // "und" is found at the start, middle or end of a word, and hits come in file order. "cat"
    // occurs in both meanings of "Katze" yet gives one line, as an entry is listed once. No
    // meaning holds "hund"; the message then is itself a result line, so the count is 1 and not 0.
    for (const Case &c : {
             Case{"und", 0, "Tiere: Hund - dog\r\nTiere: Hundeh\xFCtte - kennel\r\nMehr: Seehund - seal\r\n",
                  "3"},
             Case{"\xFC", 0, "Tiere: Hundeh\xFCtte - kennel\r\n", "1"},
             Case{"cat", 1, "Mehr: Katze - cat | tomcat\r\n", "1"},
             Case{"hund", 1, "Nichts gefunden!\r\n", "1"},
         }) {
        search(c.text, c.mode);
        EXPECT_EQ(results(), c.results) << c.text;
        EXPECT_EQ(statistics(), "Anzahl der Ergebnisse:" + c.count + "\r\n") << c.text;
    }

    // An empty search text changes nothing, nor does switching the mode alone.
    search("");
    fLexikon->radioModus->Button(0)->click();
    // Still the answer to "hund" from the last case. An empty text is part of every word, so a
    // plain substring search would have listed all five entries here.
    EXPECT_EQ(results(), "Nichts gefunden!\r\n");
    EXPECT_EQ(statistics(), "Anzahl der Ergebnisse:1\r\n");
}

TEST_F(LexikonTest, KeptBetweenShowingsAndNewFilesSearched)
{
    search("Katze");
    fLexikon->close(); // the close box, like "Fertig!"
    EXPECT_TRUE(fTrainer->isEnabled());

    // Needs the lexicon closed first, because the file is opened through the trainer's own menu
    // action.
    open(lessonFile("neu.lek", {"Neu", "Katze^Mieze^"}));
    fTrainer->Benutzen1->trigger();
    EXPECT_EQ(fLexikon->edtSuchtext->Text(), "Katze");
    // The old file's hit stays on view although another file is open; only the next search reads
    // the new one.
    EXPECT_EQ(results(), "Mehr: Katze - cat | tomcat\r\n");
    QTest::mouseClick(fLexikon->btnSeek, Qt::LeftButton);
    EXPECT_EQ(results(), "Neu: Katze - Mieze\r\n");
    QTest::mouseClick(fLexikon->Button1, Qt::LeftButton);
    EXPECT_FALSE(fLexikon->isVisible());
    EXPECT_TRUE(fTrainer->isEnabled());
}

// By keyboard and screen reader: the placeholder is selected as the window opens, so typing
// replaces it; Enter searches as the button does; the count and the hits are told.
TEST_F(LexikonTest, EnterSearchesAndTheResultIsTold)
{
    // SetUp has already shown the window, so it is closed and opened again to check the selection
    // on a later showing too.
    fLexikon->close();
    fTrainer->Benutzen1->trigger();
    QApplication::setActiveWindow(fLexikon);
    // Without an active window no field has the focus, and the checks below would fail for that
    // reason alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fLexikon));
    TEdit *field = fLexikon->edtSuchtext;
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "...Suchtext...");
    QTest::keyClicks(field, "und");
    EXPECT_EQ(field->Text(), "und");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(results(), "Tiere: Hund - dog\r\nTiere: Hundeh\xFCtte - kennel\r\nMehr: Seehund - seal\r\n");
    EXPECT_EQ(statistics(), "Anzahl der Ergebnisse:3\r\n");
    // The count comes first, then the hits, with "; " in place of each line break and none at the
    // end. The same text goes to the focused field's description and to the notice's name.
    const QString told = QString::fromUtf8(
        "Anzahl der Ergebnisse:3; Tiere: Hund - dog; Tiere: Hundehütte - kennel; Mehr: Seehund - seal");
    EXPECT_EQ(Accessible(field, QAccessible::Description), told);
    auto *notice = fLexikon->findChild<TNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Accessible(notice, QAccessible::Name), told);

    // The placeholder searched unchanged is searched for; an empty text searches nothing.
    field->SetText("...Suchtext...");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(results(), "Mehr: ...Suchtext... - dots\r\n");
    field->SetText("");
    QTest::keyClick(field, Qt::Key_Return);
    // The hit of the search before is still there: the empty text neither clears the results nor
    // reports that nothing was found.
    EXPECT_EQ(results(), "Mehr: ...Suchtext... - dots\r\n");
}

TEST_F(LexikonTest, ManyHitsAreToldUpToTen)
{
    std::vector<std::string> lines{"Viele"};
    // Gives wort0 to wort11, all found by "wort": two more than are told.
    for (int i = 0; i < 12; ++i)
        lines.push_back("wort" + std::to_string(i) + "^m^");
    open(lessonFile("viele.lek", lines));
    search("wort");
    const QString told = Accessible(fLexikon->findChild<TNotice *>(), QAccessible::Name);
    // The count tells all 12 hits even though the list is cut short.
    EXPECT_TRUE(told.startsWith("Anzahl der Ergebnisse:12; Viele: wort0 - m; ")) << told.toStdString();
    // The tenth hit is wort9; the ellipsis after it stands for wort10 and wort11.
    EXPECT_TRUE(told.endsWith(QString::fromUtf8("Viele: wort9 - m; …"))) << told.toStdString();
}
