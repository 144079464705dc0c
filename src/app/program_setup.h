// The program's set-up before its first window.
#pragma once

namespace vornel {

// What the program sets up before its first window: its name, the desktop entry it belongs to,
// the window icon, the font substitutions and Qt's translation for the user's locale. The
// program and its start-up benchmark share it.
void SetUpProgram();

} // namespace vornel
