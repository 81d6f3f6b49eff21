#pragma once

// The lesson name dialog: asks for the name of a new lesson or a new name for the lesson
// selected in the lesson manager. Whatever name the input holds when it closes is applied.

#include "widgets/Forms.h"

class TLabel;
class QPushButton;
class TEdit;

class TfEditName : public TForm {
    Q_OBJECT
public:
    TfEditName();

    // The lesson manager, kept disabled while the dialog is shown.
    void SetChoose(QWidget *choose) { DisableWhileShown(choose); }
    // Shows the dialog for a new lesson (true) or to rename the manager's selected lesson.
    void StartEdit(bool isNew);

    TLabel *Label1 = nullptr;
    TEdit *edtNewName = nullptr;
    QPushButton *btnClose = nullptr;

    void btnCloseClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool FIsNew = false;
    int FLessonIndex = -1;
};

extern TfEditName *fEditName;
