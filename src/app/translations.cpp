// Loading the translations the program installs into its application object: Qt's own, and
// the program's own for its command line.
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace vornel {

bool InstallQtTranslation(const QLocale &locale)
{
    // Lives to the end of the process, like the application's other translators.
    static QTranslator *const translator = new QTranslator;
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(locale, u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator);
}

bool InstallCommandLineTranslation(const QLocale &locale)
{
    static QTranslator *const translator = new QTranslator;
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(locale, u"vornel"_s, u"_"_s, u":/i18n"_s))
        return false;
    return QCoreApplication::installTranslator(translator);
}

} // namespace vornel
