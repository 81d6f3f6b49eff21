#pragma once

// The editor: creates, opens and saves lesson files and edits one lesson at a time. It holds
// the open document (a lesson set), its file name and its saved state; the lesson manager
// and the lesson name dialog work directly on its lesson set.

#include "convert/Formats.h"
#include "files/FileStamp.h"
#include "widgets/Dialogs.h"
#include "widgets/Forms.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QAction;
class TLabel;
class QMenu;
class QPushButton;
class TSpeedButton;
class TEdit;
class TLessons;
class TListBox;
class TMemo;
class TPanel;
class TVocabulary;

class TfEditor : public TCallerForm {
    Q_OBJECT
public:
    TfEditor();
    ~TfEditor() override;

    void SetSaved(bool saved);
    void SetDocOpen(bool open);
    void SelectLesson(bool selected, int index);
    bool IsLessonSelected() const { return FLessonSelected; }
    const std::filesystem::path &GetFileName() const { return FFileName; }
    void ClearFields();
    void ClearAll();
    // Removes every "^" from a single-line or multi-line input; the caret goes one place back.
    void RemoveCaret(QWidget *input);
    // Removes trailing blanks from the input's text, or from each line of a multi-line input.
    void TrimBlanks(QWidget *input);

    // The lesson manager tells the editor what it did to the lessons, so that the selection
    // keeps following the lesson whose entries are shown.
    void LessonDeleted(int index);
    void LessonsExchanged(int index1, int index2);

    bool IsSaved() const { return FSaved; }
    bool IsDocOpen() const { return FDocOpen; }
    int LessonIndex() const { return FLessonIndex; }
    TLessons *Lessons() const { return FLessons.get(); }
    // Hands the document's lesson set over and keeps an empty one (at the program's end).
    std::unique_ptr<TLessons> HandOverLessons();

    QMenu *Datei1 = nullptr;
    QAction *NeueLektionsdateierstelle1 = nullptr;
    QAction *VorhandeneLektionsdateiffnen1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Lektionsdateispeichern1 = nullptr;
    QAction *Lektionsdateispeichernunter1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Beenden1 = nullptr;
    QMenu *Lektionen1 = nullptr;
    QAction *Neu1 = nullptr;
    QAction *Auswhlen1 = nullptr;
    QMenu *Einstellungen1 = nullptr;
    QAction *mnuLeerzeichen = nullptr;

    TPanel *panelLektionsname = nullptr;
    TLabel *labelLektionsname = nullptr;
    TEdit *edtLektionsname = nullptr;
    TPanel *panelButtons = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClear = nullptr;
    TPanel *panelVokabelliste = nullptr;
    TLabel *labelVokabelliste = nullptr;
    TListBox *listVokabel = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    TLabel *labelAnzahl = nullptr;
    TPanel *panelEingabe = nullptr;
    TLabel *labelVokabel = nullptr;
    TEdit *edtVokabel = nullptr;
    TLabel *labelBedeutungen = nullptr;
    TMemo *memoBedeutungen = nullptr;
    TLabel *labelBemerkung = nullptr;
    TEdit *edtBemerkung = nullptr;
    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;

    void FormCreate();
    void NeueLektionsdateierstelle1Click();
    void VorhandeneLektionsdateiffnen1Click();
    void Lektionsdateispeichern1Click();
    void Lektionsdateispeichernunter1Click();
    void Beenden1Click();
    void Auswhlen1Click();
    void Neu1Click();
    void mnuLeerzeichenClick();
    void panelLektionsnameResize();
    void panelButtonsResize();

    void listVokabelClick();
    void btnAddClick();
    void btnChangeClick();
    void btnDeleteClick();
    void btnClearClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void edtLektionsnameChange();
    void edtVokabelChange();
    void memoBedeutungenChange();
    void edtBemerkungChange();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // The constructor's three steps: the menu, the controls, the handlers.
    void CreateMenu();
    void CreateControls();
    void ConnectHandlers();
    // Save and Save As; false when the user cancelled the file dialog.
    bool SaveDocument();
    bool SaveDocumentAs();
    // Reads a lesson file into a new lesson set and takes it only when reading succeeded; a
    // KVTML file or a table is converted into a new, unsaved document without a file name.
    void LoadDocument(const std::filesystem::path &path);
    void LoadConverted(const std::filesystem::path &path, TFormat format);
    // The caption: the file's path, or "Editor" while there is none, and " *" while unsaved.
    void ShowCaption();
    // Makes the lesson set the document of that file, no lesson selected.
    void TakeDocument(const std::filesystem::path &path);
    // Ends the lesson selection and empties what showed the lesson.
    void EndSelection();
    TVocabulary &Lesson() const;
    void RefillList();
    // "Anzahl: N" in the label and the list's description: the list's count, or `count`.
    void ShowCount();
    void ShowCount(int count);
    // Takes out of the three inputs what no entry field may hold, trims them when the
    // setting asks for it, and builds the entry they describe.
    class TVocabelRef EntryFromInputs();

    std::filesystem::path FFileName;
    bool FSaved = true;
    bool FLessonSelected = false;
    bool FDocOpen = false;
    std::unique_ptr<TLessons> FLessons;
    // The set LoadDocument read last, and the stamp of its file before that read.
    const TLessons *FReadLessons = nullptr;
    std::optional<TFileStamp> FReadStamp;
    int FLessonIndex = -1;
};

// Runs a save dialog; when the chosen file exists, asks before replacing it, and "&Nein"
// returns to the dialog. False when the user cancelled. A file that is `notOnto` (the same
// path, or another name of that file) is refused with an error box, and false returned.
bool ExecuteSaveDialog(TFileDialog &dialog, QWidget *parent, const std::filesystem::path &notOnto = {});

extern TfEditor *fEditor;
