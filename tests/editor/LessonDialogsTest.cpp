// The lesson manager and the lesson name dialog: the file label, choosing, deleting, moving,
// importing and exporting lessons, new and renamed lessons, which window is disabled when,
// and the editor's selection following its lesson through all of it.

#include "EditorFixture.h"

namespace {

// Drives the lesson manager window and the lesson name dialog with simulated clicks, keys and menu
// items, then checks the widgets, the editor's lesson list and the saved bytes. Most tests start
// from the same three-lesson file, whose opening leaves the manager showing with no lesson
// selected. Comparing the list box with the editor's own lessons separates what is displayed from
// what the document holds. File dialogs and message boxes take scripted replies, which have to be
// queued before the click that opens them.
class LessonDialogsTest : public EditorFixture {
protected:
    // The text has the form a save produces: CRLF line ends, one blank line between lessons and
    // none after the last. The returned path lets a test compare the file's bytes after saving.
    fs::path openThreeLessons()
    {
        const fs::path path = write("drei.lek", "A\r\na^1^\r\n\r\nB\r\nb^2^\r\n\r\nC\r\nc^3^\r\n");
        open(path);
        return path;
    }
    TListBox *lessons() { return list(fChoose, "listLessons"); }
    std::vector<std::string> names() { return fEditor->Lessons()->GetLessonNames(); }
    // Reads the rows as the list box shows them, while names() asks the editor's lessons.
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        for (int i = 0; i < lessons()->Count(); ++i)
            out.push_back(lessons()->Item(i));
        return out;
    }
    TEdit *newName() { return child<TEdit>(fEditName, "edtNewName"); }
};

} // namespace

TEST_F(LessonDialogsTest, FileLabelForAnUntitledAndANamedDocument)
{
    EXPECT_EQ(labelText(fChoose, "labelDatei"), "Lektionen in der Datei:");
    item(fEditor, "NeueLektionsdateierstelle1")->trigger();
    item(fEditor, "Auswhlen1")->trigger();
    // An untitled document puts an empty name into the label, so the space before the name stays
    // in front of the colon. For a named document the same place holds the file name without its
    // folder.
    EXPECT_EQ(labelText(fChoose, "labelDatei"), "Lektionen in der Datei :");
    EXPECT_EQ(caption(fChoose), QString::fromUtf8("Lektion auswählen").toStdString());
    click(fChoose, "btnCancel");
    openThreeLessons();
    EXPECT_EQ(labelText(fChoose, "labelDatei"), "Lektionen in der Datei drei.lek:");
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lessons()->ItemIndex(), -1);
}

TEST_F(LessonDialogsTest, ChoosingByButtonDoubleClickAndEnter)
{
    openThreeLessons();
    click(fChoose, "btnEdit"); // nothing selected: nothing happens
    EXPECT_TRUE(fChoose->isVisible());
    QTest::keyClick(fChoose, Qt::Key_Escape); // no cancel button
    EXPECT_TRUE(fChoose->isVisible());

    lessons()->SetItemIndex(1);
    QTest::keyClick(lessons(), Qt::Key_Return);
    EXPECT_FALSE(fChoose->isVisible());
    EXPECT_TRUE(fEditor->isEnabled());
    // The word is typed next.
    EXPECT_EQ(fEditor->focusWidget(), edit("edtVokabel"));
    EXPECT_EQ(edit("edtLektionsname")->Text(), "B");
    EXPECT_EQ(labelText(fEditor, "labelAnzahl"), "Anzahl: 1");
    EXPECT_TRUE(fEditor->IsSaved());

    child<QPushButton>(fEditor, "btnAdd")->setFocus();
    item(fEditor, "Auswhlen1")->trigger();
    EXPECT_FALSE(fEditor->isEnabled());
    const QRect r = lessons()->visualRect(lessons()->model()->index(2, 0));
    QTest::mouseClick(lessons()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(lessons()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(fChoose->isVisible());
    EXPECT_EQ(edit("edtLektionsname")->Text(), "C");
    EXPECT_EQ(fEditor->focusWidget(), edit("edtVokabel"));

    // By the button, with the focus left on "hinzufügen" before: the word again, and what
    // is typed lands there.
    child<QPushButton>(fEditor, "btnAdd")->setFocus();
    item(fEditor, "Auswhlen1")->trigger();
    lessons()->SetItemIndex(0);
    click(fChoose, "btnEdit");
    EXPECT_EQ(fEditor->focusWidget(), edit("edtVokabel"));
    fEditor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fEditor));
    QTest::keyClicks(QApplication::focusWidget(), "Hund");
    EXPECT_EQ(edit("edtVokabel")->Text(), "Hund");
}

TEST_F(LessonDialogsTest, DeleteAndMoves)
{
    const fs::path path = openThreeLessons();
    QToolButton *up = child<QToolButton>(fChoose, "SpeedButton1");
    QToolButton *down = child<QToolButton>(fChoose, "SpeedButton2");
    // Four clicks that must change nothing: up with no selection, up on the first row, down on the
    // last row, and delete with no selection.
    up->click();
    lessons()->SetItemIndex(0);
    up->click();
    lessons()->SetItemIndex(2);
    down->click();
    lessons()->SetItemIndex(-1);
    click(fChoose, "btnDelete");
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));

    lessons()->SetItemIndex(0);
    // A moves from row 0 to row 1 and the selection moves with it. The following click on up
    // therefore acts on A again and restores the order.
    down->click();
    EXPECT_EQ(listed(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(lessons()->ItemIndex(), 1);
    EXPECT_FALSE(fEditor->IsSaved());
    up->click();
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lessons()->ItemIndex(), 0);

    click(fChoose, "btnDelete"); // no question
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(listed(), (std::vector<std::string>{"B", "C"}));
    // Deleting clears the selection, so a second click cannot remove the neighbour that moved up.
    // That is why the loop selects row 0 before each delete.
    EXPECT_EQ(lessons()->ItemIndex(), -1);
    for (int i = 0; i < 2; ++i) {
        lessons()->SetItemIndex(0);
        click(fChoose, "btnDelete");
    }
    EXPECT_EQ(lessons()->Count(), 0);
    click(fChoose, "btnCancel");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    // A document without lessons is saved as an empty file, without even a line end.
    EXPECT_EQ(ReadBytes(path), "");
}

// Import appends without selecting and marks the document; export marks nothing. A lesson
// file whose name line is empty is imported under the file's name.
TEST_F(LessonDialogsTest, ImportAndExport)
{
    const fs::path path = openThreeLessons();
    const fs::path single = write("Farben.txt", "\r\nrot^red^\r\n");
    dialogs.ChooseFile(single);
    click(fChoose, "btnLoad");
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C", "Farben"}));
    EXPECT_EQ(lessons()->ItemIndex(), -1);
    EXPECT_FALSE(fEditor->IsSaved());
    EXPECT_FALSE(fEditor->IsLessonSelected());

    click(fChoose, "btnCancel");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "A\r\na^1^\r\n\r\nB\r\nb^2^\r\n\r\nC\r\nc^3^\r\n\r\nFarben\r\nrot^red^\r\n");
    EXPECT_EQ(lessonNames(path), (std::vector<std::string>{"A", "B", "C", "Farben"}));

    item(fEditor, "Auswhlen1")->trigger();
    const fs::path out = dir.path() / "b.lek";
    click(fChoose, "btnSave"); // nothing selected: no dialog
    lessons()->SetItemIndex(1);
    dialogs.ChooseFile(out);
    click(fChoose, "btnSave");
    EXPECT_EQ(ReadBytes(out), "B\r\nb^2^\r\n");
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_EQ(fEditor->GetFileName(), path);
    // Each export offers its lesson's name beside the document, not the file exported last.
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, dir.path() / "B.lek");
    lessons()->SetItemIndex(2);
    dialogs.ChooseFile(std::nullopt);
    click(fChoose, "btnSave");
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, dir.path() / "C.lek");

    // Export asks before replacing a file.
    lessons()->SetItemIndex(2);
    dialogs.ChooseFile(out);
    dialogs.Answer("&Nein");
    dialogs.ChooseFile(std::nullopt);
    click(fChoose, "btnSave");
    EXPECT_EQ(ReadBytes(out), "B\r\nb^2^\r\n");
    dialogs.ChooseFile(out);
    dialogs.Answer("&Ja");
    click(fChoose, "btnSave");
    EXPECT_EQ(ReadBytes(out), "C\r\nc^3^\r\n");

    // A file that cannot be read adds nothing.
    dialogs.ChooseFile(dir.path() / "fehlt.txt");
    dialogs.Answer("OK");
    click(fChoose, "btnLoad");
    EXPECT_EQ(lessons()->Count(), 4);
    EXPECT_TRUE(fEditor->IsSaved());
}

// The export offers the lesson's own name beside the document in every situation, never the
// document's file; "Speichern unter" offers the document's file, whatever was exported.
TEST_F(LessonDialogsTest, ExportOffersTheLessonsNameAndSaveAsTheDocument)
{
    // Untitled: the lesson's name alone, made a file name.
    newDocumentWithLesson("Übung 1/2");
    item(fEditor, "Auswhlen1")->trigger();
    lessons()->SetItemIndex(0);
    dialogs.ChooseFile(std::nullopt);
    click(fChoose, "btnSave");
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, fs::path("Übung 1_2.lek"));

    // After "Speichern unter": beside the document, under the lesson's name.
    click(fChoose, "btnCancel");
    const fs::path doc = dir.path() / "tiere.lek";
    dialogs.ChooseFile(doc);
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    ASSERT_EQ(fEditor->GetFileName(), doc);
    item(fEditor, "Auswhlen1")->trigger();
    lessons()->SetItemIndex(0);
    const fs::path exported = dir.path() / "eine.lek";
    dialogs.ChooseFile(exported);
    click(fChoose, "btnSave");
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, dir.path() / "Übung 1_2.lek");
    EXPECT_EQ(ReadBytes(exported), "\xDC"
                                   "bung 1/2\r\n");

    // After an export: the next export and "Speichern unter" do not offer the exported file.
    dialogs.ChooseFile(std::nullopt);
    click(fChoose, "btnSave");
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, dir.path() / "Übung 1_2.lek");
    click(fChoose, "btnCancel");
    dialogs.ChooseFile(std::nullopt);
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, doc);
    EXPECT_EQ(fEditor->GetFileName(), doc);
}

// A lesson named as its document's file is offered under another name.
TEST_F(LessonDialogsTest, ExportNeverOffersTheDocumentItself)
{
    const fs::path doc = write("Tiere.lek", "Tiere\r\nHund^dog^\r\n\r\nFarben\r\nrot^red^\r\n");
    open(doc);
    lessons()->SetItemIndex(0);
    dialogs.ChooseFile(std::nullopt);
    click(fChoose, "btnSave");
    const fs::path offered = dialogs.fileDialogs.back().fileName;
    EXPECT_EQ(offered.parent_path(), dir.path());
    EXPECT_EQ(offered, dir.path() / "Tiere (Lektion).lek");
}

// Exporting a lesson onto the open document (by its name or another name of the file) is
// refused with a box that says why; the file keeps every lesson, and nothing asks to replace.
TEST_F(LessonDialogsTest, ExportOntoTheOpenDocumentIsRefused)
{
    const std::string text = "A\r\na^1^\r\n\r\nB\r\nb^2^\r\n\r\nC\r\nc^3^\r\n";
    const fs::path path = openThreeLessons();
    fs::create_symlink(path, dir.path() / "link.lek");
    fs::create_directories(dir.path() / "sub");
    for (const fs::path &onto : {path, dir.path() / "link.lek", dir.path() / "sub" / ".." / "drei.lek"}) {
        SCOPED_TRACE(onto.string());
        lessons()->SetItemIndex(1);
        dialogs.boxes.clear();
        dialogs.ChooseFile(onto);
        dialogs.Answer("OK");
        click(fChoose, "btnSave");
        ASSERT_EQ(dialogs.boxes.size(), 1u) << "one box, and no question to replace";
        EXPECT_EQ(dialogs.boxes[0].icon, TMsgIcon::Stop);
        EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromUtf8("ist die Lektionsdatei, die im Editor "
                                                                     "geöffnet ist")))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_EQ(ReadBytes(path), text);
        EXPECT_TRUE(fChoose->isVisible());
        EXPECT_TRUE(fEditor->IsSaved());
    }
    // Another file is written as before.
    lessons()->SetItemIndex(1);
    dialogs.ChooseFile(dir.path() / "b.lek");
    click(fChoose, "btnSave");
    EXPECT_EQ(ReadBytes(dir.path() / "b.lek"), "B\r\nb^2^\r\n");
    EXPECT_EQ(ReadBytes(path), text);
}

TEST(ExportFileName, ANameTheFileSystemTakes)
{
    const struct {
        std::string lesson; // Windows-1252
        fs::path document;
        fs::path offered;
    } cases[] = {
        {"Tiere", "/home/u/tiere.lek", "/home/u/Tiere.lek"},
        {"\xDC"
         "bung",
         "", "Übung.lek"},
        {"Haus/Hof", "/a/b.lek", "/a/Haus_Hof.lek"},
        {"a\tb", "", "a_b.lek"},
        {"..", "/a/b.lek", "/a/...lek"},
        {"   ", "", "Lektion.lek"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFileName(c.lesson, c.document), c.offered) << c.lesson;
    // At most 255 bytes, cut between characters.
    const fs::path longName = ExportFileName(std::string(300, '\xE4'), "/a/b.lek");
    const std::string file = longName.filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_GE(file.size(), 250u);
    EXPECT_TRUE(QString::fromUtf8(file).endsWith(QStringLiteral("ä.lek"))) << file;
    EXPECT_FALSE(QString::fromUtf8(file).contains(QChar::ReplacementCharacter));
}

TEST_F(LessonDialogsTest, NameDialogForNewLessons)
{
    openThreeLessons();
    click(fChoose, "btnNew");
    EXPECT_TRUE(fEditName->isVisible());
    EXPECT_FALSE(fChoose->isEnabled());
    EXPECT_TRUE(fEditName->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(newName()->Text(), "");
    QTest::keyClicks(newName(), "Neu");
    QTest::keyClick(newName(), Qt::Key_Return); // does not close
    QTest::keyClick(newName(), Qt::Key_Escape);
    EXPECT_TRUE(fEditName->isVisible());
    fEditName->close(); // the close box applies the name like "&OK"
    EXPECT_TRUE(fChoose->isEnabled());
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C", "Neu"}));
    EXPECT_EQ(lessons()->ItemIndex(), -1);
    // The new lesson is appended at the end, without entries.
    EXPECT_EQ(fEditor->Lessons()->GetItems().back()->GetItems().size(), 0u);
    EXPECT_FALSE(fEditor->IsSaved());

    // An empty name adds nothing.
    item(fEditor, "Lektionsdateispeichern1")->trigger(); // disabled editor: the item still acts
    click(fChoose, "btnNew");
    click(fEditName, "btnClose");
    EXPECT_EQ(lessons()->Count(), 4);
    // The document was saved just before, so a change mark here could come only from confirming
    // the empty name.
    EXPECT_TRUE(fEditor->IsSaved());

    // "Neu..." in the editor opens the manager and the name dialog at once.
    click(fChoose, "btnCancel");
    item(fEditor, "Neu1")->trigger();
    EXPECT_TRUE(fChoose->isVisible());
    EXPECT_TRUE(fEditName->isVisible());
    QTest::keyClicks(newName(), "Noch eine");
    click(fEditName, "btnClose");
    EXPECT_EQ(listed().back(), "Noch eine");
}

TEST_F(LessonDialogsTest, RenameWithOkUnchangedMarksTheDocument)
{
    openThreeLessons();
    click(fChoose, "btnChange"); // nothing selected
    EXPECT_FALSE(fEditName->isVisible());
    lessons()->SetItemIndex(1);
    click(fChoose, "btnChange");
    EXPECT_EQ(newName()->Text(), "B");
    click(fEditName, "btnClose");
    // Confirming is enough to mark the document; the name is not compared with the old one.
    EXPECT_FALSE(fEditor->IsSaved());
    EXPECT_EQ(lessons()->ItemIndex(), 1);

    click(fChoose, "btnChange");
    newName()->SetText("Bx");
    click(fEditName, "btnClose");
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "Bx", "C"}));
    // The row stays selected after a rename, so the next click on the change button needs no new
    // selection.
    EXPECT_EQ(lessons()->ItemIndex(), 1);

    // The dialog takes "^" as typed; selecting the lesson takes it out at once.
    click(fChoose, "btnChange");
    newName()->SetText("B^x^");
    click(fEditName, "btnClose");
    EXPECT_EQ(names().at(1), "B^x^");
    click(fChoose, "btnCancel");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    editLesson(1);
    // Selecting the lesson turns "B^x^" into "Bx" in the document itself, not just in the edit
    // field. Since the document was saved right before, the change mark checked below comes from
    // this step.
    EXPECT_EQ(names().at(1), "Bx");
    EXPECT_EQ(edit("edtLektionsname")->Text(), "Bx");
    EXPECT_FALSE(fEditor->IsSaved());
}

// Entry and name operations act only on the lesson whose entries are shown.
TEST_F(LessonDialogsTest, SelectionFollowsItsLesson)
{
    const fs::path path = openThreeLessons();
    editLesson(1); // B
    item(fEditor, "Auswhlen1")->trigger();
    lessons()->SetItemIndex(1);
    child<QToolButton>(fChoose, "SpeedButton1")->click(); // B first
    lessons()->SetItemIndex(1);
    click(fChoose, "btnDelete"); // A, before it
    click(fChoose, "btnCancel");
    EXPECT_EQ(fEditor->LessonIndex(), 0);
    QTest::keyClicks(edit("edtVokabel"), "neu");
    click(fEditor, "btnAdd");
    QTest::keyClicks(edit("edtLektionsname"), "!");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "B!\r\nb^2^\r\nneu^\r\n\r\nC\r\nc^3^\r\n");

    // Deleting the shown lesson ends the selection.
    item(fEditor, "Auswhlen1")->trigger();
    lessons()->SetItemIndex(0);
    click(fChoose, "btnDelete");
    click(fChoose, "btnCancel");
    EXPECT_FALSE(fEditor->IsLessonSelected());
    EXPECT_EQ(list(fEditor, "listVokabel")->Count(), 0);
    EXPECT_EQ(labelText(fEditor, "labelAnzahl"), "Anzahl: 0");
    EXPECT_EQ(edit("edtLektionsname")->Text(), "");
    dialogs.Answer("OK"); // no lesson: it says so
    click(fEditor, "btnAdd");
    EXPECT_EQ(fEditor->Lessons()->GetItems().at(0)->GetItems().size(), 1u);

    // Opening another file ends it too.
    editLesson(0);
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    open(write("x.lek", "X\r\n"));
    EXPECT_FALSE(fEditor->IsLessonSelected());
    EXPECT_EQ(list(fEditor, "listVokabel")->Count(), 0);
    EXPECT_EQ(edit("edtLektionsname")->Text(), "");
}

TEST_F(LessonDialogsTest, ManagerTakesTheFocusBackWhileEnabled)
{
    openThreeLessons();
    fChoose->activateWindow();
    QApplication::setActiveWindow(fChoose);
    ASSERT_TRUE(fChoose->isActiveWindow());
    QApplication::setActiveWindow(fEditor);
    // Pending events are processed before the check, so that a return of the focus that was queued
    // can take place.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fChoose->isActiveWindow());

    click(fChoose, "btnNew"); // disabled below the name dialog: lets the focus go
    QApplication::setActiveWindow(fEditName);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fEditName->isActiveWindow());
    click(fEditName, "btnClose");
}
