/*
 * Runs the editor window: it builds its menu and controls in code, holds the open lesson set and
 * moves entries between the selected lesson and the input fields. LoadDocument or LoadConverted
 * reads a file into a fresh set and puts it in place of the old one, then TakeDocument resets the
 * window around it. The lesson manager sets the selected lesson through SelectLesson and reports
 * deletions and moves, so that FLessonIndex keeps pointing at the same lesson. The entry handlers
 * check IsLessonSelected first, change the lesson through Lesson(), refill the list from it and
 * mark the document unsaved. Files are written only by SaveDocument and SaveDocumentAs, which
 * clear that mark after a successful save.
 */
#include "editor/uEditor.h"

#include "convert/InMemory.h"
#include "editor/uChoose.h"
#include "files/Errors.h"
#include "lessons/Lessons.h"
#include "lessons/ReadAhead.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "widgets/Accessible.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"
#include "widgets/ListBox.h"
#include "widgets/Panels.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The lesson manager and the name dialog use this pointer without testing it, so it has to be set
// before either of them is shown.
TfEditor *fEditor = nullptr;

namespace {

QString pathText(const std::filesystem::path &path)
{
    return QFile::decodeName(path.c_str());
}

// `chars` is a set of single characters, not a substring: without("a^b\r", "^\r\n") gives "ab".
std::string without(std::string text, std::string_view chars)
{
    std::erase_if(text, [chars](char c) { return chars.find(c) != std::string_view::npos; });
    return text;
}

// Removes blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string withoutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The margin that centres a row in a panel; a row wider than the panel gives the absolute
// value of the negative half.
int centringMargin(int panelWidth, int row)
{
    // A row of 600 in a panel of 800 gives 100; in a panel of 500 it gives -50, hence 50, so the
    // row starts inside the panel and runs out at the right.
    return std::abs((panelWidth - row) / 2);
}

} // namespace

TfEditor::TfEditor() : OpenDialog1(TFileDialog::Kind::Open, this), SaveDialog1(TFileDialog::Kind::Save, this)
{
    setObjectName(QStringLiteral("fEditor"));
    SetCaption(QStringLiteral("Editor"));
    SetOuterSize(639, 460);
    // Smaller, the inputs and the centred rows leave the window.
    SetMinimumOuterSize(639, 460);
    SetCentreOnFirstShow(true);
    CreateMenu();
    CreateControls();
    ConnectHandlers();
    // Has to come last: FormCreate enables menu actions, sets a check mark and writes the count
    // label, which exist only after CreateMenu and CreateControls.
    HandlerGuard([this] { FormCreate(); });
}

// Defined here, where Lessons.h is included, because destroying the owned lesson set needs the
// complete type TLessons.
TfEditor::~TfEditor() = default;

void TfEditor::CreateMenu()
{
    auto action = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Datei1 = menuBar()->addMenu(QStringLiteral("&Datei"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    NeueLektionsdateierstelle1 =
        action(Datei1, "NeueLektionsdateierstelle1", QStringLiteral("&Neue Lektionsdatei erstellen..."));
    VorhandeneLektionsdateiffnen1 = action(Datei1, "VorhandeneLektionsdateiffnen1",
                                           QStringLiteral("&Vorhandene Lektionsdatei öffnen..."));
    N1 = Datei1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Lektionsdateispeichern1 =
        action(Datei1, "Lektionsdateispeichern1", QStringLiteral("Lektionsdatei &speichern"));
    Lektionsdateispeichernunter1 =
        action(Datei1, "Lektionsdateispeichernunter1", QStringLiteral("Lektionsdatei speichern &unter..."));
    N2 = Datei1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Beenden1 = action(Datei1, "Beenden1", QStringLiteral("&Beenden"));
    Lektionen1 = menuBar()->addMenu(QStringLiteral("&Lektionen"));
    Lektionen1->setObjectName(QStringLiteral("Lektionen1"));
    Neu1 = action(Lektionen1, "Neu1", QStringLiteral("Neu..."));
    Auswhlen1 = action(Lektionen1, "Auswhlen1", QStringLiteral("&Auswählen..."));
    Einstellungen1 = menuBar()->addMenu(QStringLiteral("&Einstellungen"));
    Einstellungen1->setObjectName(QStringLiteral("Einstellungen1"));
    mnuLeerzeichen =
        action(Einstellungen1, "mnuLeerzeichen", QStringLiteral("&Leerzeichen am Ende entfernen"));
    // The check mark itself holds the setting: FormCreate loads it, mnuLeerzeichenClick stores it,
    // and EntryFromInputs asks it each time an entry is built.
    mnuLeerzeichen->setCheckable(true);
}

void TfEditor::CreateControls()
{
    // Top, bottom, left and the rest, as the panels are aligned.
    QWidget *client = Client();
    // In these rectangles a zero stands for a side that the alignment determines: the top panel
    // fixes only its height of 41, the left one only its width of 193.
    panelLektionsname = NewControl<TPanel>(client, "panelLektionsname", {0, 0, 0, 41});
    SetAlign(panelLektionsname, TAlign::Top);
    panelButtons = NewControl<TPanel>(client, "panelButtons", {0, 0, 0, 46});
    SetAlign(panelButtons, TAlign::Bottom);
    panelVokabelliste = NewControl<TPanel>(client, "panelVokabelliste", {0, 0, 193, 0});
    SetAlign(panelVokabelliste, TAlign::Left);
    panelEingabe = NewControl<TPanel>(client, "panelEingabe", {});
    SetAlign(panelEingabe, TAlign::Client);

    labelLektionsname =
        NewLabel(panelLektionsname, "labelLektionsname", QStringLiteral("Lektionsname:"), {40, 10});
    edtLektionsname = NewControl<TEdit>(panelLektionsname, "edtLektionsname", {112, 8, 425, 21});
    edtLektionsname->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    LabelFor(labelLektionsname, edtLektionsname);

    const QStyle *s = style();
    btnAdd = NewButton(panelButtons, "btnAdd", QStringLiteral("&hinzufügen"), {136, 13, 89, 25},
                       s->standardIcon(QStyle::SP_DialogOkButton));
    btnChange = NewButton(panelButtons, "btnChange", QStringLiteral("ä&ndern"), {230, 13, 75, 25},
                          s->standardIcon(QStyle::SP_DialogApplyButton));
    btnDelete = NewButton(panelButtons, "btnDelete", QStringLiteral("&löschen"), {310, 13, 75, 25},
                          s->standardIcon(QStyle::SP_DialogCancelButton));
    btnClear = NewButton(panelButtons, "btnClear", QStringLiteral("&Felder leeren"), {416, 13, 91, 25},
                         s->standardIcon(QStyle::SP_DialogNoButton));

    labelVokabelliste =
        NewLabel(panelVokabelliste, "labelVokabelliste", QStringLiteral("Vokabelliste:"), {24, 16});
    listVokabel = NewControl<TListBox>(panelVokabelliste, "listVokabel", {24, 32, 161, 265});
    LabelFor(labelVokabelliste, listVokabel);
    SpeedButton1 = NewSpeedButton(panelVokabelliste, "SpeedButton1", Qt::UpArrow, {0, 144, 25, 25});
    SpeedButton2 = NewSpeedButton(panelVokabelliste, "SpeedButton2", Qt::DownArrow, {0, 168, 25, 25});
    labelAnzahl = NewLabel(panelVokabelliste, "labelAnzahl", QStringLiteral("Anzahl: 0"), {24, 298});

    labelVokabel = NewLabel(panelEingabe, "labelVokabel", QStringLiteral("Vokabel:"), {24, 56});
    edtVokabel = NewControl<TEdit>(panelEingabe, "edtVokabel", {22, 72, 403, 21});
    LabelFor(labelVokabel, edtVokabel);
    labelBedeutungen = NewLabel(panelEingabe, "labelBedeutungen",
                                QStringLiteral("Bedeutungen (je eine pro Zeile):"), {24, 96});
    memoBedeutungen = NewControl<TMemo>(panelEingabe, "memoBedeutungen", {22, 112, 403, 105});
    memoBedeutungen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoBedeutungen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab would otherwise insert a tab character here, and the keyboard could not get past the
    // memo to the remark.
    memoBedeutungen->setTabChangesFocus(true);
    LabelFor(labelBedeutungen, memoBedeutungen);
    labelBemerkung = NewLabel(panelEingabe, "labelBemerkung", QStringLiteral("Bemerkung:"), {24, 224});
    edtBemerkung = NewControl<TEdit>(panelEingabe, "edtBemerkung", {22, 242, 403, 21});
    LabelFor(labelBemerkung, edtBemerkung);

    // The button row, the name row (not a tab stop), the list, the three inputs.
    QWidget *order[] = {btnAdd,      btnChange,  btnDelete,       btnClear,
                        listVokabel, edtVokabel, memoBedeutungen, edtBemerkung};
    // setTabOrder links only two widgets at a time, so the chain is built pair by pair from the
    // front: the eight controls take seven calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    SetDefaultButton(btnAdd);
    AddCancelButton(btnDelete);
    AddCancelButton(btnClear);
}

void TfEditor::ConnectHandlers()
{
    ConnectHandler(NeueLektionsdateierstelle1, &QAction::triggered, this,
                   &TfEditor::NeueLektionsdateierstelle1Click);
    ConnectHandler(VorhandeneLektionsdateiffnen1, &QAction::triggered, this,
                   &TfEditor::VorhandeneLektionsdateiffnen1Click);
    ConnectHandler(Lektionsdateispeichern1, &QAction::triggered, this,
                   &TfEditor::Lektionsdateispeichern1Click);
    ConnectHandler(Lektionsdateispeichernunter1, &QAction::triggered, this,
                   &TfEditor::Lektionsdateispeichernunter1Click);
    ConnectHandler(Beenden1, &QAction::triggered, this, &TfEditor::Beenden1Click);
    ConnectHandler(Neu1, &QAction::triggered, this, &TfEditor::Neu1Click);
    ConnectHandler(Auswhlen1, &QAction::triggered, this, &TfEditor::Auswhlen1Click);
    // QAction emits triggered when the user picks the action, not when setChecked is called, so
    // loading the setting in FormCreate does not write it back to the settings file.
    ConnectHandler(mnuLeerzeichen, &QAction::triggered, this, &TfEditor::mnuLeerzeichenClick);
    ConnectHandler(listVokabel, &TListBox::Click, this, &TfEditor::listVokabelClick);
    ConnectHandler(btnAdd, &QPushButton::clicked, this, &TfEditor::btnAddClick);
    ConnectHandler(btnChange, &QPushButton::clicked, this, &TfEditor::btnChangeClick);
    ConnectHandler(btnDelete, &QPushButton::clicked, this, &TfEditor::btnDeleteClick);
    ConnectHandler(btnClear, &QPushButton::clicked, this, &TfEditor::btnClearClick);
    ConnectHandler(panelLektionsname, &TPanel::Resize, this, &TfEditor::panelLektionsnameResize);
    ConnectHandler(panelButtons, &TPanel::Resize, this, &TfEditor::panelButtonsResize);
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TfEditor::SpeedButton1Click);
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TfEditor::SpeedButton2Click);
    ConnectHandler(edtLektionsname, &TEdit::Change, this, &TfEditor::edtLektionsnameChange);
    ConnectHandler(edtVokabel, &TEdit::Change, this, &TfEditor::edtVokabelChange);
    ConnectHandler(memoBedeutungen, &TMemo::Change, this, &TfEditor::memoBedeutungenChange);
    ConnectHandler(edtBemerkung, &TEdit::Change, this, &TfEditor::edtBemerkungChange);
}

// --- Document

void TfEditor::FormCreate()
{
    FCaller = nullptr;
    SetSaved(true);
    SetDocOpen(false);
    // Starts without a lesson; the index -1 makes Lesson() throw should it be called regardless.
    SelectLesson(false, -1);
    mnuLeerzeichen->setChecked(TIniFile(SettingsFileName()).ReadBool("edit", "leerzeichen", true));
}

void TfEditor::SetSaved(bool saved)
{
    // Changing the flag through this method keeps the caption's marker in step with it; setting
    // FSaved directly would leave the old caption standing.
    FSaved = saved;
    ShowCaption();
}

void TfEditor::ShowCaption()
{
    // The marker follows the saved state, not the caption's last character: a file named
    // "stern*" gets its marker too, and keeps its last letter when saved.
    const QString name = FFileName.empty() ? QStringLiteral("Editor") : pathText(FFileName);
    SetCaption(FSaved ? name : name + QStringLiteral(" *"));
}

void TfEditor::SetDocOpen(bool open)
{
    FDocOpen = open;
    // These four actions need a lesson set. Opening and creating a file stay enabled, since they
    // are how a document comes about.
    for (QAction *a : {Lektionsdateispeichern1, Lektionsdateispeichernunter1, Auswhlen1, Neu1})
        a->setEnabled(open);
    ShowCount(0);
}

void TfEditor::SelectLesson(bool selected, int index)
{
    // Both fields are set before Lesson() is called below, because it finds the lesson through
    // FLessonIndex.
    FLessonSelected = selected;
    FLessonIndex = index;
    // Deselecting here leaves the list, the name and the count on show as they are; EndSelection
    // is the method that also empties them.
    if (!selected)
        return;
    const TVocabulary &lesson = Lesson();
    listVokabel->SetItems(lesson.GetWordList());
    ShowCount();
    edtLektionsname->SetText(lesson.GetName());
}

void TfEditor::ClearFields()
{
    // The change handlers run by these calls only look for "^", so emptying the inputs neither
    // alters an entry nor marks the document unsaved.
    edtVokabel->SetText({});
    memoBedeutungen->SetText({});
    edtBemerkung->SetText({});
    edtVokabel->setFocus();
}

void TfEditor::ClearAll()
{
    ClearFields();
    edtLektionsname->SetText({});
    listVokabel->Clear();
}

void TfEditor::EndSelection()
{
    // The flag is cleared before the name field is emptied, so the change handler that this sets
    // off returns at once. The three entry inputs keep their text; ClearAll empties those.
    FLessonSelected = false;
    FLessonIndex = -1;
    edtLektionsname->SetText({});
    listVokabel->Clear();
    ShowCount(0);
}

void TfEditor::LessonDeleted(int index)
{
    if (!FLessonSelected)
        return;
    // With lesson 4 selected, deleting lesson 2 moves the index to 3, deleting lesson 6 leaves it
    // alone, and deleting lesson 4 itself ends the selection. Without the shift, edits would go
    // into the following lesson.
    if (index == FLessonIndex)
        EndSelection();
    else if (index < FLessonIndex)
        --FLessonIndex;
}

void TfEditor::LessonsExchanged(int index1, int index2)
{
    if (!FLessonSelected)
        return;
    // The "else" matters: with lesson 2 selected and 2 and 3 exchanged, the index becomes 3, and a
    // second independent test would turn it straight back to 2.
    if (FLessonIndex == index1)
        FLessonIndex = index2;
    else if (FLessonIndex == index2)
        FLessonIndex = index1;
}

std::unique_ptr<TLessons> TfEditor::HandOverLessons()
{
    // The set left behind is empty and no longer matches the file. Forgetting which set was read
    // makes FormShow load the file again instead of taking its shortcut.
    FReadLessons = nullptr;
    // The caller becomes the owner of the old set. If there was one, a new empty set takes its
    // place, so an open document still has a set for the menu actions to work on.
    return std::exchange(FLessons, FLessons ? std::make_unique<TLessons>() : nullptr);
}

void TfEditor::LoadDocument(const std::filesystem::path &path)
{
    // Only formats that need converting give a value here; a lesson file gives none and is read
    // directly below.
    if (const std::optional<TFormat> format = ConvertedFormatOf(path)) {
        LoadConverted(path, *format);
        return;
    }
    // A file that cannot be read, or breaks off, leaves the document as it was.
    auto lessons = std::make_unique<TLessons>();
    const std::optional<TFileStamp> stamp = TReadAhead::Load(*lessons, path);
    // Reached only if loading did not throw. Replacing the set destroys the old one, so references
    // obtained from Lesson() before this point are no longer valid.
    FLessons = std::move(lessons);
    FReadStamp = stamp;
    // A plain pointer kept only for comparison: it records which set the stamp belongs to, so a
    // set put in its place later is not mistaken for the one read from the file.
    FReadLessons = FLessons.get();
    TakeDocument(path);
}

void TfEditor::LoadConverted(const std::filesystem::path &path, TFormat format)
{
    // Converted whole before anything changes: a file that cannot be converted leaves the
    // document as it was.
    const TConverted converted = ConvertToLessonText(path, format);
    auto lessons = std::make_unique<TLessons>();
    lessons->SetText(converted.text);
    FLessons = std::move(lessons);
    // The set comes from converted text, not from a lesson file, so FormShow must find no stamp
    // that could let it skip the reading.
    FReadStamp.reset();
    FReadLessons = nullptr;
    // A new document without a file: "Speichern" asks for a lesson file's name, offered
    // beside the source, and never writes over the source.
    TakeDocument({});
    // For "/home/u/words.csv" the dialog offers "/home/u/words.lek". The offer survives until the
    // save because SaveDocumentAs replaces it only when the document already has a file name.
    SaveDialog1.FileName = path.parent_path() / path.stem().concat(".lek");
    // The converted lessons exist only in memory so far; marked unsaved, they are asked about on
    // closing and saved before another document is opened.
    SetSaved(false);
    if (!converted.notes.empty())
        ShowInformation(this, ConversionNotesText(path, converted.notes));
}

void TfEditor::TakeDocument(const std::filesystem::path &path)
{
    // Leaves FSaved untouched: callers come here with a saved document, or set the flag themselves
    // afterwards as LoadConverted does.
    FFileName = path;
    if (!FDocOpen)
        SetDocOpen(true);
    // The selected index belonged to the previous set and could point at a different lesson in the
    // new one, or past its end.
    EndSelection();
    ShowCaption();
}

void TfEditor::FormShow()
{
    // Unsaved edits are never replaced by the file again.
    if (ParamCount() < 1 || !FSaved)
        return;
    const std::filesystem::path path = ParamStr(1);
    // With an error code the check does not throw: a path that is missing or cannot be examined
    // counts as no regular file, and the editor just stays as it is.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    // Saved and read whole from this very file, unchanged since: the set holds what the
    // file holds, and reading it again would only cost time and a second copy meanwhile.
    if (FReadStamp && FReadLessons == FLessons.get() && FFileName == path &&
        FReadStamp == TFileStamp::Of(path)) {
        // The set is kept, but the window is reset as after a real load: no lesson is selected and
        // the list is empty.
        TakeDocument(path);
        if (fChoose)
            fChoose->ShowTopmost();
        return;
    }
    // The editor shows itself painted before the file keeps it busy.
    WhenPainted([this, path] {
        LoadDocument(path);
        if (fChoose)
            fChoose->ShowTopmost();
    });
}

void TfEditor::FormClose()
{
    // Answering no leaves FSaved false and the edits in memory, so FormShow will not read the file
    // over them when the window is shown again.
    if (!FSaved && Confirm(this, "Lektionsdatei nicht gespeichert!\nJetzt speichern?"))
        Lektionsdateispeichern1Click();
    ShowCaller();
}

void TfEditor::NeueLektionsdateierstelle1Click()
{
    // An unsaved document is saved first, without a question. If the user cancels the file dialog
    // that an unnamed document brings up, SaveDocument returns false and the old document stays
    // open.
    if (!FSaved && !SaveDocument())
        return;
    FLessons = std::make_unique<TLessons>();
    FFileName.clear();
    EndSelection();
    SetDocOpen(true);
    ClearAll();
    // An empty new document counts as saved. As the file name has been cleared above, this call
    // also sets the caption back to plain "Editor".
    SetSaved(true);
}

void TfEditor::VorhandeneLektionsdateiffnen1Click()
{
    if (!FSaved && !SaveDocument())
        return;
    // Set before each use, because the lesson manager's import runs this same dialog with a filter
    // of its own.
    OpenDialog1.Filter = kOpenFilesFilter;
    if (!OpenDialog1.Execute())
        return;
    LoadDocument(OpenDialog1.FileName);
    // Loading leaves no lesson selected, so the lesson manager is brought up for the user to
    // choose one.
    Auswhlen1Click();
}

bool TfEditor::SaveDocument()
{
    if (FFileName.empty())
        return SaveDocumentAs();
    FLessons->SaveToFile(FFileName);
    // Stands after the writing: if SaveToFile throws, the document keeps its unsaved marker and
    // the next attempt still writes it.
    SetSaved(true);
    return true;
}

bool TfEditor::SaveDocumentAs()
{
    // The document's own file is offered, never a lesson exported last.
    if (!FFileName.empty())
        SaveDialog1.FileName = FFileName;
    if (!ExecuteSaveDialog(SaveDialog1, this))
        return false;
    // The document takes the new name only once it is saved under it: after a failed save a
    // later Save, or the save inside New and Open, must not write to a file the caption
    // does not show.
    const std::filesystem::path path = SaveDialog1.FileName;
    FLessons->SaveToFile(path);
    FFileName = path;
    SetSaved(true);
    return true;
}

void TfEditor::Lektionsdateispeichern1Click()
{
    // The menu actions are disabled without a document, but FormClose calls this handler directly,
    // so the set is tested here as well.
    if (FLessons)
        SaveDocument();
}

void TfEditor::Lektionsdateispeichernunter1Click()
{
    if (FLessons)
        SaveDocumentAs();
}

void TfEditor::Beenden1Click()
{
    close();
}

void TfEditor::Auswhlen1Click()
{
    if (!fChoose || !FLessons)
        return;
    fChoose->show();
    fChoose->raise();
    fChoose->activateWindow();
}

void TfEditor::Neu1Click()
{
    if (!fChoose || !FLessons)
        return;
    // The manager has to be visible before the name dialog opens, because that dialog raises it
    // and then places itself on top.
    Auswhlen1Click();
    fChoose->btnNewClick();
}

void TfEditor::mnuLeerzeichenClick()
{
    // The action has already toggled its check mark.
    TIniFile(SettingsFileName()).WriteBool("edit", "leerzeichen", mnuLeerzeichen->isChecked());
}

void TfEditor::panelLektionsnameResize()
{
    // Gap and row width are measured before anything moves. From the design positions, with a
    // label 66 wide: gap 112 - 40 - 66 = 6, row 112 + 425 - 40 = 497. In a panel of 639 the margin
    // is 71, so the label goes to 71 and the input to 71 + 66 + 6 = 143.
    const int gap = edtLektionsname->x() - labelLektionsname->x() - labelLektionsname->width();
    const int row = edtLektionsname->x() + edtLektionsname->width() - labelLektionsname->x();
    const int margin = centringMargin(panelLektionsname->width(), row);
    labelLektionsname->move(margin, labelLektionsname->y());
    edtLektionsname->move(margin + labelLektionsname->width() + gap, edtLektionsname->y());
}

void TfEditor::panelButtonsResize()
{
    const int row = btnClear->x() + btnClear->width() - btnAdd->x();
    const int margin = centringMargin(panelButtons->width(), row);
    const TDesign design = TDesign::Of(panelButtons);
    btnAdd->move(margin, btnAdd->y());
    // QRect::right() is the last pixel inside, hence the + 1. With btnAdd at 136 and 89 wide,
    // right() is 224, the free space begins at 225, and 5 design units further btnChange starts at
    // 230.
    btnChange->move(btnAdd->geometry().right() + 1 + design.X(5), btnChange->y());
    btnDelete->move(btnChange->geometry().right() + 1 + design.X(5), btnDelete->y());
    btnClear->move(btnDelete->geometry().right() + 1 + design.X(15), btnClear->y());
}

// --- Entries

TVocabulary &TfEditor::Lesson() const
{
    // Needs a lesson set: FLessons is not tested here, so callers check IsLessonSelected first. An
    // index outside the set, such as the -1 left by EndSelection, throws instead of reading past
    // the vector.
    const auto &lessons = FLessons->GetItems();
    if (FLessonIndex < 0 || FLessonIndex >= static_cast<int>(lessons.size()))
        throw EListError(FLessonIndex);
    return *lessons[static_cast<std::size_t>(FLessonIndex)];
}

void TfEditor::RefillList()
{
    // Replaces the whole list and with it the selection; handlers that want an entry to stay
    // selected call SetItemIndex afterwards.
    listVokabel->SetItems(Lesson().GetWordList());
}

void TfEditor::ShowCount()
{
    // Counts what the list shows, not the lesson, so it gives the new number only when called
    // after RefillList.
    ShowCount(listVokabel->Count());
}

void TfEditor::ShowCount(int count)
{
    labelAnzahl->SetCaption(QStringLiteral("Anzahl: %1").arg(count));
    // The count belongs to the list: its description says it.
    listVokabel->setAccessibleDescription(labelAnzahl->Caption());
}

TVocabelRef TfEditor::EntryFromInputs()
{
    // "^" separates the fields of an entry line and a line break ends it: neither may reach
    // an entry, whatever was selected while the inputs were typed.
    for (TEdit *e : {edtVokabel, edtBemerkung}) {
        // Cleans the input itself, not just the entry, so the user sees what is stored. The text
        // is set again only if something was removed.
        const std::string clean = without(e->Text(), "^\r\n");
        if (clean != e->Text())
            e->SetText(clean);
    }
    if (mnuLeerzeichen->isChecked()) {
        TrimBlanks(edtVokabel);
        TrimBlanks(edtBemerkung);
    }
    // The meanings are read once, and what changes in them is put back in one go: reading
    // or setting them line by line would take time in the square of their number.
    std::vector<std::string> lines = memoBedeutungen->Lines();
    bool changed = false;
    for (std::string &line : lines) {
        // "^" goes first, then the blanks: "Haus ^" becomes "Haus " and then "Haus". The other way
        // round, the blank before the "^" would remain at the end.
        std::string clean = without(line, "^");
        if (mnuLeerzeichen->isChecked())
            clean = withoutTrailingBlanks(std::move(clean));
        if (clean != line) {
            line = std::move(clean);
            changed = true;
        }
    }
    if (changed)
        memoBedeutungen->ReplaceLines(lines);
    // The inputs are read again here, after the cleaning above has been written back to them. The
    // entry belongs to no lesson yet; the caller adds or inserts it.
    TVocabelRef entry = TVocabel::New();
    entry->SetVokabel(edtVokabel->Text());
    entry->SetBedeutungen(lines); // empty lines give no meaning
    entry->SetBemerkung(edtBemerkung->Text());
    return entry;
}

void TfEditor::listVokabelClick()
{
    if (!IsLessonSelected())
        return;
    const int i = listVokabel->ItemIndex();
    if (i < 0)
        return;
    // The row number serves as the entry's index. That holds because the list is filled in the
    // lesson's order and refilled after each change to its entries.
    const auto &entry = Lesson().GetItems().at(static_cast<std::size_t>(i));
    edtVokabel->SetText(entry->GetVokabel());
    memoBedeutungen->SetLines(entry->GetBedeutungen());
    edtBemerkung->SetText(entry->GetBemerkung());
}

void TfEditor::btnAddClick()
{
    if (!IsLessonSelected()) {
        // The inputs take a word before there is a lesson to hold it; say what is missing.
        ShowInformation(this, FDocOpen ? "Bitte zuerst eine Lektion anlegen oder auswählen "
                                         "(Lektionen → Neu... oder Auswählen...)."
                                       : "Bitte zuerst eine Lektionsdatei anlegen oder öffnen "
                                         "(Datei → Neue Lektionsdatei erstellen... oder Vorhandene "
                                         "Lektionsdatei öffnen...) und darin eine Lektion anlegen "
                                         "oder auswählen.");
        return;
    }
    // The order counts from here on: the list is refilled from the changed lesson, the count is
    // taken from the list, and the inputs are emptied only after the entry has been built from
    // them.
    Lesson().AddVokabel(EntryFromInputs());
    RefillList();
    ShowCount();
    SetSaved(false);
    ClearFields();
    Tell(this, labelAnzahl->Caption());
}

void TfEditor::btnChangeClick()
{
    if (!IsLessonSelected())
        return;
    auto entry = EntryFromInputs(); // trims even when nothing is selected
    const int i = listVokabel->ItemIndex();
    if (i < 0)
        return;
    TVocabulary &lesson = Lesson();
    // The new entry goes in at i and pushes the old one to i + 1, which is then deleted: [a, b, c]
    // with i = 1 becomes [a, x, b, c] and then [a, x, c]. Position and count stay the same, so
    // ShowCount is not needed.
    lesson.InsertVokabel(i, std::move(entry));
    lesson.DeleteVokabel(i + 1);
    RefillList();
    SetSaved(false);
    ClearFields();
    Tell(this, labelAnzahl->Caption());
}

void TfEditor::btnDeleteClick()
{
    if (!IsLessonSelected())
        return;
    const int i = listVokabel->ItemIndex();
    if (i < 0)
        return;
    Lesson().DeleteVokabel(i);
    RefillList();
    ShowCount();
    SetSaved(false);
    // Unlike after adding or changing, the inputs keep their text, so a deleted entry that was on
    // show there can be added again.
    edtVokabel->setFocus();
    Tell(this, labelAnzahl->Caption());
}

void TfEditor::btnClearClick()
{
    ClearFields();
}

void TfEditor::SpeedButton1Click()
{
    if (!IsLessonSelected())
        return;
    const int i = listVokabel->ItemIndex();
    // Covers both the first entry, which has nothing above it, and -1 for no selection.
    if (i <= 0)
        return;
    Lesson().ExchangeVokabeln(i, i - 1);
    RefillList();
    // Refilling has dropped the selection; setting it on the entry's new row lets repeated clicks
    // carry the same entry further up.
    listVokabel->SetItemIndex(i - 1);
    SetSaved(false);
}

void TfEditor::SpeedButton2Click()
{
    if (!IsLessonSelected())
        return;
    const int i = listVokabel->ItemIndex();
    // With five entries, row 4 is the last and has no neighbour below to exchange with.
    if (i < 0 || i >= listVokabel->Count() - 1)
        return;
    Lesson().ExchangeVokabeln(i, i + 1);
    RefillList();
    listVokabel->SetItemIndex(i + 1);
    SetSaved(false);
}

void TfEditor::edtLektionsnameChange()
{
    if (!IsLessonSelected())
        return;
    RemoveCaret(edtLektionsname);
    // An empty name would end the lesson in the file: the lesson keeps its name until a
    // non-empty one is typed. A pasted line break is no part of a name either.
    const std::string name = without(edtLektionsname->Text(), "\r\n");
    if (name.empty())
        return;
    TVocabulary &lesson = Lesson();
    // Selecting a lesson also fills this field and runs this handler; the comparison keeps that
    // from marking the document unsaved.
    if (lesson.GetName() != name) {
        lesson.SetName(name);
        SetSaved(false);
    }
}

void TfEditor::edtVokabelChange()
{
    // Without a selected lesson a typed "^" stays in the field for now; EntryFromInputs takes it
    // out before an entry is built.
    if (IsLessonSelected())
        RemoveCaret(edtVokabel);
}

void TfEditor::memoBedeutungenChange()
{
    if (IsLessonSelected())
        RemoveCaret(memoBedeutungen);
}

void TfEditor::edtBemerkungChange()
{
    if (IsLessonSelected())
        RemoveCaret(edtBemerkung);
}

void TfEditor::RemoveCaret(QWidget *input)
{
    // All "^" at once; setting the text runs the change handler, which then finds none.
    auto strip = [](auto *control) {
        const std::string text = control->Text();
        if (text.find('^') == std::string::npos)
            return;
        // Read before the text is replaced, since afterwards the old position is lost. Typing "^"
        // into "abc" after the "b" gives "ab^c" with the cursor at 3; the text goes back to "abc"
        // and the cursor to 2. The lower bound of 0 keeps the position from becoming negative.
        const int caret = control->SelStart();
        control->SetText(without(text, "^"));
        control->SetSelStart(std::max(caret - 1, 0));
    };
    // The same generic lambda serves both classes, which offer the same four methods without a
    // common type being needed; a widget of another kind is left alone.
    if (auto *memo = qobject_cast<TMemo *>(input))
        strip(memo);
    else if (auto *edit = qobject_cast<TEdit *>(input))
        strip(edit);
}

void TfEditor::TrimBlanks(QWidget *input)
{
    if (auto *memo = qobject_cast<TMemo *>(input)) {
        std::vector<std::string> lines = memo->Lines();
        for (std::string &line : lines)
            line = withoutTrailingBlanks(std::move(line));
        memo->ReplaceLines(lines); // one change, and only if a line lost a blank
    } else if (auto *edit = qobject_cast<TEdit *>(input)) {
        edit->SetText(withoutTrailingBlanks(edit->Text()));
    }
}

namespace {

// The same file by name, or by what the names point to.
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b)
{
    // equivalent() compares the files themselves and so sees through links, but it reports an
    // error when a file does not exist. The resolved names are compared for that case.
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    // Resolves the part of the path that exists and tidies the rest, so a target not yet written
    // can be compared too: "/a/b/../x.lek" and "/a/x.lek" come out equal if "b" is an ordinary
    // folder.
    const auto canonicalA = std::filesystem::weakly_canonical(a, ec);
    if (ec)
        return a.lexically_normal() == b.lexically_normal();
    const auto canonicalB = std::filesystem::weakly_canonical(b, ec);
    return !ec && canonicalA == canonicalB;
}

} // namespace

bool ExecuteSaveDialog(TFileDialog &dialog, QWidget *parent, const std::filesystem::path &notOnto)
{
    // Refusing to replace an existing file brings the dialog up again for another name; only
    // cancelling it, or choosing the forbidden file, ends the loop with false. On true the chosen
    // path is in dialog.FileName, and writing it is left to the caller.
    for (;;) {
        if (!dialog.Execute())
            return false;
        const std::string name = QFile::decodeName(dialog.FileName.filename().c_str()).toStdString();
        // Tested before the question about replacing, so the user is not asked to confirm a choice
        // that is refused anyway.
        if (!notOnto.empty() && sameFile(dialog.FileName, notOnto)) {
            // One lesson written there would replace every lesson of the open document.
            ShowErrorBox(name + " ist die Lektionsdatei, die im Editor geöffnet ist.\n"
                                "Eine einzelne Lektion wird nicht darin gespeichert, sonst gingen die "
                                "übrigen Lektionen der Datei verloren");
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::exists(dialog.FileName, ec))
            return true;
        if (Confirm(parent, name + " ist bereits vorhanden.\nMöchten Sie sie ersetzen?"))
            return true;
    }
}
