#include "shared/program_icon.h"

// The resource lives in a static library; naming it here keeps the linker from dropping it.
static void InitIconResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace vornel {

QIcon ProgramIcon()
{
    static const bool registered = (InitIconResource(), true);
    Q_UNUSED(registered);
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vornel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace vornel
