#pragma once

// What the controls tell assistive technology beyond Qt's own interfaces: the light's role, a
// status panel's fixed name with its text, and a list box's label. Qt 6.4 has no way to
// announce a text: the windows tell a change (Tell) through the accessible description of the
// control that holds the focus, read with it, and through a notice, an invisible notification
// that is shown anew with each text. (Qt 6.4 sends a changed description without the text,
// so a screen reader does not speak the change itself; the notice it does speak.)

#include <QWidget>

class QString;

// A window's notice: no size, never focused, seen only by assistive technology, as a
// notification named with the last text told.
class TNotice : public QWidget {
    Q_OBJECT
public:
    explicit TNotice(QWidget *window);
    void Show(const QString &text);
};

// Installs the interfaces below with Qt once; every control that needs one calls it.
void InstallAccessibleInterfaces();

// Shows the text in the window's notice.
void Notify(QWidget *window, const QString &text);

// Tells the text through the window's notice, and through the description of the window's
// focused control for as long as that control keeps the focus: its own description comes back
// when the focus leaves it or the next text is told.
void Tell(QWidget *window, const QString &text);
