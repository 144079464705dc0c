// Tests of the album page replacing the old one: only once it is on the disk, never through a link,
// the old page kept on any failure.

#include "album/album_writer.h"
#include "album/page_replacement.h"
#include "album_page_support.h"
#include "hostile_support.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Does not begin with the album's own header, so a check for that header proves a replacement, and
// an exact comparison proves that the old page stayed.
const QByteArray OldPage = "<html>the old page, which must survive</html>\r\n";

// Looks at the entry itself and not at a link's target. The result includes the file type bits, so
// callers mask it with 07777 for the permissions or use S_ISREG and S_ISDIR. A missing entry gives
// 0, which is no file type at all.
mode_t ModeOf(const QString &path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Fails one chosen step, or a chosen write, with a chosen error, as a full or broken disk
// would; everything else goes to the system.
class FailingCalls final : public ReplacementCalls
{
public:
    // Compared with the names used in the methods below; an empty name lets each call through.
    QString step;
    int error = EIO;
    int failingWrite = 1; // which write fails, counting from 1
    // Goes up only while one of the two counting write steps is chosen, because the name is tested
    // first.
    int writes = 0;

    // Remembers the folder's descriptor so that close() can tell it from the new file's.
    int openFolder(const char *path) override
    {
        if (step == u"open folder")
            return fail();
        m_folder = ReplacementCalls::openFolder(path);
        return m_folder;
    }
    int openAt(int folder, const char *name, int flags, mode_t mode) override
    {
        return step == u"create" ? fail() : ReplacementCalls::openAt(folder, name, flags, mode);
    }
    int changeMode(int fd, mode_t mode) override
    {
        return step == u"permissions" ? fail() : ReplacementCalls::changeMode(fd, mode);
    }
    ssize_t write(int fd, const void *data, size_t size) override
    {
        // With failingWrite at 2, the first call goes to the system, the second fails and later
        // ones would go through again. That reaches a page of which one part is already on the
        // disk.
        if (step == u"write" && ++writes == failingWrite)
            return fail();
        // The first call takes at most 100 bytes and reports that count; the second fails. The
        // replacement therefore has to carry on after a short write and still notice the error
        // that follows.
        if (step == u"short write then full" && ++writes <= 2) {
            if (writes == 2)
                return fail();
            return ReplacementCalls::write(fd, data, qMin<size_t>(size, 100));
        }
        // Zero bytes without an error, on each call: a loop that merely retried would not end.
        // errno is left alone, so the caller has to choose the reason itself.
        if (step == u"write takes nothing")
            return 0;
        return ReplacementCalls::write(fd, data, size);
    }
    int sync(int fd) override { return step == u"sync" ? fail() : ReplacementCalls::sync(fd); }
    int close(int fd) override
    {
        // Only the new file's close is made to fail; the folder's close is the destructor's.
        if (step == u"close" && fd != m_folder) {
            // The descriptor is really closed, so none leaks. fail() comes afterwards because the
            // system's close may change errno.
            ReplacementCalls::close(fd);
            return fail();
        }
        return ReplacementCalls::close(fd);
    }
    int renameAt(int folder, const char *from, const char *to) override
    {
        return step == u"rename" ? fail() : ReplacementCalls::renameAt(folder, from, to);
    }

private:
    // Reports failure as a system call does, with -1 and errno. It has to be the last thing a
    // method does, so nothing overwrites errno before the caller reads it.
    int fail()
    {
        errno = error;
        return -1;
    }
    // No valid descriptor is negative, so before the folder is open no close is taken for the
    // folder's.
    int m_folder = -1;
};

// Sleeps before every step, so a racing program has all the time it needs between them.
class SlowCalls final : public ReplacementCalls
{
public:
    static void pause() { std::this_thread::sleep_for(std::chrono::microseconds(300)); }
    int openAt(int folder, const char *name, int flags, mode_t mode) override
    {
        pause();
        return ReplacementCalls::openAt(folder, name, flags, mode);
    }
    // Paused as well, since the entry may be swapped between being looked at and being replaced.
    int statAt(int folder, const char *name, struct stat *info, int flags) override
    {
        pause();
        return ReplacementCalls::statAt(folder, name, info, flags);
    }
    ssize_t write(int fd, const void *data, size_t size) override
    {
        pause();
        return ReplacementCalls::write(fd, data, size);
    }
    int sync(int fd) override
    {
        pause();
        return ReplacementCalls::sync(fd);
    }
    // The pause leaves a last gap between the finished new file and the rename, in which a link
    // can still be put in the page's place.
    int renameAt(int folder, const char *from, const char *to) override
    {
        pause();
        return ReplacementCalls::renameAt(folder, from, to);
    }
};

// Keeps what the replacement hands over as the old page, for the test to look at.
class HoldingCalls final : public ReplacementCalls
{
public:
    // The descriptors stay open for the whole test and are closed only here. The leading colons
    // are needed, as the inherited close() hides the system's.
    ~HoldingCalls() override
    {
        for (const int fd : std::as_const(released))
            ::close(fd);
    }
    // Takes over the descriptor: from here on this object has to close it.
    void releaseOldPage(int fd) override { released.append(fd); }
    QList<int> released;
};

} // namespace

// The tests prepare whatever stands at Album.html, call WriteAlbum() and then look at the page,
// the things around it and the folder's list of entries. Success returns the number of pictures;
// failure arrives as a PlatformError whose reason names the page.
class TestPageReplacement : public QObject
{
    Q_OBJECT

private slots:
    void oldPageFreedOnlyWhenReleased_data();
    void oldPageFreedOnlyWhenReleased();
    void oldPageKeptWhenFolderIsReadOnly();
    void albumPathThatIsAFolderFails();
    void albumPathIsALink_data();
    void albumPathIsALink();
    void fullDiskKeepsOldPage();
    void smallPageOnFullVolume_data();
    void smallPageOnFullVolume();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void permissionsOfTheOldPage_data();
    void permissionsOfTheOldPage();
    void readOnlyPageStays_data();
    void readOnlyPageStays();
    void entriesInThePagesPlace_data();
    void entriesInThePagesPlace();
    void linkSlippedInWhileWriting_data();
    void linkSlippedInWhileWriting();
};

void TestPageReplacement::oldPageFreedOnlyWhenReleased_data()
{
    QTest::addColumn<QString>("old"); // what is in the page's place
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("namesLeft"); // of the old page once replaced
    // With its only name gone, the old file has a link count of 0 and lives on just through the
    // held descriptor.
    QTest::newRow("old page") << u"page"_s << true << 0;
    // The rename takes away one of two names, so one is left.
    QTest::newRow("old page with a second name") << u"hard link"_s << true << 1;
    QTest::newRow("no old page") << QString() << false << 0;
    // A link is not the old page, so nothing is held and its target is left alone.
    QTest::newRow("link in the page's place") << u"link"_s << false << 0;
}

// A large old page's blocks are freed when its last name goes, which would make the rename
// take long: the replacement holds it across the rename and hands the hold on.
void TestPageReplacement::oldPageFreedOnlyWhenReleased()
{
    QFETCH(QString, old);
    QFETCH(bool, held);
    QFETCH(int, namesLeft);
    QTemporaryDir dir;
    // A second folder, so that extra names and link targets do not show up in the album folder's
    // list.
    QTemporaryDir elsewhere;
    const QString p = dir.path();
    const QString page = p + u"/Album.html"_s;
    const QByteArray oldBytes(1 << 20, 'o');
    if (old == u"page" || old == u"hard link")
        QVERIFY(WriteFile(page, oldBytes));
    if (old == u"hard link")
        QVERIFY(link(QFile::encodeName(page).constData(),
                     QFile::encodeName(elsewhere.path() + u"/second.html"_s).constData()) == 0);
    if (old == u"link") {
        QVERIFY(WriteFile(elsewhere.path() + u"/target.html"_s, oldBytes));
        QVERIFY(QFile::link(elsewhere.path() + u"/target.html"_s, page));
    }
    // Zeroed because lstat() fails when there is no old page. The values are compared only in rows
    // where a page is held.
    struct stat before = {};
    lstat(QFile::encodeName(page).constData(), &before);
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 1));

    HoldingCalls calls;
    QCOMPARE(WriteAlbum(p, calls), 1);
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    QCOMPARE(calls.released.size(), held ? 1 : 0);
    if (held) {
        struct stat oldPage;
        // fstat() works on the open descriptor even after the name is gone.
        QCOMPARE(fstat(calls.released.first(), &oldPage), 0);
        // The inode and device numbers together identify a file, so this is the very page that
        // stood there before and not a copy.
        QCOMPARE(oldPage.st_ino, before.st_ino);
        QCOMPARE(oldPage.st_dev, before.st_dev);
        QCOMPARE(qint64(oldPage.st_nlink), qint64(namesLeft));
        QCOMPARE(qint64(oldPage.st_size), qint64(oldBytes.size()));
    }
    QCOMPARE(RawEntries(p), (QList<QByteArray>{"Album.html", "a.jpg"}));
}

void TestPageReplacement::oldPageKeptWhenFolderIsReadOnly()
{
    if (RunningAsRoot())
        QSKIP("root writes into read-only folders, so the failure cannot be provoked this way");
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QVERIFY(WriteFile(page, "old page"));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));
    // The folder can still be listed and entered, but no entry can be created or renamed in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        WriteAlbum(dir.path());
        // Restored before QFAIL, which returns at once; otherwise the temporary folder could not
        // remove its files.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFAIL("writing into a read-only folder did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(page), qPrintable(e.reason()));
    }
    QVERIFY(
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    // Hidden files are included, so a leftover temporary page with a dot name would be counted.
    // The two are the page and the picture.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A rename cannot put a file over a folder, so the attempt has to fail and leave the folder's
// content alone.
void TestPageReplacement::albumPathThatIsAFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"Album.html"_s));
    QVERIFY(WriteFile(dir.path() + u"/Album.html/keep.txt"_s, "inside"));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));
    try {
        WriteAlbum(dir.path());
        QFAIL("an album path that is a folder did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(dir.path() + u"/Album.html"_s), qPrintable(e.reason()));
    }
    QVERIFY(QFileInfo(dir.path() + u"/Album.html"_s).isDir());
    QCOMPARE(ReadAll(dir.path() + u"/Album.html/keep.txt"_s), QByteArray("inside"));
    // No temporary page is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.jpg"_s});
}

void TestPageReplacement::albumPathIsALink_data()
{
    QTest::addColumn<QString>("target"); // what the link points to, in the other folder
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("file elsewhere") << u"precious.html"_s << false;
    QTest::newRow("folder elsewhere") << u"folder"_s << true;
    QTest::newRow("dangling") << u"missing.html"_s << false;
}

void TestPageReplacement::albumPathIsALink()
{
    QFETCH(QString, target);
    QFETCH(bool, targetIsFolder);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString targetPath = elsewhere.path() + u'/' + target;
    // Taken from the name in the data row: a target starting with "missing" is not created.
    const bool dangling = target.startsWith(u"missing");
    if (targetIsFolder) {
        QVERIFY(QDir(elsewhere.path()).mkdir(target));
        QVERIFY(WriteFile(targetPath + u"/inside.txt"_s, "inside"));
    } else if (!dangling) {
        QVERIFY(WriteFile(targetPath, "do not touch"));
    }
    const QString page = dir.path() + u"/Album.html"_s;
    QVERIFY(QFile::link(targetPath, page));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));

    // Replacing the entry removes the link itself. Opening the path for writing would have
    // followed it and changed the target.
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QFileInfo info(page);
    QVERIFY(!info.isSymLink());
    QVERIFY(info.isFile());
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    if (targetIsFolder) {
        // A page written through the link would appear here as a second file.
        QCOMPARE(FilesIn(targetPath), QStringList{u"inside.txt"_s});
        QCOMPARE(ReadAll(targetPath + u"/inside.txt"_s), QByteArray("inside"));
    } else if (dangling) {
        // Writing through a dangling link would have created its target.
        QVERIFY(!QFileInfo::exists(targetPath));
    } else {
        QCOMPARE(ReadAll(targetPath), QByteArray("do not touch"));
    }
    QCOMPARE(FilesIn(dir.path()), (QStringList{u"Album.html"_s, u"a.jpg"_s}));
}

void TestPageReplacement::fullDiskKeepsOldPage()
{
    if (!RunningAsRoot())
        QSKIP("a full disk is provoked with a small tmpfs, which only root can mount");
    QTemporaryDir dir;
    // Declared after the temporary folder, so it is destroyed before the folder it is mounted in.
    SmallVolume volume(dir.path() + u"/volume"_s, "size=64k,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused, so a full disk cannot be provoked");
    const QString p = volume.path();
    QVERIFY(WriteFile(p + u"/Album.html"_s, "old page"));
    // Long names make each entry about 1.6 KB, so the page needs far more than 64 KiB.
    for (int i = 0; i < 200; ++i)
        QVERIFY(WriteFile(p + u"/%1-%2.jpg"_s.arg(i).arg(QString(200, u'x')), {}));
    try {
        WriteAlbum(p);
        QFAIL("writing onto a full disk did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(p + u"/Album.html"_s), qPrintable(e.reason()));
    }
    QCOMPARE(ReadAll(p + u"/Album.html"_s), QByteArray("old page"));
    // No half-written temporary page is left behind.
    QCOMPARE(FilesIn(p).size(), 201);
    QVERIFY(volume.unmount());
}

// Eight entries of about 1.5 KB make the 12 KiB page, more than either of the free sizes, so the
// disk runs full at different points of the writing.
void TestPageReplacement::smallPageOnFullVolume_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("pictures");
    QTest::newRow("nothing free, one entry") << qint64(0) << 1;
    QTest::newRow("4 KiB free, page of about 12 KiB") << qint64(4096) << 8;
    QTest::newRow("8 KiB free, page of about 12 KiB") << qint64(8192) << 8;
}

void TestPageReplacement::smallPageOnFullVolume()
{
    QFETCH(qint64, free);
    QFETCH(int, pictures);
    if (!RunningAsRoot())
        QSKIP("a full disk is provoked with a small tmpfs, which only root can mount");
    QTemporaryDir dir;
    SmallVolume volume(dir.path() + u"/volume"_s, "size=256k,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused, so a full disk cannot be provoked");
    const QString p = volume.path();
    const QString page = p + u"/Album.html"_s;
    QVERIFY(WriteFile(page, OldPage));
    // Differs from what a new file would get under the usual umask, so the checks below can see
    // whether the mode was carried over.
    QVERIFY(chmod(QFile::encodeName(page).constData(), 0640) == 0);
    // Long names: each entry is about 1.5 KB, so the page stays below 16 KiB.
    for (int i = 0; i < pictures; ++i)
        QVERIFY(WriteFile(p + u"/%1-%2.jpg"_s.arg(i).arg(QString(150, u'x')), {}));
    // Comes after the page and the pictures, which need room themselves.
    QVERIFY(FillVolume(p, free));
    // Taken with the filler in place, so the lists match only if the failed attempt left nothing
    // behind.
    const QList<QByteArray> before = RawEntries(p);

    QString reason;
    try {
        WriteAlbum(p);
    } catch (const PlatformError &e) {
        reason = e.reason();
    }
    QVERIFY2(!reason.isEmpty(), "writing onto a full volume reported success");
    QVERIFY2(reason.contains(page), qPrintable(reason));
    QVERIFY2(reason.contains(SystemMessage(ENOSPC)), qPrintable(reason));
    QCOMPARE(ReadAll(page), OldPage);
    QCOMPARE(ModeOf(page) & 07777, mode_t(0640));
    QCOMPARE(RawEntries(p), before);

    // With room again the same call succeeds, so the failure was the disk's.
    QVERIFY(QFile::remove(p + u"/filler"_s));
    // The returned count is that of the pictures; neither the page nor a leftover is counted.
    QCOMPARE(WriteAlbum(p), pictures);
    // The closing tag shows that the page was written to its end.
    QVERIFY(ReadAll(page).endsWith("</html>\r\n"));
    QCOMPARE(ModeOf(page) & 07777, mode_t(0640));
    QVERIFY(volume.unmount());
}

void TestPageReplacement::failureAtEachStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("said"); // the verb of the message
    QTest::newRow("folder cannot be opened") << u"open folder"_s << EACCES << 1 << u"作成"_s;
    QTest::newRow("new file cannot be created") << u"create"_s << EDQUOT << 1 << u"作成"_s;
    QTest::newRow("only write fails") << u"write"_s << ENOSPC << 1 << u"書き込め"_s;
    // Past 1 MB the page is written in parts; the second part fails.
    QTest::newRow("second write fails") << u"write"_s << EIO << 1200 << u"書き込め"_s;
    QTest::newRow("short write, then full")
        << u"short write then full"_s << ENOSPC << 1 << u"書き込め"_s;
    // The error is 0 because such a write sets none; the test then expects the message for a full
    // disk.
    QTest::newRow("write takes nothing") << u"write takes nothing"_s << 0 << 1 << u"書き込め"_s;
    QTest::newRow("permissions cannot be set") << u"permissions"_s << EPERM << 1 << u"保存"_s;
    QTest::newRow("sync fails") << u"sync"_s << EIO << 1 << u"保存"_s;
    // Some file systems report a lost write only at close, so its result has to be checked before
    // the old page is replaced.
    QTest::newRow("close reports a lost write") << u"close"_s << EDQUOT << 1 << u"保存"_s;
    QTest::newRow("rename fails") << u"rename"_s << EROFS << 1 << u"保存"_s;
}

void TestPageReplacement::failureAtEachStep()
{
    QFETCH(QString, step);
    QFETCH(int, error);
    QFETCH(int, pictures);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString p = dir.path();
    const QString page = p + u"/Album.html"_s;
    QVERIFY(WriteFile(page, OldPage));
    for (int i = 0; i < pictures; ++i)
        QVERIFY(WriteFile(p + u"/%1-%2.jpg"_s.arg(i).arg(QString(100, u'p')), {}));
    // Kept to compare the folder entry by entry: a temporary file left after any of the failures
    // would make the lists differ.
    const QList<QByteArray> before = RawEntries(p);

    FailingCalls calls;
    calls.step = step;
    calls.error = error;
    // Only the row with 1200 pictures writes in parts, so only there can a second write be made to
    // fail.
    calls.failingWrite = pictures > 1 ? 2 : 1;
    QString reason;
    try {
        WriteAlbum(p, calls);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::PathFileAccess);
        reason = e.reason();
    }
    QVERIFY2(!reason.isEmpty(), "the failure was not reported");
    // The page's name in quotes is followed directly by the verb, which tells whether creating,
    // writing or saving failed. The name alone would not tell the steps apart.
    QVERIFY2(reason.contains(u"「"_s + page + u"」を"_s + said), qPrintable(reason));
    // Turns the row's 0 into ENOSPC; other rows expect the text of the very error that was
    // injected.
    QVERIFY2(reason.contains(SystemMessage(error == 0 ? ENOSPC : error)), qPrintable(reason));
    QCOMPARE(ReadAll(page), OldPage);
    QCOMPARE(RawEntries(p), before);
}

void TestPageReplacement::permissionsOfTheOldPage_data()
{
    QTest::addColumn<int>("oldMode"); // -1: there is no old page
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("newMode");
    // A new file starts from 0666, and the umask takes bits away: 022 leaves 0644, and 077 in the
    // next row leaves 0600.
    QTest::newRow("new page under 022") << -1 << 022 << 0644;
    QTest::newRow("new page under 077") << -1 << 077 << 0600;
    QTest::newRow("old page 0600") << 0600 << 022 << 0600;
    // Under 077 a mode given at creation would be cut to 0600, so the old page's mode has to be
    // set in a separate step.
    QTest::newRow("old page 0664 under 077") << 0664 << 077 << 0664;
    QTest::newRow("old page 0604") << 0604 << 022 << 0604;
}

void TestPageReplacement::permissionsOfTheOldPage()
{
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QFETCH(int, newMode);
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    if (oldMode >= 0) {
        QVERIFY(WriteFile(page, OldPage));
        QVERIFY(chmod(QFile::encodeName(page).constData(), mode_t(oldMode)) == 0);
    }
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));
    // The leading colons reach the system function, since the fetched variable has the same name.
    // The umask belongs to the whole process, so it is changed just for the one call and put back
    // before the checks.
    const mode_t saved = ::umask(mode_t(umask));
    const int count = WriteAlbum(dir.path());
    ::umask(saved);
    QCOMPARE(count, 1);
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    // Masking drops the file type bits, which ModeOf() also returns.
    QCOMPARE(int(ModeOf(page) & 07777), newMode);
}

void TestPageReplacement::readOnlyPageStays_data()
{
    QTest::addColumn<int>("oldMode");
    QTest::newRow("read-only for all") << 0444;
    QTest::newRow("no permission at all") << 0000;
}

void TestPageReplacement::readOnlyPageStays()
{
    // A page without any write permission bit is kept as a read-only file is, even for root.
    QFETCH(int, oldMode);
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QVERIFY(WriteFile(page, OldPage));
    // The rename itself needs write permission on the folder only, so the page's own mode has to
    // be looked at for this to fail.
    QVERIFY(chmod(QFile::encodeName(page).constData(), mode_t(oldMode)) == 0);
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));
    QString reason;
    try {
        WriteAlbum(dir.path());
    } catch (const PlatformError &e) {
        reason = e.reason();
    }
    QVERIFY2(reason.contains(page) && reason.contains(SystemMessage(EACCES)), qPrintable(reason));
    QCOMPARE(int(ModeOf(page) & 07777), oldMode);
    // The mode has been compared above, so it can be changed now: with 0000 an ordinary user could
    // not read the page back.
    QVERIFY(chmod(QFile::encodeName(page).constData(), 0600) == 0);
    QCOMPARE(ReadAll(page), OldPage);
    QCOMPARE(RawEntries(dir.path()), (QList<QByteArray>{"Album.html", "a.jpg"}));
}

void TestPageReplacement::entriesInThePagesPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced"); // else the album fails and the entry stays
    // Opening a FIFO for reading normally waits for a writer, so this row would hang if the entry
    // were opened that way.
    QTest::newRow("FIFO") << u"fifo"_s << true;
    QTest::newRow("socket") << u"socket"_s << true;
    QTest::newRow("hard link to a file elsewhere") << u"hard link"_s << true;
    QTest::newRow("empty folder") << u"folder"_s << false;
    QTest::newRow("folder with a file") << u"full folder"_s << false;
}

void TestPageReplacement::entriesInThePagesPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString p = dir.path();
    const QString page = p + u"/Album.html"_s;
    // The POSIX calls take the path as bytes in the file system's encoding.
    const QByteArray encoded = QFile::encodeName(page);
    const QString other = elsewhere.path() + u"/other.html"_s;
    if (kind == u"fifo") {
        QVERIFY(mkfifo(encoded.constData(), 0600) == 0);
    } else if (kind == u"socket") {
        QVERIFY(MakeSocket(page));
    } else if (kind == u"hard link") {
        QVERIFY(WriteFile(other, OldPage));
        QVERIFY(link(QFile::encodeName(other).constData(), encoded.constData()) == 0);
    } else {
        QVERIFY(QDir(p).mkdir(u"Album.html"_s));
        if (kind == u"full folder")
            QVERIFY(WriteFile(page + u"/keep.txt"_s, "inside"));
    }
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 1));

    if (replaced) {
        QCOMPARE(WriteAlbum(p), 1);
        // The entry itself is now a regular file; writing into a FIFO or socket would have left
        // its type as it was.
        QVERIFY(S_ISREG(ModeOf(page)));
        QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
        // The other name of a hard link keeps what it held.
        if (kind == u"hard link")
            QCOMPARE(ReadAll(other), OldPage);
        QCOMPARE(RawEntries(p), (QList<QByteArray>{"Album.html", "a.jpg"}));
    } else {
        QString reason;
        try {
            WriteAlbum(p);
        } catch (const PlatformError &e) {
            reason = e.reason();
        }
        QVERIFY2(reason.contains(page), qPrintable(reason));
        // Even an empty folder is not removed to make room for the page.
        QVERIFY(S_ISDIR(ModeOf(page)));
        if (kind == u"full folder")
            QCOMPARE(ReadAll(page + u"/keep.txt"_s), QByteArray("inside"));
        QCOMPARE(RawEntries(p), (QList<QByteArray>{"Album.html", "a.jpg"}));
    }
}

void TestPageReplacement::linkSlippedInWhileWriting_data()
{
    QTest::addColumn<bool>("slow");
    QTest::newRow("system calls") << false;
    QTest::newRow("pause before every step") << true;
}

// Races WriteAlbum() against a thread that keeps swapping in a link. Whichever wins a round, the
// album must succeed and the link's target must keep its bytes.
void TestPageReplacement::linkSlippedInWhileWriting()
{
    QFETCH(bool, slow);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString p = dir.path();
    const QString victim = outside.path() + u"/victim.html"_s;
    QVERIFY(WriteFile(victim, "someone else's page"));
    // Writable for anyone, so a write through the link would succeed and show, not be stopped by
    // permissions.
    QVERIFY(chmod(QFile::encodeName(victim).constData(), 0666) == 0);
    for (int i = 0; i < 20; ++i)
        QVERIFY(WriteSized(p + u"/%1.jpg"_s.arg(i), 10));

    // Another program keeps putting a link to the victim in the page's place, the way that
    // leaves no moment without an entry of that name: a link made aside and renamed over.
    const QByteArray aside = QFile::encodeName(p + u"/.aside"_s);
    const QByteArray pagePath = QFile::encodeName(p + u"/Album.html"_s);
    const QByteArray victimPath = QFile::encodeName(victim);
    // Both are used by two threads at once, so plain variables would be a data race.
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    // The thread holds references to locals of this function. No check that returns early may
    // stand between here and join(), as destroying a running std::thread ends the program.
    std::thread racer([&] {
        while (!stop) {
            // symlink() fails if the name is taken, so a link left by a failed rename has to go
            // first.
            unlink(aside.constData());
            if (symlink(victimPath.constData(), aside.constData()) == 0 &&
                rename(aside.constData(), pagePath.constData()) == 0)
                ++swaps;
        }
        // Runs after the last round, so the extra link does not turn up in the final list.
        unlink(aside.constData());
    });

    SlowCalls slowCalls;
    ReplacementCalls &calls =
        slow ? static_cast<ReplacementCalls &>(slowCalls) : SystemReplacementCalls();
    int written = 0;
    QString failure;
    // Ends at the first failure and keeps its reason; the check waits until the thread has been
    // joined.
    for (int round = 0; round < 300 && failure.isEmpty(); ++round) {
        try {
            // Exactly the 20 pictures, even while the other link lies in the folder.
            if (WriteAlbum(p, calls) == 20)
                ++written;
        } catch (const PlatformError &e) {
            failure = e.reason();
        }
    }
    stop = true;
    racer.join();

    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(written, 300);
    // Without a single swap the race did not take place and the rest would prove nothing.
    QVERIFY(swaps > 0);
    QCOMPARE(ReadAll(victim), QByteArray("someone else's page"));
    // The victim's folder must not have gained a file either.
    QCOMPARE(RawEntries(outside.path()), QList<QByteArray>{"victim.html"});
    // Only the pictures and the page (or the other program's link) are left.
    QList<QByteArray> expected{"Album.html"};
    for (int i = 0; i < 20; ++i)
        expected.append(QByteArray::number(i) + ".jpg");
    // Byte order differs from the loop's order: 10.jpg comes before 2.jpg, and Album.html follows
    // the digits.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(RawEntries(p), expected);
}

VORNEL_ALBUM_TEST_MAIN(TestPageReplacement)

#include "tst_page_replacement.moc"
