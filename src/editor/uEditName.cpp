#include "editor/uEditName.h"

#include "editor/uChoose.h"
#include "editor/uEditor.h"
#include "lessons/Lessons.h"
#include "widgets/Controls.h"
#include "widgets/Design.h"
#include "widgets/ErrorBox.h"
#include "widgets/ListBox.h"

#include <QLabel>
#include <QPushButton>

TfEditName *fEditName = nullptr;

TfEditName::TfEditName()
{
    setObjectName(QStringLiteral("fEditName"));
    setWindowTitle(QStringLiteral("Lektionsname bearbeiten"));
    SetOuterSize(348, 106);
    SetCentreOnFirstShow(true);
    QWidget *client = Client();

    Label1 = NewLabel(client, "Label1", QStringLiteral("Neuer Lektionsname:"), {0, 0});
    edtNewName = NewControl<TEdit>(client, "edtNewName", {0, 16, 337, 21});
    LabelFor(Label1, edtNewName);
    btnClose = NewButton(client, "btnClose", QStringLiteral("&OK"), {112, 48, 75, 25});
    setTabOrder(edtNewName, btnClose);
    // Neither default nor cancel button: Enter and Esc in the input do nothing.

    ConnectHandler(btnClose, &QPushButton::clicked, this, &TfEditName::btnCloseClick);
}

void TfEditName::StartEdit(bool isNew)
{
    show();
    raise();
    activateWindow();
    FIsNew = isNew;
    if (isNew) {
        edtNewName->SetText({});
    } else {
        FLessonIndex = fChoose->listLessons->ItemIndex();
        edtNewName->SetText(
            fEditor->Lessons()->GetItems().at(static_cast<std::size_t>(FLessonIndex))->GetName());
    }
    edtNewName->setFocus();
}

void TfEditName::FormShow()
{
    // The lesson manager was disabled as the dialog appeared; it stays just below.
    FIsNew = false;
    if (fChoose)
        fChoose->raise();
    // Above every other window for as long as it is shown.
    ShowTopmost();
}

void TfEditName::btnCloseClick()
{
    close();
}

void TfEditName::FormClose()
{
    // A line break is no part of a name; an empty name changes nothing.
    std::string name = edtNewName->Text();
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    if (name.empty())
        return;
    TLessons &lessons = *fEditor->Lessons();
    if (FIsNew) {
        auto lesson = std::make_unique<TVocabulary>();
        lesson->SetName(name);
        lessons.AddLesson(std::move(lesson));
        fChoose->RefillList();
    } else {
        lessons.GetItems().at(static_cast<std::size_t>(FLessonIndex))->SetName(name);
        fChoose->RefillList();
        fChoose->listLessons->SetItemIndex(FLessonIndex);
    }
    fEditor->SetSaved(false);
}
