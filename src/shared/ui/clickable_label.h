#pragma once

#include <QLabel>

namespace vornel {

// A label that acts like a link: a left click released inside it, or a press key while it has
// the focus, emits clicked(). It takes the focus with Tab (see MakeLabelPressable).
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
};

} // namespace vornel
