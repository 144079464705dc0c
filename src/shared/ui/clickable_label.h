// A label that acts like a link, by mouse and by keyboard.
#pragma once

#include "shared/ui/held_keys.h"

#include <QLabel>

namespace vornel {

// A label that acts like a link: a left click released inside it, or Space, Enter or Return
// while it has the focus, emits clicked(). It takes the focus with Tab and is underlined while
// it has it, so that a keyboard user can find it and press it.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableLabel(const QString &text = {}, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setUnderlined(bool underlined);

    HeldKeys m_held; // a key held down presses the label once
};

} // namespace vornel
