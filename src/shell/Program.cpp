#include "shell/Program.h"

#include "editor/uChoose.h"
#include "editor/uEditName.h"
#include "editor/uEditor.h"
#include "shell/Pictures.h"
#include "shell/uMainForm.h"
#include "trainer/uSettings.h"

#include <QApplication>
#include <QPixmap>

namespace {

// Creates the window into its global unless it exists already.
template <typename Form> void Create(Form *&global)
{
    if (!global)
        global = new Form();
}

template <typename Form> void Destroy(Form *&global)
{
    delete global;
    global = nullptr;
}

} // namespace

void CreateForms()
{
    // Every window, message box and dialog shows the program's logo to the window manager.
    QApplication::setWindowIcon(QPixmap::fromImage(LogoPicture()));
    Create(fMainForm);
    Create(fEditor);
    Create(fChoose);
    Create(fEditName);
    // fTrainer joins here.
    Create(fSettings);
    // fLexikon and fChoose2 join here.

    // Then the main window is handed the two it leads to, and each dialog the window it
    // keeps disabled.
    fMainForm->SetEditor(fEditor);
    fMainForm->SetEditorSpacesItem(fEditor->mnuLeerzeichen);
    fChoose->SetEditor(fEditor);
    fEditName->SetChoose(fChoose);
}

void DestroyForms()
{
    Destroy(fSettings);
    Destroy(fEditName);
    Destroy(fChoose);
    Destroy(fEditor);
    Destroy(fMainForm);
}
