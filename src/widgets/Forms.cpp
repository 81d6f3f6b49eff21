#include "widgets/Forms.h"

#include "widgets/Design.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

TForm::TForm() : QMainWindow(nullptr), FClient(new QWidget(this)), FFrameTimer(new QTimer(this))
{
    setCentralWidget(FClient);
    InstallAccessKeys();
    FFrameTimer->setObjectName(QStringLiteral("frameTimer"));
    FFrameTimer->setInterval(50);
    connect(FFrameTimer, &QTimer::timeout, this, [this] {
        SettleFrame();
        // 3 s after the show once a frame was seen; on a busy desktop the window manager may
        // frame the window later than that, so an unframed window keeps asking for 15 s.
        ++FFrameChecks;
        if ((FFrameChecks >= 60 && !FFitMargins.isNull()) || FFrameChecks >= 300) {
            FFrameTimer->stop();
            // Not fitted yet (shown maximised, say): the next move or resize does it.
            if (!FFitMargins.isNull())
                FFitPending = false;
        }
    });
}

void TForm::SetDefaultButton(QPushButton *button)
{
    FDefault = button;
    if (button)
        button->setDefault(true);
}

void TForm::SetOuterSize(int width, int height)
{
    FOuter = TDesign::Of(this).Size(QSize(width, height));
    SetInnerSize(FOuter - (frameGeometry().size() - size()));
}

void TForm::SetInnerSize(QSize inner)
{
    // A fixed size is set as such: resize would keep the old one.
    if (FFixedSize)
        setFixedSize(inner);
    else
        resize(inner);
}

void TForm::SetMinimumOuterSize(int width, int height)
{
    FMinOuter = TDesign::Of(this).Size(QSize(width, height));
    ApplyMinimum();
}

void TForm::ApplyMinimum()
{
    if (!FMinOuter.isValid() || FFixedSize)
        return;
    // Qt and the window manager bound the inside; the frame is taken off once it is known.
    const QMargins m = FrameMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    QSize inner = FMinOuter - frame;
    if (const QScreen *s = screen())
        inner = inner.boundedTo(s->availableGeometry().size() - frame);
    if (inner != minimumSize())
        setMinimumSize(inner);
}

int TForm::MenuHeight() const
{
    const QWidget *menu = menuWidget();
    return menu && !menu->isHidden() ? menu->sizeHint().height() : 0;
}

void TForm::ApplyClientSize()
{
    SetInnerSize(QSize(FClientSize.width(), FClientSize.height() + MenuHeight()));
}

void TForm::SetClientSize(int width, int height)
{
    FClientSize = TDesign::Of(this).Size(QSize(width, height));
    ApplyClientSize();
}

int TForm::ClientWidth() const
{
    return width();
}

int TForm::ClientHeight() const
{
    return height() - MenuHeight();
}

void TForm::SetDialogFrame()
{
    Qt::WindowFlags flags = windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowType_Mask);
    // Only the close box: the fixed size takes the maximise box away, and the button hints
    // reach the window manager as Motif hints that offer neither minimising nor maximising.
    flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    FFixedSize = true;
    setFixedSize(size());
}

void TForm::TakeFocus()
{
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        raise();
        activateWindow();
    });
}

void TForm::DisableWhileShown(QWidget *below)
{
    FBelow = below;
    if (!below)
        return;
    // A dialog of the window below: the window manager keeps it above that window and
    // gives it no taskbar entry.
    if ((windowFlags() & Qt::WindowType_Mask) != Qt::Dialog) {
        const Qt::WindowFlags flags = windowFlags();
        setWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Dialog);
    }
    // Its controls are placed for its one size; the size hints tell the window manager, so
    // that neither the user nor another program resizes it.
    if (!FFixedSize) {
        FFixedSize = true;
        setFixedSize(size());
    }
}

void TForm::ShowTopmost()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const Qt::WindowFlags flags = windowFlags() | Qt::WindowStaysOnTopHint;
        if (isVisible() && windowHandle()) {
            // setWindowFlags would hide the window and show it again; tell the window
            // system directly and the widget without it.
            overrideWindowFlags(flags);
            windowHandle()->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
    show();
    raise();
    activateWindow();
}

QMargins TForm::FrameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void TForm::FitToFrame()
{
    if (!FOuter.isValid() && !FCentre)
        return; // the window manager places it and Qt sizes it
    const QMargins m = FrameMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    ApplyMinimum();
    const QSize inner = FOuter.isValid() ? FOuter - frame : size();
    if (FFixedSize)
        setFixedSize(inner);
    if (!FCentre) {
        resize(inner);
        return;
    }
    QPoint framePos = frameGeometry().topLeft();
    if (const QScreen *s = screen()) {
        const QRect area = s->geometry();
        const QSize outer = inner + frame;
        framePos = QPoint(area.x() + (area.width() - outer.width()) / 2,
                          area.y() + (area.height() - outer.height()) / 2);
    }
    // For a window, setGeometry places the inside; the frame goes around it.
    setGeometry(QRect(framePos + QPoint(m.left(), m.top()), inner));
}

void TForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // The window manager frames the window without moving or resizing its inside; the
    // first sign of the frame is the window's exposure.
    if (QWindow *handle = windowHandle(); handle && handle != FWatched) {
        handle->installEventFilter(this);
        FWatched = handle;
    }
    ApplyMinimum(); // on the screen it is shown on
    if (!FShownBefore) {
        // The frame is known only once the window manager has framed the window; until
        // then the outer size and the centre are reckoned without it, and again with it
        // when it comes (first exposure, moveEvent, resizeEvent). A window shown maximised
        // gets its size when it is first restored.
        FFitPending = true;
        if (!Stretched())
            FitToFrame();
        // Some window managers frame the window after its first exposure, and Qt hears of
        // the frame without an event: ask again for a while.
        FFrameChecks = 0;
        FFrameTimer->start();
    }
    FShownBefore = true;
    if (FBelow) {
        FBelow->setEnabled(false);
        if (QWindow *own = windowHandle(); own && FBelow->window()->windowHandle())
            own->setTransientParent(FBelow->window()->windowHandle());
    }
    HandlerGuard([this] { FormShow(); });
}

bool TForm::Stretched() const
{
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

void TForm::SettleFrame()
{
    if (!FFitPending || !isVisible() || Stretched())
        return;
    // Fitted again whenever the frame turns out other than the last fit assumed: a window
    // manager may report a frame in steps. The user's own resizing leaves the frame alone.
    const QMargins m = FrameMargins();
    if (m.isNull() || m == FFitMargins)
        return;
    FFitMargins = m;
    FitToFrame();
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWatched && event->type() == QEvent::Expose) {
        SettleFrame();
        // Qt paints the exposed window right after this filter; the step runs after that.
        if (FPaintedStep && static_cast<QWindow *>(watched)->isExposed())
            QTimer::singleShot(0, this, [this] { RunPaintedStep(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm::WhenPainted(std::function<void()> step)
{
    if (FPaintedStep)
        QGuiApplication::restoreOverrideCursor(); // the step it replaces never ran
    FPaintedStep = std::move(step);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QWindow *handle = windowHandle();
    const QString platform = QGuiApplication::platformName();
    if ((handle && handle->isExposed()) || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal")) {
        RunPaintedStep();
        return;
    }
    QGuiApplication::sync(); // the cursor shows now, not when the event loop next runs
}

void TForm::RunPaintedStep()
{
    if (!FPaintedStep)
        return;
    const std::function<void()> step = std::move(FPaintedStep);
    FPaintedStep = nullptr;
    HandlerGuard([&step] {
        // Put back before the error box shows, should the step fail.
        struct Restore {
            ~Restore() { QGuiApplication::restoreOverrideCursor(); }
        } restore;
        QGuiApplication::sync(); // what was painted is on the screen before the work begins
        step();
    });
}

void TForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    ApplyMinimum();
    SettleFrame();
}

void TForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (FPaintedStep) {
        FPaintedStep = nullptr;
        QGuiApplication::restoreOverrideCursor();
    }
    if (!event->spontaneous() && FBelow)
        FBelow->setEnabled(true);
}

void TForm::closeEvent(QCloseEvent *event)
{
    // Disabled below a dialog: closing it now would run its close handler under the dialog.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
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

void TForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ApplyMinimum();
    SettleFrame();
    HandlerGuard([this] { FormResize(); });
}

void TForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // By the time the old window hears of it, the new one is the active window.
    auto *now = qobject_cast<TForm *>(QApplication::activeWindow());
    if (now && now != this)
        HandlerGuard([this] { FormDeactivate(); });
}

namespace {

// The letter of an Alt+letter key, or none.
bool isAccessKey(const QKeyEvent *event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::AltModifier && event->key() >= Qt::Key_Space && event->key() <= Qt::Key_ydiaeresis;
}

// The button of the widget's window that claims the key: enabled, visible, the key its
// caption's access key. The first one in the window's order of creation.
QAbstractButton *claimingButton(QObject *receiver, const QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || !isAccessKey(event))
        return nullptr;
    auto *form = qobject_cast<TForm *>(widget->window());
    if (!form)
        return nullptr;
    const QKeySequence key(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(event->key())));
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->isEnabled() && b->window() == form && !b->text().isEmpty() &&
            QKeySequence::mnemonic(b->text()) == key)
            return b;
    }
    return nullptr;
}

QMenuBar *menuOf(QObject *receiver)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    auto *form = widget ? qobject_cast<TForm *>(widget->window()) : nullptr;
    auto *bar = form ? qobject_cast<QMenuBar *>(form->menuWidget()) : nullptr;
    return bar && bar->isVisible() && bar->isEnabled() ? bar : nullptr;
}

class AccessKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_F10 &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (QMenuBar *bar = menuOf(watched)) {
                for (QAction *a : bar->actions()) {
                    if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                        bar->setActiveAction(a);
                        return true;
                    }
                }
            }
            return false;
        }
        QAbstractButton *button = claimingButton(watched, key);
        if (!button)
            return false;
        // Taking the override keeps every shortcut of the window (a menu title's, too) from
        // the key; the key press that follows presses the button.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

} // namespace

void InstallAccessKeys()
{
    static AccessKeys *keys = nullptr;
    if (keys || !qApp)
        return;
    keys = new AccessKeys(qApp);
    qApp->installEventFilter(keys);
}

QString WindowTitleFor(const QString &caption)
{
    QString title = caption;
    if (title.size() > TForm::kMaxTitle) {
        qsizetype cut = TForm::kMaxTitle;
        if (title[cut].isLowSurrogate() && title[cut - 1].isHighSurrogate())
            --cut; // a character is never split
        title.truncate(cut);
        title += QChar(0x2026);
    }
    // Qt shows "[*][*]" as "[*]" and takes a single "[*]" as the place of its marker.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

void TForm::SetCaption(const QString &caption)
{
    FCaption = caption;
    setWindowTitle(WindowTitleFor(caption));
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
