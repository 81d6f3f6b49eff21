// Program start: the application, then every window once in the program's order, then the
// main window until it closes.

#include "platform/Application.h"
#include "shell/uMainForm.h"

#include <memory>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);

    // Each window runs its creation handler in its constructor; an error there is shown in
    // the error box and the next window is still created.
    auto mainForm = std::make_unique<TfMainForm>();
    fMainForm = mainForm.get();
    // The other windows join here, in this order: fEditor, fChoose, fEditName, fTrainer,
    // fSettings, fLexikon, fChoose2. Then the main window is handed the two it leads to:
    //   fMainForm->SetEditor(fEditor);
    //   fMainForm->SetTrainer(fTrainer);

    QObject::connect(fMainForm, &TForm::Closed, &app, [] { QCoreApplication::exit(0); });
    fMainForm->show();
    const int result = TApplication::exec();
    // The windows go in reverse order of their creation, before the application object.
    mainForm.reset();
    fMainForm = nullptr;
    return result;
}
