#pragma once

// The lesson manager: lists the lessons of the editor's document and chooses, creates,
// renames, deletes, moves, imports and exports them. Every action takes effect at once on
// the editor's lesson set. While it is visible the editor is disabled.

#include "widgets/Forms.h"

class QLabel;
class QPushButton;
class QToolButton;
class TListBox;

class TfChoose : public TForm {
    Q_OBJECT
public:
    TfChoose();

    // The editor window, kept disabled while the dialog is shown.
    void SetEditor(QWidget *editor) { DisableWhileShown(editor); }
    // Replaces the list's items by the names of the editor's lessons; nothing selected.
    void RefillList();

    QLabel *labelDatei = nullptr;
    TListBox *listLessons = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormDeactivate();
    void btnEditClick();
    void listLessonsDblClick();
    void btnChangeClick();
    void btnNewClick();
    void btnDeleteClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void btnLoadClick();
    void btnSaveClick();
    void btnCancelClick();

protected:
    void FormShow() override;
    void changeEvent(QEvent *event) override;
};

extern TfChoose *fChoose;
