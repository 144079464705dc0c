#pragma once

#include <QIcon>

namespace vornel {

// The program's own icon, in every size the desktop asks for; used by both windows.
QIcon ProgramIcon();

} // namespace vornel
