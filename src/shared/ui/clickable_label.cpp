#include "shared/ui/clickable_label.h"

#include "shared/ui/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vornel {

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    MakeLabelPressable(this);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Released outside, the press was taken back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent *event)
{
    if (IsPressKey(event)) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace vornel
