// The main window on storage that stops answering: a real FUSE mount whose server waits, stops
// or answers slowly, in a mount namespace of the test's own.

#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "preview/ui/photo_preview.h"
#include "shared/storage_work.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "stalling_mount.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Why the mounts cannot be made here; empty when they can.
QString &MountRefusal()
{
    static QString reason;
    return reason;
}

// The longest gap between the ticks of a 10 ms timer on the window's thread while it runs.
class TickWatch : public QObject
{
public:
    TickWatch()
    {
        m_clock.start();
        connect(&m_ticks, &QTimer::timeout, this,
                [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_ticks.start(10);
    }
    qint64 longestGap() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Lets the storage answer again after `after` from a thread of its own, unless the object goes
// first.
class Releaser
{
public:
    Releaser(StallingMount &mount, std::chrono::seconds after)
        : m_thread([this, &mount, after] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, after, [this] { return m_ending; }))
                  mount.answerAgain();
          })
    {
    }
    ~Releaser()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Releaser(const Releaser &) = delete;
    Releaser &operator=(const Releaser &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_ending = false;
    std::thread m_thread;
};

PhotoPreview *photoPreview(Form1 *form)
{
    return form->findChild<PhotoPreview *>();
}

} // namespace

class TestStallingStorage : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!MountRefusal().isEmpty())
            QSKIP(qPrintable(MountRefusal()));
        QVERIFY(installOpener());
    }
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void selectingAPhoto_data();
    void selectingAPhoto();
};

void TestStallingStorage::selectingAPhoto_data()
{
    QTest::addColumn<QString>("stall");
    QTest::newRow("calls wait in the server") << u"server"_s;
    QTest::newRow("the server stopped, calls wait in the kernel") << u"stopped"_s;
    QTest::newRow("every read takes 4 s") << u"slow"_s;
    QTest::newRow("calls wait in the server once the header is read") << u"decode"_s;
}

// The window keeps answering while the photo's storage does not, and the selection ends, once
// the bound has passed, as a picture that cannot be read: the empty message, an empty box. The
// header's reading waits, or the decode's after it.
void TestStallingStorage::selectingAPhoto()
{
    QFETCH(QString, stall);
    const QString backing = path(u"backing/photos"_s);
    QVERIFY(QDir().mkpath(backing));
    QVERIFY(WriteJpeg(backing + u"/a.jpg"_s, 600, 400));
    // Megabytes, so that its decode reads far past what its header took.
    QVERIFY(WriteFile(backing + u"/b.jpg"_s, JpegBytes(BandAndNoisePicture(3000, 2000))));
    const QString mountPoint = path(u"mount"_s);
    StallingMount mount(QStringLiteral(VORNEL_STALLING_FS), path(u"backing"_s), mountPoint,
                        path(u"control"_s));
    if (!mount.isUp())
        QSKIP("the stalling file system did not come up (python3-fusepy, FUSE)");
    m_volumes->list.append({mountPoint, u"STALL"_s});
    Form1 *form = open(mountPoint + u"/photos"_s);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());

    if (stall == u"server")
        mount.stallInServer();
    else if (stall == u"stopped")
        QVERIFY2(mount.stopServer(), "the server's threads did not all stop within 10 s");
    else if (stall == u"slow")
        mount.delayReads(4);
    else
        connect(
            photoPreview(form), &PhotoPreview::opened, form, [&mount] { mount.stallInServer(); },
            Qt::SingleShotConnection);
    // Whatever the window's thread does, the storage answers again in the end, so that a
    // window held by it still ends the test.
    const Releaser releaser(mount, std::chrono::seconds(8));

    const TickWatch ticks;
    QListView *view = Controls(form).File1->view();
    const QModelIndex b = view->model()->index(1, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(b).center());
    // The gap says more than a missing message, so it is looked at first.
    [[maybe_unused]] const bool answered =
        QTest::qWaitFor([this] { return !m_messages.isEmpty(); }, 6000);
    QVERIFY2(ticks.longestGap() < 100, qPrintable(u"%1 ms"_s.arg(ticks.longestGap())));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QString());
    QCOMPARE(m_messages.first().style, MessageStyle::Plain);
    QVERIFY(!Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_s);

    // The worker left behind comes back once the storage answers, and the photo shows then.
    mount.answerAgain();
    QTRY_VERIFY_WITH_TIMEOUT(!StorageIsStuck(mountPoint), 20000);
    m_messages.clear();
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

int main(int argc, char **argv)
{
    // Before any thread starts, the namespace of the whole process.
    MountRefusal() = EnterPrivateMountNamespace();
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestStallingStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stalling_storage.moc"
