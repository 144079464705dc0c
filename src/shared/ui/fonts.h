// The fonts the windows name, and the installed families that stand in for them.
#pragma once

#include <QFont>
#include <QString>

namespace vornel {

// The fonts the windows name, mapped to fonts a Linux desktop has. Call once at start-up.
void InstallFontSubstitutions();
QFont ToolkitFont(const QString &face, qreal points, bool bold = false);

} // namespace vornel
