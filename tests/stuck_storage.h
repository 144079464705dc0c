#pragma once

// A storage worker left stuck on a place, as one waiting in the kernel on a dead share: work
// asked for there is refused at once until it comes back.

#include "shared/storage_work.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

namespace vornel::test {

class StuckStorage
{
public:
    // Leaves a worker stuck on place; stuck() tells whether that took.
    StuckStorage(QObject *context, const QString &place) : m_place(place)
    {
        std::shared_future<void> released = m_release.get_future().share();
        auto abandoned = std::make_shared<bool>(false);
        RunOnStorage<int>(
            context, place,
            [released](const StorageTicket &) {
                released.wait();
                return 0;
            },
            [abandoned](StorageAnswer<int> answer) {
                *abandoned = answer.outcome == StorageOutcome::NotAnswering;
            },
            std::chrono::milliseconds(50));
        m_leftStuck = QTest::qWaitFor([abandoned] { return *abandoned; });
    }
    ~StuckStorage() { release(); }
    StuckStorage(const StuckStorage &) = delete;
    StuckStorage &operator=(const StuckStorage &) = delete;

    bool stuck() const { return m_leftStuck && StorageIsStuck(m_place); }
    // Lets the worker come back, and waits until the place takes work again.
    bool release()
    {
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
        return QTest::qWaitFor([this] { return !StorageIsStuck(m_place); });
    }

private:
    QString m_place;
    std::promise<void> m_release;
    bool m_leftStuck = false;
    bool m_released = false;
};

} // namespace vornel::test
