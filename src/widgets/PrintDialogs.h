#pragma once

// Qt's print preview and page setup dialog in the program's form: named, German (Qt's own
// texts come from its translation), every paint through the handler guard, run through the
// dialog backend (Dialogs), so that a test's backend answers them instead of a user.

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

class TPrintPreview {
public:
    // The title is Qt's own, followed by " - " and what the preview shows.
    TPrintPreview(QWidget *owner, QPrinter &printer, const char *name, const QString &what);
    ~TPrintPreview();

    // A check box at the start of the preview's tool bar; toggling it draws the preview anew.
    QCheckBox *AddCheckBox(const char *name, const QString &caption, const QString &accessibleName);
    // Paints the pages on the printer it is given: the preview's, or the real one.
    std::function<void(QPrinter &)> OnPaint;
    // Runs the dialog; true when it was printed, false when cancelled.
    bool Execute();

private:
    std::unique_ptr<QPrintPreviewDialog> FDialog;
};

// Qt's page setup dialog for the printer; true when confirmed (the printer holds the choice).
bool ExecutePageSetup(QWidget *owner, QPrinter &printer);
