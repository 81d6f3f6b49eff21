#pragma once

// The main window: the logo and two large picture buttons that lead to the editor and to
// the trainer, and the switch that keeps the lesson file type registered.

#include "widgets/Forms.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

class TfMainForm : public TForm {
    Q_OBJECT
public:
    TfMainForm();

    // The windows the main window leads to, handed over by the program start once they
    // exist. Until then the two buttons do nothing.
    void SetEditor(TCallerForm *editor) { FEditor = editor; }
    void SetTrainer(TCallerForm *trainer) { FTrainer = trainer; }
    // "Editor: &Leerzeichen am Ende entfernen" becomes a check item that always shows the
    // editor's trailing-blanks item and, when chosen, chooses that item.
    void SetEditorSpacesItem(QAction *item);

    // The quiz settings dialog, which "Trainer: &Abfrage..." shows over the main window.
    void SetSettings(TForm *settings) { FSettings = settings; }

    QMenu *Datei1 = nullptr;
    QAction *Lektionenbearbeiten1 = nullptr;
    QAction *Lektionenabfragen1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Beenden1 = nullptr;
    QMenu *Einstellungen1 = nullptr;
    QAction *Abfrage1 = nullptr;
    QAction *Leerzeichen1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Dateityp1 = nullptr;
    QWidget *panelContent = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnTrain = nullptr;

    void FormCreate();
    void FormResize() override;
    void btnEditClick();
    void btnTrainClick();
    void Abfrage1Click();
    void Dateityp1Click();
    void Beenden1Click();

private:
    // Registers the file type with the running executable, or removes it, by the check mark.
    void ApplyFileTypeSetting();

    TCallerForm *FEditor = nullptr;
    TCallerForm *FTrainer = nullptr;
    TForm *FSettings = nullptr;
};

extern TfMainForm *fMainForm;
