// Storage work on workers: answers, failures, storage that stops answering, and the one worker
// left per place.
#include "shared/storage_work.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <new>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vornel {

namespace {

// Passed as the last argument where a test has to reach the limit or outlast it. The pauses and
// tick counts below are measured against these 150 ms.
constexpr std::chrono::milliseconds ShortBound = 150ms;

// Collects what a request delivers, and how often.
template <typename T> struct Delivery
{
    int count = 0;
    StorageAnswer<T> answer;

    // The returned function keeps a pointer to this object, so a Delivery has to stay where it is
    // while an answer can still come. A second answer would overwrite the first, but count would
    // show it as 2.
    std::function<void(StorageAnswer<T>)> sink()
    {
        return [this](StorageAnswer<T> delivered) {
            ++count;
            answer = std::move(delivered);
        };
    }
};

} // namespace

// Each test uses place names of its own, such as "/silent" and "/stuck": a worker still held up at
// a place makes that place refuse work, which would otherwise carry over into the next test.
class StorageWorkTest : public QObject
{
    Q_OBJECT

private slots:
    void deliversValueOrFailure();
    void silentStorageEndsAsNotAnswering();
    void placeWithAStuckWorkerIsRefusedUntilItComesBack();
    void workThatShowsSignsOfLifeIsNotCutShort();
    void nothingIsDeliveredAfterTheAskerIsGone();
};

void StorageWorkTest::deliversValueOrFailure()
{
    QObject context;
    Delivery<int> value;
    RunOnStorage<int>(
        &context, u"/a"_s, [](const StorageTicket &) { return 42; }, value.sink());
    Delivery<int> failure;
    RunOnStorage<int>(
        &context, u"/a"_s,
        [](const StorageTicket &) -> int {
            throw PlatformError(ErrorNumber::FileNotFound, u"gone"_s);
        },
        failure.sink());
    QTRY_COMPARE(value.count, 1);
    QTRY_COMPARE(failure.count, 1);
    // QCOMPARE leaves the function on a mismatch, so checking the outcome first keeps an empty
    // value or error from being dereferenced.
    QCOMPARE(value.answer.outcome, StorageOutcome::Answered);
    QCOMPARE(*value.answer.value, 42);
    QCOMPARE(failure.answer.outcome, StorageOutcome::Failed);
    QCOMPARE(failure.answer.error->number(), ErrorNumber::FileNotFound);
    QCOMPARE(failure.answer.error->reason(), u"gone"_s);

    // Another exception on the worker fails the request instead of ending the program.
    Delivery<int> exhausted;
    RunOnStorage<int>(
        &context, u"/a"_s, [](const StorageTicket &) -> int { throw std::bad_alloc(); },
        exhausted.sink());
    QTRY_COMPARE(exhausted.count, 1);
    QCOMPARE(exhausted.answer.outcome, StorageOutcome::Failed);
    // A PlatformError keeps its own number and reason, as above; std::bad_alloc carries neither,
    // and is expected as Internal.
    QCOMPARE(exhausted.answer.error->number(), ErrorNumber::Internal);
}

void StorageWorkTest::silentStorageEndsAsNotAnswering()
{
    QObject context;
    // Starts with no permits, so the worker blocks in acquire() until the test releases it. The
    // work holds its own share, because the worker can outlast this function when a check returns
    // early.
    auto release = std::make_shared<QSemaphore>();
    Delivery<int> stalled;
    // The window's thread goes on while the worker waits.
    int ticks = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, &context, [&ticks] { ++ticks; });
    beat.start(10);
    QElapsedTimer waited;
    // Started before the request, so the time measured covers the whole bound and cannot come out
    // shorter than it.
    waited.start();
    RunOnStorage<int>(
        &context, u"/silent"_s,
        [release](const StorageTicket &) {
            release->acquire();
            return 1;
        },
        stalled.sink(), ShortBound);
    QTRY_COMPARE(stalled.count, 1);
    QVERIFY(waited.elapsed() >= ShortBound.count());
    QCOMPARE(stalled.answer.outcome, StorageOutcome::NotAnswering);
    QVERIFY(!stalled.answer.value);
    // A beat of 10 ms gives about 15 ticks in 150 ms; asking for 5 leaves room for a busy machine,
    // yet fails if the request blocks this thread.
    QVERIFY2(ticks >= 5, qPrintable(u"the window's timer fired %1 times"_s.arg(ticks)));
    // The late answer is dropped.
    release->release();
    // Keeps the event loop running, so that a late answer would have the chance to arrive and
    // raise count to 2.
    QTest::qWait(100);
    QCOMPARE(stalled.count, 1);
    QCOMPARE(stalled.answer.outcome, StorageOutcome::NotAnswering);
}

void StorageWorkTest::placeWithAStuckWorkerIsRefusedUntilItComesBack()
{
    QObject context;
    auto release = std::make_shared<QSemaphore>();
    Delivery<int> stuck;
    RunOnStorage<int>(
        &context, u"/stuck"_s,
        [release](const StorageTicket &) {
            release->acquire();
            return 1;
        },
        stuck.sink(), ShortBound);
    // The bound must have run out before the next request, since that is what marks the place as
    // stuck.
    QTRY_COMPARE(stuck.count, 1);

    // Refused at once, its work never started; another place is not held up.
    bool ran = false;
    Delivery<int> refused;
    QElapsedTimer refusal;
    refusal.start();
    RunOnStorage<int>(
        &context, u"/stuck"_s,
        [&ran](const StorageTicket &) {
            ran = true;
            return 2;
        },
        refused.sink(), ShortBound);
    Delivery<int> other;
    RunOnStorage<int>(
        &context, u"/other"_s, [](const StorageTicket &) { return 3; }, other.sink(), ShortBound);
    QTRY_COMPARE(refused.count, 1);
    // An answer in under 150 ms shows that the request was turned away and did not wait out a
    // bound of its own.
    QVERIFY(refusal.elapsed() < ShortBound.count());
    QCOMPARE(refused.answer.outcome, StorageOutcome::NotAnswering);
    QTRY_COMPARE(other.count, 1);
    QCOMPARE(*other.answer.value, 3);
    QVERIFY(!ran);

    // Once the stuck worker is back, the place takes work again.
    QVERIFY(StorageIsStuck(u"/stuck"_s));
    release->release();
    // Polled, because the worker returns on its own thread some time after the release; asking the
    // place again too early could be refused.
    QTRY_VERIFY(!StorageIsStuck(u"/stuck"_s));
    Delivery<int> again;
    RunOnStorage<int>(
        &context, u"/stuck"_s, [](const StorageTicket &) { return 4; }, again.sink(), ShortBound);
    QTRY_COMPARE(again.count, 1);
    QCOMPARE(again.answer.outcome, StorageOutcome::Answered);
    QCOMPARE(*again.answer.value, 4);
}

void StorageWorkTest::workThatShowsSignsOfLifeIsNotCutShort()
{
    QObject context;
    Delivery<int> slow;
    RunOnStorage<int>(
        &context, u"/slow"_s,
        [](const StorageTicket &ticket) {
            // Four bounds long in all, never silent for half of one.
            for (int i = 0; i < 40; ++i) {
                // 150 / 10 gives pauses of 15 ms, and 40 of them make at least 600 ms. The request
                // is answered only if the bound limits the silence between signs of life, not the
                // total time.
                QThread::msleep(ShortBound.count() / 10);
                ticket.alive();
            }
            return 5;
        },
        slow.sink(), ShortBound);
    QTRY_COMPARE_WITH_TIMEOUT(slow.count, 1, 10000);
    QCOMPARE(slow.answer.outcome, StorageOutcome::Answered);
    QCOMPARE(*slow.answer.value, 5);
}

void StorageWorkTest::nothingIsDeliveredAfterTheAskerIsGone()
{
    // Declared outside the block, like the Delivery, so that both outlive the context: one is
    // still needed to free the worker, the other to count.
    auto release = std::make_shared<QSemaphore>();
    Delivery<int> lost;
    {
        QObject context;
        RunOnStorage<int>(
            &context, u"/gone"_s,
            [release](const StorageTicket &) {
                release->acquire();
                return 6;
            },
            lost.sink());
    }
    // Released only once the context is destroyed, so the work cannot finish while there is still
    // someone to answer.
    release->release();
    QTest::qWait(100);
    QCOMPARE(lost.count, 0);
}

} // namespace vornel

// Runs with a QCoreApplication, which gives the event loop that the timers and deliveries need
// without a window system.
QTEST_GUILESS_MAIN(vornel::StorageWorkTest)
#include "tst_storage_work.moc"
