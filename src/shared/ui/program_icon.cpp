#include "shared/ui/program_icon.h"

#include "shared/ui/toolkit.h"

#include <QApplication>

// The resource lives in a static library; naming it here keeps the linker from dropping it.
static void InitIconResource()
{
    Q_INIT_RESOURCE(icons);
}

using namespace Qt::StringLiterals;

namespace vornel {

QIcon ProgramIcon()
{
    // Each size is decoded as it is added, so the icon is made once and shared by every
    // window. It lives to the end of the process: its pixmaps must not outlive the application
    // object, and a static's destructor would run after it.
    static const QIcon *const icon = [] {
        InitIconResource();
        auto *made = new QIcon;
        for (const int size : {16, 32, 48, 64, 128, 256})
            made->addFile(QStringLiteral(":/icons/vornel-%1.png").arg(size), QSize(size, size));
        return made;
    }();
    return *icon;
}

void SetUpProgram()
{
    QApplication::setApplicationName(u"vornel"_s);
    QApplication::setWindowIcon(ProgramIcon());
    InstallFontSubstitutions();
}

} // namespace vornel
