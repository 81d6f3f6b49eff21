#pragma once

// A control read through its accessible interface, as assistive technology reads it. (Offscreen
// no event reaches anyone; what the bus carries is tested by tests/program/a11y_walk.)

#include <QAccessible>
#include <QObject>
#include <QString>

inline QString Accessible(QObject *object, QAccessible::Text what)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(what) : QString();
}

inline QAccessible::Role AccessibleRole(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->role() : QAccessible::NoRole;
}
