// The storage workers and the places they were left stuck on.
#include "shared/storage_work.h"

#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace vornel::storage_detail {

namespace {

std::mutex &RegistryLock()
{
    static std::mutex lock;
    return lock;
}

// The places a worker was left stuck on, and how many are still there.
QHash<QString, int> &StuckPlaces()
{
    static QHash<QString, int> places;
    return places;
}

} // namespace

QThreadPool *Workers()
{
    // Never destroyed: QThreadPool's destructor waits for its threads.
    static QThreadPool *const pool = [] {
        auto *workers = new QThreadPool;
        // Many, so that a few stuck on dead mounts never hold up work on the others; idle ones
        // go after the default expiry.
        workers->setMaxThreadCount(64);
        return workers;
    }();
    return pool;
}

bool Admit(const std::shared_ptr<StorageRequestState> &state)
{
    const std::lock_guard lock(RegistryLock());
    return !StuckPlaces().contains(state->place);
}

void WorkerEnded(const std::shared_ptr<StorageRequestState> &state)
{
    const std::lock_guard lock(RegistryLock());
    state->finished = true;
    if (!state->leftStuck)
        return;
    QHash<QString, int> &places = StuckPlaces();
    if (--places[state->place] <= 0)
        places.remove(state->place);
}

void Abandon(const std::shared_ptr<StorageRequestState> &state)
{
    state->abandoned.store(true);
    const std::lock_guard lock(RegistryLock());
    if (state->finished || state->leftStuck)
        return;
    state->leftStuck = true;
    ++StuckPlaces()[state->place];
}

std::chrono::milliseconds PollInterval(std::chrono::milliseconds bound)
{
    return std::max(std::chrono::milliseconds(10), bound / 8);
}

} // namespace vornel::storage_detail

namespace vornel {

bool StorageIsStuck(const QString &place)
{
    const std::lock_guard lock(storage_detail::RegistryLock());
    return storage_detail::StuckPlaces().contains(place);
}

} // namespace vornel
