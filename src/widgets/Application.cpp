#include "widgets/Application.h"

#include "widgets/ErrorBox.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <vector>

namespace {
std::vector<std::string> &arguments()
{
    static std::vector<std::string> args;
    return args;
}

// Qt reads options such as "-reverse" or "-qwindowgeometry" from the arguments it is
// given. The program has no options, only a lesson file's path, so Qt sees the program's
// name alone. Both live as long as the application object.
int qtArgc = 1;
char *qtArgv[2] = {nullptr, nullptr};

int &qtArguments(int argc, char **argv)
{
    CaptureArguments(argc, argv);
    static char empty[] = "";
    qtArgv[0] = argc > 0 ? argv[0] : empty;
    qtArgc = 1;
    return qtArgc;
}
} // namespace

void CaptureArguments(int argc, const char *const *argv)
{
    arguments().assign(argv, argv + argc);
}

int ParamCount()
{
    return arguments().empty() ? 0 : static_cast<int>(arguments().size()) - 1;
}

std::string ParamStr(int index)
{
    if (index < 0 || index >= static_cast<int>(arguments().size()))
        return {};
    return arguments()[static_cast<std::size_t>(index)];
}

TApplication::TApplication(int &argc, char **argv) : QApplication(qtArguments(argc, argv), qtArgv)
{
    // The program ends when its main window closes, not when the last window goes.
    setQuitOnLastWindowClosed(false);
    // The interface is German, Qt's own texts too (the inputs' context menu, the buttons of
    // message boxes, the file dialog), whatever the desktop's language.
    auto *german = new QTranslator(this);
    if (german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(german);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
