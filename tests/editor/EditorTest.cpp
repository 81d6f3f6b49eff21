// The editor's document: caption marker, New, Open, Save, Save As, closing with its
// question, the command-line load, the trailing-blanks setting and the two centred rows.

#include "EditorFixture.h"

#include "widgets/Forms.h"

#include "lessons/ReadAhead.h"

#include <QWindow>

namespace {

using EditorTest = EditorFixture;

// A lesson is a name line followed by entries of the form word^meaning^remark, here with empty
// remarks, and a blank line parts two lessons. The line ends are CRLF because saved files are
// compared byte for byte.
const std::string kTwoLessons = "Eins\r\neins^one^\r\n\r\nZwei\r\nzwei^two^\r\n";

} // namespace

TEST_F(EditorTest, StartsWithoutDocument)
{
    EXPECT_TRUE(fEditor->isVisible());
    EXPECT_FALSE(fMainForm->isVisible());
    EXPECT_EQ(caption(fEditor), "Editor");
    // The four items that need a document; the name is streamed out so that a failure tells which
    // of them was enabled.
    for (const char *name : {"Lektionsdateispeichern1", "Lektionsdateispeichernunter1", "Neu1", "Auswhlen1"})
        EXPECT_FALSE(item(fEditor, name)->isEnabled()) << name;
    EXPECT_TRUE(item(fEditor, "mnuLeerzeichen")->isChecked()); // no key in the settings file
    EXPECT_EQ(labelText(fEditor, "labelAnzahl"), "Anzahl: 0");
    EXPECT_EQ(child<QPushButton>(fEditor, "btnAdd")->accessibleName(), QString::fromUtf8("hinzufügen"));
    EXPECT_EQ(edit("edtVokabel")->accessibleName(), "Vokabel:");
}

// Follows one document from untitled to named: " *" comes with the first change, goes with a save,
// and returns with the next change behind the path instead of "Editor".
TEST_F(EditorTest, CaptionMarkerThroughChangeSaveAsAndChange)
{
    newDocumentWithLesson("Verben");
    EXPECT_EQ(caption(fEditor), "Editor *");
    QTest::keyClicks(edit("edtLektionsname"), "X");
    EXPECT_EQ(caption(fEditor), "Editor *"); // one marker only

    const fs::path path = dir.path() / "verben.lek";
    dialogs.ChooseFile(path);
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    EXPECT_EQ(caption(fEditor), path.string());
    // The typed X went to the end of the name, and a lesson without entries is saved as its name
    // line alone.
    EXPECT_EQ(ReadBytes(path), "VerbenX\r\n");
    // fileDialogs records the dialogs in the order they were opened; the size check is fatal
    // because the lines below index into it.
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].nameFilters.size(), 2);
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "lek");

    typeEntry("gehen", "to go", "");
    click(fEditor, "btnAdd");
    EXPECT_EQ(caption(fEditor), path.string() + " *");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(caption(fEditor), path.string());
    EXPECT_EQ(ReadBytes(path), "VerbenX\r\ngehen^to go^\r\n");
    // The save dialog offers the name chosen last.
    dialogs.ChooseFile(std::nullopt);
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, path);
}

// A document that has a file name is written to that file before New or Open goes on, and no box
// is shown. The first half deletes a lesson and cancels Open, the second renames one and runs New.
TEST_F(EditorTest, NewAndOpenSaveANamedUnsavedDocumentWithoutQuestion)
{
    const fs::path path = write("zwei.lek", kTwoLessons);
    open(path);
    EXPECT_TRUE(fChoose->isVisible());
    // While the lesson manager is open the editor cannot be used; closing the manager below
    // enables it again.
    EXPECT_FALSE(fEditor->isEnabled());
    EXPECT_EQ(caption(fEditor), path.string());
    // Row 1 is "Zwei", so after the deletion only "Eins" is left, and the file loses the blank
    // separator line as well.
    list(fChoose, "listLessons")->SetItemIndex(1);
    click(fChoose, "btnDelete");
    click(fChoose, "btnCancel");
    EXPECT_TRUE(fEditor->isEnabled());

    // Open, cancelled: saved by its first step, the document stays.
    dialogs.ChooseFile(std::nullopt);
    item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger();
    EXPECT_EQ(ReadBytes(path), "Eins\r\neins^one^\r\n");
    EXPECT_EQ(caption(fEditor), path.string());
    EXPECT_EQ(fEditor->Lessons()->GetItems().size(), 1u);

    editLesson(0);
    QTest::keyClicks(edit("edtLektionsname"), "!");
    // The lesson is now "Eins!". New writes it to the named file first and only then starts an
    // empty document without name or selection.
    item(fEditor, "NeueLektionsdateierstelle1")->trigger();
    EXPECT_EQ(ReadBytes(path), "Eins!\r\neins^one^\r\n");
    EXPECT_EQ(caption(fEditor), "Editor");
    EXPECT_TRUE(fEditor->IsSaved());
    EXPECT_TRUE(fEditor->GetFileName().empty());
    EXPECT_TRUE(fEditor->Lessons()->GetItems().empty());
    EXPECT_FALSE(fEditor->IsLessonSelected());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorTest, ClosingWithNeinKeepsTheUnsavedDocumentForTheNextShow)
{
    newDocumentWithLesson("L");
    dialogs.Answer("&Nein");
    fEditor->close();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto &box = dialogs.boxes[0];
    EXPECT_EQ(box.title, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(box.text, "Lektionsdatei nicht gespeichert!\nJetzt speichern?");
    EXPECT_EQ(box.icon, TMsgIcon::Question);
    EXPECT_EQ(box.buttons, (QStringList{"&Ja", "&Nein"}));
    // Both numbers are positions in buttons: 0 is "&Ja", the default, and 1 is "&Nein", which
    // Escape stands for.
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.escapeButton, 1);
    EXPECT_FALSE(fEditor->isVisible());
    EXPECT_TRUE(fMainForm->isVisible());

    // This time the editor is shown through the menu item of the main window, not through btnEdit,
    // and the document has to be the one left behind.
    fMainForm->Lektionenbearbeiten1->trigger();
    EXPECT_TRUE(fEditor->isVisible());
    EXPECT_EQ(caption(fEditor), "Editor *");
    EXPECT_EQ(edit("edtLektionsname")->Text(), "L");
    EXPECT_TRUE(fEditor->IsLessonSelected());
    // "&Nein" must not have written anything: no lesson file lies in the test's folder, whose top
    // level is what this loop looks at.
    for (const auto &e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".lek") << e.path();
}

TEST_F(EditorTest, JaWithAFailingSaveKeepsTheEditorOpen)
{
    // The file needs a folder of its own, so that removing the folder later makes the save fail
    // while the document keeps its name.
    fs::create_directories(dir.path() / "gone");
    const fs::path path = dir.path() / "gone" / "a.lek";
    WriteBytes(path, "A\r\n");
    open(path);
    // Adding lesson B in the manager is what makes the document unsaved.
    click(fChoose, "btnNew");
    QTest::keyClicks(child<TEdit>(fEditName, "edtNewName"), "B");
    click(fEditName, "btnClose");
    click(fChoose, "btnCancel");
    fs::remove_all(dir.path() / "gone");

    // The answers are used in this order: "&Ja" for the question about saving, then "OK" for the
    // error box of the failed save.
    dialogs.Answer("&Ja");
    dialogs.Answer("OK");
    fEditor->close();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.contains("kann nicht erstellt werden"))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_TRUE(fEditor->isVisible());
    EXPECT_FALSE(fMainForm->isVisible());
    EXPECT_EQ(caption(fEditor), path.string() + " *");
}

// Cancelling Save As does not stop the closing, unlike a save that fails. The window goes, the
// document stays unsaved in memory, and so the next close has to ask again.
TEST_F(EditorTest, JaOnAnUntitledDocumentWithSaveAsCancelledClosesUnsaved)
{
    newDocumentWithLesson("L");
    dialogs.Answer("&Ja");
    dialogs.ChooseFile(std::nullopt);
    fEditor->close();
    EXPECT_FALSE(fEditor->isVisible());
    EXPECT_TRUE(fMainForm->isVisible());
    EXPECT_FALSE(fEditor->IsSaved());

    fMainForm->btnEdit->click();
    dialogs.Answer("&Nein"); // the question comes again
    fEditor->close();
    // boxes counts over the whole test: one question for each of the two closes.
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// A failed Open leaves document, file name, caption and saved state as they were.
TEST_F(EditorTest, FailedOpenChangesNothing)
{
    const fs::path good = write("gut.lek", kTwoLessons);
    open(good);
    // Selects "Zwei". It becomes "Zwei2" with the explicit save and "Zwei23" with the save inside
    // Open, which is the name expected below.
    editLesson(1);
    QTest::keyClicks(edit("edtLektionsname"), "2");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    QTest::keyClicks(edit("edtLektionsname"), "3"); // unsaved again, with a file name

    const fs::path broken = write("kaputt.lek", "A\r\na^1^\r\n\r\n\r\nB\r\n"); // breaks off after A
    dialogs.ChooseFile(broken);
    dialogs.Answer("OK");
    item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), "Der Index der Liste überschreitet das Maximum (0)");
    EXPECT_EQ(fEditor->GetFileName(), good);
    EXPECT_EQ(caption(fEditor), good.string()); // saved by Open's first step
    // Lesson A of the broken file was readable, yet it must not show up here: the document is
    // replaced only when the whole file has been read.
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), (std::vector<std::string>{"Eins", "Zwei23"}));
    EXPECT_FALSE(fChoose->isVisible());
    EXPECT_TRUE(fEditor->IsLessonSelected());

    // The second way to fail: the file does not exist, which gives another message than a broken
    // one but must leave the same state.
    dialogs.ChooseFile(dir.path() / "fehlt.lek");
    dialogs.Answer("OK");
    item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger();
    EXPECT_TRUE(dialogs.boxes.back().text.contains("kann nicht ge"))
        << dialogs.boxes.back().text.toStdString();
    EXPECT_EQ(fEditor->GetFileName(), good);
    EXPECT_EQ(ReadBytes(good), "Eins\r\neins^one^\r\n\r\nZwei23\r\nzwei^two^\r\n");
}

// Cancelling the Save As dialog that New or Open start keeps the unsaved document.
TEST_F(EditorTest, CancelledSaveAsCancelsNewAndOpen)
{
    newDocumentWithLesson("L");
    dialogs.ChooseFile(std::nullopt);
    item(fEditor, "NeueLektionsdateierstelle1")->trigger();
    dialogs.ChooseFile(std::nullopt);
    item(fEditor, "VorhandeneLektionsdateiffnen1")->trigger(); // no open dialog follows
    // Two save dialogs, one for New and one for Open. Had Open gone on after the cancel, a third
    // dialog would be recorded.
    EXPECT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_TRUE(dialogs.fileDialogs[1].save);
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), std::vector<std::string>{"L"});
    EXPECT_EQ(caption(fEditor), "Editor *");
    EXPECT_TRUE(fEditor->IsLessonSelected());
}

TEST_F(EditorTest, SaveAsAsksBeforeReplacingAFile)
{
    newDocumentWithLesson("Neu");
    const fs::path other = write("andere.lek", "Andere\r\n");
    const fs::path free = dir.path() / "frei.lek";
    // One trigger uses up all three answers: the existing file is chosen, replacing it is refused,
    // and the dialog comes back for a second choice.
    dialogs.ChooseFile(other);
    dialogs.Answer("&Nein"); // back to the dialog
    dialogs.ChooseFile(free);
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    EXPECT_EQ(ReadBytes(other), "Andere\r\n");
    EXPECT_EQ(ReadBytes(free), "Neu\r\n");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "andere.lek ist bereits vorhanden.\nMöchten Sie sie ersetzen?");

    // The document is called frei.lek by now. With "&Ja" the existing file is overwritten and the
    // document takes over its name.
    dialogs.ChooseFile(other);
    dialogs.Answer("&Ja");
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    EXPECT_EQ(ReadBytes(other), "Neu\r\n");
    EXPECT_EQ(fEditor->GetFileName(), other);
}

TEST_F(EditorTest, CommandLineFileReadAheadIsWhatTheEditorShows)
{
    const fs::path path = write("start.lek", kTwoLessons);
    ageFile(path);
    fEditor->close();
    setArguments({originalArgs.at(0), path.string()});
    TReadAhead::Start(path);
    TReadAhead::Wait();
    // Other bytes under the same stamp: the editor shows the lessons read ahead.
    std::string bytes = ReadBytes(path);
    for (char &c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = 'x';
    }
    rewriteKeepingStamp(path, bytes);
    fMainForm->btnEdit->click();
    EXPECT_EQ(caption(fEditor), path.string());
    EXPECT_EQ(fEditor->Lessons()->BuildText(), kTwoLessons);
}

// Read just after it was written, the file's stamp cannot tell a change within the same tick
// of the clock: the next showing reads it again, so a save never writes the older lessons over
// the newer file.
TEST_F(EditorTest, CommandLineFileChangedJustBeforeItsReadingIsReadAgain)
{
    const fs::path path = write("start.lek", kTwoLessons);
    fEditor->close();
    setArguments({originalArgs.at(0), path.string()});
    fMainForm->btnEdit->click();
    ASSERT_EQ(fEditor->Lessons()->BuildText(), kTwoLessons);
    editLesson(0);
    std::string bytes = kTwoLessons;
    for (char &c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = 'x';
    }
    rewriteKeepingStamp(path, bytes);
    fEditor->close();
    fMainForm->btnEdit->click();
    EXPECT_EQ(fEditor->Lessons()->BuildText(), bytes);
}

TEST_F(EditorTest, CommandLineFileLoadsOnEveryShowButNeverOverUnsavedEdits)
{
    const fs::path path = write("start.lek", kTwoLessons);
    ageFile(path);
    fEditor->close();
    setArguments({originalArgs.at(0), path.string()});

    fMainForm->btnEdit->click();
    EXPECT_EQ(caption(fEditor), path.string());
    EXPECT_TRUE(fChoose->isVisible());
    EXPECT_TRUE(fChoose->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(list(fChoose, "listLessons")->Count(), 2);
    editLesson(0);

    // Unchanged since it was read: the same lessons, not read again, and no lesson selected,
    // as after a reading.
    const TLessons *read = fEditor->Lessons();
    fEditor->close();
    fMainForm->btnEdit->click();
    EXPECT_EQ(fEditor->Lessons(), read);
    EXPECT_FALSE(fEditor->IsLessonSelected());
    EXPECT_TRUE(fChoose->isVisible());
    EXPECT_EQ(caption(fEditor), path.string());
    editLesson(0);

    // Saved: the next show loads the file again and ends the selection.
    click(fEditor, "btnAdd");
    item(fEditor, "Lektionsdateispeichern1")->trigger();
    WriteBytes(path, "Anders\r\n");
    fEditor->close();
    fMainForm->btnEdit->click();
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), std::vector<std::string>{"Anders"});
    EXPECT_FALSE(fEditor->IsLessonSelected());
    EXPECT_EQ(list(fEditor, "listVokabel")->Count(), 0);
    editLesson(0);

    // Unsaved after "&Nein": showing again keeps the edits and shows no lesson manager.
    QTest::keyClicks(edit("edtLektionsname"), "!");
    dialogs.Answer("&Nein");
    fEditor->close();
    fMainForm->btnEdit->click();
    EXPECT_FALSE(fChoose->isVisible());
    EXPECT_EQ(fEditor->Lessons()->GetLessonNames(), std::vector<std::string>{"Anders!"});
    EXPECT_EQ(caption(fEditor), path.string() + " *");

    // A missing or broken file loads nothing.
    dialogs.Answer("&Nein");
    fEditor->close();
    item(fEditor, "NeueLektionsdateierstelle1")->trigger(); // hidden, but the item still acts
    setArguments({originalArgs.at(0), (dir.path() / "fehlt.lek").string()});
    fMainForm->btnEdit->click();
    EXPECT_EQ(caption(fEditor), "Editor");
    fEditor->close();
    const fs::path broken = write("leer.lek", "\r\nA\r\n");
    setArguments({originalArgs.at(0), broken.string()});
    dialogs.Answer("OK");
    fMainForm->btnEdit->click();
    EXPECT_EQ(caption(fEditor), "Editor");
    EXPECT_TRUE(fEditor->GetFileName().empty());
}

TEST_F(EditorTest, TrailingBlanksSettingIsWrittenAndMirroredInTheMainWindow)
{
    QAction *editorItem = item(fEditor, "mnuLeerzeichen");
    QAction *mainItem = fMainForm->Leerzeichen1;
    EXPECT_TRUE(mainItem->isCheckable());
    EXPECT_TRUE(mainItem->isChecked());
    editorItem->trigger();
    EXPECT_FALSE(mainItem->isChecked());
    // The section line and the key are searched as one piece, which also shows that the key stands
    // directly under [edit].
    EXPECT_NE(ReadBytes(ini).find("[edit]\r\nleerzeichen=0\r\n"), std::string::npos);
    mainItem->trigger();
    EXPECT_TRUE(editorItem->isChecked());
    EXPECT_TRUE(mainItem->isChecked());
    EXPECT_NE(ReadBytes(ini).find("[edit]\r\nleerzeichen=1\r\n"), std::string::npos);

    // Read at creation.
    DestroyForms();
    // Zero differs from the default and from the state the items had last, so an unchecked item
    // can only come from this file.
    WriteBytes(ini, "[merkwerk]\r\ndateityp=0\r\n[edit]\r\nleerzeichen=0\r\n");
    CreateForms();
    // Both items are looked up anew, because editorItem and mainItem pointed into the windows just
    // destroyed.
    EXPECT_FALSE(item(fEditor, "mnuLeerzeichen")->isChecked());
    EXPECT_FALSE(fMainForm->Leerzeichen1->isChecked());
}

TEST_F(EditorTest, NameRowAndButtonRowAreCentred)
{
    fEditor->showNormal();
    fEditor->resize(700, 460);
    // The button row at its design places, 371 wide.
    const std::pair<const char *, int> design[] = {
        {"btnAdd", 136}, {"btnChange", 230}, {"btnDelete", 310}, {"btnClear", 416}};
    for (const auto &[name, left] : design)
        child(fEditor, name)->move(left, 13);
    // The window keeps its minimum size; its client area is given the widths of the rule.
    fEditor->Client()->resize(631, 400);
    ASSERT_EQ(child(fEditor, "panelLektionsname")->width(), 631);
    EXPECT_EQ(child(fEditor, "labelLektionsname")->x(), 67);
    EXPECT_EQ(edit("edtLektionsname")->x(), 139);
    EXPECT_EQ(child(fEditor, "btnAdd")->x(), 130);
    EXPECT_EQ(child(fEditor, "btnChange")->x(), 224);
    EXPECT_EQ(child(fEditor, "btnDelete")->x(), 304);
    EXPECT_EQ(child(fEditor, "btnClear")->x(), 394);
    // The row is now 355 wide; in a 300-pixel panel it starts at the absolute half.
    fEditor->Client()->resize(300, 400);
    ASSERT_EQ(child(fEditor, "panelButtons")->width(), 300);
    EXPECT_EQ(child(fEditor, "btnAdd")->x(), 27);
}

// A Save As that fails leaves file name, caption and marker as they were, so that a later Save
// (or the one inside New) writes to the file the caption shows.
TEST_F(EditorTest, FailedSaveAsLeavesNameCaptionAndMarker)
{
    const fs::path path = write("a.lek", kTwoLessons);
    open(path);
    editLesson(0);
    QTest::keyClicks(edit("edtLektionsname"), "1");
    // The folder "fehlt" is not created, so the file cannot be created either.
    const fs::path elsewhere = dir.path() / "fehlt" / "b.lek";
    dialogs.ChooseFile(elsewhere);
    dialogs.Answer("OK");
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("kann nicht erstellt werden"))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(fEditor->GetFileName(), path);
    EXPECT_EQ(caption(fEditor), path.string() + " *");
    EXPECT_FALSE(fEditor->IsSaved());

    item(fEditor, "Lektionsdateispeichern1")->trigger();
    EXPECT_EQ(ReadBytes(path), "Eins1\r\neins^one^\r\n\r\nZwei\r\nzwei^two^\r\n");
    EXPECT_EQ(caption(fEditor), path.string());

    QTest::keyClicks(edit("edtLektionsname"), "2");
    dialogs.ChooseFile(elsewhere);
    dialogs.Answer("OK");
    item(fEditor, "Lektionsdateispeichernunter1")->trigger();
    // The second failed Save As must not redirect New: its save goes to a.lek, where the name has
    // grown from "Eins1" to "Eins12".
    item(fEditor, "NeueLektionsdateierstelle1")->trigger(); // saves without asking
    EXPECT_EQ(ReadBytes(path), "Eins12\r\neins^one^\r\n\r\nZwei\r\nzwei^two^\r\n");
    EXPECT_FALSE(fs::exists(elsewhere));
}

// The caption is the path as it is, and " *" exactly while the document is unsaved: a path
// with "[*]" (Qt's marker placeholder) shows it, and a path ending in "*" gets its marker and
// keeps its last letter when saved.
TEST_F(EditorTest, CaptionIsThePathWithAMarkerExactlyWhileUnsaved)
{
    fs::create_directories(dir.path() / "kurs[*]");
    // The placeholder in a folder name, a name ending in an asterisk, and a name that is nothing
    // but the placeholder. Each round ends with a save, so the next open starts from a saved
    // document.
    for (const char *name : {"kurs[*]/a.lek", "stern*", "[*]"}) {
        const fs::path path = write(name, "L\r\n");
        open(path);
        editLesson(0);
        EXPECT_EQ(caption(fEditor), path.string());
        // The title of the window handle is what Qt passes on after handling the placeholder, so
        // it is checked besides Caption().
        EXPECT_EQ(fEditor->windowHandle()->title().toStdString(), path.string());
        QTest::keyClicks(edit("edtLektionsname"), "x");
        EXPECT_EQ(caption(fEditor), path.string() + " *");
        EXPECT_EQ(fEditor->windowHandle()->title().toStdString(), path.string() + " *");
        item(fEditor, "Lektionsdateispeichern1")->trigger();
        EXPECT_EQ(caption(fEditor), path.string());
        EXPECT_EQ(ReadBytes(path), "Lx\r\n");
    }
}
