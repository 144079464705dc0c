// Mounts that stop answering, served by the tests' own FUSE file system in a private mount
// namespace: the volumes list the others at once and the silent ones (where removable media
// are mounted, or from a device node anywhere) by their places alone after the bound; the main
// window starts and paints with a silent mount present, its drive list opens, and choosing the
// silent drive says it is not ready, while a timer on the window's thread keeps firing. Needs
// root, /dev/fuse and python3-fusepy; skipped otherwise.
#include "shared/storage_work.h"
#include "shared/volumes.h"
#include "window_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

QString g_problem; // why the test cannot run, empty when it can

// Where the drives of the cases are mounted: the namespace's own /media and /mnt.
const QString DeadPlace = u"/media/dead"_s; // stalled before anything looks at it
const QString LatePlace = u"/mnt/late"_s;   // answers at first, then stalls
const QString UsbPlace = u"/mnt/usb"_s;     // a disk folder, always answering

// The longest time between two beats of a timer on the window's thread since start().
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 longestGap() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// One server of the stalling file system, mounted at a place until the test ends.
class StallingMount
{
public:
    // source: what the mount table names as the mount's source.
    StallingMount(const QString &place, const QString &work,
                  const QString &source = u"stallingfs"_s)
        : m_place(place)
    {
        m_backing = work + u"/backing"_s + place;
        m_control = work + u"/control"_s + place;
        QDir().mkpath(m_backing + u"/photos"_s);
        QDir().mkpath(m_control);
        QDir().mkpath(place);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STALLING_FS_SOURCE"_s, source);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(u"/usr/bin/python3"_s,
                       {QString::fromUtf8(QT_TESTCASE_SOURCEDIR) + u"/stalling_fs.py"_s, m_backing,
                        place, m_control});
    }
    StallingMount(const StallingMount &) = delete;
    StallingMount &operator=(const StallingMount &) = delete;
    ~StallingMount()
    {
        answer();
        m_server.terminate();
        m_server.waitForFinished(5000);
        umount2(QFile::encodeName(m_place).constData(), MNT_DETACH);
    }

    // Empty once the mount is up, else what went wrong.
    QString waitUntilUp()
    {
        const bool up = QTest::qWaitFor(
            [this] {
                return QFile::exists(m_control + u"/ready"_s) ||
                       m_server.state() == QProcess::NotRunning;
            },
            15000);
        if (up && QFile::exists(m_control + u"/ready"_s))
            return {};
        return u"the stalling file system did not mount: %1"_s.arg(
            QString::fromLocal8Bit(m_server.readAll()).trimmed());
    }
    // Every call waits in the server from now on.
    bool stall()
    {
        QFile mark(m_control + u"/stall"_s);
        return mark.open(QIODevice::WriteOnly);
    }
    // The waiting calls go on.
    void answer() { QFile::remove(m_control + u"/stall"_s); }

private:
    QString m_place;
    QString m_backing;
    QString m_control;
    QProcess m_server;
};

std::optional<Volume> Listed(const VolumeSource &volumes, const QString &root)
{
    for (const Volume &volume : volumes.volumes()) {
        if (volume.rootPath == root)
            return volume;
    }
    return std::nullopt;
}

int RowOf(const DriveList *drives, const QString &root)
{
    return drives->findData(root);
}

} // namespace

class TestSilentMount : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void othersListedFirst();
    void windowStartsBesideSilentMount();
    void driveStopsAnswering();

private:
    // Opens the drive list and chooses the drive at root in it with Enter.
    [[nodiscard]] bool chooseInPopup(Form1 *form, const QString &root);
    // Chooses so, and waits for the message that the drive is not ready, the lists back on
    // the folder shown before and its drive; `took` is how long that took.
    void chooseUnready(Form1 *form, const QString &root, qint64 *took);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<StallingMount> m_dead;
    std::unique_ptr<StallingMount> m_late;
    // A disk's FUSE driver mounted away from the places of removable media, stalled too.
    QString m_nodePlace;
    std::unique_ptr<StallingMount> m_node;
    bool m_usbMounted = false;
};

void TestSilentMount::initTestCase()
{
    QVERIFY(installOpener());
    if (!g_problem.isEmpty())
        QSKIP(qPrintable(g_problem));
    if (QProcess::execute(u"/usr/bin/python3"_s, {u"-c"_s, u"import fusepy"_s}) != 0)
        QSKIP("python3-fusepy is not installed");
    // Places of the namespace's own, so nothing is made on the real /media or /mnt.
    for (const char *place : {"/media", "/mnt"})
        QVERIFY2(mount("tmpfs", place, "tmpfs", 0, "size=1m") == 0, std::strerror(errno));
    m_work = std::make_unique<QTemporaryDir>(QDir::current().filePath(u"silent-XXXXXX"_s));
    QVERIFY(m_work->isValid());

    m_dead = std::make_unique<StallingMount>(DeadPlace, m_work->path());
    m_late = std::make_unique<StallingMount>(LatePlace, m_work->path());
    m_nodePlace = QFileInfo(m_work->path()).canonicalFilePath() + u"/disk"_s;
    m_node = std::make_unique<StallingMount>(m_nodePlace, m_work->path(), u"/dev/sdz1"_s);
    for (StallingMount *server : {m_dead.get(), m_late.get(), m_node.get()}) {
        if (const QString problem = server->waitUntilUp(); !problem.isEmpty())
            QSKIP(qPrintable(problem));
    }
    QVERIFY(m_dead->stall());
    QVERIFY(m_node->stall());
    // A real volume listed after the silent one: a folder of the disk the build is on, where
    // that is a block device.
    const QString disk = m_work->filePath(u"usb"_s);
    QVERIFY(QDir().mkpath(disk) && QDir().mkpath(UsbPlace));
    m_usbMounted = mount(QFile::encodeName(disk).constData(), UsbPlace.toLocal8Bit().constData(),
                         nullptr, MS_BIND, nullptr) == 0;
}

void TestSilentMount::cleanupTestCase()
{
    // The calls left waiting go on, so that the workers in them come back before the end.
    m_dead.reset();
    m_late.reset();
    m_node.reset();
    if (m_usbMounted)
        umount2(UsbPlace.toLocal8Bit().constData(), MNT_DETACH);
}

bool TestSilentMount::chooseInPopup(Form1 *form, const QString &root)
{
    DriveList *drives = Controls(form).Drive1;
    const int row = RowOf(drives, root);
    if (row < 0)
        return Failed(u"the drive list has no "_s + root);
    drives->setFocus();
    drives->showPopup();
    QAbstractItemView *entries = drives->view();
    if (!QTest::qWaitForWindowExposed(entries->window()))
        return Failed(u"the drive list's popup was not shown"_s);
    entries->setCurrentIndex(entries->model()->index(row, 0));
    QTest::keyClick(entries, Qt::Key_Return);
    return true;
}

void TestSilentMount::chooseUnready(Form1 *form, const QString &root, qint64 *took)
{
    DriveList *drives = Controls(form).Drive1;
    const QString drive = drives->drive();
    const QString folder = Controls(form).Dir1->path();
    QElapsedTimer chosen;
    chosen.start();
    QVERIFY(chooseInPopup(form, root));
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, 10000);
    *took = chosen.elapsed();
    QCOMPARE(m_messages.first().text,
             u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_s);
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(drives->currentData().toString(), drive);
    QCOMPARE(Controls(form).Dir1->path(), folder);
}

// One mount that never answers holds up neither the others nor the answers about them.
void TestSilentMount::othersListedFirst()
{
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    if (m_usbMounted) {
        QTRY_VERIFY(Listed(*volumes, UsbPlace));
        QVERIFY(!Listed(*volumes, DeadPlace));
    }
    QTRY_VERIFY_WITH_TIMEOUT(Listed(*volumes, DeadPlace) && Listed(*volumes, m_nodePlace), 10000);
    QCOMPARE(*Listed(*volumes, DeadPlace), (Volume{DeadPlace, {}, false}));
    QCOMPARE(*Listed(*volumes, m_nodePlace), (Volume{m_nodePlace, {}, false}));
    QCOMPARE(Listed(*volumes, LatePlace), (Volume{LatePlace, {}, true}));
    QTRY_VERIFY(!volumes->reading());
    // Told from the table alone, without a look at the silent mount.
    QCOMPARE(volumes->mountPointOf(DeadPlace + u"/photos/2024"_s), DeadPlace);

    // Asked again, the silent mount answers as not answering, the others as ready.
    std::optional<Readiness> dead;
    std::optional<Readiness> late;
    volumes->checkReady(DeadPlace, this, [&dead](Readiness readiness) { dead = readiness; });
    volumes->checkReady(LatePlace, this, [&late](Readiness readiness) { late = readiness; });
    QTRY_VERIFY_WITH_TIMEOUT(dead && late, 10000);
    QCOMPARE(*dead, Readiness::NotAnswering);
    QCOMPARE(*late, Readiness::Ready);
}

// The window shows and paints with a mount present that never answers, its drive list lists it
// by its place and opens at once, and choosing it says the drive is not ready.
void TestSilentMount::windowStartsBesideSilentMount()
{
    Heartbeat heartbeat;
    heartbeat.start();
    // Started on the disk volume where there is one: the window shows before the volumes are
    // read, and its drive follows them.
    const QString start = m_usbMounted ? UsbPlace + u"/photos"_s : m_dir->path();
    QVERIFY(QDir().mkpath(start));
    Form1 *form = open(start, SystemVolumes());
    QVERIFY(form->isVisible());
    DriveList *drives = Controls(form).Drive1;
    QTRY_COMPARE(drives->drive(), m_usbMounted ? UsbPlace : u"/"_s);
    QCOMPARE(Controls(form).Dir1->path(), start);
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(drives, DeadPlace) >= 0, 10000);
    QCOMPARE(drives->itemText(RowOf(drives, DeadPlace)), DeadPlace);

    qint64 took = 0;
    chooseUnready(form, DeadPlace, &took);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(took < (StorageAnswerBound + std::chrono::seconds(1)).count(),
             qPrintable(u"said after %1 ms"_s.arg(took)));
    QVERIFY2(
        heartbeat.longestGap() < 100,
        qPrintable(u"the window's thread stood still for %1 ms"_s.arg(heartbeat.longestGap())));
}

// A drive that answered when it was listed and stops answering before it is chosen: the look
// ends after the bound, the drive is not ready and listed by its place alone from then on.
void TestSilentMount::driveStopsAnswering()
{
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    Form1 *form = open(m_dir->path(), volumes);
    DriveList *drives = Controls(form).Drive1;
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(drives, LatePlace) >= 0, 10000);
    QCOMPARE(Listed(*volumes, LatePlace), (Volume{LatePlace, {}, true}));
    QVERIFY(m_late->stall());

    Heartbeat heartbeat;
    heartbeat.start();
    qint64 took = 0;
    chooseUnready(form, LatePlace, &took);
    if (QTest::currentTestFailed())
        return;
    // Looked at anew, for as long as the bound.
    QVERIFY2(took >= StorageAnswerBound.count() &&
                 took < (StorageAnswerBound + std::chrono::seconds(1)).count(),
             qPrintable(u"said after %1 ms"_s.arg(took)));
    QCOMPARE(Listed(*volumes, LatePlace), (Volume{LatePlace, {}, false}));
    QVERIFY2(
        heartbeat.longestGap() < 100,
        qPrintable(u"the window's thread stood still for %1 ms"_s.arg(heartbeat.longestGap())));

    // Answering again, it is looked at anew when chosen, and opens.
    m_late->answer();
    QTRY_VERIFY(!StorageIsStuck(LatePlace));
    QVERIFY(chooseInPopup(form, LatePlace));
    QTRY_COMPARE(drives->drive(), LatePlace);
    QCOMPARE(Controls(form).Dir1->path(), LatePlace);
    QTRY_COMPARE(Listed(*volumes, LatePlace), (Volume{LatePlace, {}, true}));
    QCOMPARE(m_messages.size(), 1);
}

int main(int argc, char *argv[])
{
    // The namespace is made before any thread exists: a process whose threads share their
    // file system state cannot leave it.
    if (geteuid() != 0) {
        g_problem = u"needs root to make a mount namespace of its own"_s;
    } else if (access("/dev/fuse", R_OK | W_OK) != 0) {
        g_problem = u"no FUSE here: /dev/fuse cannot be opened"_s;
    } else if (unshare(CLONE_NEWNS) != 0 ||
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_problem = u"cannot make a private mount namespace: %1"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno)));
    }
    // A window's thread held by a silent mount never comes back: the case fails within a
    // minute instead of at the suite's time limit.
    qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
    QApplication app(argc, argv);
    TestSilentMount test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_silent_mount.moc"
