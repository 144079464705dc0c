// The guard around the windows' event handlers, which lets no exception reach the event loop.
#pragma once

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Runs an event handler so that nothing it throws reaches the event loop, which allows no
// exception through: a PlatformError shows its reason, anything else a general application
// error, each in a box owned by `owner`.
void Run(QWidget *owner, const std::function<void()> &handler);
QString ApplicationErrorMessage();

template <typename Window> void Run(Window *window, void (Window::*handler)())
{
    Run(window, [window, handler] { (window->*handler)(); });
}

} // namespace vornel
