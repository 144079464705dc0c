// The link-like label's clicks, keys and focus mark.
#include "shared/ui/clickable_label.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vornel {

ClickableLabel::ClickableLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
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
    const bool pressKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
    if (pressKey && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Once for a key held down, as for a button.
        if (!m_held.isRepeat(*event))
            emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::keyReleaseEvent(QKeyEvent *event)
{
    m_held.released(*event);
    QLabel::keyReleaseEvent(event);
}

void ClickableLabel::focusInEvent(QFocusEvent *event)
{
    setUnderlined(true);
    QLabel::focusInEvent(event);
}

void ClickableLabel::focusOutEvent(QFocusEvent *event)
{
    setUnderlined(false);
    QLabel::focusOutEvent(event);
}

// Like a link; a frame would take room from the text, which fills its label to the pixel.
void ClickableLabel::setUnderlined(bool underlined)
{
    QFont shown = font();
    shown.setUnderline(underlined);
    setFont(shown);
}

} // namespace vornel
