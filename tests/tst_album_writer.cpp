// Tests of writing the album: which entries it lists and in what order, the pass over the folder,
// the files it notes for the list.

#include "album/album_writer.h"
#include "album_page_support.h"
#include "hostile_support.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/wildcard.h"
#include "test_support.h"

#include "album/album_date_format.h"
#include "shared/posix_files.h"

#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

// Runs WriteAlbum on temporary folders and checks the outcome from several sides: the count it
// returns, the lines of Album.html, the files it noted for the caller, and what is left in the
// folder. Expected orders and lists come from ListFolderFiles, so the album is held against an
// ordinary listing of the same folder. The BeforeStat and FailStat hooks let a test change the
// folder or fail a stat in the middle of a run. They are shared by all the tests here, so a hook
// must not outlast the test that set it.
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
    void heldFolderIsTheOneWritten();
    void folderWithoutJpegTouchesNothing();
    void filesThatAreNotPictures();
    void specialEntriesNeverListed();
    void fileVanishingBetweenPasses();
    void progressFollowsThePass();
    void unreadableFolders_data();
    void unreadableFolders();
    void missingFolderFails();
    void entryTheAlbumDoesNotListNeverStopsIt_data();
    void entryTheAlbumDoesNotListNeverStopsIt();
    void pictureThatCannotBeJudgedStopsTheAlbum_data();
    void pictureThatCannotBeJudgedStopsTheAlbum();
    void manyPicturesKeepTheFolderOrder_data();
    void manyPicturesKeepTheFolderOrder();
    void noPictureMakesNoFile_data();
    void noPictureMakesNoFile();
};

void TestAlbumWriter::initTestCase()
{
    // Pinned in main() before the application starts; checked here so a failure is clear.
    QCOMPARE(QLocale::system().name(), u"ja_JP"_s);
}

void TestAlbumWriter::cleanup()
{
    // QtTest calls this after each row, also when a failed check made the test return early.
    // FailStatOf leaves its hook set and some BeforeStat hooks refer to locals of their test, so
    // without this the next row would run with them.
    BeforeStat() = nullptr;
    FailStat() = nullptr;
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
    // The folder's own order means nothing for this comparison, so both sides are sorted before
    // they are compared.
    names.sort();
    return names;
}

// The returned function keeps a reference to the pattern, so the FilePattern must outlive it. The
// tests therefore hold it in a named local; a temporary would be gone before WriteAlbum asked
// about the first name.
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
    // The names vary in extension, letter case and script, so the noted list and the fresh listing
    // have to agree on more than the simple names.
    const QStringList mixed{u"a.jpg"_s,     u"index.html"_s, u"b.HTM"_s,
                            u"notes.txt"_s, u"写真.jpg"_s,   u"ページ.htm"_s};
    QTest::newRow("pages beside pictures") << u"*.htm"_s << mixed << QString();
    QTest::newRow("an old page replaced") << u"*.htm"_s << mixed << u"file"_s;
    QTest::newRow("a link in the page's place") << u"*.htm"_s << mixed << u"link"_s;
    // Here the album's own page does not fit the pattern: it is written, but must not turn up
    // among the noted files.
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
    // The target is a picture, but the pattern is put to the link's own name, which ends in .htm.
    QVERIFY(QFile::link(p + u"/a.jpg"_s, p + u"/to-picture.htm"_s));
    QVERIFY(WriteFile(p + u"/.hidden.htm"_s, "x"));
    // With an old page in place the name Album.html is there both before and after the writing.
    // The comparison at the end counts duplicates, so a page noted twice would fail.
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
    QStringList names = album.pages->names.toStringList();
    names.sort();
    // The fresh listing is taken after the album is written, so it holds the new Album.html when
    // the pattern fits. The noted list must therefore contain the page even where none existed
    // when the pass began.
    QCOMPARE(names, FreshListing(p, pattern));
}

void TestAlbumWriter::changeDuringThePassIsNeverHidden_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a page added") << u"add"_s;
    QTest::newRow("a page removed") << u"remove"_s;
    QTest::newRow("a page renamed") << u"rename"_s;
    // b.jpg does not fit the *.htm pattern used below, yet its removal must withhold the noted
    // list as well.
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
    // The hook refers to locals of this function, so it is taken down on every way out, including
    // a failed check or an exception from WriteAlbum.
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
    // Shows that the hook ran and its change succeeded. Without this check, a list withheld for
    // some other reason would pass as the expected result.
    QVERIFY(changed);
    QVERIFY(!album.pages.has_value());
}

void TestAlbumWriter::entriesFollowFileSystemOrder()
{
    QTemporaryDir dir;
    // The names are created out of alphabetical order and neither side is sorted, so a page that
    // sorted its entries would be noticed wherever the folder's order differs from the alphabet.
    for (const char *name : {"zeta.jpg", "alpha.jpg", "mid.jpg", "beta.jpg", "omega.jpg"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(name), 1));
    QCOMPARE(WriteAlbum(dir.path()), 5);
    QList<QByteArray> expected;
    for (const QString &name : ListFolderFiles(dir.path())) {
        // The listing is made after the album, so it also returns Album.html; only the pictures
        // belong in the expected order.
        if (KindOf(name) == FileKind::JpegPicture)
            expected.append(name.toLatin1());
    }
    QCOMPARE(LinkedNames(ReadAll(dir.path() + u"/Album.html"_s)), expected);
}

// A folder held by its descriptor is read and written through it: moved away and replaced at
// its path by another, it still gets the page, for its own pictures, and the other gets none.
void TestAlbumWriter::heldFolderIsTheOneWritten()
{
    QTemporaryDir dir;
    const QString shown = dir.path() + u"/shown"_s;
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteSized(shown + u"/mine.jpg"_s, 1));
    // Opened before the rename, the descriptor stays with this directory wherever it is moved,
    // while the path comes to mean the new folder made below.
    const int fd = ::open(QFile::encodeName(shown).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    QVERIFY(QDir().rename(shown, dir.path() + u"/moved"_s));
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteSized(shown + u"/theirs.jpg"_s, 1));

    // Both folders hold exactly one picture, so a count of 1 does not tell which was read. The
    // linked name and the untouched second folder do.
    QCOMPARE(WriteAlbum(FolderAt(shown, fd)), 1);
    QVERIFY(!QFile::exists(shown + u"/Album.html"_s));
    QCOMPARE(LinkedNames(ReadAll(dir.path() + u"/moved/Album.html"_s)),
             QList<QByteArray>{"mine.jpg"});
    QCOMPARE(QDir(shown).entryList(QDir::Files | QDir::Hidden), QStringList{u"theirs.jpg"_s});
}

void TestAlbumWriter::folderWithoutJpegTouchesNothing()
{
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QVERIFY(!QFile::exists(page));

    QVERIFY(WriteFile(page, "old page"));
    // A fixed time far in the past reveals a rewrite even if the bytes came out the same, because
    // writing the file would set its time to now.
    QVERIFY(SetModified(page, 1000000000));
    // Neither a .jpe file nor a hidden .jpg counts as a picture for the album, so the folder is
    // still one without pictures.
    QVERIFY(WriteSized(dir.path() + u"/x.jpe"_s, 1));
    QVERIFY(WriteSized(dir.path() + u"/.hidden.jpg"_s, 1));
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    QCOMPARE(QFileInfo(page).lastModified().toSecsSinceEpoch(), qint64(1000000000));
    // The three are Album.html, x.jpe and .hidden.jpg. Hidden files are included so that a
    // leftover working file would show up as a fourth.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestAlbumWriter::filesThatAreNotPictures()
{
    // The album goes by names alone: broken or fake pictures get entries with their sizes.
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/empty.jpg"_s, {}));
    // The length is given because the fifth byte is zero: taken as a plain C string, the content
    // would end after four bytes and the size below would be 4 instead of 8.
    QVERIFY(WriteFile(p + u"/truncated.jpg"_s, QByteArray("\xff\xd8\xff\xe0\x00\x10JF", 8)));
    QVERIFY(WriteFile(p + u"/notes.jpg"_s, "just some text\n"));
    QVERIFY(WriteFile(p + u"/really-a.png.jpg"_s, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QCOMPARE(WriteAlbum(p), 4);
    const QList<QByteArray> lines = PageLinesWithoutCr(ReadAll(p + u"/Album.html"_s));
    QCOMPARE(lines.size(), HeaderLines + 4 * EntryLines + FooterLines);
    QMap<QByteArray, QByteArray> sizes;
    // The entries come in the folder's order, which is not known here, so each size line is stored
    // under the name from the same entry. "just some text" with its newline, for example, must
    // give 15 under notes.jpg.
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
    // A plain open of a FIFO for reading waits for a writer, so a pass that opened every name
    // ending in .jpg could hang here.
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/fifo.jpg"_s).constData(), 0600), 0);
    QVERIFY(QFile::link(p + u"/fifo.jpg"_s, p + u"/to-fifo.jpg"_s));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_s));
    QVERIFY(QDir(p).mkdir(u"folder.jpg"_s));
    QVERIFY(QFile::link(p + u"/folder.jpg"_s, p + u"/to-folder.jpg"_s));
    // These two links lead to each other and the next leads to itself, so following any of them
    // fails with ELOOP. Such entries are left out without stopping the album, unlike a picture
    // whose stat fails with EACCES.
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
    // Both entries must show 3, the size of good.jpg. For alias.jpg this means the size is that of
    // the link's target and not the length of the link itself.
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
    // The result is the number seen by the counting pass, so it stays 4 although only one entry
    // reaches the page.
    QCOMPARE(WriteAlbum(p), 4);
    // Which picture is asked about first depends on the folder's order, so the survivor is learned
    // from the hook. An empty name here would mean that the hook never ran.
    QVERIFY(names.contains(kept));
    const QList<QByteArray> lines = PageLinesWithoutCr(ReadAll(p + u"/Album.html"_s));
    QCOMPARE(lines.size(), HeaderLines + EntryLines + FooterLines);
    QCOMPARE(QString::fromLatin1(EntryLineAt(lines, 0, 15)), kept);
    QCOMPARE(lines.last(), QByteArray("</html>"));
}

void TestAlbumWriter::progressFollowsThePass()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    for (const QString &name : {u"a.jpg"_s, u"b.txt"_s, u"c.jpeg"_s, u"d.JPG"_s, u"e.gif"_s})
        QVERIFY(WriteSized(p + u'/' + name, 5));
    QVERIFY(QDir(p).mkdir(u"sub.jpg"_s));
    QList<int> told;
    const AlbumResult result = WriteAlbum(p, {}, SystemReplacementCalls(),
                                          [&told](int pictures) { told.append(pictures); });
    // The three are a.jpg, c.jpeg and d.JPG. The folder sub.jpg has a picture's name but is not
    // counted.
    QCOMPARE(result.count, 3);
    // Told at every entry as the pass goes: the count never goes back, passes each picture
    // and ends at the page's count.
    QVERIFY(!told.isEmpty());
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    for (const int pictures : {0, 1, 2})
        QVERIFY2(told.contains(pictures), qPrintable(u"%1 never told"_s.arg(pictures)));
    // The values are sorted and contain 2, so the last one is 2 or 3; the test accepts either.
    QVERIFY(told.last() <= 3);
    // Told or not, the page is the same.
    const QByteArray page = ReadAll(p + u"/Album.html"_s);
    // This second run finds Album.html already in the folder, and that must not change the page
    // either.
    QCOMPARE(WriteAlbum(p), 3);
    QCOMPARE(ReadAll(p + u"/Album.html"_s), page);
}

void TestAlbumWriter::unreadableFolders_data()
{
    QTest::addColumn<int>("mode");
    // The modes are octal and each takes away something different: 0444 lets names be listed but
    // not looked up, 0555 lets everything be read but no page be created, and 0333 keeps the
    // folder from being listed.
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
        // The inner block limits the binding to the write itself, so it has ended before the
        // folder's mode is restored and its contents are checked.
        PermissionBitsBind bind;
        if (!bind.active()) {
            // QSKIP returns from the test at once, so the folder is opened up first; otherwise the
            // temporary directory could be left unremovable for an ordinary user.
            chmod(QFile::encodeName(p).constData(), 0700);
            QSKIP("running as root without the right to drop capabilities: root ignores the "
                  "permission bits, so the failure cannot be provoked");
        }
        // The exception is only noted here, so that the mode is restored before any check can end
        // the test. An empty reason afterwards means that nothing was thrown.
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

namespace {

// Makes every stat of `name` fail with `error`, as for an entry the process may not look at.
void FailStatOf(const QByteArray &name, int error)
{
    // The hook is given an entry's bare name, not its path, and 0 lets the stat go ahead. Name and
    // error are captured by value, so the hook stays valid after this function returns; it remains
    // set until cleanup() removes it.
    FailStat() = [name, error](const char *asked) { return name == asked ? error : 0; };
}

QList<QByteArray> SortedLinkedNames(const QString &folder)
{
    QList<QByteArray> names = LinkedNames(ReadAll(folder + u"/Album.html"_s));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void TestAlbumWriter::entryTheAlbumDoesNotListNeverStopsIt_data()
{
    QTest::addColumn<QString>("name");      // the entry whose facts cannot be read
    QTest::addColumn<bool>("link");         // a link into a closed folder, else a plain file
    QTest::addColumn<QString>("pattern");   // the files the caller notes
    QTest::addColumn<bool>("known");        // whether the noted files are given
    QTest::addColumn<QStringList>("pages"); // the noted files, sorted
    // Two things together withhold the noted files: the entry is a link whose target cannot be
    // judged, and its name fits the pattern. A plain file whose stat fails, as in the next row, is
    // still noted.
    QTest::newRow("link to a page in a closed folder")
        << u"notes.html"_s << true << u"*.htm"_s << false << QStringList();
    QTest::newRow("page whose facts cannot be read")
        << u"notes.html"_s << false << u"*.htm"_s << true
        << QStringList{u"Album.html"_s, u"notes.html"_s};
    // The link's name does not fit *.txt, so it does not matter that it cannot be judged: the list
    // is given, and it is empty because the folder holds no text.
    QTest::newRow("link to a page, texts noted")
        << u"notes.html"_s << true << u"*.txt"_s << true << QStringList();
    QTest::newRow("link to a text, pages noted")
        << u"readme.txt"_s << true << u"*.htm"_s << true << QStringList{u"Album.html"_s};
    QTest::newRow("link to a text, texts noted")
        << u"readme.txt"_s << true << u"*.txt"_s << false << QStringList();
}

// A picture's facts are what the album needs; any other entry that cannot be judged only
// leaves the noted files to a fresh listing, which reports it as it reports any such entry.
void TestAlbumWriter::entryTheAlbumDoesNotListNeverStopsIt()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    QFETCH(QString, pattern);
    QFETCH(bool, known);
    QFETCH(QStringList, pages);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 3));
    QVERIFY(WriteSized(p + u"/b.jpg"_s, 3));
    if (link) {
        const QString closed = elsewhere.path() + u"/closed"_s;
        QVERIFY(QDir().mkpath(closed));
        QVERIFY(WriteFile(closed + u'/' + name, "another user's"));
        // This mode still lets the owner in, so it does not cause the failure by itself. The
        // EACCES comes from the hook set below, which makes the row behave the same for root.
        QVERIFY(chmod(QFile::encodeName(closed).constData(), 0700) == 0);
        QVERIFY(QFile::link(closed + u'/' + name, p + u'/' + name));
    } else {
        QVERIFY(WriteFile(p + u'/' + name, "x"));
    }
    FailStatOf(QFile::encodeName(name), EACCES);

    const FilePattern wanted(pattern);
    AlbumResult album;
    try {
        album = WriteAlbum(p, Noting(wanted));
    } catch (const PlatformError &e) {
        QFAIL(qPrintable(e.reason()));
    }
    QCOMPARE(album.count, 2);
    QCOMPARE(SortedLinkedNames(p), (QList<QByteArray>{"a.jpg", "b.jpg"}));
    // Each picture has 3 bytes, so two such lines show that the facts of both were read although
    // another entry's stat failed.
    QCOMPARE(ReadAll(p + u"/Album.html"_s).count("<i>Size<br> 3 <br></i>"), 2);
    QCOMPARE(album.pages.has_value(), known);
    if (known) {
        QVERIFY(album.pages->unjudged.empty());
        QStringList names = album.pages->names.toStringList();
        names.sort();
        QCOMPARE(names, pages);
    }
    QCOMPARE(FilesIn(p), (QStringList{u"Album.html"_s, u"a.jpg"_s, u"b.jpg"_s, name}));
}

void TestAlbumWriter::pictureThatCannotBeJudgedStopsTheAlbum_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("unreadable"); // which picture, counting from 0
    QTest::addColumn<bool>("link");
    QTest::newRow("link to a picture in a closed folder") << 2 << 1 << true;
    QTest::newRow("plain picture") << 2 << 0 << false;
    // Far into the folder, where worker threads read the facts.
    QTest::newRow("one of thousands") << 3000 << 2500 << false;
}

void TestAlbumWriter::pictureThatCannotBeJudgedStopsTheAlbum()
{
    QFETCH(int, pictures);
    QFETCH(int, unreadable);
    QFETCH(bool, link);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString p = dir.path();
    const QByteArray oldPage = "<html>the old page</html>\r\n";
    QVERIFY(WriteFile(p + u"/Album.html"_s, oldPage));
    QString failing;
    for (int i = 0; i < pictures; ++i) {
        const QString name = u"%1.jpg"_s.arg(i, 6, 10, QChar(u'0'));
        if (i == unreadable)
            failing = name;
        if (i == unreadable && link) {
            QVERIFY(WriteSized(elsewhere.path() + u'/' + name, 1));
            QVERIFY(QFile::link(elsewhere.path() + u'/' + name, p + u'/' + name));
        } else {
            QVERIFY(WriteSized(p + u'/' + name, 1));
        }
    }
    // Taken with hidden entries included, so that the comparison at the end also catches a
    // half-written page left behind under a hidden name.
    const QList<QByteArray> before = RawEntries(p);
    FailStatOf(QFile::encodeName(failing), EACCES);

    QString reason;
    try {
        WriteAlbum(p);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::PathFileAccess);
        reason = e.reason();
    }
    // The whole message is compared. It names the entry in the album's folder, also when that is a
    // link and the picture itself lies elsewhere.
    const QString expected = u"ファイル「%1」の情報を読めません。(%2)"_s.arg(
        QDir::toNativeSeparators(p + u'/' + failing), SystemMessage(EACCES));
    QCOMPARE(reason, expected);
    QCOMPARE(ReadAll(p + u"/Album.html"_s), oldPage);
    QCOMPARE(RawEntries(p), before);
}

void TestAlbumWriter::manyPicturesKeepTheFolderOrder_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("gone"); // a picture removed just before its facts are read; -1: none
    QTest::newRow("a few") << 5 << -1;
    QTest::newRow("thousands") << 5000 << -1;
    QTest::newRow("thousands, one gone on the way") << 5000 << 3333;
}

// The facts are read apart from the pass, so each entry must still get its own.
void TestAlbumWriter::manyPicturesKeepTheFolderOrder()
{
    QFETCH(int, pictures);
    QFETCH(int, gone);
    QTemporaryDir dir;
    const QString p = dir.path();
    const std::time_t start = May1st134510Jst;
    for (int i = 0; i < pictures; ++i) {
        const QString name = u"%1.jpg"_s.arg(i);
        // Size and time are both derived from the number in the name, so facts given to the wrong
        // entry show. Picture 3333 has 333 bytes and a time 203313 seconds after the start;
        // picture 1333 has the same size, but its time differs.
        QVERIFY(WriteSized(p + u'/' + name, i % 1000));
        QVERIFY(SetModified(p + u'/' + name, start + std::time_t(i) * 61));
        // Entries the album leaves out, between the pictures.
        if (i % 7 == 0)
            QVERIFY(WriteSized(p + u"/%1.txt"_s.arg(i), 1));
    }
    const QByteArray goneName = gone < 0 ? QByteArray() : QByteArray::number(gone) + ".jpg";
    // The removal comes right before that picture's own stat, after the counting pass has seen it.
    // Worker threads may be the ones calling this hook, so it changes no variable of the test.
    BeforeStat() = [&](const char *name) {
        if (!goneName.isEmpty() && goneName == name)
            QFile::remove(p + u'/' + QString::fromLatin1(goneName));
    };
    // The order is noted before the album is written, when the picture to be removed is still
    // there, so that one has to be left out by name.
    QList<QByteArray> order;
    for (const QString &name : ListFolderFiles(p)) {
        if (KindOf(name) == FileKind::JpegPicture && name.toLatin1() != goneName)
            order.append(name.toLatin1());
    }

    // The count still includes the picture that goes on the way, while the page has one entry
    // fewer; this is why the line count below uses order.size().
    QCOMPARE(WriteAlbum(p), pictures);
    BeforeStat() = nullptr;
    const QByteArray page = ReadAll(p + u"/Album.html"_s);
    const QList<QByteArray> lines = PageLinesWithoutCr(page);
    QCOMPARE(lines.size(), HeaderLines + int(order.size()) * EntryLines + FooterLines);
    QCOMPARE(LinkedNames(page), order);
    AlbumDateFormat dates;
    for (int entry = 0; entry < int(order.size()); ++entry) {
        // Dropping the four characters of ".jpg" gives back the number the file was made from:
        // "3333.jpg" becomes 3333, and its expected size is 333.
        const int i = order.at(entry).chopped(4).toInt();
        QCOMPARE(EntryLineAt(lines, entry, 18),
                 "<i>Size<br> " + QByteArray::number(i % 1000) + " <br></i>");
        QCOMPARE(EntryLineAt(lines, entry, 19),
                 "<i>Date<br>" + dates.format(start + std::time_t(i) * 61).toLatin1() + "<br></i>");
    }
}

void TestAlbumWriter::noPictureMakesNoFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links"); // each to a folder, or to nothing when it ends in "-"
    QTest::newRow("pages and texts")
        << QStringList{u"index.html"_s, u"notes.txt"_s} << QStringList();
    QTest::newRow("links that lead to no picture")
        << QStringList{u"x.jpe"_s} << QStringList{u"to-folder.jpg"_s, u"dangling.jpg-"_s};
}

// Nothing at all is made in the folder, not even a hidden file that goes again.
void TestAlbumWriter::noPictureMakesNoFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QTemporaryDir dir;
    const QString p = dir.path();
    for (const QString &name : files)
        QVERIFY(WriteFile(p + u'/' + name, "x"));
    QVERIFY(QDir(p).mkdir(u"folder"_s));
    for (const QString &link : links) {
        // The closing "-" is only a mark for this loop: "dangling.jpg-" makes a link dangling.jpg
        // to a missing target, while "to-folder.jpg" keeps its name and leads to the folder.
        const bool dangling = link.endsWith(u'-');
        const QString name = dangling ? link.chopped(1) : link;
        QVERIFY(QFile::link(p + (dangling ? u"/nowhere"_s : u"/folder"_s), p + u'/' + name));
    }
    // The watch starts only after the files, the folder and the links are in place, so what it
    // reports comes from the album writing and not from the setup.
    FolderWatch watch(QFile::encodeName(p));
    const FilePattern wanted(u"*.htm"_s);
    const AlbumResult album = WriteAlbum(p, Noting(wanted));
    QCOMPARE(album.count, 0);
    // index.html would fit the pattern, but no noted list is given when no album is made.
    QVERIFY(!album.pages.has_value());
    QList<QByteArray> changed;
    // The result is checked apart from the list, since an empty list from a watch that failed
    // would look the same as an untouched folder.
    QVERIFY(watch.changedNames(changed));
    QCOMPARE(changed, QList<QByteArray>());
}

VORNEL_ALBUM_TEST_MAIN(TestAlbumWriter)

#include "tst_album_writer.moc"
