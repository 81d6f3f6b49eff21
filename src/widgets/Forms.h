#pragma once

// The base of every window: created once, shown and hidden, never destroyed before the
// program ends. Its handlers run through the error guard.

#include <QMainWindow>

#include <vector>

class QPushButton;

class TForm : public QMainWindow {
    Q_OBJECT
public:
    // Every window is a top-level window of its own: a window disabled below a dialog must
    // not take the dialog with it.
    TForm();

    // The area below the menu bar in which the controls are placed by position.
    QWidget *Client() const { return FClient; }

    // Enter outside a multi-line input presses the default button (a focused push button
    // takes Enter itself); Esc presses the first cancel button that is enabled and visible.
    void SetDefaultButton(QPushButton *button) { FDefault = button; }
    void AddCancelButton(QPushButton *button) { FCancel.push_back(button); }

    // The window's outer size, frame and caption bar included. Qt sizes the inside, so the
    // frame is taken off once it is known, when the window is first shown.
    void SetOuterSize(int width, int height);

    // Placed at the centre of the screen the first time it is shown, never again.
    void SetCentreOnFirstShow(bool centre) { FCentre = centre; }

    // Keeps another window disabled while this one is visible.
    void DisableWhileShown(QWidget *below) { FBelow = below; }

    // Places the window above all windows of the desktop and shows it, without moving or
    // resizing it.
    void ShowTopmost();

signals:
    void Closed();

protected:
    virtual void FormShow() {}
    // Runs when the window is asked to close. An exception stops the handler and keeps
    // the window open.
    virtual void FormClose() {}

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *FClient;
    QPushButton *FDefault = nullptr;
    std::vector<QPushButton *> FCancel;
    QWidget *FBelow = nullptr;
    QSize FOuter;
    bool FCentre = false;
    bool FShownBefore = false;
};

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
