#pragma once

// What the controls tell assistive technology beyond Qt's own interfaces: the light's role, a
// status panel's fixed name with its text, and a list box's label. Qt 6.4 has no way to
// announce a text, so the windows tell a change through the accessible description of the
// control that holds the focus (Tell), which screen readers speak when it changes.

class QString;
class QWidget;

// Installs the interfaces below with Qt once; every control that needs one calls it.
void InstallAccessibleInterfaces();

// Tells the text through the description of the window's focused control, for as long as that
// control keeps the focus: its own description comes back when the focus leaves it or the next
// text is told. Nothing happens while the window has no focused control.
void Tell(QWidget *window, const QString &text);
