// Twips to pixels for the layouts, and keeping a window whole on its screen.
#include "shared/ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vornel {

namespace {

// Keeps a window at its stated place, or as near it as the screen allows, as the window
// manager frames it.
class WindowPlacer : public QObject
{
public:
    WindowPlacer(QWidget *window, QPoint stated) : QObject(window), m_stated(stated)
    {
        window->installEventFilter(this);
        place(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            place(window);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (window->isVisible() && frameMargins(window) != m_margins)
                place(window);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QMargins frameMargins(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                        frame.right() - inside.right(), frame.bottom() - inside.bottom());
    }

    void place(QWidget *window)
    {
        // Until the user moves it, the window is measured from its stated place.
        const QPoint from = window->pos() == m_placed ? m_stated : window->pos();
        m_margins = frameMargins(window);
        const QRect frame(from, window->size().grownBy(m_margins));
        QScreen *screen = QGuiApplication::screenAt(from);
        if (!screen)
            screen = window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        m_placed = screen ? FitOnScreen(frame, screen->availableGeometry()) : from;
        if (window->pos() != m_placed)
            window->move(m_placed);
    }

    QPoint m_stated;
    QPoint m_placed;
    QMargins m_margins;
};

} // namespace

QPoint FitOnScreen(const QRect &frame, const QRect &available)
{
    // Right and bottom first, so that a frame larger than the area ends on its top-left.
    const int x = std::max(std::min(frame.x(), available.x() + available.width() - frame.width()),
                           available.x());
    const int y = std::max(std::min(frame.y(), available.y() + available.height() - frame.height()),
                           available.y());
    return QPoint(x, y);
}

void PlaceWindow(QWidget *window, QPoint stated)
{
    new WindowPlacer(window, stated);
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

} // namespace vornel
