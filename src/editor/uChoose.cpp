#include "editor/uChoose.h"

#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "platform/Win1252.h"
#include "widgets/Controls.h"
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

#include <optional>

TfChoose *fChoose = nullptr;

namespace {

QPushButton *button(QWidget *parent, const QString &caption, QRect place,
                    std::optional<QStyle::StandardPixmap> glyph = std::nullopt)
{
    auto *b = glyph ? new QPushButton(parent->style()->standardIcon(*glyph), caption, parent)
                    : new QPushButton(caption, parent);
    b->setGeometry(place);
    b->setAccessibleName(StripAccel(caption));
    b->setAutoDefault(false);
    return b;
}

TLessons &lessons()
{
    return *fEditor->Lessons();
}

// The file's name without folder and extension, as lesson name text without line breaks.
std::string nameFromFile(const std::filesystem::path &path)
{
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

    labelDatei = new TLabel(QStringLiteral("Lektionen in der Datei:"), client);
    labelDatei->move(32, 24);
    listLessons = new TListBox(client);
    listLessons->setGeometry(32, 40, 217, 273);
    LabelFor(labelDatei, listLessons);
    SpeedButton1 = new TSpeedButton(Qt::UpArrow, client);
    SpeedButton1->setGeometry(8, 144, 25, 25);
    SpeedButton2 = new TSpeedButton(Qt::DownArrow, client);
    SpeedButton2->setGeometry(8, 168, 25, 25);
    btnEdit = button(client, QStringLiteral("Bearbeiten"), {256, 48, 105, 25}, QStyle::SP_DialogOkButton);
    btnChange =
        button(client, QStringLiteral("Umbenennen"), {256, 88, 105, 25}, QStyle::SP_DialogApplyButton);
    btnDelete =
        button(client, QStringLiteral("Löschen"), {256, 128, 105, 25}, QStyle::SP_DialogDiscardButton);
    btnNew = button(client, QStringLiteral("&Neu"), {256, 192, 105, 25}, QStyle::SP_BrowserReload);
    btnLoad = button(client, QStringLiteral("aus Datei einfügen..."), {256, 224, 105, 25});
    btnSave = button(client, QStringLiteral("in Datei speichern ..."), {256, 256, 105, 25});
    btnCancel = button(client, QStringLiteral("Schließen"), {272, 312, 75, 25});

    const std::pair<QObject *, const char *> names[] = {
        {labelDatei, "labelDatei"},     {listLessons, "listLessons"}, {SpeedButton1, "SpeedButton1"},
        {SpeedButton2, "SpeedButton2"}, {btnEdit, "btnEdit"},         {btnChange, "btnChange"},
        {btnDelete, "btnDelete"},       {btnNew, "btnNew"},           {btnLoad, "btnLoad"},
        {btnSave, "btnSave"},           {btnCancel, "btnCancel"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QString::fromLatin1(name));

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
    listLessons->setAccessibleName(labelDatei->text());
}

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
}

void TfChoose::listLessonsDblClick()
{
    if (listLessons->ItemIndex() >= 0)
        btnEditClick();
}

void TfChoose::btnChangeClick()
{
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
    lessons().DeleteLesson(i);
    fEditor->LessonDeleted(i);
    RefillList();
    fEditor->SetSaved(false);
}

void TfChoose::SpeedButton1Click()
{
    const int i = listLessons->ItemIndex();
    if (i <= 0)
        return;
    lessons().ExchangeLessons(i, i - 1);
    fEditor->LessonsExchanged(i, i - 1);
    RefillList();
    listLessons->SetItemIndex(i - 1);
    fEditor->SetSaved(false);
}

void TfChoose::SpeedButton2Click()
{
    const int i = listLessons->ItemIndex();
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
    if (!ExecuteSaveDialog(fEditor->SaveDialog1, this))
        return;
    lessons().GetItems().at(static_cast<std::size_t>(i))->SaveToFile(fEditor->SaveDialog1.FileName);
}

void TfChoose::btnCancelClick()
{
    close();
}
