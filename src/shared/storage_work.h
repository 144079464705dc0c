// Work on the user's storage run on a worker, never on the window's thread, with a bound on
// how long the window waits for an answer.
#pragma once

#include "shared/platform_error.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vornel {

// How long storage may stay silent before an operation on it ends for the user as that
// storage's failure: an unplugged disk, a dead share or a sleeping NAS never answers.
inline constexpr std::chrono::milliseconds StorageAnswerBound{2000};

// How a piece of storage work ended for the one who asked for it.
enum class StorageOutcome
{
    Answered,    // the work returned its value
    Failed,      // the work threw PlatformError
    NotAnswering // no sign of life within the bound, or a worker is still stuck on that place
};

template <typename T> struct StorageAnswer
{
    StorageOutcome outcome = StorageOutcome::NotAnswering;
    std::optional<T> value;             // when Answered
    std::optional<PlatformError> error; // when Failed
};

// What a request and its worker share.
struct StorageRequestState
{
    QString place;
    std::atomic<quint64> signs{0};
    std::atomic<bool> abandoned{false};
    // Guarded by the registry's lock in storage_work.cpp.
    bool finished = false;
    bool leftStuck = false;
};

// Handed to the work: it says it is still getting answers, and learns whether it is wanted.
class StorageTicket
{
public:
    explicit StorageTicket(std::shared_ptr<StorageRequestState> state) : m_state(std::move(state))
    {
    }

    // A sign of life: each answer from the storage (an entry read, a block written) puts the
    // bound off again, so long work on storage that answers is never cut short.
    void alive() const { m_state->signs.fetch_add(1, std::memory_order_relaxed); }
    // False once the asker has stopped waiting; the work may stop early then.
    bool wanted() const { return !m_state->abandoned.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<StorageRequestState> m_state;
};

namespace storage_detail {

// The workers: a pool that is never destroyed, so that the end of the program never waits for
// a worker stuck in the kernel; the process's exit takes such a worker with it.
QThreadPool *Workers();
// False while a worker left stuck on the request's place has not come back.
bool Admit(const std::shared_ptr<StorageRequestState> &state);
// The worker ended; a place it had been left stuck on is free again.
void WorkerEnded(const std::shared_ptr<StorageRequestState> &state);
// The asker stopped waiting while the worker still runs: it is left stuck on its place.
void Abandon(const std::shared_ptr<StorageRequestState> &state);
// How often a request looks for signs of life.
std::chrono::milliseconds PollInterval(std::chrono::milliseconds bound);

} // namespace storage_detail

// Whether a worker left stuck on place (a mount point) has not come back yet: work asked for
// there is refused at once.
bool StorageIsStuck(const QString &place);

// Closes `fd` off the application's thread: a close can wait for the storage (a FUSE file's
// flush waits for its server), so from that thread it is handed to a storage worker; from any
// other thread, a worker's own, it is closed at once.
void CloseOnStorage(int fd);

// Runs `work` on a storage worker and hands its answer to `done` on `context`'s thread,
// exactly once unless context is destroyed first: its value, the PlatformError it threw, or
// NotAnswering when the storage gave no sign of life for `bound` (the late answer is dropped)
// or when a worker left stuck on the same `place` (a mount point) has not come back (refused at
// once, so at most one worker is ever left per mount).
template <typename T>
void RunOnStorage(QObject *context, const QString &place,
                  std::function<T(const StorageTicket &)> work,
                  std::function<void(StorageAnswer<T>)> done,
                  std::chrono::milliseconds bound = StorageAnswerBound)
{
    auto state = std::make_shared<StorageRequestState>();
    state->place = place;
    if (!storage_detail::Admit(state)) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(StorageAnswer<T>{}); });
        return;
    }
    auto promise = std::make_shared<QPromise<StorageAnswer<T>>>();
    auto *watcher = new QFutureWatcher<StorageAnswer<T>>(context);
    auto *clock = new QTimer(watcher);
    auto delivered = std::make_shared<bool>(false);
    auto finish = [watcher, delivered, done](StorageAnswer<T> answer) {
        if (std::exchange(*delivered, true))
            return;
        watcher->disconnect();
        watcher->deleteLater();
        done(std::move(answer));
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, finish] { finish(watcher->future().takeResult()); });
    // The bound counts from the last sign of life, not from the start.
    auto lastSigns = std::make_shared<quint64>(0);
    auto silentSince =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QObject::connect(clock, &QTimer::timeout, watcher,
                     [state, bound, lastSigns, silentSince, finish] {
                         const auto now = std::chrono::steady_clock::now();
                         const quint64 signs = state->signs.load(std::memory_order_relaxed);
                         if (signs != *lastSigns) {
                             *lastSigns = signs;
                             *silentSince = now;
                             return;
                         }
                         if (now - *silentSince < bound)
                             return;
                         storage_detail::Abandon(state);
                         finish(StorageAnswer<T>{});
                     });
    clock->start(storage_detail::PollInterval(bound));
    watcher->setFuture(promise->future());
    storage_detail::Workers()->start([promise, state, work = std::move(work)] {
        promise->start();
        StorageAnswer<T> answer;
        try {
            answer.value.emplace(work(StorageTicket(state)));
            answer.outcome = StorageOutcome::Answered;
        } catch (const PlatformError &error) {
            answer.error.emplace(error);
            answer.outcome = StorageOutcome::Failed;
        } catch (const std::exception &error) {
            // Anything else thrown on a worker (an allocation of a huge folder's list) would end
            // the program; the asker is told it failed instead.
            answer.error.emplace(ErrorNumber::Internal, QString::fromLocal8Bit(error.what()));
            answer.outcome = StorageOutcome::Failed;
        }
        storage_detail::WorkerEnded(state);
        promise->addResult(std::move(answer));
        promise->finish();
    });
}

} // namespace vornel
