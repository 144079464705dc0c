// Tests of writing the album: which entries it lists and in what order, the pass over the folder,
// the files it notes for the list.

#include "album/album_writer.h"
#include "album_page_support.h"
#include "hostile_support.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/wildcard.h"
#include "test_support.h"

#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

class TestAlbumWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void seenPagesAreAFreshListing_data();
    void seenPagesAreAFreshListing();
    void changeDuringThePassIsNeverHidden_data();
    void changeDuringThePassIsNeverHidden();
    void entriesFollowFileSystemOrder();
    void folderWithoutJpegTouchesNothing();
    void filesThatAreNotPictures();
    void specialEntriesNeverListed();
    void fileVanishingBetweenPasses();
    void unreadableFolders_data();
    void unreadableFolders();
    void missingFolderFails();
};

void TestAlbumWriter::initTestCase()
{
    // Pinned in main() before the application starts; checked here so a failure is clear.
    QCOMPARE(QLocale::system().name(), u"ja_JP"_s);
}
void TestAlbumWriter::cleanup()
{
    BeforeStat() = nullptr;
}
namespace {

// What a fresh listing of the folder shows in the given mode, sorted for comparison.
QStringList FreshListing(const QString &folder, const QString &pattern)
{
    const FilePattern wanted(pattern);
    QStringList names;
    for (const QString &name : ListFolderFiles(folder)) {
        if (wanted.matches(name))
            names.append(name);
    }
    names.sort();
    return names;
}

std::function<bool(QStringView)> Noting(const FilePattern &pattern)
{
    return [&pattern](QStringView name) { return pattern.matches(name); };
}

} // namespace

void TestAlbumWriter::seenPagesAreAFreshListing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("oldPage"); // "", "file" or "link"
    const QStringList mixed{u"a.jpg"_s,     u"index.html"_s, u"b.HTM"_s,
                            u"notes.txt"_s, u"写真.jpg"_s,   u"ページ.htm"_s};
    QTest::newRow("pages beside pictures") << u"*.htm"_s << mixed << QString();
    QTest::newRow("an old page replaced") << u"*.htm"_s << mixed << u"file"_s;
    QTest::newRow("a link in the page's place") << u"*.htm"_s << mixed << u"link"_s;
    QTest::newRow("a mode that leaves the page out") << u"*.txt"_s << mixed << u"file"_s;
    QTest::newRow("pictures only") << u"*.htm"_s << QStringList{u"a.jpg"_s} << QString();
}
void TestAlbumWriter::seenPagesAreAFreshListing()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);
    QFETCH(QString, oldPage);
    QTemporaryDir dir;
    const QString p = dir.path();
    for (const QString &name : files)
        QVERIFY(WriteFile(p + u'/' + name, "x"));
    // Entries a page list must leave out however they are named, and a link it must keep.
    QVERIFY(QDir().mkpath(p + u"/folder.htm"_s));
    QVERIFY(QFile::link(p + u"/nowhere"_s, p + u"/dangling.htm"_s));
    QVERIFY(QFile::link(p + u"/folder.htm"_s, p + u"/to-folder.htm"_s));
    QVERIFY(QFile::link(p + u"/a.jpg"_s, p + u"/to-picture.htm"_s));
    QVERIFY(WriteFile(p + u"/.hidden.htm"_s, "x"));
    if (oldPage == u"file")
        QVERIFY(WriteFile(p + u"/Album.html"_s, "old"));
    if (oldPage == u"link") {
        QVERIFY(WriteFile(p + u"/other.txt"_s, "someone else's"));
        QVERIFY(QFile::link(p + u"/other.txt"_s, p + u"/Album.html"_s));
    }

    const FilePattern wanted(pattern);
    const AlbumResult album = WriteAlbum(p, Noting(wanted));
    QVERIFY(album.count > 0);
    QVERIFY(album.pages.has_value());
    QVERIFY(album.pages->unjudged.empty());
    QStringList names = album.pages->names;
    names.sort();
    QCOMPARE(names, FreshListing(p, pattern));
}
void TestAlbumWriter::changeDuringThePassIsNeverHidden_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a page added") << u"add"_s;
    QTest::newRow("a page removed") << u"remove"_s;
    QTest::newRow("a page renamed") << u"rename"_s;
    QTest::newRow("a picture removed") << u"remove picture"_s;
}
// Another program changing the folder while the album is written: the noted list is not
// offered, so the list after the album is a fresh one.
void TestAlbumWriter::changeDuringThePassIsNeverHidden()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString p = dir.path();
    for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s, u"index.htm"_s, u"old.htm"_s})
        QVERIFY(WriteFile(p + u'/' + name, "x"));
    const auto clear = qScopeGuard([] { BeforeStat() = nullptr; });
    bool changed = false;
    BeforeStat() = [&](const char *) {
        BeforeStat() = nullptr;
        if (change == u"add")
            changed = WriteFile(p + u"/late.htm"_s, "x");
        else if (change == u"remove")
            changed = QFile::remove(p + u"/old.htm"_s);
        else if (change == u"rename")
            changed = QFile::rename(p + u"/old.htm"_s, p + u"/new.htm"_s);
        else
            changed = QFile::remove(p + u"/b.jpg"_s);
    };
    const FilePattern wanted(u"*.htm"_s);
    const AlbumResult album = WriteAlbum(p, Noting(wanted));
    QVERIFY(album.count > 0);
    QVERIFY(changed);
    QVERIFY(!album.pages.has_value());
}
void TestAlbumWriter::entriesFollowFileSystemOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"zeta.jpg", "alpha.jpg", "mid.jpg", "beta.jpg", "omega.jpg"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(name), 1));
    QCOMPARE(WriteAlbum(dir.path()), 5);
    QList<QByteArray> expected;
    for (const QString &name : ListFolderFiles(dir.path())) {
        if (KindOf(name) == FileKind::JpegPicture)
            expected.append(name.toLatin1());
    }
    QCOMPARE(LinkedNames(ReadAll(dir.path() + u"/Album.html"_s)), expected);
}
void TestAlbumWriter::folderWithoutJpegTouchesNothing()
{
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QVERIFY(!QFile::exists(page));

    QVERIFY(WriteFile(page, "old page"));
    QVERIFY(SetModified(page, 1000000000));
    QVERIFY(WriteSized(dir.path() + u"/x.jpe"_s, 1));
    QVERIFY(WriteSized(dir.path() + u"/.hidden.jpg"_s, 1));
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    QCOMPARE(QFileInfo(page).lastModified().toSecsSinceEpoch(), qint64(1000000000));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
void TestAlbumWriter::filesThatAreNotPictures()
{
    // The album goes by names alone: broken or fake pictures get entries with their sizes.
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/empty.jpg"_s, {}));
    QVERIFY(WriteFile(p + u"/truncated.jpg"_s, QByteArray("\xff\xd8\xff\xe0\x00\x10JF", 8)));
    QVERIFY(WriteFile(p + u"/notes.jpg"_s, "just some text\n"));
    QVERIFY(WriteFile(p + u"/really-a.png.jpg"_s, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QCOMPARE(WriteAlbum(p), 4);
    const QList<QByteArray> lines = PageLinesWithoutCr(ReadAll(p + u"/Album.html"_s));
    QCOMPARE(lines.size(), HeaderLines + 4 * EntryLines + FooterLines);
    QMap<QByteArray, QByteArray> sizes;
    for (int entry = 0; entry < 4; ++entry)
        sizes.insert(EntryLineAt(lines, entry, 15), EntryLineAt(lines, entry, 18));
    QCOMPARE(sizes.value("empty.jpg"), QByteArray("<i>Size<br> 0 <br></i>"));
    QCOMPARE(sizes.value("truncated.jpg"), QByteArray("<i>Size<br> 8 <br></i>"));
    QCOMPARE(sizes.value("notes.jpg"), QByteArray("<i>Size<br> 15 <br></i>"));
    QCOMPARE(sizes.value("really-a.png.jpg"), QByteArray("<i>Size<br> 8 <br></i>"));
}
void TestAlbumWriter::specialEntriesNeverListed()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/good.jpg"_s, 3));
    QVERIFY(QFile::link(p + u"/good.jpg"_s, p + u"/alias.jpg"_s));
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/fifo.jpg"_s).constData(), 0600), 0);
    QVERIFY(QFile::link(p + u"/fifo.jpg"_s, p + u"/to-fifo.jpg"_s));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_s));
    QVERIFY(QDir(p).mkdir(u"folder.jpg"_s));
    QVERIFY(QFile::link(p + u"/folder.jpg"_s, p + u"/to-folder.jpg"_s));
    QVERIFY(QFile::link(p + u"/loop-b.jpg"_s, p + u"/loop-a.jpg"_s));
    QVERIFY(QFile::link(p + u"/loop-a.jpg"_s, p + u"/loop-b.jpg"_s));
    QVERIFY(QFile::link(p + u"/self.jpg"_s, p + u"/self.jpg"_s));
    QVERIFY(QFile::link(p + u"/nowhere.jpg"_s, p + u"/broken.jpg"_s));

    QCOMPARE(WriteAlbum(p), 2);
    const QList<QByteArray> lines = PageLinesWithoutCr(ReadAll(p + u"/Album.html"_s));
    QCOMPARE(lines.size(), HeaderLines + 2 * EntryLines + FooterLines);
    QStringList listed{QString::fromLatin1(EntryLineAt(lines, 0, 15)),
                       QString::fromLatin1(EntryLineAt(lines, 1, 15))};
    listed.sort();
    QCOMPARE(listed, (QStringList{u"alias.jpg"_s, u"good.jpg"_s}));
    QCOMPARE(EntryLineAt(lines, 0, 18), QByteArray("<i>Size<br> 3 <br></i>"));
    QCOMPARE(EntryLineAt(lines, 1, 18), QByteArray("<i>Size<br> 3 <br></i>"));
}
void TestAlbumWriter::fileVanishingBetweenPasses()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s};
    for (const QString &name : names)
        QVERIFY(WriteSized(p + u'/' + name, 5));
    // The counting pass saw all four. The first fact the writing pass reads removes the
    // other three, as another program might.
    QString kept;
    BeforeStat() = [&](const char *name) {
        BeforeStat() = nullptr;
        kept = QString::fromUtf8(name);
        for (const QString &other : names) {
            if (other != kept)
                QFile::remove(p + u'/' + other);
        }
    };
    QCOMPARE(WriteAlbum(p), 4);
    QVERIFY(names.contains(kept));
    const QList<QByteArray> lines = PageLinesWithoutCr(ReadAll(p + u"/Album.html"_s));
    QCOMPARE(lines.size(), HeaderLines + EntryLines + FooterLines);
    QCOMPARE(QString::fromLatin1(EntryLineAt(lines, 0, 15)), kept);
    QCOMPARE(lines.last(), QByteArray("</html>"));
}
void TestAlbumWriter::unreadableFolders_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("no access at all") << 0000;
    QTest::newRow("read-only, no search") << 0444;
    QTest::newRow("read and search, no write") << 0555;
    QTest::newRow("search and write, no read") << 0333;
}
void TestAlbumWriter::unreadableFolders()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/Album.html"_s, "old page"));
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 1));
    QVERIFY(chmod(QFile::encodeName(p).constData(), mode) == 0);
    QString reason;
    {
        PermissionBitsBind bind;
        if (!bind.active()) {
            chmod(QFile::encodeName(p).constData(), 0700);
            QSKIP("running as root without the right to drop capabilities: root ignores the "
                  "permission bits, so the failure cannot be provoked");
        }
        try {
            WriteAlbum(p);
        } catch (const PlatformError &e) {
            reason = e.reason();
        }
    }
    QVERIFY(chmod(QFile::encodeName(p).constData(), 0700) == 0);
    QVERIFY2(!reason.isEmpty(), "writing the album did not fail");
    QVERIFY2(reason.contains(p), qPrintable(reason));
    QCOMPARE(ReadAll(p + u"/Album.html"_s), QByteArray("old page"));
    QCOMPARE(FilesIn(p), (QStringList{u"Album.html"_s, u"a.jpg"_s}));
}
void TestAlbumWriter::missingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(PlatformError, WriteAlbum(dir.path() + u"/gone"_s));
}

VORNEL_ALBUM_TEST_MAIN(TestAlbumWriter)

#include "tst_album_writer.moc"
