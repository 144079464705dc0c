// The system's volumes, read from the mount table of a private mount namespace in which the
// test mounts what each case needs: the drive list is offered exactly what the reading through
// QStorageInfo offered, a volume's state is judged as before, the table is read on a worker
// once per change however many mounts it holds, and a change arrives without anyone asking.
// Needs root; skipped otherwise.
#include "shared/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace vornel;

namespace {

// Counted on whichever thread reads the table.
std::atomic<int> g_tableReads = 0;
std::atomic<int> g_readsOnMainThread = 0;
std::thread::id g_mainThread;
QString g_namespaceProblem; // why the test cannot run, empty when it can

// The file systems that hold nobody's files: those the kernel serves from no device, by its
// own list, less those that bring files from elsewhere (FUSE helpers and shares).
QSet<QByteArray> PseudoFileSystems()
{
    static const QSet<QByteArray> fromElsewhere{"fuse", "nfs",      "nfs4", "cifs", "smb3",
                                                "9p",   "virtiofs", "ceph", "afs"};
    QSet<QByteArray> pseudo;
    QFile kinds(u"/proc/filesystems"_s);
    if (!kinds.open(QIODevice::ReadOnly))
        return pseudo;
    for (const QByteArray &line : kinds.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields.first() == "nodev" &&
            !fromElsewhere.contains(fields.last().trimmed()))
            pseudo.insert(fields.last().trimmed());
    }
    return pseudo;
}

// The choice of volumes as it was made through QStorageInfo, one QStorageInfo per mount. Kept
// here, apart from the code under test, as the reference that choice must match; the pseudo
// file systems are the kernel's, not the program's list.
QList<Volume> ChosenByStorageInfo()
{
    const QSet<QByteArray> pseudo = PseudoFileSystems();
    QList<Volume> result{{u"/"_s, {}}};
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        const QString root = storage.rootPath();
        if (!storage.isValid() || root == u"/" || pseudo.contains(storage.fileSystemType()))
            continue;
        const bool removablePlace = root.startsWith(u"/media/") ||
                                    root.startsWith(u"/run/media/") || root == u"/mnt" ||
                                    root.startsWith(u"/mnt/");
        const bool onDevice =
            storage.device().startsWith("/dev/") && !storage.device().startsWith("/dev/loop");
        if (onDevice || removablePlace)
            result.append({root, storage.name()});
    }
    return result;
}

// Waits until the source has read the table and looked at every mount it may list.
bool Settled(const VolumeSource &volumes)
{
    return QTest::qWaitFor([&volumes] { return !volumes.reading(); }, 10000);
}

// The source's answer to whether the volume at rootPath is ready, none after ten seconds.
std::optional<Readiness> AskReady(VolumeSource &volumes, const QString &rootPath)
{
    std::optional<Readiness> answer;
    QObject context;
    volumes.checkReady(rootPath, &context, [&answer](Readiness readiness) { answer = readiness; });
    // No answer in that time is what the caller compares.
    static_cast<void>(QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000));
    return answer;
}

bool ReadyByStorageInfo(const QString &rootPath)
{
    const QFileInfo folder(rootPath);
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
        return false;
    if (rootPath == u"/")
        return true;
    const QStorageInfo storage(rootPath);
    return storage.isValid() && storage.isReady() && storage.rootPath() == rootPath;
}

QStringList Described(const QList<Volume> &volumes)
{
    QStringList lines;
    for (const Volume &volume : volumes)
        lines.append(volume.rootPath + u" ["_s + volume.label + u']');
    return lines;
}

// What a case mounts, unmounted in reverse order when it ends.
class Mounts
{
public:
    Mounts() = default;
    Mounts(const Mounts &) = delete;
    Mounts &operator=(const Mounts &) = delete;
    ~Mounts()
    {
        while (!m_targets.isEmpty())
            umount2(QFile::encodeName(m_targets.takeLast()).constData(), MNT_DETACH);
    }

    bool tmpfs(const QString &target)
    {
        return QDir().mkpath(target) &&
               done(target,
                    mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", 0, "size=64k"));
    }
    bool bind(const QString &source, const QString &target, unsigned long extra = 0)
    {
        const QByteArray to = QFile::encodeName(target);
        if (!QDir().mkpath(source) || !QDir().mkpath(target) ||
            !done(target, mount(QFile::encodeName(source).constData(), to.constData(), nullptr,
                                MS_BIND, nullptr)))
            return false;
        return extra == 0 ||
               mount(nullptr, to.constData(), nullptr, MS_BIND | MS_REMOUNT | extra, nullptr) == 0;
    }

private:
    bool done(const QString &target, int status)
    {
        if (status != 0)
            return false;
        m_targets.append(target);
        return true;
    }

    QStringList m_targets;
};

} // namespace

// Whether `address` lies in this executable, which the code under test is linked into, rather
// than in a shared library (Qt reading the table for QStorageInfo).
static bool InThisExecutable(const void *address)
{
    Dl_info caller{};
    Dl_info here{};
    return dladdr(address, &caller) != 0 &&
           dladdr(reinterpret_cast<const void *>(&InThisExecutable), &here) != 0 &&
           caller.dli_fbase == here.dli_fbase;
}

// Counts the reads of the mount table made by the code under test, which opens it with fopen
// for libmount to parse.
extern "C" FILE *fopen(const char *path, const char *mode)
{
    using Real = FILE *(*)(const char *, const char *);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fopen"));
    if (path && std::strcmp(path, "/proc/self/mountinfo") == 0 &&
        InThisExecutable(__builtin_return_address(0))) {
        ++g_tableReads;
        if (std::this_thread::get_id() == g_mainThread)
            ++g_readsOnMainThread;
    }
    return real(path, mode);
}

class TestVolumes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sameChoice_data();
    void sameChoice();
    void readiness_data();
    void readiness();
    void oneReadPerChange();
    void changeArrivesUnasked();
    void mountPointOf_data();
    void mountPointOf();

private:
    // A folder on a block device, bound wherever a case wants a real volume. Empty when the
    // current folder is on none (a container's overlay root).
    QString diskFolder(const QString &name) const
    {
        return m_disk && m_diskIsDevice ? m_disk->filePath(name) : QString();
    }

    std::unique_ptr<QTemporaryDir> m_disk;
    bool m_diskIsDevice = false;
    std::unique_ptr<QTemporaryDir> m_stageFolder;
    QString m_stage; // a tmpfs of the test's own, where the cases make their mount points
    Mounts m_places;
};

void TestVolumes::initTestCase()
{
    if (!g_namespaceProblem.isEmpty())
        QSKIP(qPrintable(g_namespaceProblem));
    // The reference's own reading of the kernel's list, where the cases' tmpfs must be.
    QVERIFY(PseudoFileSystems().contains("tmpfs"));
    m_disk = std::make_unique<QTemporaryDir>(QDir::current().filePath(u"volumes-XXXXXX"_s));
    QVERIFY(m_disk->isValid());
    const QStorageInfo disk(m_disk->path());
    m_diskIsDevice = disk.device().startsWith("/dev/") && disk.fileSystemType() != "tmpfs";
    m_stageFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_stageFolder->isValid());
    m_stage = QFileInfo(m_stageFolder->path()).canonicalFilePath();
    QVERIFY(m_places.tmpfs(m_stage));
    // Where removable media are mounted, on tmpfs of the namespace's own so that nothing is
    // made on the real /media or /mnt.
    QVERIFY(m_places.tmpfs(u"/media"_s));
    QVERIFY(m_places.tmpfs(u"/mnt"_s));
}

void TestVolumes::init()
{
    g_tableReads = 0;
    g_readsOnMainThread = 0;
}

void TestVolumes::sameChoice_data()
{
    // Each step mounts a disk folder ("disk"), a tmpfs ("tmpfs") or a read-only disk folder
    // ("read-only") at a place; "STAGE" is the test's own tmpfs.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("needsDisk");
    QTest::addColumn<int>("added"); // volumes offered besides those of the table as it was

    QTest::newRow("the table as it is") << QStringList{} << false << 0;
    QTest::newRow("a disk folder bound elsewhere")
        << QStringList{u"disk STAGE/card"_s} << true << 1;
    QTest::newRow("spaces, a tab, a backslash and Japanese in the place")
        << QStringList{u"disk STAGE/写 真\tカード\\1"_s} << true << 1;
    QTest::newRow("tmpfs where media are mounted")
        << QStringList{u"tmpfs /media/stick"_s, u"tmpfs /mnt/x"_s} << false << 0;
    QTest::newRow("disk folders where media are mounted")
        << QStringList{u"disk /media/card"_s, u"disk /mnt/usb"_s} << true << 2;
    QTest::newRow("the same place mounted twice")
        << QStringList{u"disk STAGE/twice"_s, u"disk STAGE/twice"_s} << true << 2;
    QTest::newRow("a mount hidden by one over its parent")
        << QStringList{u"disk STAGE/outer/inner"_s, u"disk STAGE/outer"_s} << true << 1;
    QTest::newRow("a mount inside a mount")
        << QStringList{u"disk STAGE/outer"_s, u"disk STAGE/outer/inner"_s} << true << 2;
    QTest::newRow("a read-only disk folder") << QStringList{u"read-only STAGE/ro"_s} << true << 1;
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(u"tmpfs STAGE/many/%1"_s.arg(i));
    many.insert(150, u"disk STAGE/many/disk"_s);
    QTest::newRow("one disk folder among many tmpfs") << many << true << 1;
}

void TestVolumes::sameChoice()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, needsDisk);
    QFETCH(int, added);
    if (needsDisk && diskFolder({}).isEmpty())
        QSKIP("the build folder is on no block device, so no real volume can be bound");
    const qsizetype before = ChosenByStorageInfo().size();
    Mounts mounts;
    int step = 0;
    for (const QString &line : steps) {
        const QString kind = line.section(u' ', 0, 0);
        const QString place = line.section(u' ', 1).replace(u"STAGE"_s, m_stage);
        const QString source = diskFolder(u"source-%1"_s.arg(++step));
        const bool mounted = kind == u"tmpfs"  ? mounts.tmpfs(place)
                             : kind == u"disk" ? mounts.bind(source, place)
                                               : mounts.bind(source, place, MS_RDONLY);
        QVERIFY2(mounted, qPrintable(line));
    }

    const QList<Volume> expected = ChosenByStorageInfo();
    QCOMPARE(expected.size(), before + added);
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    QVERIFY(Settled(*volumes));
    QCOMPARE(Described(volumes->volumes()), Described(expected));
    QCOMPARE(g_tableReads, 1);
    QCOMPARE(g_readsOnMainThread, 0);
}

void TestVolumes::readiness_data()
{
    QTest::addColumn<QString>("place");   // "STAGE" is the test's own tmpfs
    QTest::addColumn<QString>("mounted"); // what is mounted there: disk, tmpfs or nothing
    QTest::addColumn<bool>("unmountFirst");
    QTest::addColumn<bool>("ready");

    QTest::newRow("the root") << u"/"_s << QString() << false << true;
    QTest::newRow("a mounted disk folder") << u"STAGE/card"_s << u"disk"_s << false << true;
    QTest::newRow("a mounted tmpfs") << u"STAGE/stick"_s << u"tmpfs"_s << false << true;
    QTest::newRow("the place of a volume gone") << u"STAGE/gone"_s << u"disk"_s << true << false;
    QTest::newRow("a folder that is no mount")
        << u"STAGE"_s + u"/plain"_s << QString() << false << false;
    QTest::newRow("a place that is not there") << u"STAGE/missing"_s << u"none"_s << false << false;
}

void TestVolumes::readiness()
{
    QFETCH(QString, place);
    QFETCH(QString, mounted);
    QFETCH(bool, unmountFirst);
    QFETCH(bool, ready);
    place.replace(u"STAGE"_s, m_stage);
    const QString source = diskFolder(u"ready-source"_s);
    if (mounted == u"disk" && source.isEmpty())
        QSKIP("the build folder is on no block device, so no real volume can be bound");
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    const std::optional<Readiness> expected = ready ? Readiness::Ready : Readiness::NotReady;
    {
        Mounts mounts;
        if (mounted == u"disk")
            QVERIFY(mounts.bind(source, place));
        else if (mounted == u"tmpfs")
            QVERIFY(mounts.tmpfs(place));
        else if (mounted.isEmpty())
            QVERIFY(QDir().mkpath(place));
        QVERIFY(Settled(*volumes));
        // Asked once while mounted, so that an answer kept from before the unmount shows.
        AskReady(*volumes, place);
        if (!unmountFirst) {
            QCOMPARE(AskReady(*volumes, place), expected);
            QCOMPARE(ReadyByStorageInfo(place), ready);
            return;
        }
    }
    // Asked before the unmount has been read again.
    QCOMPARE(AskReady(*volumes, place), expected);
    QCOMPARE(ReadyByStorageInfo(place), ready);
}

void TestVolumes::oneReadPerChange()
{
    Mounts mounts;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(mounts.tmpfs(m_stage + u"/pseudo/%1"_s.arg(i)));
    const QString card = m_stage + u"/card"_s;
    QVERIFY(mounts.tmpfs(card));

    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    QVERIFY(Settled(*volumes));
    const QList<Volume> first = volumes->volumes();
    QCOMPARE(g_tableReads, 1);
    // Folder changes, opening the drive list and choosing a drive, while nothing is mounted.
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(Described(volumes->volumes()), Described(first));
        QCOMPARE(AskReady(*volumes, card), Readiness::Ready);
    }
    QCOMPARE(g_tableReads, 1);

    // A change is read once, and then again only after the next change.
    QVERIFY(mounts.tmpfs(m_stage + u"/another"_s));
    QTRY_COMPARE(g_tableReads.load(), 2);
    QVERIFY(Settled(*volumes));
    QCOMPARE(AskReady(*volumes, m_stage + u"/another"_s), Readiness::Ready);
    for (int i = 0; i < 20; ++i)
        volumes->volumes();
    QCOMPARE(g_tableReads, 2);
    QCOMPARE(g_readsOnMainThread, 0);
}

void TestVolumes::changeArrivesUnasked()
{
    const QString source = diskFolder(u"usb-source"_s);
    if (source.isEmpty())
        QSKIP("the build folder is on no block device, so no real volume can be bound");
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    QVERIFY(Settled(*volumes));
    const QStringList before = Described(volumes->volumes());
    QSignalSpy changes(volumes.get(), &VolumeSource::volumesChanged);
    const QString usb = u"/mnt/usb"_s;
    const auto listed = [&volumes, &usb] {
        const QList<Volume> now = volumes->volumes();
        return std::any_of(now.begin(), now.end(),
                           [&usb](const Volume &volume) { return volume.rootPath == usb; });
    };
    {
        Mounts mounts;
        QVERIFY(mounts.bind(source, usb));
        // Nobody asks: the change is read and said.
        QTRY_VERIFY(listed());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(g_tableReads.load(), 2);
    }
    QTRY_VERIFY(!listed());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(Described(volumes->volumes()), before);
    QCOMPARE(g_readsOnMainThread.load(), 0);
}

void TestVolumes::mountPointOf_data()
{
    // "STAGE" is the test's own tmpfs; STAGE/a and STAGE/a/b are mounted.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("place");

    QTest::newRow("a mount point itself") << u"STAGE/a"_s << u"STAGE/a"_s;
    QTest::newRow("the nearer of two") << u"STAGE/a/b/photos"_s << u"STAGE/a/b"_s;
    QTest::newRow("a folder that is not there") << u"STAGE/a/b/no/such"_s << u"STAGE/a/b"_s;
    QTest::newRow("a sibling sharing the prefix") << u"STAGE/a/bc"_s << u"STAGE/a"_s;
    QTest::newRow("beside the mounts") << u"STAGE/z"_s << u"STAGE"_s;
    QTest::newRow("the root") << u"/"_s << u"/"_s;
    QTest::newRow("not a path") << u"relative/a"_s << u"/"_s;
}

void TestVolumes::mountPointOf()
{
    QFETCH(QString, path);
    QFETCH(QString, place);
    Mounts mounts;
    QVERIFY(mounts.tmpfs(m_stage + u"/a"_s));
    QVERIFY(mounts.tmpfs(m_stage + u"/a/b"_s));
    path.replace(u"STAGE"_s, m_stage);
    const std::shared_ptr<VolumeSource> volumes = SystemVolumes();
    // Before the table's first reading reaches the window's thread, a path is its own place:
    // work stuck there then holds up no other path, and "/" least of all.
    QCOMPARE(volumes->mountPointOf(path), path.startsWith(u'/') ? path : u"/"_s);
    QVERIFY(Settled(*volumes));
    QCOMPARE(volumes->mountPointOf(path), place.replace(u"STAGE"_s, m_stage));
}

int main(int argc, char *argv[])
{
    g_mainThread = std::this_thread::get_id();
    // The namespace is made before any thread exists: a process whose threads share their
    // file system state cannot leave it.
    if (geteuid() != 0) {
        g_namespaceProblem = u"needs root to make a mount namespace of its own"_s;
    } else if (unshare(CLONE_NEWNS) != 0 ||
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_namespaceProblem = u"cannot make a private mount namespace: %1"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno)));
    }
    QCoreApplication app(argc, argv);
    TestVolumes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_volumes.moc"
