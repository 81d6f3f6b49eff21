// Program start: the command-line file set reading, the application, then every window once
// in the program's order, then the main window until it closes.

#include "shell/Program.h"
#include "shell/uMainForm.h"
#include "widgets/Application.h"

int main(int argc, char **argv)
{
    ReadCommandLineFileAhead(argc, argv);
    TApplication app(argc, argv);
    CreateForms();
    QObject::connect(fMainForm, &TForm::Closed, &app, [] { QCoreApplication::exit(0); });
    fMainForm->show();
    const int result = TApplication::exec();
    // The windows go before the application object.
    DestroyFormsAtProgramEnd();
    return result;
}
