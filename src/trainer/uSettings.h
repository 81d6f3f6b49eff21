#pragma once

// The quiz settings dialog. Its four controls are the only place the quiz settings live
// while the program runs: the trainer reads them at the moment it needs a value.

#include "widgets/Forms.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TRadioGroup;

class TfSettings : public TForm {
    Q_OBJECT
public:
    // Reads the four settings from the settings file (FormCreate).
    TfSettings();

    // The trainer window, kept disabled while the dialog is shown.
    void SetTrainer(QWidget *trainer) { DisableWhileShown(trainer); }

    // What the quiz reads.
    int Richtung() const;
    int Reihenfolge() const;
    bool Fehler() const;
    bool Bemerkung() const;

    TRadioGroup *radioRichtung = nullptr;
    TRadioGroup *radioReihenfolge = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *chkFehler = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QCheckBox *chkBemerkung = nullptr;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
};

extern TfSettings *fSettings;
