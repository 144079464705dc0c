// The windows' command buttons.
#pragma once

#include <QRect>
#include <QString>

QT_BEGIN_NAMESPACE
class QPushButton;
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// A command button of the windows at its stated place, with its tooltip (none when empty).
// Enter presses it while it has the focus, as Space does.
QPushButton *MakeCommandButton(QWidget *parent, const QString &caption, const QRect &geometry,
                               const QString &tooltip = {});

} // namespace vornel
