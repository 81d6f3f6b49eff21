// Entry editing: add, change, delete, clear, the moves, the count, the list's selection, the
// keyboard roles, and what never reaches an entry or a lesson name ("^", line breaks,
// trailing blanks when asked, an empty name). Saved files are checked byte for byte.

#include "EditorFixture.h"
#include "ReadAccessible.h"

#include "widgets/Accessible.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class EntryEditingTest : public EditorFixture {
protected:
    // A saved lesson file with one lesson of three entries, its lesson selected.
    fs::path openThree()
    {
        const fs::path path = write("drei.lek", "L\r\na^1^\r\nb^2^\r\nc^3^\r\n");
        open(path);
        editLesson(0);
        return path;
    }
    TListBox *vokabeln() { return list(fEditor, "listVokabel"); }
    std::string count() { return labelText(fEditor, "labelAnzahl"); }
};

} // namespace

TEST_F(EntryEditingTest, AddChangeDeleteWithCountAndSelection)
{
    const fs::path path = openThree();
    EXPECT_TRUE(fEditor->IsSaved()); // selecting marks nothing
    EXPECT_EQ(count(), "Anzahl: 3");

    // Add with empty inputs: an empty word.
    click(fEditor, "btnAdd");
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "b", "c", ""}));
    EXPECT_EQ(vokabeln()->Count(), 4);
    EXPECT_EQ(count(), "Anzahl: 4");
    EXPECT_EQ(vokabeln()->ItemIndex(), -1);

    // A click loads the entry; change replaces the selected one, the count stays.
    clickItem(vokabeln(), 1);
    EXPECT_EQ(edit("edtVokabel")->Text(), "b");
    EXPECT_EQ(memo()->Line(0), "2");
    edit("edtVokabel")->SetText("B");
    memo()->setPlainText("zwei\ntwo");
    edit("edtBemerkung")->SetText("r");
    click(fEditor, "btnChange");
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "B", "c", ""}));
    EXPECT_EQ(vokabeln()->ItemIndex(), -1);
    EXPECT_EQ(edit("edtVokabel")->Text(), "");
    EXPECT_EQ(count(), "Anzahl: 4");

    // Delete keeps the inputs; adding again puts the entry at the end.
    clickItem(vokabeln(), 0);
    click(fEditor, "btnDelete");
    EXPECT_EQ(words(), (std::vector<std::string>{"B", "c", ""}));
    EXPECT_EQ(count(), "Anzahl: 3");
    EXPECT_EQ(vokabeln()->ItemIndex(), -1);
    EXPECT_EQ(edit("edtVokabel")->Text(), "a");
    click(fEditor, "btnAdd");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "L\r\nB^zwei^two^r\r\nc^3^\r\n^\r\na^1^\r\n");

    // Without a selection change and delete do nothing and mark nothing.
    edit("edtVokabel")->SetText("x");
    click(fEditor, "btnChange");
    click(fEditor, "btnDelete");
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(vokabeln()->Count(), 4);
}

// The count belongs to the list (its description) and is told after add, change and delete.
TEST_F(EntryEditingTest, CountIsTheListsDescriptionAndToldAfterEachEdit)
{
    openThree();
    QAccessibleInterface *listed = QAccessible::queryAccessibleInterface(vokabeln());
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->text(QAccessible::Description), "Anzahl: 3");
    const auto labels = listed->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Vokabelliste:");
    auto notice = [] { return Accessible(fEditor->findChild<TNotice *>(), QAccessible::Name); };

    click(fEditor, "btnAdd");
    EXPECT_EQ(listed->text(QAccessible::Description), "Anzahl: 4");
    EXPECT_EQ(notice(), "Anzahl: 4");
    clickItem(vokabeln(), 0);
    click(fEditor, "btnDelete");
    EXPECT_EQ(listed->text(QAccessible::Description), "Anzahl: 3");
    EXPECT_EQ(notice(), "Anzahl: 3");
    Notify(fEditor, "");
    clickItem(vokabeln(), 0);
    click(fEditor, "btnChange");
    EXPECT_EQ(notice(), "Anzahl: 3");
    // A new document starts at nought.
    item(fEditor, "NeueLektionsdateierstelle1")->trigger();
    EXPECT_EQ(listed->text(QAccessible::Description), "Anzahl: 0");
}

TEST_F(EntryEditingTest, MovesKeepTheMovedEntrySelectedAndStopAtTheEnds)
{
    openThree();
    edit("edtVokabel")->SetText("Eingabe");
    QToolButton *up = child<QToolButton>(fEditor, "SpeedButton1");
    QToolButton *down = child<QToolButton>(fEditor, "SpeedButton2");

    up->click(); // nothing selected
    clickItem(vokabeln(), 0);
    up->click(); // first entry up
    vokabeln()->SetItemIndex(2);
    down->click(); // last entry down
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "b", "c"}));

    vokabeln()->SetItemIndex(0);
    down->click();
    EXPECT_EQ(words(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(vokabeln()->ItemIndex(), 1);
    up->click();
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(vokabeln()->ItemIndex(), 0);
    EXPECT_FALSE(fEditor->IsSaved());
    EXPECT_EQ(count(), "Anzahl: 3");
    EXPECT_EQ(edit("edtVokabel")->Text(), "a"); // the click loaded it; the moves left it
}

TEST_F(EntryEditingTest, TrailingBlanksWithAndWithoutTheSetting)
{
    const fs::path path = openThree();
    typeEntry("gehen  ", "to go  \n   \n walk ", "r  ");
    click(fEditor, "btnAdd");
    item(fEditor, "mnuLeerzeichen")->trigger(); // off
    typeEntry("x  ", "y  ", "z  ");
    click(fEditor, "btnAdd");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "L\r\na^1^\r\nb^2^\r\nc^3^\r\ngehen^to go^ walk^r\r\nx  ^y  ^z  \r\n");

    // Change trims even when nothing is selected.
    item(fEditor, "mnuLeerzeichen")->trigger(); // on
    edit("edtVokabel")->SetText("w ");
    click(fEditor, "btnChange");
    EXPECT_EQ(edit("edtVokabel")->Text(), "w");
}

TEST_F(EntryEditingTest, KeyboardRoles)
{
    openThree();
    QTest::keyClicks(edit("edtVokabel"), "neu");
    QTest::keyClick(edit("edtVokabel"), Qt::Key_Return);
    EXPECT_EQ(words().back(), "neu");

    QTest::keyClicks(memo(), "eins");
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClicks(memo(), "zwei");
    EXPECT_EQ(memo()->Text(), "eins\r\nzwei");
    EXPECT_EQ(vokabeln()->Count(), 4);

    QTest::keyClick(edit("edtBemerkung"), Qt::Key_Enter);
    EXPECT_EQ(vokabeln()->Count(), 5);
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetItems().back()->GetBedeutungen(),
              (std::vector<std::string>{"eins", "zwei"}));

    clickItem(vokabeln(), 0);
    QTest::keyClick(edit("edtVokabel"), Qt::Key_Escape);
    EXPECT_EQ(words(), (std::vector<std::string>{"b", "c", "neu", ""}));
    clickItem(vokabeln(), 0);
    QTest::keyClick(vokabeln(), Qt::Key_Escape);
    EXPECT_EQ(words(), (std::vector<std::string>{"c", "neu", ""}));
    QTest::keyClick(vokabeln(), Qt::Key_Return);
    EXPECT_EQ(vokabeln()->Count(), 4);
    QTest::keyClick(edit("edtLektionsname"), Qt::Key_Return);
    EXPECT_EQ(vokabeln()->Count(), 5);
}

// A typed "^" vanishes with the caret where it was typed; a pasted text loses every "^" and
// the caret ends one place before where the paste left it.
TEST_F(EntryEditingTest, CaretsNeverStayInTheFourInputs)
{
    openThree();
    auto textOf = [](QWidget *w) {
        if (auto *m = qobject_cast<TMemo *>(w))
            return m->Text();
        return static_cast<TEdit *>(w)->Text();
    };
    auto caretOf = [](QWidget *w) {
        if (auto *m = qobject_cast<TMemo *>(w))
            return m->SelStart();
        return static_cast<TEdit *>(w)->SelStart();
    };
    auto setCaret = [](QWidget *w, int at) {
        if (auto *m = qobject_cast<TMemo *>(w))
            m->SetSelStart(at);
        else
            static_cast<TEdit *>(w)->SetSelStart(at);
    };
    for (const char *name : {"edtVokabel", "memoBedeutungen", "edtBemerkung", "edtLektionsname"}) {
        SCOPED_TRACE(name);
        QWidget *input = child(fEditor, name);
        input->setFocus();
        if (auto *m = qobject_cast<TMemo *>(input))
            m->clear();
        else
            static_cast<TEdit *>(input)->clear();
        QTest::keyClicks(input, "abcd");
        setCaret(input, 2);
        QTest::keyClicks(input, "^");
        EXPECT_EQ(textOf(input), "abcd");
        EXPECT_EQ(caretOf(input), 2);

        setCaret(input, 0);
        QGuiApplication::clipboard()->setText("x^y^z^");
        if (auto *m = qobject_cast<TMemo *>(input))
            m->paste();
        else
            static_cast<TEdit *>(input)->paste();
        EXPECT_EQ(textOf(input), "xyzabcd");
        EXPECT_EQ(caretOf(input), 5);
    }
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetName(), "xyzabcd");
}

// "^" typed while no lesson was selected, and line breaks, never reach an entry.
TEST_F(EntryEditingTest, AddAndChangeTakeCaretsAndLineBreaksOutOfTheInputs)
{
    const fs::path path = write("a.lek", "L\r\na^1^\r\n");
    dialogs.ChooseFile(path);
    item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger();
    click(fChoose, "btnCancel");
    QTest::keyClicks(edit("edtVokabel"), "w^o");
    memo()->setPlainText("m^1\n^\nm2");
    edit("edtBemerkung")->setText(QStringLiteral("re\nm^"));
    ASSERT_EQ(edit("edtVokabel")->Text(), "w^o"); // not filtered while no lesson is selected
    editLesson(0);
    click(fEditor, "btnAdd");
    clickItem(vokabeln(), 0);
    edit("edtVokabel")->setText(QStringLiteral("a\r\nb"));
    click(fEditor, "btnChange");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "L\r\nab^1^\r\nwo^m1^m2^rem\r\n");
}

// Emptying the name input leaves the lesson its name; a pasted line break is dropped.
TEST_F(EntryEditingTest, LessonNameIsNeverEmptyAndHoldsNoLineBreak)
{
    const fs::path path = openThree();
    TEdit *name = edit("edtLektionsname");
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->Text(), "");
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetName(), "L");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(lessonNames(path), std::vector<std::string>{"L"});

    name->setText(QStringLiteral("Neu\nName"));
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(lessonNames(path), std::vector<std::string>{"NeuName"});
    EXPECT_EQ(ReadBytes(path), "NeuName\r\na^1^\r\nb^2^\r\nc^3^\r\n");
}

// "hinzufügen" says why it adds nothing, before a lesson file and before a lesson; nothing
// else changes.
TEST_F(EntryEditingTest, NothingActsWithoutASelectedLessonButClear)
{
    typeEntry("w", "m", "r");
    dialogs.Answer("OK");
    click(fEditor, "btnAdd");
    item(fEditor, "NeueLektionsdateierstelle1")->trigger();
    typeEntry("w", "m", "r");
    dialogs.Answer("OK");
    QTest::keyClick(edit("edtVokabel"), Qt::Key_Return); // the default button, the same
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].title, "Information");
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromUtf8("Datei → Neue Lektionsdatei erstellen...")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(dialogs.boxes[1].text,
              QString::fromUtf8("Bitte zuerst eine Lektion anlegen oder auswählen (Lektionen → Neu... oder "
                                "Auswählen...)."));
    EXPECT_EQ(dialogs.boxes[1].icon, TMsgIcon::Information);
    EXPECT_EQ(fEditor->Lessons()->GetItems().size(), 0u);
    click(fEditor, "btnDelete");
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(caption(fEditor), "Editor");
    EXPECT_EQ(edit("edtVokabel")->Text(), "w");
    EXPECT_EQ(memo()->Text(), "m");
    EXPECT_EQ(edit("edtBemerkung")->Text(), "r");
    click(fEditor, "btnClear");
    EXPECT_EQ(edit("edtVokabel")->Text(), "");
    EXPECT_EQ(memo()->Text(), "");
    EXPECT_EQ(edit("edtBemerkung")->Text(), "");
}

// A no-break space (0xA0) is a character of the data like any other: changing an entry keeps
// it, trimming takes blanks (32) only, and typing "^" into the meanings, which rewrites them,
// leaves it as it was.
TEST_F(EntryEditingTest, NoBreakSpacesStayThroughChangeTrimAndCaret)
{
    const fs::path path = write("nbsp.lek", "L\r\nw^a\xA0"
                                            "b^\r\nv^x\xA0^\r\n");
    open(path);
    editLesson(0);
    ASSERT_TRUE(item(fEditor, "mnuLeerzeichen")->isChecked());
    clickItem(vokabeln(), 0);
    click(fEditor, "btnChange");
    clickItem(vokabeln(), 1);
    EXPECT_EQ(memo()->Text(), "x\xA0\r\n");
    memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo(), "^");
    EXPECT_EQ(memo()->Text(), "x\xA0\r\n");
    EXPECT_EQ(memo()->Shown(), QString::fromUtf8("x\xC2\xA0\n"));
    click(fEditor, "btnChange");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "L\r\nw^a\xA0"
                               "b^\r\nv^x\xA0^\r\n");
}

// NUL would end the file where it stands on the next load: no input of the editor or the
// lesson name dialog takes it, pasted or set.
TEST_F(EntryEditingTest, NoInputTakesANul)
{
    const fs::path path = openThree();
    const QString withNul = QStringLiteral("n") + QChar(u'\0') + QStringLiteral("ul");
    QGuiApplication::clipboard()->setText(withNul);
    for (const char *name : {"edtVokabel", "edtBemerkung", "edtLektionsname"}) {
        edit(name)->setFocus();
        edit(name)->selectAll();
        QTest::keyClick(edit(name), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit(name)->Text(), "nul") << name;
    }
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
    memo()->insertPlainText(withNul);
    EXPECT_EQ(memo()->Text(), "nulnul");
    click(fEditor, "btnAdd");

    item(fEditor, "Neu1")->trigger();
    TEdit *newName = child<TEdit>(fEditName, "edtNewName");
    newName->setText(withNul);
    EXPECT_EQ(newName->Text(), "nul");
    click(fEditName, "btnClose");
    click(fChoose, "btnCancel");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "nul\r\na^1^\r\nb^2^\r\nc^3^\r\nnul^nulnul^nul\r\n\r\nnul\r\n");
}
