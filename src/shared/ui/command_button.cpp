// The command buttons both windows make.
#include "shared/ui/command_button.h"

#include <QPushButton>

namespace vornel {

QPushButton *MakeCommandButton(QWidget *parent, const QString &caption, const QRect &geometry,
                               const QString &tooltip)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    // Qt turns this on by itself only for buttons inside a dialog; without it, Enter would not
    // press a focused button in other windows.
    button->setAutoDefault(true);
    return button;
}

} // namespace vornel
