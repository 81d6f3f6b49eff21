// Program start: the application, then every window once in the program's order, then the
// main window until it closes.

#include "platform/Application.h"
#include "shell/uMainForm.h"
#include "trainer/uSettings.h"

#include <memory>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);

    // Each window runs its creation handler in its constructor; an error there is shown in
    // the error box and the next window is still created.
    auto mainForm = std::make_unique<TfMainForm>();
    fMainForm = mainForm.get();
    // fEditor, fChoose, fEditName and fTrainer join here, in this order.
    auto settings = std::make_unique<TfSettings>();
    fSettings = settings.get();
    // fLexikon and fChoose2 join here. Then the main window is handed the two it leads to:
    //   fMainForm->SetEditor(fEditor);
    //   fMainForm->SetTrainer(fTrainer);
    // and the dialogs the window they keep disabled: fSettings->SetTrainer(fTrainer).

    QObject::connect(fMainForm, &TForm::Closed, &app, [] { QCoreApplication::exit(0); });
    fMainForm->show();
    const int result = TApplication::exec();
    // The windows go in reverse order of their creation, before the application object.
    settings.reset();
    fSettings = nullptr;
    mainForm.reset();
    fMainForm = nullptr;
    return result;
}
