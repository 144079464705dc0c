// Ending a start-up benchmark at the window's first frame.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Ends the process once the watched window has painted its first frame, so a start-up
// measurement stops at the moment the user would see the window: what the program does after
// that frame, and its teardown, are no part of it. With an action set, the action runs at that
// moment instead and is left to end the process.
class QuitWhenPainted : public QObject
{
public:
    using QObject::QObject;

    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // Ends the process at once, its output written: a benchmark's end, which no teardown of
    // the window adds to.
    [[noreturn]] static void EndProcess()
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // After the paint: the children paint in the same pass.
            QTimer::singleShot(0, this, [this] {
                if (m_action)
                    m_action();
                else
                    EndProcess();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
    std::function<void()> m_action;
};
