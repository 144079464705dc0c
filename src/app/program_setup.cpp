// The program's set-up before its first window, shared by the program, its tests and its
// start-up benchmark.
#include "app/program_setup.h"

#include "app/translations.h"
#include "shared/app_info.h"
#include "shared/ui/fonts.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vornel {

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
