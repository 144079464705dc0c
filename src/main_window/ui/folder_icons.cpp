// Drawing the folder list's folder marks at whatever size they are shown.
#include "main_window/ui/folder_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Draws a folder mark from vector shapes each time an icon is asked for, so no size is stored.
// FolderIcon wraps one engine in a QIcon; pixmap() prepares a transparent surface and hands it to
// paint(), which does all the drawing. The open or closed shape is fixed at construction, and the
// QIcon::State passed in is ignored.
class FolderIconEngine final : public QIconEngine
{
public:
    explicit FolderIconEngine(bool open) : m_open(open) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Drawn on a 16-unit grid, scaled to the square given.
        const int side = qMin(rect.width(), rect.height());
        // An empty rectangle would give a scale of zero; leaving before save() keeps save and
        // restore paired.
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the square: a 20 by 16 rectangle gives side 16 and moves the drawing 2 to the
        // right.
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);
        const bool disabled = mode == QIcon::Disabled;
        const QColor outline = disabled ? QColor(0x90, 0x90, 0x90) : QColor(0x80, 0x60, 0x00);
        const QColor back = disabled ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xE8, 0xC0, 0x40);
        const QColor front = disabled ? QColor(0xDC, 0xDC, 0xDC) : QColor(0xF8, 0xDC, 0x70);
        // The pen scales with the grid: 1 pixel wide at side 16, 2 at side 32. Centred on half
        // units, a straight edge at 1.5 covers exactly 1 to 2.
        QPen pen(outline, 1.0);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);

        QPainterPath body;
        body.moveTo(1.5, 3.5);
        body.lineTo(6.0, 3.5);
        body.lineTo(7.5, 5.0);
        body.lineTo(14.5, 5.0);
        body.lineTo(14.5, 13.5);
        body.lineTo(1.5, 13.5);
        body.closeSubpath();
        painter->setBrush(back);
        painter->drawPath(body);

        QPainterPath flap;
        // The open flap leans right, baring the back at its left; the closed one stands upright,
        // leaving a strip above it.
        if (m_open) {
            flap.moveTo(1.5, 13.5);
            flap.lineTo(4.0, 7.5);
            flap.lineTo(15.5, 7.5);
            flap.lineTo(13.0, 13.5);
        } else {
            flap.moveTo(1.5, 13.5);
            flap.lineTo(1.5, 6.5);
            flap.lineTo(14.5, 6.5);
            flap.lineTo(14.5, 13.5);
        }
        flap.closeSubpath();
        painter->setBrush(front);
        painter->drawPath(flap);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, and paint() leaves the surroundings untouched.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32)};
    }

    QString key() const override { return u"vornel-folder-icon"_s; }
    QIconEngine *clone() const override { return new FolderIconEngine(m_open); }

private:
    bool m_open;
};

} // namespace

QIcon FolderIcon(bool open)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new FolderIconEngine(open));
}

} // namespace vornel
