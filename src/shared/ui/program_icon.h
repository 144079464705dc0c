#pragma once

#include <QIcon>
#include <QLocale>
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

// Loads Qt's own texts (the standard context menus and buttons) in the language of locale from
// Qt's translations folder and installs them, in place of those installed before. False when
// Qt has no translation for it; its texts then stay in English.
bool InstallQtTranslation(const QLocale &locale);

// What the program sets up before its first window: its name, the desktop entry it belongs to,
// the window icon, the font substitutions and Qt's translation for the user's locale. The
// program and its start-up benchmark share it.
void SetUpProgram();

} // namespace vornel
