#pragma once

// The general error box and the guard every handler runs through: an exception ends the
// handler at the failing step, is shown in the box, and never reaches Qt's event loop.

#include <QObject>
#include <QString>

#include <exception>
#include <string>
#include <utility>

// The application's title as the program derives it from an executable's file name: the
// name without its folder, cut at its first ".", every character after the first in lower
// case ("MERKWERK.EXE" gives "Merkwerk").
QString TitleFromExeName(const std::string &fileName);
// TitleFromExeName of the running executable. The program never sets a title of its own.
QString ApplicationTitle();

// The box's text: the message followed by "." unless its last byte is "." or below it in
// byte order (")" and "!" stay as they are). An empty message stays empty.
std::string ErrorBoxText(const std::string &message);

// Shows the general error box for a message in UTF-8 (stop icon, one "OK" button).
void ShowErrorBox(const std::string &message);
// Shows the box for whatever is in flight; called only from a catch block.
void ShowCurrentException() noexcept;

// Runs a handler; an exception stops it where it was raised and goes to the error box.
// What the handler changed before that stays changed.
template <typename F> void HandlerGuard(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ShowCurrentException();
    }
}

// Connects a signal to a handler that runs through the guard. The handler takes no
// arguments; signals with arguments (private signals included) drop them.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { HandlerGuard([&] { (receiver->*handler)(); }); });
}

template <typename Sender, typename Signal, typename F>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, QObject *context, F handler)
{
    return QObject::connect(sender, signal, context, [handler] { HandlerGuard(handler); });
}
