#pragma once

#include <QIcon>

namespace vornel {

// The program's own icon, in every size the desktop asks for; used by both windows.
QIcon ProgramIcon();

// What the program sets up before its first window: its name, the window icon and the font
// substitutions. The program and its start-up benchmark share it.
void SetUpProgram();

} // namespace vornel
