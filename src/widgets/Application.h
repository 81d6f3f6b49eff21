#pragma once

// The application object and the program's command line.

#include <QApplication>

#include <string>

// Keeps the arguments exactly as given.
void CaptureArguments(int argc, const char *const *argv);
// Number of arguments after the program's own name.
int ParamCount();
// Argument i (0 is the program), or empty when there is none.
std::string ParamStr(int index);

class TApplication : public QApplication {
    Q_OBJECT
public:
    // Keeps the arguments for ParamStr; Qt itself is given the program's name only.
    TApplication(int &argc, char **argv);
    // The last line of the guard: nothing thrown below an event, a timer or a private
    // signal ever crosses the event loop.
    bool notify(QObject *receiver, QEvent *event) override;
};
