#include "shared/ui/program_icon.h"

#include "shared/app_info.h"
#include "shared/ui/toolkit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

// The resource lives in a static library; naming it here keeps the linker from dropping it.
static void InitIconResource()
{
    Q_INIT_RESOURCE(icons);
}

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QIcon BuiltInIcon()
{
    InitIconResource();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vornel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

QIcon ProgramIcon()
{
    // Each size is decoded as it is added, so the icon is made once and shared by every
    // window. It lives to the end of the process: its pixmaps must not outlive the application
    // object, and a static's destructor would run after it.
    static const QIcon *const icon =
        new QIcon(QIcon::fromTheme(AppInfo::DesktopFileId(), BuiltInIcon()));
    return *icon;
}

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

void SetUpProgram()
{
    QApplication::setApplicationName(u"vornel"_s);
    // A Wayland compositor matches the windows to the desktop entry, and so to its name and
    // icon, by this id.
    QGuiApplication::setDesktopFileName(AppInfo::DesktopFileId());
    InstallQtTranslation(QLocale());
    QApplication::setWindowIcon(ProgramIcon());
    InstallFontSubstitutions();
}

} // namespace vornel
