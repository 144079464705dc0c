// The commands on the open folder when its storage stops answering or goes away beneath it: the
// window keeps answering, the user gets the folder's, the album's or the tally's own message,
// and nothing is written or deleted in any folder but the one shown. Run in a mount namespace
// of its own (private_mounts.sh); skipped where none can be made.
#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "shared/folder_listing.h"
#include "shared/storage_work.h"
#include "shared/ui/busy_pointer.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Why mounts of the test's own cannot be made here, empty when they can: only in the mount
// namespace that private_mounts.sh made, never in the system's own.
QString NoPrivateMounts()
{
    if (qEnvironmentVariable("VORNEL_IN_PRIVATE_MOUNTS") == u"1")
        return {};
    const QString why = qEnvironmentVariable("VORNEL_NO_PRIVATE_MOUNTS");
    return why.isEmpty() ? u"not started in a mount namespace of its own (private_mounts.sh)"_s
                         : why;
}

// Runs the event loop until `done` holds or `timeoutMs` passed, and returns the longest pause
// between the ticks of a 10 ms timer on this thread meanwhile: the window's thread is free
// exactly when that pause stays short.
qint64 LongestPauseUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done() || now > timeoutMs)
            loop.quit();
    });
    tick.start();
    loop.exec();
    return longest;
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestUnansweringStorage : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installOpener()); }
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup();

    void lazilyUnmountedFolder_data();
    void lazilyUnmountedFolder();
    void stallingStorage_data();
    void stallingStorage();

private:
    // Serves `backing` at `mountPoint` through the stalling file system; false (the reason in
    // m_serverTrouble) when it does not come up.
    bool serve(const QString &backing, const QString &mountPoint);
    [[nodiscard]] bool stall(bool on) const;
    // The command a row names, pressed in the window.
    [[nodiscard]] bool press(const QString &command);

    QProcess m_server;
    QString m_control;
    QString m_mountPoint;
    QString m_serverTrouble;
    bool m_tmpfs = false;
};

void TestUnansweringStorage::cleanup()
{
    if (!m_control.isEmpty()) {
        QVERIFY(stall(false));
        // The worker left stuck comes back once the calls go on.
        QTRY_VERIFY_WITH_TIMEOUT(!StorageIsStuck(m_mountPoint), 10000);
    }
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!m_mountPoint.isEmpty())
        umount2(Encoded(m_mountPoint).constData(), MNT_DETACH);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    m_control.clear();
    m_mountPoint.clear();
    tearDownWindowTest();
}

bool TestUnansweringStorage::serve(const QString &backing, const QString &mountPoint)
{
    const QString server = QFINDTESTDATA("stalling_fs.py");
    if (server.isEmpty() || !QFileInfo::exists(u"/dev/fuse"_s)) {
        m_serverTrouble = u"no FUSE here (/dev/fuse) or no stalling_fs.py"_s;
        return false;
    }
    m_control = path(u"control"_s);
    if (!QDir().mkpath(m_control) || !QDir().mkpath(mountPoint))
        return false;
    m_mountPoint = mountPoint;
    // The system's Python, which has Debian's fusepy, whatever python3 comes first on PATH.
    m_server.start(u"/usr/bin/python3"_s, {server, backing, mountPoint, m_control});
    const bool ready = QTest::qWaitFor(
        [this] {
            return QFileInfo::exists(m_control + u"/ready"_s) ||
                   m_server.state() == QProcess::NotRunning;
        },
        15000);
    if (!ready || !QFileInfo::exists(m_control + u"/ready"_s)) {
        m_serverTrouble = u"the stalling file system did not come up: "_s +
                          QString::fromLocal8Bit(m_server.readAllStandardError());
        m_control.clear();
        return false;
    }
    return true;
}

bool TestUnansweringStorage::stall(bool on) const
{
    const QString file = m_control + u"/stall"_s;
    if (on)
        return WriteFile(file, "") || Failed(u"could not write "_s + file);
    QFile::remove(file);
    return true;
}

bool TestUnansweringStorage::press(const QString &command)
{
    const MainWindowControls controls = Controls(m_form.get());
    if (command == u"Album") {
        QTest::mouseClick(controls.Command1, Qt::LeftButton);
    } else if (command == u"JpgDel") {
        QTest::mouseClick(controls.Command7, Qt::LeftButton);
    } else if (command == u"HTML") {
        QTest::mouseClick(controls.Check3, Qt::LeftButton);
    } else if (command == u"Check") {
        QWidget *options = optionsWindow();
        if (!options)
            return Failed(u"no options window is shown"_s);
        QTest::mouseClick(options->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    } else {
        return Failed(u"no command "_s + command);
    }
    return true;
}

void TestUnansweringStorage::lazilyUnmountedFolder_data()
{
    QTest::addColumn<QString>("command");
    // What the file list shows afterwards: the folder now at the path, in the mode shown.
    QTest::addColumn<QStringList>("listed");
    const QStringList under{u"a.jpg"_s, u"under.jpg"_s};
    QTest::newRow("Album") << u"Album"_s << under;
    QTest::newRow("JpgDel") << u"JpgDel"_s << under;
    QTest::newRow("HTML") << u"HTML"_s << QStringList();
    // The options window moves no list.
    QTest::newRow("Options Check") << u"Check"_s << QStringList{u"a.jpg"_s, u"b.jpg"_s};
}

// The volume of the folder shown is unmounted lazily: its path now leads to the folder under
// the mount point, which holds photos of its own (one of the same name as a photo shown). No
// command acts there: the user is told the folder shown cannot be read, and the lists show
// what the path leads to now.
void TestUnansweringStorage::lazilyUnmountedFolder()
{
    QFETCH(QString, command);
    QFETCH(QStringList, listed);
    if (!NoPrivateMounts().isEmpty())
        QSKIP(qPrintable(NoPrivateMounts()));
    const QString mountPoint = path(u"volume"_s);
    QVERIFY(MakeFiles(mountPoint, {u"a.jpg"_s, u"under.jpg"_s}));
    const QByteArray underA = ReadAll(mountPoint + u"/a.jpg"_s);
    QVERIFY(mount("tmpfs", Encoded(mountPoint).constData(), "tmpfs", 0, "size=4m") == 0);
    m_mountPoint = mountPoint;
    QVERIFY(MakeFiles(mountPoint, {u"a.jpg"_s, u"b.jpg"_s}));
    m_volumes->list.append({mountPoint, u"TMPFS"_s});
    // To look at the volume once it is no longer at its path.
    const int volume = ::open(Encoded(mountPoint).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(volume >= 0);
    const auto closeVolume = qScopeGuard([volume] { ::close(volume); });

    Form1 *form = open(mountPoint);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    if (command == u"JpgDel")
        QVERIFY(clickFile(u"a.jpg"_s));
    if (command == u"Check")
        QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    m_messages.clear();
    QVERIFY(umount2(Encoded(mountPoint).constData(), MNT_DETACH) == 0);
    m_mountPoint.clear();

    QVERIFY(press(command));
    QVERIFY(waitForFolder());
    if (QWidget *options = optionsWindow())
        QVERIFY(WaitForCheck(options));

    QVERIFY2(!m_messages.isEmpty(), "nothing was said");
    const QString said = m_messages.first().text;
    QVERIFY2(said.contains(
                 u"フォルダー「%1」を読めません。"_s.arg(QDir::toNativeSeparators(mountPoint))),
             qPrintable(said));
    if (command == u"Check")
        QVERIFY2(said.startsWith(u"ファイルサイズを集計できませんでした。"_s), qPrintable(said));
    // Nothing written or deleted under the mount point, nor on the volume that was there.
    QCOMPARE(Entries(mountPoint), (QStringList{u"a.jpg"_s, u"under.jpg"_s}));
    QCOMPARE(ReadAll(mountPoint + u"/a.jpg"_s), underA);
    struct stat info;
    QVERIFY(fstatat(volume, "Album.html", &info, 0) != 0 && errno == ENOENT);
    QVERIFY(fstatat(volume, "a.jpg", &info, 0) == 0);
    QCOMPARE(Controls(form).File1->path(), mountPoint);
    QCOMPARE(Names(Controls(form).File1), listed);
    QCOMPARE(m_messages.size(), 1);
}

void TestUnansweringStorage::stallingStorage_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("start in a folder on it") << u"start"_s;
    QTest::newRow("open a folder on it") << u"open"_s;
    QTest::newRow("Album") << u"Album"_s;
    QTest::newRow("Options Check") << u"Check"_s;
    QTest::newRow("JpgDel") << u"JpgDel"_s;
}

// Storage that stops answering, as an unplugged disk does: while it stalls the window keeps
// answering, and after about the bound the user gets the message of the case; what the lists
// show stays or moves as for a folder that cannot be read, and the command is never carried out
// once the storage answers again.
void TestUnansweringStorage::stallingStorage()
{
    QFETCH(QString, command);
    if (!NoPrivateMounts().isEmpty())
        QSKIP(qPrintable(NoPrivateMounts()));
    const QString backing = path(u"backing"_s);
    QVERIFY(MakeFiles(backing, {u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(MakeFiles(backing + u"/inside"_s, {u"c.jpg"_s}));
    const QString mountPoint = path(u"stalling"_s);
    if (!serve(backing, mountPoint))
        QSKIP(qPrintable(m_serverTrouble));
    m_volumes->list.append({mountPoint, u"STALL"_s});
    const QString above = m_dir->path();

    const bool moving = command == u"start" || command == u"open";
    Form1 *form = command == u"start" ? nullptr : open(command == u"open" ? above : mountPoint);
    if (command == u"JpgDel")
        QVERIFY(clickFile(u"a.jpg"_s));
    if (command == u"Check")
        QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    const QStringList shown = form ? Names(Controls(form).File1) : QStringList();
    m_messages.clear();
    QVERIFY(stall(true));

    QElapsedTimer clock;
    clock.start();
    if (command == u"start") {
        m_form = std::make_unique<Form1>(mountPoint + u"/inside"_s, m_volumes);
        m_form->show();
        form = m_form.get();
    } else if (command == u"open") {
        emit Controls(form).Dir1->chosen(mountPoint + u"/inside"_s);
    } else {
        QVERIFY(press(command));
    }
    const qint64 longest = LongestPauseUntil([this] { return !m_messages.isEmpty(); }, 15000);
    const auto took = std::chrono::milliseconds(clock.elapsed());
    QVERIFY2(!m_messages.isEmpty(), "nothing was said");
    QVERIFY2(longest < 100, qPrintable(u"the window's thread paused for %1 ms"_s.arg(longest)));
    QVERIFY2(took >= StorageAnswerBound * 9 / 10 &&
                 took < StorageAnswerBound + std::chrono::seconds(3),
             qPrintable(u"the message came after %1 ms"_s.arg(took.count())));

    const QString said = m_messages.first().text;
    const QString folder = moving ? mountPoint + u"/inside"_s : mountPoint;
    const QString unanswered = FolderNotAnswering(folder).reason();
    QVERIFY2(said.contains(unanswered), qPrintable(said));
    if (command == u"Album") {
        QVERIFY2(said.startsWith(u"フォルダー「%1」にアルバムを作成できませんでした。"_s.arg(
                     QDir::toNativeSeparators(mountPoint))),
                 qPrintable(said));
        QCOMPARE(ScreenPointer(), PointerDefault);
    } else if (command == u"Check") {
        QVERIFY2(said.startsWith(u"ファイルサイズを集計できませんでした。"_s), qPrintable(said));
    } else {
        // The folder's message and its recovery: the nearest folder that answers.
        QVERIFY2(said.endsWith(u"「%1」を表示します。"_s.arg(QDir::toNativeSeparators(above))),
                 qPrintable(said));
    }
    QVERIFY(waitForFolder());
    if (command == u"Album" || command == u"Check") {
        QCOMPARE(Controls(form).File1->path(), mountPoint);
        QCOMPARE(Names(Controls(form).File1), shown);
    } else {
        QCOMPARE(Controls(form).File1->path(), above);
    }
    QCOMPARE(m_messages.size(), 1);

    // Answering again, the storage gets nothing done of what the user was told had failed.
    QVERIFY(stall(false));
    QTRY_VERIFY_WITH_TIMEOUT(!StorageIsStuck(mountPoint), 10000);
    QCOMPARE(Entries(backing), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestUnansweringStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unanswering_storage.moc"
