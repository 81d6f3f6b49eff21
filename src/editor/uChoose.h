#pragma once

// The lesson manager: lists the lessons of the editor's document and chooses, creates,
// renames, deletes, moves, imports and exports them. Every action takes effect at once on
// the editor's lesson set. While it is visible the editor is disabled.

#include "widgets/Forms.h"

#include <filesystem>
#include <string>

class TLabel;
class QPushButton;
class TSpeedButton;
class TListBox;

class TfChoose : public TForm {
    Q_OBJECT
public:
    TfChoose();

    // The editor window, kept disabled while the dialog is shown.
    void SetEditor(QWidget *editor) { DisableWhileShown(editor); }
    // Replaces the list's items by the names of the editor's lessons; nothing selected.
    void RefillList();

    TLabel *labelDatei = nullptr;
    TListBox *listLessons = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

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
    void FormDeactivate() override;
};

extern TfChoose *fChoose;

// The file an export offers: the lesson's name with ".lek", made a name the file system
// takes, in the document's folder (none for an untitled document).
std::filesystem::path ExportFileName(const std::string &lessonName, const std::filesystem::path &document);
