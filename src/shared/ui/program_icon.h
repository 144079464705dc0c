// The program's icon for both windows, and showing a window with it after its first frame.
#pragma once

#include <QIcon>
#include <QWidget>

namespace vornel {

// The program's icon, used by both windows: the icon theme's, by the desktop entry's id, when
// the desktop's theme has it (so the windows show what the launcher shows), else the built-in
// one in every size the desktop asks for. Making it costs nothing: the theme is searched, and
// each size decoded, when the icon is first drawn or measured.
QIcon ProgramIcon();

// Shows a top-level window whose icon reaches the window system only once the window's first
// frame is painted, so the user does not wait for every size of the icon to be drawn before
// seeing the window. The window keeps its icon, and the application its own, as set before.
void ShowWithIconAfterFirstFrame(QWidget &window);

} // namespace vornel
