#pragma once

// Message boxes and file dialogs behind one interface. The program uses the real Qt
// dialogs; tests install a scripted backend so that no test ever waits in a modal loop.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

enum class TMsgIcon { None, Stop, Information, Question };

struct TMessageBoxSetup {
    QString title;
    QString text;
    TMsgIcon icon = TMsgIcon::None;
    QStringList buttons; // captions, "&" marks the access key
    int defaultButton = 0;
    int escapeButton = 0; // the answer when the box is closed without a button
};

struct TFileDialogSetup {
    bool save = false;
    QStringList nameFilters; // Qt's form, one entry per choice
    int filterIndex = 0;
    QString defaultSuffix;
    std::filesystem::path fileName; // offered when the dialog opens
};

class TDialogBackend {
public:
    virtual ~TDialogBackend() = default;
    // The index of the button pressed.
    virtual int MessageBox(QWidget *parent, const TMessageBoxSetup &box) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::filesystem::path> FileDialog(QWidget *parent,
                                                            const TFileDialogSetup &dialog) = 0;
    // Runs one of Qt's own dialogs (print preview, page setup) and gives its result code; a
    // test's backend that says nothing else cancels it unseen.
    virtual int QtDialog(QDialog &dialog);
};

// The backend in use: the real dialogs unless a test installed its own.
TDialogBackend &Dialogs();
// Installs a backend (not owned); nullptr restores the real dialogs. Returns the previous one.
TDialogBackend *SetDialogBackend(TDialogBackend *backend);

// The window a box or file dialog belongs to: the program's active window, else a visible
// topmost window of the program, else the requested one's window. So a box never opens
// below a topmost dialog. The real backend applies it to whatever it is given.
QWidget *DialogOwner(QWidget *requested);

// The real dialogs, set up but not yet shown. A box of a topmost owner is topmost too (for the real backend
// and its tests).
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget *parent, const TMessageBoxSetup &box);
std::unique_ptr<QFileDialog> BuildFileDialog(QWidget *parent, const TFileDialogSetup &dialog);

// "Information" with one "OK"; the text is UTF-8.
void ShowInformation(QWidget *parent, const std::string &text);
// "Bestätigen" with a question icon, "&Ja" (default) and "&Nein" (Esc); true for "&Ja".
bool Confirm(QWidget *parent, const std::string &text);

// A filter in the class library's form ("Text|pattern|Text|pattern") in Qt's form. The
// pattern "*.*" means every file there, so it becomes "*" here.
QStringList FilterToQt(const QString &filter);

inline const QString kLessonFileFilter =
    QStringLiteral("Lektionsdateien (*.lek)|*.lek|Alle Dateien (*.*)|*.*");

// An open or save dialog that keeps its settings and the last chosen name between runs.
class TFileDialog {
public:
    enum class Kind { Open, Save };
    TFileDialog(Kind kind, QWidget *owner);

    QString Filter = kLessonFileFilter;
    int FilterIndex = 1; // counted from 1, as the filter's choices are numbered
    QString DefaultExt = QStringLiteral("lek");
    std::filesystem::path FileName;

    // Runs the dialog; on acceptance FileName is the chosen path and the result is true.
    bool Execute();

private:
    Kind FKind;
    QWidget *FOwner;
};
