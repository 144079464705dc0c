// Watching a window for its first painted frame and running what waits for it.
#include "shared/ui/first_frame.h"

#include <QEvent>
#include <QTimer>

namespace vornel {

namespace {

// Lives as the window's child, so it goes with the window; ends itself once it has run.
class FirstFrameWatch final : public QObject
{
public:
    FirstFrameWatch(QWidget *window, std::function<void()> action)
        : QObject(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            watched->removeEventFilter(this);
            // The window's children paint in the same pass as the window, after this event.
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> action = std::move(m_action);
                deleteLater();
                action();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
    bool m_painted = false;
};

} // namespace

void AfterFirstFrame(QWidget *window, std::function<void()> action)
{
    new FirstFrameWatch(window, std::move(action));
}

} // namespace vornel
