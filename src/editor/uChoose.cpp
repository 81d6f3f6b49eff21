#include "editor/uChoose.h"

#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "platform/Win1252.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"
#include "widgets/ListBox.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

TfChoose *fChoose = nullptr;

namespace {

// Fetched on each call rather than kept, because the editor replaces its set when a document is
// opened or created. Needs an open document; the editor's Auswhlen1Click shows this dialog only
// when there is one.
TLessons &lessons()
{
    return *fEditor->Lessons();
}

// The file's name without folder and extension, as lesson name text without line breaks.
std::string nameFromFile(const std::filesystem::path &path)
{
    // The stem loses only the last extension: "a.b.lek" gives "a.b".
    std::string name = QStringToW1252(QFile::decodeName(path.stem().c_str()));
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    return name;
}

} // namespace

TfChoose::TfChoose()
{
    setObjectName(QStringLiteral("fChoose"));
    SetCaption(QStringLiteral("Lektion auswählen"));
    SetOuterSize(376, 375);
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    labelDatei = NewLabel(client, "labelDatei", QStringLiteral("Lektionen in der Datei:"), {32, 24});
    // It grows with its text up to the dialog's right edge; a longer file name is elided.
    labelDatei->SetMaxWidth(TDesign::Of(labelDatei).X(376 - 16) - labelDatei->x());
    listLessons = NewControl<TListBox>(client, "listLessons", {32, 40, 217, 273});
    LabelFor(labelDatei, listLessons);
    SpeedButton1 = NewSpeedButton(client, "SpeedButton1", Qt::UpArrow, {8, 144, 25, 25});
    SpeedButton2 = NewSpeedButton(client, "SpeedButton2", Qt::DownArrow, {8, 168, 25, 25});
    const QStyle *s = style();
    btnEdit = NewButton(client, "btnEdit", QStringLiteral("Bearbeiten"), {256, 48, 105, 25},
                        s->standardIcon(QStyle::SP_DialogOkButton));
    btnChange = NewButton(client, "btnChange", QStringLiteral("Umbenennen"), {256, 88, 105, 25},
                          s->standardIcon(QStyle::SP_DialogApplyButton));
    btnDelete = NewButton(client, "btnDelete", QStringLiteral("Löschen"), {256, 128, 105, 25},
                          s->standardIcon(QStyle::SP_DialogDiscardButton));
    btnNew = NewButton(client, "btnNew", QStringLiteral("&Neu"), {256, 192, 105, 25},
                       s->standardIcon(QStyle::SP_BrowserReload));
    btnLoad = NewButton(client, "btnLoad", QStringLiteral("aus Datei einfügen..."), {256, 224, 105, 25});
    btnSave = NewButton(client, "btnSave", QStringLiteral("in Datei speichern ..."), {256, 256, 105, 25});
    btnCancel = NewButton(client, "btnCancel", QStringLiteral("Schließen"), {272, 312, 75, 25});

    QWidget *order[] = {listLessons, btnEdit, btnChange, btnDelete, btnNew, btnCancel, btnLoad, btnSave};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter in the list means "Bearbeiten"; there is no cancel button, so Esc does nothing.
    SetDefaultButton(btnEdit);

    ConnectHandler(listLessons, &TListBox::DblClick, this, &TfChoose::listLessonsDblClick);
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TfChoose::SpeedButton1Click);
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TfChoose::SpeedButton2Click);
    ConnectHandler(btnEdit, &QPushButton::clicked, this, &TfChoose::btnEditClick);
    ConnectHandler(btnChange, &QPushButton::clicked, this, &TfChoose::btnChangeClick);
    ConnectHandler(btnDelete, &QPushButton::clicked, this, &TfChoose::btnDeleteClick);
    ConnectHandler(btnNew, &QPushButton::clicked, this, &TfChoose::btnNewClick);
    ConnectHandler(btnLoad, &QPushButton::clicked, this, &TfChoose::btnLoadClick);
    ConnectHandler(btnSave, &QPushButton::clicked, this, &TfChoose::btnSaveClick);
    ConnectHandler(btnCancel, &QPushButton::clicked, this, &TfChoose::btnCancelClick);
}

void TfChoose::RefillList()
{
    listLessons->SetItems(lessons().GetLessonNames());
}

void TfChoose::FormShow()
{
    // The editor was disabled as the dialog appeared.
    RefillList();
    const std::filesystem::path &file = fEditor->GetFileName();
    labelDatei->SetCaption(QStringLiteral("Lektionen in der Datei ") +
                           QFile::decodeName(file.filename().c_str()) + u':');
    listLessons->setAccessibleName(labelDatei->Caption());
}

// The name dialog disables this window while it is shown, so the focus is not pulled away from it.
// The test for visibility keeps a hidden dialog from asking for the focus.
void TfChoose::FormDeactivate()
{
    // Another window of the program became active: while enabled, the dialog keeps the focus.
    if (isEnabled() && isVisible())
        TakeFocus();
}

void TfChoose::btnEditClick()
{
    const int i = listLessons->ItemIndex();
    if (i < 0)
        return;
    fEditor->SelectLesson(true, i);
    close();
    // Once the editor is enabled again: a disabled window's control takes no focus.
    fEditor->edtVokabel->setFocus();
}

void TfChoose::listLessonsDblClick()
{
    if (listLessons->ItemIndex() >= 0)
        btnEditClick();
}

void TfChoose::btnChangeClick()
{
    // StartEdit looks up the selected lesson with at(); without a selection, index -1 would throw
    // there.
    if (listLessons->ItemIndex() >= 0)
        fEditName->StartEdit(false);
}

void TfChoose::btnNewClick()
{
    fEditName->StartEdit(true);
}

void TfChoose::btnDeleteClick()
{
    const int i = listLessons->ItemIndex();
    if (i < 0)
        return;
    // With lesson 3 open in the editor, deleting lesson 1 makes the editor's index 2, and deleting
    // lesson 3 ends its selection. The refill leaves nothing selected, so a second click on the
    // button deletes nothing.
    lessons().DeleteLesson(i);
    fEditor->LessonDeleted(i);
    RefillList();
    fEditor->SetSaved(false);
}

void TfChoose::SpeedButton1Click()
{
    const int i = listLessons->ItemIndex();
    // Covers both no selection (-1) and the first row, which has no place above it.
    if (i <= 0)
        return;
    lessons().ExchangeLessons(i, i - 1);
    fEditor->LessonsExchanged(i, i - 1);
    RefillList();
    // The refill dropped the selection; selecting the moved lesson again lets repeated clicks
    // carry it further up.
    listLessons->SetItemIndex(i - 1);
    fEditor->SetSaved(false);
}

void TfChoose::SpeedButton2Click()
{
    const int i = listLessons->ItemIndex();
    // With 5 lessons, row 4 is the last and stays where it is.
    if (i < 0 || i >= listLessons->Count() - 1)
        return;
    lessons().ExchangeLessons(i, i + 1);
    fEditor->LessonsExchanged(i, i + 1);
    RefillList();
    listLessons->SetItemIndex(i + 1);
    fEditor->SetSaved(false);
}

void TfChoose::btnLoadClick()
{
    // A single-lesson file, whatever its name: the open dialog's other choices are not for it.
    fEditor->OpenDialog1.Filter = kLessonFileFilter;
    if (!fEditor->OpenDialog1.Execute())
        return;
    const std::filesystem::path path = fEditor->OpenDialog1.FileName;
    auto lesson = std::make_unique<TVocabulary>();
    lesson->LoadFromFile(path);
    // An empty name line would end the lesson in the lesson file: the file's name stands in.
    if (lesson->GetName().empty())
        lesson->SetName(nameFromFile(path));
    lessons().AddLesson(std::move(lesson));
    RefillList();
    fEditor->SetSaved(false);
}

void TfChoose::btnSaveClick()
{
    const int i = listLessons->ItemIndex();
    if (i < 0)
        return;
    TVocabulary &lesson = *lessons().GetItems().at(static_cast<std::size_t>(i));
    // The lesson's own name beside the document is offered, never the document itself; the
    // document's "Speichern unter" keeps the name it had.
    TFileDialog &dialog = fEditor->SaveDialog1;
    const std::filesystem::path kept = dialog.FileName;
    dialog.FileName = ExportFileName(lesson.GetName(), fEditor->GetFileName());
    const bool chosen = ExecuteSaveDialog(dialog, this, fEditor->GetFileName());
    const std::filesystem::path target = dialog.FileName;
    dialog.FileName = kept;
    if (chosen)
        lesson.SaveToFile(target);
}

std::filesystem::path ExportFileName(const std::string &lessonName, const std::filesystem::path &document)
{
    // A file name holds no "/" and no control character, and has at most 255 bytes.
    QString name = W1252ToQString(lessonName);
    for (QChar &c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Lektion");
    const QString suffix = QStringLiteral(".lek");
    constexpr qsizetype kMaxBytes = 255;
    while (QFile::encodeName(name + suffix).size() > kMaxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1); // a character is never split
    }
    std::filesystem::path file(QFile::encodeName(name + suffix).toStdString());
    // A lesson named as its document: the document's own name is never offered.
    if (file == document.filename())
        file = QFile::encodeName(name + QStringLiteral(" (Lektion)") + suffix).toStdString();
    return document.empty() ? file : document.parent_path() / file;
}

void TfChoose::btnCancelClick()
{
    close();
}
