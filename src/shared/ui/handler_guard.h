// The guard around the windows' event handlers, which lets no exception reach the event loop.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Runs an event handler so that nothing it throws reaches the event loop, which allows no
// exception through: a PlatformError shows its reason, anything else a general application
// error, each in a box owned by `owner`.
void Run(QWidget *owner, const std::function<void()> &handler);

template <typename Window> void Run(Window *window, void (Window::*handler)())
{
    Run(window, [window, handler] { (window->*handler)(); });
}

// Connects `signal` to a handler of `window`, run under the guard. The handler takes the
// signal's first arguments (any more, such as a button's checked state, are dropped); the
// connection ends with the window.
template <typename Sender, typename Signal, typename Window, typename... Args>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Window *window,
                                       void (Window::*handler)(Args...))
{
    return QObject::connect(sender, signal, window,
                            [window, handler](const std::decay_t<Args> &...args) {
                                Run(window, [&] { (window->*handler)(args...); });
                            });
}

} // namespace vornel
