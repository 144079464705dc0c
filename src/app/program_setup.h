// The program's set-up before its first window.
#pragma once

namespace vornel {

// What the program sets up before its first window: its name, the desktop entry it belongs to,
// the window icon, the font substitutions and Qt's translation for the user's locale. The
// program and its start-up benchmark share it.
void SetUpProgram();

// Begins reading the system's font configuration on a thread of its own, so that it is read
// while the application object connects to the display: the window's first text waited some
// 5 ms for it. Nothing is begun for a platform without a display. Called before the
// application object is made; SetUpProgram waits for the reading to end before the first font
// is asked for.
void BeginReadingFontConfiguration();

} // namespace vornel
