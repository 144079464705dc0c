#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>

using namespace vornel;
using namespace vornel::test;

Q_DECLARE_METATYPE(vornel::FileKind)

class TestFolderListing : public QObject
{
    Q_OBJECT

private slots:
    void joinPath_data();
    void joinPath();
    void kindOf_data();
    void kindOf();
    void listsOnlyOrdinaryFiles();
    void emptyFolderYieldsNothing();
    void keepsFileSystemOrder();
    void fifoNamedLikePictureDoesNotBlock();
    void missingFolderThrows();
    void sizeAndTime();
    void sizeOfLargeSparseFile();
    void factsOfMissingFileThrow();
    void entryVanishingDuringPassIsLeftOut();
};

void TestFolderListing::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << u"/"_qs << u"a.jpg"_qs << u"/a.jpg"_qs;
    QTest::newRow("folder") << u"/photos"_qs << u"a.jpg"_qs << u"/photos/a.jpg"_qs;
    QTest::newRow("trailing separator") << u"/photos/"_qs << u"a.jpg"_qs << u"/photos/a.jpg"_qs;
    QTest::newRow("japanese") << u"/写真"_qs << u"海.jpg"_qs << u"/写真/海.jpg"_qs;
    QTest::newRow("album page") << u"/p"_qs << u"Album.html"_qs << u"/p/Album.html"_qs;
}

void TestFolderListing::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(JoinPath(folder, name), expected);
}

void TestFolderListing::kindOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("DSC0001.JPG") << u"DSC0001.JPG"_qs << FileKind::JpegPicture;
    QTest::newRow("x.Jpg") << u"x.Jpg"_qs << FileKind::JpegPicture;
    QTest::newRow("x.jpeg") << u"x.jpeg"_qs << FileKind::JpegPicture;
    QTest::newRow("clip.mpeg") << u"clip.mpeg"_qs << FileKind::JpegPicture;
    QTest::newRow("no dot jpg") << u"notajpg"_qs << FileKind::JpegPicture;
    QTest::newRow("x.jpe") << u"x.jpe"_qs << FileKind::Other;
    QTest::newRow("ab") << u"ab"_qs << FileKind::Other;
    QTest::newRow("empty") << QString() << FileKind::Other;
    QTest::newRow("jpg exactly") << u"jpg"_qs << FileKind::JpegPicture;
    QTest::newRow("photo.jpg.bak") << u"photo.jpg.bak"_qs << FileKind::Other;
    QTest::newRow("index.html") << u"index.html"_qs << FileKind::HtmlPage;
    QTest::newRow("a.htm") << u"a.htm"_qs << FileKind::HtmlPage;
    QTest::newRow("readme.Txt") << u"readme.Txt"_qs << FileKind::Text;
    QTest::newRow("anim.GIF") << u"anim.GIF"_qs << FileKind::GifPicture;
    QTest::newRow("trailing space") << u"x.jpg "_qs << FileKind::Other;
    QTest::newRow("space before gif") << u"x. gif"_qs << FileKind::GifPicture;
    QTest::newRow("full-width") << u"写真.ＪＰＧ"_qs << FileKind::Other;
    QTest::newRow("dotless i upper-cases to I") << u"x.gıf"_qs << FileKind::GifPicture;
    QTest::newRow("tab at the end") << u"x.jpg\t"_qs << FileKind::Other;
    QTest::newRow("control character in tail") << u"x.j\x01g"_qs << FileKind::Other;
}

void TestFolderListing::kindOf()
{
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(KindOf(name), kind);
}

void TestFolderListing::listsOnlyOrdinaryFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_qs, 1));
    QVERIFY(WriteSized(p + u"/readonly.jpg"_qs, 1));
    QVERIFY(QFile::setPermissions(p + u"/readonly.jpg"_qs, QFile::ReadOwner));
    QVERIFY(WriteSized(p + u"/写真.JPG"_qs, 1));
    QVERIFY(WriteSized(p + u"/.hidden.jpg"_qs, 1));
    QVERIFY(QDir(p).mkdir(u"old.jpg"_qs));
    QVERIFY(QDir(p).mkdir(u".cache"_qs));
    QVERIFY(QFile::link(p + u"/a.jpg"_qs, p + u"/link-to-file.jpg"_qs));
    QVERIFY(QFile::link(p + u"/old.jpg"_qs, p + u"/link-to-dir.jpg"_qs));
    QVERIFY(QFile::link(p + u"/gone.jpg"_qs, p + u"/broken.jpg"_qs));
    QVERIFY(QFile::link(p + u"/loop1.jpg"_qs, p + u"/loop2.jpg"_qs));
    QVERIFY(QFile::link(p + u"/loop2.jpg"_qs, p + u"/loop1.jpg"_qs));
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/pipe.txt"_qs).constData(), 0600), 0);

    QVERIFY(MakeSocket(p + u"/sock.jpg"_qs));

    QStringList names = ListFolderFiles(p);
    names.sort();
    QStringList expected{u"a.jpg"_qs, u"link-to-file.jpg"_qs, u"readonly.jpg"_qs, u"写真.JPG"_qs};
    expected.sort();
    QCOMPARE(names, expected);
}

void TestFolderListing::emptyFolderYieldsNothing()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
    QVERIFY(WriteSized(dir.path() + u"/.only-hidden"_qs, 3));
    QVERIFY(ListFolderFiles(dir.path()).isEmpty());
}

void TestFolderListing::keepsFileSystemOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"m.jpg", "b.jpg", "z.txt", "a.gif", "k.jpeg", "c.htm"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(name), 1));

    // The order readdir itself gives, without the hidden entries.
    QStringList raw;
    DIR *d = opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(d);
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            raw.append(QFile::decodeName(e->d_name));
    }
    closedir(d);
    QCOMPARE(ListFolderFiles(dir.path()), raw);
}

void TestFolderListing::fifoNamedLikePictureDoesNotBlock()
{
    // Opening a FIFO would block forever with no writer; listing must never open entries.
    QTemporaryDir dir;
    const QString fifo = dir.path() + u"/x.jpg"_qs;
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, dir.path() + u"/via-link.jpg"_qs));
    QVERIFY(ListFolderFiles(dir.path()).isEmpty());
    int visited = 0;
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &) { ++visited; });
    QCOMPARE(visited, 0);
}

void TestFolderListing::missingFolderThrows()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + u"/nope"_qs;
    try {
        ListFolderFiles(missing);
        QFAIL("no error for a missing folder");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::PathNotFound);
        QVERIFY2(e.reason().contains(missing), qPrintable(e.reason()));
    }
}

void TestFolderListing::sizeAndTime()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/a.jpg"_qs;
    QVERIFY(WriteSized(path, 345));
    const std::time_t when = 1714538710; // 2024-05-01 04:45:10 UTC
    QVERIFY(SetModified(path, when));
    QCOMPARE(FileSize(path), qint64(345));
    const QDateTime time = FileTime(path);
    QCOMPARE(time.toSecsSinceEpoch(), qint64(when));
    QCOMPARE(time.timeSpec(), Qt::LocalTime);

    bool seen = false;
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        seen = true;
        QCOMPARE(entry.size, qint64(345));
        QCOMPARE(qint64(entry.modified), qint64(when));
    });
    QVERIFY(seen);
}

void TestFolderListing::sizeOfLargeSparseFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/big.jpg"_qs;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 size = (qint64(5) << 30) + 7; // past both 2^31 and 2^32
    QVERIFY(file.resize(size));
    file.close();
    QCOMPARE(FileSize(path), size);
}

void TestFolderListing::factsOfMissingFileThrow()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/gone.jpg"_qs;
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                FileSize(path);
            else
                FileTime(path);
            QFAIL("no error for a missing file");
        } catch (const PlatformError &e) {
            QCOMPARE(e.number(), ErrorNumber::FileNotFound);
            QVERIFY(e.reason().contains(path));
        }
    }
}

void TestFolderListing::entryVanishingDuringPassIsLeftOut()
{
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i)
        QVERIFY(WriteSized(dir.path() + u"/p%1.jpg"_qs.arg(i), 10));
    // The first visit deletes every other file; the pass has read some names already and
    // must skip those whose facts are gone.
    QStringList visited;
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        if (visited.isEmpty()) {
            for (int i = 0; i < 50; ++i) {
                const QString name = u"p%1.jpg"_qs.arg(i);
                if (name != entry.name)
                    QFile::remove(dir.path() + u'/' + name);
            }
        }
        visited.append(entry.name);
    });
    QCOMPARE(visited.size(), 1);
}

QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_folder_listing.moc"
