#pragma once

#include <QIcon>

namespace vornel {

// The program's icon, used by both windows: the icon theme's, by the desktop entry's id, when
// the desktop's theme has it (so the windows show what the launcher shows), else the built-in
// one in every size the desktop asks for.
QIcon ProgramIcon();

} // namespace vornel
