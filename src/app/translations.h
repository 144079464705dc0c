#pragma once

#include <QLocale>

namespace vornel {

// Loads Qt's own texts (the standard context menus and buttons) in the language of locale from
// Qt's translations folder and installs them, in place of those installed before. False when
// Qt has no translation for it; its texts then stay in English.
bool InstallQtTranslation(const QLocale &locale);

} // namespace vornel
