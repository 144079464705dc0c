// Work a window leaves until after its first frame is painted.
#pragma once

#include <QWidget>

#include <functional>

namespace vornel {

// Runs `action` once, right after `window` has painted its first frame (children included),
// for work that frame does not show: the user sees the window without waiting for it. The
// action is dropped with the window; a window that is never painted never runs it.
void AfterFirstFrame(QWidget *window, std::function<void()> action);

} // namespace vornel
