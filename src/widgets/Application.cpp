#include "widgets/Application.h"

#include "widgets/ErrorBox.h"

#include <vector>

namespace {
std::vector<std::string> &arguments()
{
    static std::vector<std::string> args;
    return args;
}

int &captured(int &argc, char **argv)
{
    CaptureArguments(argc, argv);
    return argc;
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

TApplication::TApplication(int &argc, char **argv) : QApplication(captured(argc, argv), argv)
{
    // The program ends when its main window closes, not when the last window goes.
    setQuitOnLastWindowClosed(false);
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
