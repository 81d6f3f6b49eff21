// The window layer: error box and guard, dialogs, controls, window behaviours, arguments.

#include "ReadAccessible.h"
#include "ScriptedDialogs.h"

#include "files/Errors.h"
#include "lessons/Errors.h"
#include "platform/Win1252.h"
#include "widgets/Accessible.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "widgets/Forms.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Asks the accessibility interface, as a screen reader would. The answer can come from a caption,
// a buddy label or a set name, unlike the plain accessibleName property.
QString accessibleName(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
}

// Delivers what the platform queued (activations after a show, say); nothing waits.
void settle()
{
    // Empties Qt's own queue of posted events first, then handles what the window system has
    // pending.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Types text as a keyboard would, one key per character (QTest knows ASCII keys only).
void typeText(QWidget *w, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond U+FFFF takes two QChars, and both must travel in one key event. For
        // U+1F600 n is 2, and the index skips the second half at the end of the loop.
        const qsizetype n = text[i].isHighSurrogate() ? 2 : 1;
        // The key code is unknown on purpose: the inputs insert the event's text, which can hold
        // characters that have no key constant.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(w, &press);
        i += n - 1;
    }
}

} // namespace

// --- error box and guard

TEST(ErrorBox, TextEndsWithDotUnlessItEndsAtOrBelowDot)
{
    // The last byte decides. 'n' (0x6E) lies above '.' (0x2E) and gets a dot; ')' (0x29) and '!'
    // (0x21) lie below it and get none. An empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Datei x kann nicht geöffnet werden", "Datei x kann nicht geöffnet werden."},
        {"Fertig.", "Fertig."},
        {"Der Index der Liste überschreitet das Maximum (3)",
         "Der Index der Liste überschreitet das Maximum (3)"},
        {"Achtung!", "Achtung!"},
        {"a-", "a-"},        // '-' is below '.'
        {"a/", "a/."},       // '/' is above
        {"Größe", "Größe."}, // a UTF-8 letter's last byte is above '.'
        {"", ""},
    };
    for (const auto &[message, shown] : cases)
        EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

TEST(ErrorBox, TitleFromExecutableName)
{
    // The directory goes first, so the dot in "/a.b/" does not count; then the name is cut at its
    // first dot, which makes "merk.werk.exe" just "merk". The first character stays and the rest
    // becomes lower case, umlauts included.
    const std::pair<std::string, QString> cases[] = {
        {"/usr/bin/Merkwerk", "Merkwerk"},
        {"/opt/MERKWERK.EXE", "Merkwerk"},
        {"merk.werk.exe", "merk"},
        {"/a.b/ÄRGER", QString::fromUtf8("Ärger")},
        {"x", "x"},
    };
    for (const auto &[file, title] : cases)
        EXPECT_EQ(TitleFromExeName(file), title) << file;
    EXPECT_EQ(ApplicationTitle(), "widgets_tests"); // the first character keeps its case
}

TEST(ErrorBox, HandlerStopsAtFailingStepAndShowsBox)
{
    // Has to exist before anything can raise a box; otherwise a real one would open and wait for
    // the user.
    ScriptedDialogs dialogs;
    dialogs.Answer("OK");
    QPushButton button;
    int steps = 0;
    // The guard around the handler catches the exception and turns it into an error box, so
    // click() returns normally and the test can go on.
    ConnectHandler(&button, &QPushButton::clicked, &button, [&] {
        ++steps;
        throw Exception("nach /x/vokabel.ini kann nicht geschrieben werden");
        ++steps;
    });
    button.click();
    // The increment behind the throw was not reached.
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto &box = dialogs.boxes[0];
    EXPECT_EQ(box.title, "widgets_tests");
    EXPECT_EQ(box.text, "nach /x/vokabel.ini kann nicht geschrieben werden.");
    EXPECT_EQ(box.icon, TMsgIcon::Stop);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
}

// Raised inside Qt's own machinery, past any handler guard: a timer's private signal and an
// object's event handler. The application object catches them.
TEST(ErrorBox, NothingCrossesTheEventLoop)
{
    ScriptedDialogs dialogs;
    // One answer for each of the two boxes expected below; they are used up in order.
    dialogs.Answer("OK");
    dialogs.Answer("OK");

    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    // A plain connect, without ConnectHandler, so no guard stands between the throwing slot and
    // the event loop.
    QObject::connect(&timer, &QTimer::timeout, [] { throw EListError(7); });

    class Throwing : public QObject {
    protected:
        void customEvent(QEvent *) override { throw EWriteError(); }
    } receiver;

    timer.start();
    // Runs the event loop until the box is recorded, for at most five seconds. The timer cannot
    // fire without it.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.boxes.size(), 1u, 5000);
    // The posted event belongs to Qt from here on and is deleted after delivery. The receiver is
    // on the stack and outlives the processing in the next line.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // This message ends with ')' and gets no dot, while the other ends with a letter and does.
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8("Der Index der Liste überschreitet das Maximum (7)"));
    EXPECT_EQ(dialogs.boxes[1].text, "Stream-Write-Fehler.");
}

TEST(ScriptedDialogs, UnexpectedBoxFailsTheTest)
{
    // Turns the outcome round: the test passes when the block produces one non-fatal failure whose
    // message contains the given text. No answer is scripted, so the box counts as unexpected.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            ShowInformation(nullptr, "Fertig!");
        },
        "unexpected box");
}

// --- message boxes and file dialogs

TEST(Dialogs, InformationAndConfirmation)
{
    ScriptedDialogs dialogs;
    // Answers are matched by the caption as the button carries it, accelerator included. The first
    // Confirm therefore gets "&Ja" and returns true, the second gets "&Nein" and returns false.
    dialogs.Answer("OK");
    dialogs.Answer("&Ja");
    dialogs.Answer("&Nein");
    ShowInformation(nullptr, "Fertig!\nDu hast");
    EXPECT_TRUE(Confirm(nullptr, "Jetzt speichern?"));
    EXPECT_FALSE(Confirm(nullptr, "Jetzt speichern?"));

    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0].title, "Information");
    EXPECT_EQ(dialogs.boxes[0].text, "Fertig!\nDu hast");
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList{"OK"});
    const auto &yesNo = dialogs.boxes[1];
    EXPECT_EQ(yesNo.title, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(yesNo.icon, TMsgIcon::Question);
    EXPECT_EQ(yesNo.buttons, (QStringList{"&Ja", "&Nein"}));
    // Both are positions in the button list: Enter chooses the first button, Escape the second.
    EXPECT_EQ(yesNo.defaultButton, 0);
    EXPECT_EQ(yesNo.escapeButton, 1);
}

TEST(Dialogs, RealMessageBoxIsSetUpAsGiven)
{
    TMessageBoxSetup setup{
        QString::fromUtf8("Bestätigen"), "Jetzt speichern?", TMsgIcon::Question, {"&Ja", "&Nein"}, 0, 1};
    // Only builds the box and does not run it, so its set-up can be read without anyone closing
    // it.
    auto box = BuildMessageBox(nullptr, setup);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(box->text(), "Jetzt speichern?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), "&Ja");
    EXPECT_EQ(box->escapeButton()->text(), "&Nein");

    // With a single button, position 0 serves as default and as escape button, so Escape closes
    // the box too.
    auto stop = BuildMessageBox(nullptr, {"Merkwerk", "x.", TMsgIcon::Stop, {"OK"}, 0, 0});
    EXPECT_EQ(stop->icon(), QMessageBox::Critical);
    EXPECT_EQ(stop->escapeButton()->text(), "OK");
}

TEST(Dialogs, LessonFileDialogs)
{
    EXPECT_EQ(FilterToQt(kLessonFileFilter), (QStringList{"Lektionsdateien (*.lek)", "Alle Dateien (*)"}));

    ScriptedDialogs dialogs;
    TFileDialog open(TFileDialog::Kind::Open, nullptr);
    dialogs.ChooseFile(std::filesystem::path("/tmp/neu/wörter.lek"));
    // An empty optional stands for a cancelled dialog. It is still an entry of the script, so the
    // second Execute has its answer.
    dialogs.ChooseFile(std::nullopt);
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/tmp/neu/wörter.lek");
    EXPECT_FALSE(open.Execute()); // cancelled: the name stays
    EXPECT_EQ(open.FileName, "/tmp/neu/wörter.lek");
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_FALSE(dialogs.fileDialogs[0].save);
    // The first dialog was opened before a name was chosen, so it offers none.
    EXPECT_TRUE(dialogs.fileDialogs[0].fileName.empty());
    EXPECT_EQ(dialogs.fileDialogs[1].fileName, "/tmp/neu/wörter.lek"); // offered again

    // The real dialog as set up.
    for (bool save : {false, true}) {
        // The same set-up is built for opening and for saving; only the accept mode may differ
        // between the two. The 0 is the position of the preselected filter.
        TFileDialogSetup setup{save, FilterToQt(kLessonFileFilter), 0, "lek", "/tmp/wörter.lek"};
        auto fd = BuildFileDialog(nullptr, setup);
        EXPECT_EQ(fd->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(fd->fileMode(), QFileDialog::AnyFile); // takes names that do not exist
        EXPECT_TRUE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(fd->nameFilters(), setup.nameFilters);
        EXPECT_EQ(fd->selectedNameFilter(), "Lektionsdateien (*.lek)");
        EXPECT_EQ(fd->defaultSuffix(), "lek");
        // The start directory comes from the file name in the set-up.
        EXPECT_EQ(fd->directory().absolutePath(), "/tmp");
    }
}

// --- controls

TEST(Memo, LinesAsTheClassLibraryCountsThem)
{
    // A break ends a line and does not begin another, so "a\r\n" is one line and "a\r\n\r\n" is
    // "a" and an empty one. CR LF, a single LF and a single CR all count as one break.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\xE4\x80", {"\xE4\x80"}},
    };
    TMemo memo;
    for (const auto &[text, lines] : cases) {
        memo.SetText(text);
        std::vector<std::string> got;
        for (int i = 0; i < memo.LineCount(); ++i)
            got.push_back(memo.Line(i));
        EXPECT_EQ(got, lines) << text;
    }
    memo.SetText("\xE4\x80");
    // The bytes are Windows-1252: 0xE4 is "ä" and 0x80 is the euro sign.
    EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("ä€"));
}

TEST(Memo, LineOperations)
{
    struct Case {
        std::string before;
        std::function<void(TMemo &)> op;
        std::string after;
    };
    // Deleting the last line of "a\r\nb" leaves the break in front of it. AddLine keeps the way
    // the text ended: "a" becomes "a\r\nx" without a final break, "a\r\n" becomes "a\r\nx\r\n".
    // SetLines puts a break behind each line. Line numbers out of range change nothing.
    const Case cases[] = {
        {"a\r\nb\r\nc", [](TMemo &m) { m.DeleteLine(1); }, "a\r\nc"},
        {"a\r\nb", [](TMemo &m) { m.DeleteLine(1); }, "a\r\n"},
        {"a\r\nb\r\n", [](TMemo &m) { m.DeleteLine(0); }, "b\r\n"},
        {"a\r\nb", [](TMemo &m) { m.DeleteLine(2); }, "a\r\nb"},
        {"a", [](TMemo &m) { m.DeleteLine(-1); }, "a"},
        {"", [](TMemo &m) { m.AddLine("x"); }, "x\r\n"},
        {"a", [](TMemo &m) { m.AddLine("x"); }, "a\r\nx"},
        {"a\r\n", [](TMemo &m) { m.AddLine("x"); }, "a\r\nx\r\n"},
        {"a  \r\nb", [](TMemo &m) { m.SetLine(0, "a"); }, "a\r\nb"},
        {"old",
         [](TMemo &m) {
             m.SetLines({"a", "", "b"});
         },
         "a\r\n\r\nb\r\n"},
        {"old", [](TMemo &m) { m.SetLines({}); }, ""},
    };
    for (const auto &c : cases) {
        TMemo memo;
        memo.SetText(c.before);
        c.op(memo);
        EXPECT_EQ(memo.Text(), c.after) << c.before;
    }
}

TEST(Memo, CaretCountsLineBreakAsTwo)
{
    TMemo memo;
    memo.SetText("ab\r\ncd");
    // Qt's document counts a line break as one position, the memo's own offset as two. Offset 4 in
    // "ab\r\ncd" is therefore Qt's 3, and the conversion has to work both ways.
    memo.SetSelStart(4); // before "c"
    EXPECT_EQ(memo.textCursor().position(), 3);
    EXPECT_EQ(memo.SelStart(), 4);
    // Offsets outside the text are clamped to its ends; "ab\r\ncd" is 6 long.
    memo.SetSelStart(99);
    EXPECT_EQ(memo.SelStart(), 6);
    memo.SetSelStart(-3);
    EXPECT_EQ(memo.SelStart(), 0);

    TEdit edit;
    edit.SetText("abc");
    edit.SetSelStart(7);
    EXPECT_EQ(edit.SelStart(), 3);
    // Selects one character from position 1, which puts the cursor at 2. SelStart must report the
    // start of the selection, not the cursor.
    edit.setSelection(1, 1);
    EXPECT_EQ(edit.SelStart(), 1);
}

TEST(Controls, ChangeRunsOnlyWhenTheTextDiffers)
{
    TEdit edit;
    TMemo memo;
    QSignalSpy editChanges(&edit, &TEdit::Change);
    QSignalSpy memoChanges(&memo, &TMemo::Change);

    // The first call is the edit's one change; the second brings the same text and stays silent.
    edit.SetText("abc");
    edit.SetText("abc");
    memo.SetText("a\r\nb");
    memo.SetText("a\nb");
    memo.setPlainText("a\nb"); // Qt's own call reports a change for the same text
    // SetLines ends the last line with a break as well, so the text differs from "a\nb" and this
    // is the memo's second change. The repeat below is none.
    memo.SetLines({"a", "b"});
    memo.SetLines({"a", "b"});
    EXPECT_EQ(editChanges.count(), 1);
    EXPECT_EQ(memoChanges.count(), 2); // "a\nb", then "a\nb\n"

    edit.SetText("");
    memo.DeleteLine(0);
    EXPECT_EQ(editChanges.count(), 2);
    EXPECT_EQ(memoChanges.count(), 3);
}

TEST(Controls, TypedAndPastedTextArrivesInWindows1252)
{
    TEdit edit;
    TMemo memo;
    // U+03A9 is not in Windows-1252 and becomes "?", while the euro sign U+20AC has the byte 0x80.
    // The shown text must be converted as well, not only the bytes read.
    typeText(&edit, QString::fromUtf8("a\u03A9\u20AC"));
    EXPECT_EQ(edit.Text(), "a?\x80");
    EXPECT_EQ(edit.text(), QString::fromUtf8("a?€"));
    // The last character is a surrogate pair and must become one "?", not two.
    typeText(&memo, QString::fromUtf8("\u0101x\U0001F600"));
    EXPECT_EQ(memo.Text(), "?x?");

    // The clipboard holds a Chinese character, an emoji and "ä". The first two become one "?"
    // each, the third the byte 0xE4.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u6F22\U0001F600\xC3\xA4"));
    edit.clear();
    edit.paste();
    memo.clear();
    memo.paste();
    EXPECT_EQ(edit.Text(), "??\xE4");
    EXPECT_EQ(memo.Text(), "??\xE4");
}

// Whatever way text comes in, the input holds it as the program will read it: what it shows
// converts to exactly the bytes Text returns. Characters Windows-1252 lacks become "?" and
// NUL, which would end a lesson file, is left out.
TEST(Controls, EveryWayIntoAnInputTakesTheSameText)
{
    // NUL is added as a QChar, because inside a literal it would end the C string and cut off the
    // rest.
    const QString sent =
        QString::fromUtf8("a\xD0\x96") + QChar(u'\0') + QString::fromUtf8("b\U0001F600\xC2\xA0");
    // Traced: "a" stays, U+0416 becomes "?", NUL is dropped, "b" stays, the emoji becomes one "?"
    // and the no-break space the byte 0xA0.
    const std::string taken = "a?b?\xA0";
    using Way = std::function<void(QWidget *)>;
    const auto accessible = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w); };
    // The ways are alternatives, each run on new, empty inputs by the loop below. They must all
    // leave the same text, although they enter Qt's widgets at different points.
    const std::pair<const char *, Way> ways[] = {
        {"typed", [&](QWidget *w) { typeText(w, sent); }},
        {"pasted",
         [&](QWidget *w) {
             QGuiApplication::clipboard()->setText(sent);
             QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
         }},
        {"accessible insert",
         [&](QWidget *w) { accessible(w)->editableTextInterface()->insertText(0, sent); }},
        {"accessible replace",
         [&](QWidget *w) { accessible(w)->editableTextInterface()->replaceText(0, 0, sent); }},
        {"accessible value", [&](QWidget *w) { accessible(w)->setText(QAccessible::Value, sent); }},
        {"Qt's setter",
         [&](QWidget *w) {
             if (auto *e = qobject_cast<QLineEdit *>(w))
                 e->setText(sent);
             else
                 qobject_cast<QPlainTextEdit *>(w)->setPlainText(sent);
         }},
    };
    for (const auto &[way, send] : ways) {
        TEdit edit;
        TMemo memo;
        edit.show();
        memo.show();
        // A change is reported only for text the input has taken.
        int untaken = 0;
        QObject::connect(&memo, &TMemo::Change, [&] {
            // Looks at the memo from inside its own change signal. At that moment the bytes and
            // the shown text must already agree, so a signal sent before the conversion would be
            // counted.
            untaken += W1252ToQString(memo.Text()) != memo.Shown() || memo.Shown().contains(QChar(u'\0'));
        });
        send(&edit);
        send(&memo);
        EXPECT_EQ(edit.Text(), taken) << way;
        EXPECT_EQ(edit.text(), W1252ToQString(taken)) << way;
        EXPECT_EQ(memo.Text(), taken) << way;
        // The shown text is compared as well, since a right Text alone could hide characters that
        // are converted only when read.
        EXPECT_EQ(memo.Shown(), W1252ToQString(taken)) << way;
        EXPECT_EQ(untaken, 0) << way;
    }

    // The conversion belongs to the edit that brought the text: one undo takes both back.
    TMemo memo;
    memo.show();
    memo.SetText("x");
    // After SetText the caret is not relied on to stand at the end; the typed character must
    // follow the "x".
    memo.moveCursor(QTextCursor::End);
    typeText(&memo, QString::fromUtf8("\xD0\x96"));
    // If the conversion were an undo step of its own, the first undo would bring back the
    // unconverted letter instead of leaving "x".
    EXPECT_EQ(memo.Text(), "x?");
    memo.undo();
    EXPECT_EQ(memo.Text(), "x");
    // The same is required of text inserted through accessibility, here at offset 1, behind the
    // "x".
    QAccessible::queryAccessibleInterface(&memo)->editableTextInterface()->insertText(
        1, QString::fromUtf8("\xD0\x96"));
    EXPECT_EQ(memo.Text(), "x?");
    memo.undo();
    EXPECT_EQ(memo.Text(), "x");

    // A paragraph separator breaks a line of a multi-line input; a single-line one shows "?".
    TEdit edit;
    // U+2029 is the character Qt uses inside a document to part paragraphs. The edit has one line
    // and no use for it, so it is converted like other characters Windows-1252 lacks.
    edit.setText(QStringLiteral("a\u2029b"));
    EXPECT_EQ(edit.Text(), "a?b");
    memo.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\u2029b\u0416"));
    memo.paste();
    EXPECT_EQ(memo.Text(), "a\r\nb?");
}

// No-break spaces and soft hyphens are characters like any other: shown, read, and put back
// as they are, by the whole text and by lines.
TEST(Memo, NoBreakSpacesAndSoftHyphensStayWhatTheyAre)
{
    TMemo memo;
    QSignalSpy changes(&memo, &TMemo::Change);
    // The literals are split because "b" is a hex digit and would be taken into the escape before
    // it.
    memo.SetText("a\xA0"
                 "b\r\n\xAD\r\nc ");
    EXPECT_EQ(memo.Text(), "a\xA0"
                           "b\r\n\xAD\r\nc ");
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"a\xA0"
                                                      "b",
                                                      "\xAD", "c "}));
    EXPECT_EQ(memo.Line(0), "a\xA0"
                            "b");
    // Lines that already match stay as they are. Here only "c " differs, by its trailing blank,
    // and that is the second change.
    memo.ReplaceLines({"a\xA0"
                       "b",
                       "\xAD", "c"});
    EXPECT_EQ(memo.Text(), "a\xA0"
                           "b\r\n\xAD\r\nc");
    memo.SetLine(0, "a b");
    EXPECT_EQ(memo.Text(), "a b\r\n\xAD\r\nc");
    // The three changes are SetText, ReplaceLines and SetLine, each reported once.
    EXPECT_EQ(changes.count(), 3); // a no-break space that becomes a blank is a change

    TEdit edit;
    edit.SetText("x\xA0\xAD");
    EXPECT_EQ(edit.Text(), "x\xA0\xAD");
}

TEST(Memo, ReplaceLinesAndDeleteLinesFromAreOneChange)
{
    TMemo memo;
    // Five lines: "a ", "b", "c " and two empty ones. The spy is created afterwards, so this call
    // is not counted.
    memo.SetText("a \r\nb\r\nc \r\n\r\n\r\n");
    QSignalSpy changes(&memo, &TMemo::Change);
    // Works on as many lines as are given, counted from the top, and reports once though two lines
    // change.
    memo.ReplaceLines({"a", "b", "c"}); // the two empty lines behind are left
    EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\n\r\n\r\n");
    // The shorter list does not remove "c": ReplaceLines leaves the lines behind its own
    // untouched.
    memo.ReplaceLines({"a", "b"}); // nothing differs
    memo.DeleteLinesFrom(3);
    EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\n");
    memo.DeleteLinesFrom(7); // no such line
    // One for the first ReplaceLines and one for DeleteLinesFrom(3). The calls that alter nothing
    // stay silent.
    EXPECT_EQ(changes.count(), 2);
    memo.DeleteLinesFrom(0);
    EXPECT_EQ(memo.Text(), "");
}

TEST(Controls, RadioGroupIndexIsClamped)
{
    TRadioGroup group("Richtung");
    group.SetItems({"a", "b", "c"});
    EXPECT_EQ(group.ItemIndex(), -1);
    // An index past the end selects the last button, so 7 becomes 2; a negative one selects none,
    // so -5 becomes -1.
    const std::pair<int, int> cases[] = {{1, 1}, {7, 2}, {-1, -1}, {2, 2}, {-5, -1}, {0, 0}};
    for (const auto &[set, got] : cases) {
        group.SetItemIndex(set);
        EXPECT_EQ(group.ItemIndex(), got) << set;
        // Checks all the buttons, so that a button left checked from the case before would be
        // noticed. With -1 no button may be checked.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group.Button(i)->isChecked(), i == got) << set;
    }
    // Created after the loop, so the count covers the click on the button alone.
    QSignalSpy clicks(&group, &TRadioGroup::Click);
    group.Button(2)->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(Controls, StatusBarPanelsAndLight)
{
    TForm form;
    auto *bar = new TStatusBar({50, 150});
    form.setStatusBar(bar);
    form.resize(640, 460);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Two widths make three panels: the last one takes what remains of the bar.
    ASSERT_EQ(bar->PanelCount(), 3);
    EXPECT_EQ(bar->Panel(0)->width(), 50);
    EXPECT_EQ(bar->Panel(1)->width(), 150);
    const int rest = bar->Panel(2)->width();
    // 640 less 50 and 150 leaves 440. The bound is loose because spacing and margins depend on the
    // style.
    EXPECT_GT(rest, 300);
    form.resize(800, 460);
    // The new size reaches the panels through layout events, which have to be handled before the
    // widths are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->Panel(1)->width(), 150);
    // The window grew by 800 - 640 = 160, and the last panel takes all of it.
    EXPECT_EQ(bar->Panel(2)->width(), rest + 160);

    bar->SetPanelText(1, "3 von 4 \x80");
    EXPECT_EQ(bar->PanelText(1), "3 von 4 \x80");
    EXPECT_EQ(accessibleName(bar->Panel(1)), QString::fromUtf8("3 von 4 €"));

    // The light is on the stack but has a parent. Declared after the form, it is destroyed first
    // and leaves its parent; the other way round the parent would delete an object it did not
    // allocate.
    TShape light(form.Client());
    EXPECT_EQ(light.BrushColor(), QColor(Qt::white));
    light.SetBrushColor(QColor(255, 255, 0));
    EXPECT_EQ(light.accessibleDescription(), "#ffff00");
}

TEST(Controls, AccessibleNamesFromCaptions)
{
    // A single & is dropped, even at the end of the caption, and && becomes one real "&".
    const std::pair<QString, QString> cases[] = {
        {"&Datei", "Datei"}, {"Lektionen &abfragen", "Lektionen abfragen"}, {"A && B", "A & B"}, {"x&", "x"}};
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(StripAccel(caption), name) << caption.toStdString();

    TForm form;
    auto *label = new QLabel("&Vokabel:", form.Client());
    auto *edit = new TEdit(form.Client());
    // Makes the edit the label's buddy; Qt then names the edit after the label, without the
    // accelerator mark.
    LabelFor(label, edit);
    auto *button = new QPushButton("&hinzufügen", form.Client());
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(accessibleName(edit), "Vokabel:");
    EXPECT_EQ(accessibleName(button), QString::fromUtf8("hinzufügen"));
}

// --- windows

class KeyForm : public ::testing::Test {
protected:
    // Sets up a form with a single-line edit, a memo, a list and four buttons, one the default and
    // two registered for Escape. It must be active, or the key tests would not have a focus to
    // work with.
    void SetUp() override
    {
        edit = new TEdit(form.Client());
        memo = new TMemo(form.Client());
        list = new QListWidget(form.Client());
        list->addItem("x");
        list->setCurrentRow(0);
        ok = add("OK");
        cancel1 = add("Abbrechen");
        cancel2 = add("Leeren");
        other = add("Andere");
        form.SetDefaultButton(ok);
        form.AddCancelButton(cancel1);
        form.AddCancelButton(cancel2);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QPushButton *add(const char *caption)
    {
        auto *b = new QPushButton(caption, form.Client());
        // The caption is kept as a pointer. That holds because the callers pass string literals,
        // which outlive the connection.
        QObject::connect(b, &QPushButton::clicked, [this, caption] { pressed += caption; });
        return b;
    }
    void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // QTest sends the key to the widget it is given, whatever has the focus. Setting the focus
        // first makes the situation match a real key press.
        w->setFocus();
        QTest::keyClick(w, static_cast<Qt::Key>(k), mods);
    }
    TForm form;
    TEdit *edit;
    TMemo *memo;
    QListWidget *list;
    QPushButton *ok, *cancel1, *cancel2, *other;
    std::string pressed;
};

TEST_F(KeyForm, EnterAndEscape)
{
    cancel1->setEnabled(false); // Esc goes on to the next cancel button
    struct Case {
        QWidget *target;
        int key;
        Qt::KeyboardModifiers mods;
        std::string pressed;
    };
    // An edit and a list pass Enter on to the default button and the memo keeps it. A focused
    // button presses itself instead of the default, and Shift+Return presses nothing. Escape works
    // from the memo too.
    const Case cases[] = {
        {edit, Qt::Key_Return, Qt::NoModifier, "OK"},      {edit, Qt::Key_Enter, Qt::KeypadModifier, "OK"},
        {list, Qt::Key_Return, Qt::NoModifier, "OK"},      {memo, Qt::Key_Return, Qt::NoModifier, ""},
        {edit, Qt::Key_Escape, Qt::NoModifier, "Leeren"},  {memo, Qt::Key_Escape, Qt::NoModifier, "Leeren"},
        {other, Qt::Key_Return, Qt::NoModifier, "Andere"}, {edit, Qt::Key_Return, Qt::ShiftModifier, ""},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so the string holds just the buttons that this one key pressed.
        pressed.clear();
        key(c.target, c.key, c.mods);
        EXPECT_EQ(pressed, c.pressed) << c.target->metaObject()->className() << " " << c.key;
    }
    EXPECT_EQ(memo->Text(), "\r\n"); // Enter in the memo started a new line

    // A disabled default button is not replaced by another one: Enter then does nothing.
    ok->setEnabled(false);
    pressed.clear();
    key(edit, Qt::Key_Return);
    EXPECT_EQ(pressed, "");
}

// A multi-line input keeps Enter even read-only, and Tab never types into it.
TEST_F(KeyForm, MultiLineInputKeepsEnterAndPassesTab)
{
    memo->SetText("a");
    memo->setReadOnly(true);
    // Nothing is typed, as the memo is read-only, but the key must not reach the default button
    // either.
    key(memo, Qt::Key_Return);
    key(memo, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, "");
    EXPECT_EQ(memo->Text(), "a");

    memo->setReadOnly(false);
    // Makes the OK button the next stop, so the focus after Tab is known and does not depend on
    // the order of creation.
    QWidget::setTabOrder(memo, ok);
    key(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->Text(), "a");
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST(Controls, EditHasNoLengthLimit)
{
    TEdit edit;
    // QLineEdit stops at 32767 characters unless told otherwise, so a text of 100,000 would be cut
    // there.
    const std::string word(100'000, 'x');
    edit.SetText(word);
    EXPECT_EQ(edit.Text(), word);
    // With the caret at the end, the typed letter must make the text one byte longer. This covers
    // typing beyond the usual limit, not only setting the text.
    edit.setCursorPosition(static_cast<int>(word.size()));
    QTest::keyClick(&edit, Qt::Key_Y);
    EXPECT_EQ(edit.Text().size(), word.size() + 1);
}

TEST(Controls, NamedStatusPanelKeepsItsNameAndTellsItsText)
{
    TForm form;
    auto *bar = new TStatusBar({50, 150});
    form.setStatusBar(bar);
    form.resize(640, 460);
    bar->SetPanelName(0, "Zeit");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    for (const char *tick : {"00:01", "00:02", "00:03"})
        bar->SetPanelText(0, tick);
    bar->SetPanelText(1, "1 von 1 richtig (100%)");
    // The named panel keeps its name however its text ticks (so it sends no name change);
    // the unnamed one is still named by its text.
    EXPECT_EQ(Accessible(bar->Panel(0), QAccessible::Name), "Zeit");
    EXPECT_EQ(bar->Panel(0)->accessibleName(), "Zeit");
    EXPECT_EQ(Accessible(bar->Panel(1), QAccessible::Name), "1 von 1 richtig (100%)");
    EXPECT_EQ(AccessibleRole(bar->Panel(0)), QAccessible::StatusBar);
    EXPECT_EQ(bar->PanelText(0), "00:03");

    // Its text is read whole, however narrow the panel shows it.
    const std::string whole = "eine Zeit, die nicht in den Platz passt, \x80";
    bar->SetPanelText(0, whole);
    // The panel's label holds a shortened text when the whole one does not fit. The tests below
    // ask for the whole text by the other ways.
    EXPECT_NE(bar->Panel(0)->text(), W1252ToQString(whole));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(bar->Panel(0))->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), W1252ToQString(whole).size());
    EXPECT_EQ(text->text(0, text->characterCount()), W1252ToQString(whole));
    // The end offset is exclusive: "eine " takes 0 to 4, so 5 to 9 is "Zeit".
    EXPECT_EQ(text->text(5, 9), "Zeit");
    // The whole text has 42 characters. The start 40 leaves the blank and the euro sign, and an
    // end beyond the text is cut back to it.
    EXPECT_EQ(text->text(40, 1000), QString::fromUtf8(" €"));
    EXPECT_EQ(Accessible(bar->Panel(0), QAccessible::Value), W1252ToQString(whole));
}

TEST(Controls, LightIsAPictureItsWindowNames)
{
    TForm form;
    TShape light(form.Client());
    // The name comes from the window and stays the same here, while the colour is told separately
    // as the description.
    light.setAccessibleName("Ampel: gelb");
    EXPECT_EQ(AccessibleRole(&light), QAccessible::Graphic);
    EXPECT_EQ(Accessible(&light, QAccessible::Name), "Ampel: gelb");
    light.SetBrushColor(QColor(255, 0, 0));
    EXPECT_EQ(Accessible(&light, QAccessible::Description), "#ff0000");
}

TEST(Controls, SpeedButtonMadeATabStop)
{
    TForm form;
    auto *edit = new TEdit(form.Client());
    auto *next = new TSpeedButton(">>", form.Client());
    next->move(0, 30);
    auto *after = new TEdit(form.Client());
    after->move(0, 60);
    // Speed buttons take no focus by default; this makes one reachable with the keyboard without
    // making it take the focus on a click.
    next->SetTabStop(true);
    int clicks = 0;
    QObject::connect(next, &QToolButton::clicked, [&] { ++clicks; });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    // A click leaves the focus where it is, as before.
    QTest::mouseClick(next, Qt::LeftButton);
    // The mouse click has run the handler, yet the caret stays in the edit, so the user can go on
    // typing.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->hasFocus());
    // Tab reaches it, Space presses it, Tab goes on.
    QTest::keyClick(edit, Qt::Key_Tab);
    // The keys that follow are meant for the focused button, so the test stops here if Tab did not
    // reach it.
    ASSERT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(next, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    next->SetTabStop(false);
    // Taking the tab stop away restores the state of a new speed button.
    EXPECT_EQ(next->focusPolicy(), Qt::NoFocus);
}

TEST(Accessible, TellGoesThroughTheNoticeAndTheFocusedControl)
{
    TForm form;
    auto *edit = new TEdit(form.Client());
    auto *other = new TEdit(form.Client());
    other->move(0, 30);
    // The control has a description of its own, which Tell covers for a while and which must come
    // back.
    edit->setAccessibleDescription("eigen");
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();

    Tell(&form, "Anzahl: 1");
    // The notice is found as a child of the form; the test has not created it itself.
    auto *notice = form.findChild<TNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(AccessibleRole(notice), QAccessible::Notification);
    EXPECT_EQ(Accessible(notice, QAccessible::Name), "Anzahl: 1");
    EXPECT_EQ(notice->size(), QSize(0, 0)) << "nothing to be seen";
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(notice->isVisible()) << "shown anew, a notification is spoken";
    // Tell also puts the text on the focused control, which a screen reader can read from there.
    EXPECT_EQ(Accessible(edit, QAccessible::Description), "Anzahl: 1");

    // The same text again: one notice still, the description the same.
    Tell(&form, "Anzahl: 1");
    // A repeated Tell uses the notice that is there instead of adding a second one.
    EXPECT_EQ(form.findChildren<TNotice *>().size(), 1);
    EXPECT_EQ(Accessible(edit, QAccessible::Description), "Anzahl: 1");

    // Leaving, the control gets its own description back; the next control tells the next.
    other->setFocus();
    // The own description returns when the focus leaves. Had the repeated Tell saved "Anzahl: 1"
    // as the original, that text would be found here instead.
    EXPECT_EQ(edit->accessibleDescription(), "eigen");
    Tell(&form, "Anzahl: 2");
    EXPECT_EQ(other->accessibleDescription(), "Anzahl: 2");
    EXPECT_EQ(edit->accessibleDescription(), "eigen");
    // Notify changes the notice and leaves the focused control's description alone, unlike Tell.
    Notify(&form, "nur gemeldet");
    EXPECT_EQ(Accessible(notice, QAccessible::Name), "nur gemeldet");
    EXPECT_EQ(other->accessibleDescription(), "Anzahl: 2");
}

TEST(Dialogs, MessageBoxNamesItsIconAndClaimsTheFocusOnce)
{
    const std::pair<TMsgIcon, const char *> icons[] = {
        {TMsgIcon::Information, "Information"}, {TMsgIcon::Question, "Frage"}, {TMsgIcon::Stop, "Fehler"}};
    for (const auto &[icon, name] : icons) {
        auto box = BuildMessageBox(nullptr, {"Merkwerk", "x.", icon, {"OK", "Abbrechen"}, 0, 1});
        // This is the object name Qt itself gives the icon's label. A Qt version that names it
        // otherwise would make the next assertion fail.
        auto *label = box->findChild<QLabel *>("qt_msgboxex_icon_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(Accessible(label, QAccessible::Name), name);
        box->show();
        QApplication::setActiveWindow(box.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        // Sets the focus explicitly, so that the states compared below do not depend on where the
        // platform put it.
        box->defaultButton()->setFocus();
        // Only the button: the row that holds it does not report the focus as its own.
        auto *row = box->findChild<QDialogButtonBox *>();
        ASSERT_NE(row, nullptr);
        // Exactly one of the two may report the focus; if the surrounding row did so as well, a
        // screen reader would be told of two focused objects.
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(box->defaultButton())->state().focused);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(row)->state().focused) << name;
        box->hide();
    }
}

TEST(Controls, SpeedButtonsTakeNoFocus)
{
    TForm form;
    auto *edit = new TEdit(form.Client());
    auto *next = new TSpeedButton(">>", form.Client());
    auto *up = new TSpeedButton(Qt::UpArrow, form.Client());
    up->move(0, 30);
    int clicks = 0;
    QObject::connect(next, &QToolButton::clicked, [&] { ++clicks; });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The click counted, but the focus did not move: the button can be used while typing in the
    // edit.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(next->autoRaise());
    EXPECT_EQ(next->text(), ">>");
    EXPECT_EQ(accessibleName(next), ">>");
    EXPECT_EQ(up->arrowType(), Qt::UpArrow);
    // An arrow button has no caption to take a name from, so its name comes from the direction of
    // the arrow.
    EXPECT_EQ(accessibleName(up), "Nach oben");
    EXPECT_EQ(up->focusPolicy(), Qt::NoFocus);
}

TEST(Controls, LabelGrowsAndShrinksWithItsText)
{
    TLabel label("Lektionen in der Datei:");
    // The widths are compared with each other and not with numbers, as the font differs between
    // machines.
    const int first = label.width();
    label.SetText("Lektionen in der Datei eine_sehr_lange_Lektionsdatei_\xE4.lek:");
    EXPECT_GT(label.width(), first);
    label.SetText("x");
    // Shrinking matters as much as growing: the label must not keep the width of the longest text
    // it has had.
    EXPECT_LT(label.width(), first);
    EXPECT_EQ(label.Text(), "x");
}

TEST(Controls, OutputFieldsReadOnlyInTheButtonFace)
{
    TMemo memo;
    TEdit edit;
    SetOutputLook(&memo);
    SetOutputLook(&edit);
    // The casts give both entries the same type; an initializer list cannot be deduced from two
    // different pointer types.
    for (QWidget *w : {static_cast<QWidget *>(&memo), static_cast<QWidget *>(&edit)}) {
        EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus) << w->metaObject()->className(); // no tab stop
        // Compares within the widget's own palette, so the check holds for whatever colours the
        // platform uses.
        EXPECT_EQ(w->palette().color(QPalette::Base), w->palette().color(QPalette::Button));
    }
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(memo.frameShape(), QFrame::Box);
    EXPECT_EQ(memo.frameShadow(), QFrame::Plain);
    TMemo bare;
    // The border is a separate choice: this variant leaves the frame out, while the default above
    // draws a plain box.
    SetOutputLook(&bare, TFieldBorder::None);
    EXPECT_EQ(bare.frameShape(), QFrame::NoFrame);
}

TEST(Forms, DialogDisablesTheWindowBelowWhileVisible)
{
    TForm below, dialog;
    dialog.DisableWhileShown(&below);
    below.show();
    dialog.show();
    EXPECT_FALSE(below.isEnabled());
    EXPECT_TRUE(dialog.isEnabled());
    // Closing and hiding both have to enable the window below again. If one path were left out,
    // that window would stay locked.
    dialog.close();
    EXPECT_TRUE(below.isEnabled());
    dialog.show();
    dialog.hide();
    EXPECT_TRUE(below.isEnabled());
}

TEST(Forms, CentredOnFirstShowOnlyAndTopmost)
{
    TForm form;
    form.SetCentreOnFirstShow(true);
    form.SetOuterSize(300, 200);
    form.show();
    const QRect screen = form.screen()->geometry();
    // The outer size includes the frame, so frameGeometry is compared. On a screen of 1920x1080 at
    // 0,0 the window stands at (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440.
    EXPECT_EQ(form.frameGeometry(), QRect(screen.x() + (screen.width() - 300) / 2,
                                          screen.y() + (screen.height() - 200) / 2, 300, 200));
    const QSize inner = form.size();
    form.move(10, 20);
    form.hide();
    form.show();
    // The second show must keep the place the window was moved to; centring belongs to the first
    // show.
    EXPECT_EQ(form.pos(), QPoint(10, 20));

    // Changing the flags of a shown widget makes Qt hide it, so ShowTopmost has to end with the
    // window visible at its old place and size.
    form.ShowTopmost();
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(10, 20));
    EXPECT_EQ(form.size(), inner);
}

TEST(Forms, DisabledWindowRefusesToCloseAndDialogStaysAboveIt)
{
    class Closing : public TForm {
    public:
        int closes = 0;

    protected:
        void FormClose() override { ++closes; }
    } below;
    TForm dialog;
    dialog.DisableWhileShown(&below);
    below.show();
    dialog.show();
    // close() returns false because the window is disabled by the dialog above it. The refusal
    // comes before FormClose, so the handler's count stays 0.
    EXPECT_FALSE(below.close());
    EXPECT_TRUE(below.isVisible());
    EXPECT_EQ(below.closes, 0);
    // The native window of the dialog is tied to the one below, which keeps it in front of that
    // window.
    EXPECT_EQ(dialog.windowHandle()->transientParent(), below.windowHandle());
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Dialog); // no taskbar entry

    dialog.close();
    // With the dialog gone the same call succeeds and runs the handler once.
    EXPECT_TRUE(below.close());
    EXPECT_EQ(below.closes, 1);
}

TEST(Forms, TopmostNeverShowsTheWindowAgain)
{
    // Counts the runs of FormShow and can ask for topmost from inside it, the case in which a
    // second show would run the handler again.
    class Counting : public TForm {
    public:
        int shows = 0;
        bool topmostInShow = false;

    protected:
        void FormShow() override
        {
            ++shows;
            if (topmostInShow)
                ShowTopmost();
        }
    };
    Counting visible;
    visible.show();
    visible.ShowTopmost();
    EXPECT_EQ(visible.shows, 1);
    EXPECT_TRUE(visible.isVisible());
    // Looks at the native window as well: the flag on the widget alone would not keep the window
    // on top.
    EXPECT_TRUE(visible.windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    Counting fromShow;
    // ShowTopmost now runs in the middle of the first show. The count must still be 1, and the
    // window must end up visible with the flag set.
    fromShow.topmostInShow = true;
    fromShow.show();
    EXPECT_EQ(fromShow.shows, 1);
    EXPECT_TRUE(fromShow.isVisible());
    EXPECT_TRUE(fromShow.windowFlags() & Qt::WindowStaysOnTopHint);

    Counting hidden;
    // A window not yet shown is shown by this call, once.
    hidden.ShowTopmost();
    EXPECT_EQ(hidden.shows, 1);
    EXPECT_TRUE(hidden.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(Forms, DeactivateOnlyForAnotherWindowOfTheProgramAndTakeFocusBack)
{
    class Modeless : public TForm {
    public:
        int deactivations = 0;

    protected:
        // Takes the focus back whenever the window is left while enabled and visible. Both
        // conditions are checked, so a disabled or hidden window does not fight for it.
        void FormDeactivate() override
        {
            ++deactivations;
            if (isEnabled() && isVisible())
                TakeFocus();
        }
    } dialog;
    TForm other;
    other.show();
    dialog.show();
    settle(); // the platform's own activations of the two shows
    QApplication::setActiveWindow(&dialog);
    settle();
    // The shows may already have caused deactivations, so the count is compared with this starting
    // value and not with 0.
    int before = dialog.deactivations;

    QApplication::setActiveWindow(&other);
    // The handler has run by the time setActiveWindow returns; the activation it asks for may come
    // later and is waited for below.
    EXPECT_EQ(dialog.deactivations, before + 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)); // it took the focus back
    settle();
    before = dialog.deactivations;

    // A message box of the program is no window it fights with.
    QMessageBox box;
    box.show();
    settle();
    QApplication::setActiveWindow(&box);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &box);
    // Leaving for a message box does not reach FormDeactivate at all, so the box can keep the
    // focus.
    EXPECT_EQ(dialog.deactivations, before);
    box.hide();
    settle();

    // Disabled below another dialog, it lets the focus go.
    QApplication::setActiveWindow(&dialog);
    // Disabled, the handler's condition fails and it does not take the focus back, so the other
    // window stays active.
    dialog.setEnabled(false);
    QApplication::setActiveWindow(&other);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST(Forms, BoxesBelongToTheActiveOrElseTheTopmostWindow)
{
    ScriptedDialogs dialogs;
    TForm trainer, selection;
    trainer.show();
    selection.ShowTopmost();
    settle();
    QApplication::setActiveWindow(nullptr); // the program is in the background

    dialogs.Answer("OK");
    ShowErrorBox("kaputt");
    dialogs.Answer("OK");
    ShowInformation(&trainer, "Info");
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // No window is active, so the one shown topmost becomes the owner. In the second box it even
    // goes before the parent passed in, since a box owned by the trainer could open behind the
    // topmost window.
    EXPECT_EQ(dialogs.boxes[0].owner, &selection);
    EXPECT_EQ(dialogs.boxes[1].owner, &selection);
    // The box takes over the flag from its owner; without it the box could lie hidden below. The
    // built box lives until the end of this statement.
    EXPECT_TRUE(BuildMessageBox(&selection, {})->windowFlags() & Qt::WindowStaysOnTopHint);

    // A hidden topmost window no longer counts, so the next box goes to the active window although
    // no parent is given.
    selection.hide();
    settle();
    QApplication::setActiveWindow(&trainer);
    dialogs.Answer("&Ja");
    EXPECT_TRUE(Confirm(nullptr, "Sicher?"));
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[2].owner, &trainer);
    // An ordinary owner gives an ordinary box, so the flag is not set without need.
    EXPECT_FALSE(BuildMessageBox(&trainer, {})->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(Forms, CallerShownAgainWhenTheLargeWindowCloses)
{
    TForm caller;
    TCallerForm target;
    QSignalSpy closed(&target, &TForm::Closed);
    caller.show();
    // Hides the caller, remembers it in the target and shows the target maximized.
    ShowFromCaller(&caller, &target);
    EXPECT_FALSE(caller.isVisible());
    EXPECT_EQ(target.FCaller, &caller);
    EXPECT_TRUE(target.isVisible());
    EXPECT_TRUE(target.windowState() & Qt::WindowMaximized);
    target.close();
    // Closing the target brings back the caller it remembered, and Closed is sent once.
    EXPECT_TRUE(caller.isVisible());
    EXPECT_FALSE(target.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST(Forms, FailingCloseHandlerKeepsTheWindowOpen)
{
    class Failing : public TForm {
    protected:
        // Throws from inside the close event, where the exception must be caught before it gets
        // into Qt.
        void FormClose() override { throw Exception("kaputt"); }
    } form;
    ScriptedDialogs dialogs;
    dialogs.Answer("OK");
    form.show();
    form.close();
    // The exception ends as an error box and the close is given up, so the user does not lose a
    // window whose closing work failed.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "kaputt.");
}

// --- arguments

TEST(Arguments, QtSeesNoArgumentButTheProgramsName)
{
    // The test main starts the application with "-reverse -qwindowgeometry 200x100+10+10".
    EXPECT_EQ(ParamStr(1), "-reverse");
    EXPECT_EQ(ParamStr(2), "-qwindowgeometry");
    EXPECT_EQ(ParamStr(3), "200x100+10+10");
    // Qt is left with the program's name alone. The arguments are kept for ParamStr, which counts
    // from 1.
    EXPECT_EQ(QCoreApplication::arguments().size(), 1);
    // Had Qt seen "-reverse", the layout would run from right to left; had it seen the geometry
    // option, the form below could have another size than the one it was given.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    TForm form;
    form.resize(300, 250);
    form.show();
    EXPECT_EQ(form.size(), QSize(300, 250));
    EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
    // An index beyond the arguments gives an empty string.
    EXPECT_EQ(ParamStr(99), "");

    const char *argv[] = {"merkwerk", "/tmp/a b.lek"};
    // Replaces the captured arguments, so this comes after the checks of the original ones. The
    // count leaves out the program's name, and the blank in the path does not split it.
    CaptureArguments(2, argv);
    EXPECT_EQ(ParamCount(), 1);
    EXPECT_EQ(ParamStr(1), "/tmp/a b.lek");
}

// The window system gets a bounded title with "[*]" as written; Caption keeps the whole text.
TEST(Forms, CaptionWholeAndTheWindowSystemsTitleBounded)
{
    TForm form;
    // Forces the native window into being without showing the form; windowHandle() is null before
    // that.
    form.winId();
    const QString longCaption = QString(2 * TForm::kMaxTitle, u'x');
    // The emoji's first half is the last unit that fits within the limit and its second half falls
    // behind it. Cutting there would leave half a character, so the pair is dropped whole and the
    // title has one character less before the ellipsis.
    QString pairAtCut = QString(TForm::kMaxTitle - 1, u'y') + QString::fromUtf8("\U0001F600") + "z";
    // Qt reads "[*]" in a window title as the place of its mark for modified documents and would
    // leave it out. Here it is part of a path or name and must reach the window system unchanged.
    const std::pair<QString, QString> cases[] = {
        {"/home/kurs[*]/a.lek", "/home/kurs[*]/a.lek"},
        {"[*][*] und [[*]]", "[*][*] und [[*]]"},
        {"/tmp/stern*", "/tmp/stern*"},
        {longCaption, QString(TForm::kMaxTitle, u'x') + QChar(0x2026)},
        {pairAtCut, QString(TForm::kMaxTitle - 1, u'y') + QChar(0x2026)},
    };
    for (const auto &[caption, shown] : cases) {
        form.SetCaption(caption);
        EXPECT_EQ(form.Caption(), caption);
        // The message shows at most 40 characters, because the long captions would otherwise fill
        // the log.
        EXPECT_EQ(form.windowHandle()->title(), shown) << caption.left(40).toStdString();
    }
}
