// The translations the program installs: Qt's own, and the program's for its command line.
#pragma once

#include <QLocale>

namespace vornel {

// Loads Qt's own texts (the standard context menus and buttons) in the language of locale from
// Qt's translations folder and installs them, in place of those installed before. False when
// Qt has no translation for it; its texts then stay in English.
bool InstallQtTranslation(const QLocale &locale);

// Loads the program's own texts of the command line (its usage, version and errors) in the
// language of locale, built into the program, and installs them. False when there is no
// translation for it; the texts then stay in English. Needs an application object, of any
// kind.
bool InstallCommandLineTranslation(const QLocale &locale);

} // namespace vornel
