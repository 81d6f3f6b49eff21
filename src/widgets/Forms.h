#pragma once

// The base of every window: created once, shown and hidden, never destroyed before the
// program ends. Its handlers run through the error guard.

#include <QMainWindow>

#include <functional>
#include <vector>

class QPushButton;
class QTimer;

class TForm : public QMainWindow {
    Q_OBJECT
public:
    // Every window is a top-level window of its own: a window disabled below a dialog must
    // not take the dialog with it.
    TForm();

    // The area below the menu bar in which the controls are placed by position.
    QWidget *Client() const { return FClient; }

    // The window's caption, whole, as the program gives it and reads it back. The window
    // system gets it cut to kMaxTitle characters and "…" (a title past the X server's largest
    // request ends the connection, and the program with it), and with "[*]" shown as written
    // rather than taken as Qt's modified marker.
    void SetCaption(const QString &caption);
    const QString &Caption() const { return FCaption; }
    static constexpr int kMaxTitle = 300;

    // Enter outside a multi-line input presses the default button (a focused push button
    // takes Enter itself); Esc presses the first cancel button that is enabled and visible.
    // The default button looks like one.
    void SetDefaultButton(QPushButton *button);
    void AddCancelButton(QPushButton *button) { FCancel.push_back(button); }

    // The window's outer size in design units (Design.h), frame and caption bar included. Qt
    // sizes the inside, so the frame is taken off once it is known: at the first show, and
    // again when the window manager has put its frame around the window.
    void SetOuterSize(int width, int height);

    // Sizes the window by its client area in design units, the room below the menu bar (if any).
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    // A dialog frame: fixed size (the size set by SetClientSize or SetOuterSize, or the
    // current one), a close box but no minimise or maximise buttons. Call before the first show.
    void SetDialogFrame();
    // The size is fixed: a dialog frame, or a dialog that disables the window below it.
    bool HasFixedSize() const { return FFixedSize; }

    // The smallest outer size the window takes, in design units, frame included: every
    // control stays whole inside it. Never more than the screen's available area, and
    // reckoned again once the window manager's frame is known.
    void SetMinimumOuterSize(int width, int height);

    // Takes the activation and the keyboard focus back to this window, once the event in
    // progress is done (so it can be called from FormDeactivate). A hidden window stays hidden.
    void TakeFocus();

    // Placed at the centre of the screen by its outer size the first time it is shown (and
    // once more when the frame becomes known), never again.
    void SetCentreOnFirstShow(bool centre) { FCentre = centre; }

    // Keeps another window disabled while this one is visible. This window then stays above
    // that one (transient for it), has no taskbar entry of its own and keeps its size.
    void DisableWhileShown(QWidget *below);

    // Places the window above all windows of the desktop and shows it, without moving or
    // resizing it. A visible window stays visible (FormShow does not run again), so this is
    // safe to call from inside FormShow.
    void ShowTopmost();

    // Runs `step` through the guard once the window shows itself painted on the screen, with
    // the busy cursor up from now until the step has run: for work that keeps the program
    // busy for a while, so that the user sees it at work and not a black window. At once
    // where the window is already exposed or windows are not shown on a screen (offscreen);
    // otherwise after its first exposure. A window hidden before that drops the step.
    void WhenPainted(std::function<void()> step);

signals:
    void Closed();

protected:
    virtual void FormShow() {}
    // Runs when the window is asked to close. An exception stops the handler and keeps
    // the window open. A disabled window refuses to close and runs nothing.
    virtual void FormClose() {}
    // Each time the window's size is set or changed, the first time at its first show.
    virtual void FormResize() {}
    // Another window of the program became active (not a message box, and not another
    // program: those leave the window active as far as the program is concerned).
    virtual void FormDeactivate() {}

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QMargins FrameMargins() const;
    void FitToFrame();
    void SettleFrame();
    bool Stretched() const; // maximised, full screen or minimised
    int MenuHeight() const;
    void ApplyClientSize();
    // Sets the inside's size: fixed, or the window's size now.
    void SetInnerSize(QSize inner);
    void ApplyMinimum();
    void RunPaintedStep();

    QWidget *FClient;
    QPushButton *FDefault = nullptr;
    std::vector<QPushButton *> FCancel;
    QWidget *FBelow = nullptr;
    QSize FOuter;
    QSize FClientSize;
    QSize FMinOuter;
    bool FFixedSize = false;
    bool FCentre = false;
    bool FShownBefore = false;
    QObject *FWatched = nullptr; // the native window whose exposure is watched
    QTimer *FFrameTimer;         // asks for the frame for three seconds after the first show
    int FFrameChecks = 0;
    std::function<void()> FPaintedStep; // waiting for the window's first exposure
    QMargins FFitMargins;               // the frame the last fit reckoned with
    bool FFitPending = false;           // shown, and the window manager's frame not yet settled
    QString FCaption;
};

// Access keys (Alt and a letter) go to the enabled, visible button of the active window that
// carries the letter, before a menu title of that window with the same letter; a letter no
// button claims opens its menu as usual. F10 opens the window's first menu. Installed once for
// the application by the first window.
void InstallAccessKeys();

// The title the window system gets for a caption (see TForm::SetCaption).
QString WindowTitleFor(const QString &caption);

// One of the large windows the main window leads to. When it closes it shows FCaller
// again; a window that does more on closing overrides FormClose and calls ShowCaller.
class TCallerForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    QWidget *FCaller = nullptr;

protected:
    void FormClose() override { ShowCaller(); }
    void ShowCaller();
};

// Hides the caller, makes it the target's FCaller, and shows the target maximised.
void ShowFromCaller(QWidget *caller, TCallerForm *target);
