#include "widgets/Forms.h"

#include "widgets/ErrorBox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

TForm::TForm() : QMainWindow(nullptr), FClient(new QWidget(this))
{
    setCentralWidget(FClient);
}

void TForm::SetOuterSize(int width, int height)
{
    FOuter = QSize(width, height);
    resize(FOuter - (frameGeometry().size() - size()));
}

void TForm::ShowTopmost()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const QRect frame = geometry();
        // Changing the flags hides the window; its place is kept.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (FShownBefore)
            setGeometry(frame);
    }
    show();
    raise();
    activateWindow();
}

void TForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (FOuter.isValid() && !FShownBefore)
        resize(FOuter - (frameGeometry().size() - size()));
    if (FCentre && !FShownBefore && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (const QScreen *s = screen()) {
            const QRect area = s->geometry();
            const QSize outer = frameGeometry().size();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
    }
    FShownBefore = true;
    if (FBelow)
        FBelow->setEnabled(false);
    HandlerGuard([this] { FormShow(); });
}

void TForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && FBelow)
        FBelow->setEnabled(true);
}

void TForm::closeEvent(QCloseEvent *event)
{
    try {
        FormClose();
    } catch (...) {
        event->ignore();
        ShowCurrentException();
        return;
    }
    event->accept();
    emit Closed();
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (mods == Qt::NoModifier && enter) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
            focused->click();
            return;
        }
        if (FDefault && FDefault->isEnabled() && FDefault->isVisible()) {
            FDefault->click();
            return;
        }
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        for (QPushButton *b : FCancel) {
            if (b->isEnabled() && b->isVisible()) {
                b->click();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TCallerForm::ShowCaller()
{
    if (FCaller)
        FCaller->show();
}

void ShowFromCaller(QWidget *caller, TCallerForm *target)
{
    caller->hide();
    target->FCaller = caller;
    target->setWindowState((target->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    target->show();
}
