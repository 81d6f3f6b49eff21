#include "widgets/Accessible.h"

#include "widgets/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include <algorithm>

namespace {

// A status panel: its fixed name (the panel's accessible name), its text as the text a screen
// reader reads; a change of the text sends nothing, so a clock ticking in it stays quiet.
class PanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PanelAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return whole();
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface: the whole text, read only, nothing selected.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString all = whole();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(whole().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    // The panel's whole text, never the elided one it shows.
    QString whole() const { return static_cast<const TStatusPanel *>(widget())->Whole(); }
};

// A list box as Qt tells it, and the label whose buddy it is: Qt's interface for item views
// names no label. Everything else is Qt's own interface, which this one wraps.
class ListBoxAccessible : public QAccessibleInterface {
public:
    ListBoxAccessible(QWidget *view, QAccessibleInterface *qt) : FView(view), FQt(qt) {}
    ~ListBoxAccessible() override
    {
        // Qt's interface stays in Qt's cache under an id of its own; it goes with this one.
        if (const QAccessible::Id id = QAccessible::uniqueId(FQt))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return FView && FQt->isValid(); }
    QObject *object() const override { return FView; }
    QWindow *window() const override { return FQt->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> found = FQt->relations(match);
        if (!(match & QAccessible::Label) || !FView || !FView->parentWidget())
            return found;
        for (QLabel *label : FView->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() != FView)
                continue;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label))
                found.append({iface, QAccessible::Label});
        }
        return found;
    }
    QAccessibleInterface *focusChild() const override { return FQt->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return FQt->childAt(x, y); }
    QAccessibleInterface *parent() const override { return FQt->parent(); }
    QAccessibleInterface *child(int index) const override { return FQt->child(index); }
    int childCount() const override { return FQt->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return FQt->indexOfChild(child); }
    QString text(QAccessible::Text t) const override
    {
        if (FView && t == QAccessible::Description)
            return FView->accessibleDescription();
        return FQt->text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override { FQt->setText(t, text); }
    QRect rect() const override { return FQt->rect(); }
    QAccessible::Role role() const override { return FQt->role(); }
    QAccessible::State state() const override { return FQt->state(); }
    void *interface_cast(QAccessible::InterfaceType t) override { return FQt->interface_cast(t); }
    void virtual_hook(int id, void *data) override { FQt->virtual_hook(id, data); }

private:
    QPointer<QWidget> FView;
    QAccessibleInterface *FQt;
};

// While set, the factory leaves a list box to Qt, so that Qt's own interface can be had.
bool gAskingQt = false;

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("TNotice"))
        return new QAccessibleWidget(w, QAccessible::Notification);
    if (className == QLatin1String("TShape"))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (className == QLatin1String("TStatusPanel"))
        return new PanelAccessible(w);
    if (className == QLatin1String("TListBox") && !gAskingQt) {
        gAskingQt = true;
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
        gAskingQt = false;
        return qt ? new ListBoxAccessible(w, qt) : nullptr;
    }
    return nullptr;
}

// The control that tells a text now, and its own description.
struct TToldControl {
    QPointer<QWidget> widget;
    QString own;
};
TToldControl gTold;

void giveBack()
{
    if (gTold.widget)
        gTold.widget->setAccessibleDescription(gTold.own);
    gTold = {};
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

TNotice::TNotice(QWidget *window) : QWidget(window)
{
    InstallAccessibleInterfaces();
    setObjectName(QStringLiteral("Notice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TNotice::Show(const QString &text)
{
    // A notification is spoken as it is shown.
    hide();
    setAccessibleName(text);
    show();
}

void Notify(QWidget *window, const QString &text)
{
    QWidget *top = window->window();
    auto *notice = top->findChild<TNotice *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new TNotice(top);
    notice->Show(text);
}

void Tell(QWidget *window, const QString &text)
{
    Notify(window, text);
    QWidget *focused = window->window()->focusWidget();
    if (!focused)
        return;
    if (gTold.widget != focused) {
        giveBack();
        gTold = {focused, focused->accessibleDescription()};
        static const bool watching = [] {
            QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *old, QWidget *) {
                if (old && old == gTold.widget)
                    giveBack();
            });
            return true;
        }();
        Q_UNUSED(watching);
    }
    // A screen reader speaks a description when it changes: the same text told twice is
    // cleared first, so that it is spoken again.
    if (focused->accessibleDescription() == text)
        focused->setAccessibleDescription(QString());
    focused->setAccessibleDescription(text);
}
