// Tests of the folder listing: joining paths, kinds, the ordinary files in the file system's
// order, their facts, entries that vanish, and the one pass for both lists.

#include "shared/ascii_text.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/storage_work.h"
#include "shared/subfolders.h"
#include "test_support.h"

#include <QDateTime>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

// Lets FileKind travel through the QVariant that addColumn and QFETCH use. The macro has to stand
// outside every namespace, hence the qualified name.
Q_DECLARE_METATYPE(vornel::FileKind)

namespace {

// A file's facts read on their own, one stat each, as the facts of a pass must read.
struct stat StatOrThrow(const QString &path)
{
    struct stat info;
    // stat follows links, so a link to a file gives the facts of the file it leads to, and a
    // dangling link fails.
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Kept at once, because the calls that build the message may overwrite errno.
        const int error = errno;
        // Every cause is reported as FileNotFound; the system's own text in the message tells them
        // apart.
        throw PlatformError(ErrorNumber::FileNotFound,
                            u"ファイル「%1」の情報を読めません。(%2)"_s.arg(
                                QDir::toNativeSeparators(path), SystemMessage(error)));
    }
    return info;
}

qint64 FileSize(const QString &path)
{
    return static_cast<qint64>(StatOrThrow(path).st_size);
}

QDateTime FileTime(const QString &path)
{
    // Only whole seconds are kept, and the result is in local time; sizeAndTime relies on both.
    return QDateTime::fromSecsSinceEpoch(StatOrThrow(path).st_mtim.tv_sec);
}

// The subfolders by a pass of their own, readdir and a stat for links, sorted as the lists
// sort: what the one pass behind both lists must agree with.
QStringList ListSubfolders(const QString &folder)
{
    // A folder that cannot be opened gives an empty list here, not an error, unlike
    // ListFolderFiles, which must throw.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    QStringList names;
    while (const dirent *item = readdir(dir)) {
        // The test on the first byte drops "." and ".." together with the hidden entries.
        if (item->d_name[0] == '.')
            continue;
        // readdir usually gives the kind along with the name, which saves a stat for plain
        // entries.
        bool isFolder = item->d_type == DT_DIR;
        // A link's own type says nothing of its target, and some file systems report DT_UNKNOWN
        // for everything, so both need a stat.
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat info;
            // The name is resolved against the open folder, and flag 0 follows links. A dangling
            // or looping link makes the call fail and so counts as no folder.
            isFolder = fstatat(dirfd(dir), item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(item->d_name));
    }
    closedir(dir);
    // Sorted here because onePassGivesBothLists compares the subfolders as they come, order
    // included.
    SortNamesCaseless(names);
    return names;
}

// Names as cameras write them: a maker's prefix, a number of fixed width and an extension, in
// the cases makers use, some copied again in another case. Numbers are drawn from a narrow
// range, so names share their first units well past the prefix. With `others`, some names
// hold a letter beyond ASCII at a place that moves from name to name; every `prefixes` names,
// a long name comes with all its beginnings, in both cases, so that names end at every place
// of a head.
QStringList CameraNames(int count, bool others)
{
    const QStringList makers{u"IMG_"_s, u"img_"_s, u"DSC"_s,  u"DSC_"_s, u"dsc"_s,
                             u"P"_s,    u"p"_s,    u"_DSC"_s, u"Img_"_s};
    const QStringList extensions{u".JPG"_s, u".jpg"_s, u".Jpg"_s, u".JPEG"_s, u".jpeg"_s};
    const QStringList letters{u"\u00e9"_s, u"\u00c9"_s, u"\u5199\u771f"_s, u"\u212a"_s,
                              u"\u017f"_s, u"\u01c5"_s, u"\U00010400"_s};
    QStringList names;
    quint32 state = 2024;
    const auto next = [&state](quint32 below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    while (names.size() < count) {
        QString name = makers.at(qsizetype(next(quint32(makers.size())))) +
                       u"%1"_s.arg(10000 + next(3000), 7, 10, QChar(u'0')) +
                       extensions.at(qsizetype(next(quint32(extensions.size()))));
        if (others && next(4) == 0)
            name.insert(qsizetype(next(quint32(name.size()))),
                        letters.at(qsizetype(next(quint32(letters.size())))));
        names.append(name);
        if (next(10) == 0)
            names.append(next(2) ? name.toUpper() : name.toLower());
        if (next(500) == 0) {
            const QString whole = name + name;
            for (qsizetype length = 1; length <= whole.size(); ++length) {
                names.append(whole.left(length));
                names.append(whole.left(length).toUpper());
            }
        }
    }
    return names;
}

} // namespace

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
    void onePassGivesBothLists();
    void onePassKeepsOnlyTheFilesAsked();
    void asciiChecksSeeEveryUnit();
    void sortsAsTheFoldedTexts_data();
    void sortsAsTheFoldedTexts();
    void fileNamesHoldEveryName_data();
    void fileNamesHoldEveryName();
    void fileNamesRefuseATooLongName_data();
    void fileNamesRefuseATooLongName();
    void tooLongNameFailsTheListingWork();
};

// Exactly one separator must end up between folder and name. "/photos" needs one added, while "/"
// and "/photos/" already end in one, so "/photos/" and "a.jpg" give "/photos/a.jpg" without a
// doubled slash.
void TestFolderListing::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << u"/"_s << u"a.jpg"_s << u"/a.jpg"_s;
    QTest::newRow("folder") << u"/photos"_s << u"a.jpg"_s << u"/photos/a.jpg"_s;
    QTest::newRow("trailing separator") << u"/photos/"_s << u"a.jpg"_s << u"/photos/a.jpg"_s;
    QTest::newRow("japanese") << u"/写真"_s << u"海.jpg"_s << u"/写真/海.jpg"_s;
    QTest::newRow("album page") << u"/p"_s << u"Album.html"_s << u"/p/Album.html"_s;
}

void TestFolderListing::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(JoinPath(folder, name), expected);
}

// The end of the name decides, in any letter case, and no dot is needed: "notajpg" and even
// "clip.mpeg" count as JPEG, while "x.jpe" and "photo.jpg.bak" do not. Changing one of these rows
// changes which files the program treats as pictures.
void TestFolderListing::kindOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("DSC0001.JPG") << u"DSC0001.JPG"_s << FileKind::JpegPicture;
    QTest::newRow("x.Jpg") << u"x.Jpg"_s << FileKind::JpegPicture;
    QTest::newRow("x.jpeg") << u"x.jpeg"_s << FileKind::JpegPicture;
    QTest::newRow("clip.mpeg") << u"clip.mpeg"_s << FileKind::JpegPicture;
    QTest::newRow("no dot jpg") << u"notajpg"_s << FileKind::JpegPicture;
    QTest::newRow("x.jpe") << u"x.jpe"_s << FileKind::Other;
    QTest::newRow("ab") << u"ab"_s << FileKind::Other;
    // A null name is shorter than any ending, so it must yield Other without reading before its
    // start.
    QTest::newRow("empty") << QString() << FileKind::Other;
    QTest::newRow("jpg exactly") << u"jpg"_s << FileKind::JpegPicture;
    QTest::newRow("photo.jpg.bak") << u"photo.jpg.bak"_s << FileKind::Other;
    QTest::newRow("index.html") << u"index.html"_s << FileKind::HtmlPage;
    QTest::newRow("a.htm") << u"a.htm"_s << FileKind::HtmlPage;
    QTest::newRow("readme.Txt") << u"readme.Txt"_s << FileKind::Text;
    QTest::newRow("anim.GIF") << u"anim.GIF"_s << FileKind::GifPicture;
    QTest::newRow("trailing space") << u"x.jpg "_s << FileKind::Other;
    QTest::newRow("space before gif") << u"x. gif"_s << FileKind::GifPicture;
    // Full-width letters have case pairs of their own and never become ASCII, so this ending
    // matches nothing.
    QTest::newRow("full-width") << u"写真.ＪＰＧ"_s << FileKind::Other;
    // U+0131 upper-cases to a plain I, so "gıf" becomes "GIF". Comparing in lower case would leave
    // the letter as it is and miss the match.
    QTest::newRow("dotless i upper-cases to I") << u"x.gıf"_s << FileKind::GifPicture;
    QTest::newRow("tab at the end") << u"x.jpg\t"_s << FileKind::Other;
    QTest::newRow("control character in tail") << u"x.j\x01g"_s << FileKind::Other;
}

void TestFolderListing::kindOf()
{
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(KindOf(name), kind);
}

// One folder holds every kind of entry at once. Four survive: three regular files and the link to
// a.jpg, which is listed under its own name. Hidden entries, folders, links to folders or to
// nothing, the FIFO and the socket must all be left out.
void TestFolderListing::listsOnlyOrdinaryFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 1));
    QVERIFY(WriteSized(p + u"/readonly.jpg"_s, 1));
    // A file that may not be written is still an ordinary file for the listing.
    QVERIFY(QFile::setPermissions(p + u"/readonly.jpg"_s, QFile::ReadOwner));
    QVERIFY(WriteSized(p + u"/写真.JPG"_s, 1));
    QVERIFY(WriteSized(p + u"/.hidden.jpg"_s, 1));
    QVERIFY(QDir(p).mkdir(u"old.jpg"_s));
    QVERIFY(QDir(p).mkdir(u".cache"_s));
    QVERIFY(QFile::link(p + u"/a.jpg"_s, p + u"/link-to-file.jpg"_s));
    QVERIFY(QFile::link(p + u"/old.jpg"_s, p + u"/link-to-dir.jpg"_s));
    QVERIFY(QFile::link(p + u"/gone.jpg"_s, p + u"/broken.jpg"_s));
    // The two links point at each other, so following either one ends in an error instead of a
    // file.
    QVERIFY(QFile::link(p + u"/loop1.jpg"_s, p + u"/loop2.jpg"_s));
    QVERIFY(QFile::link(p + u"/loop2.jpg"_s, p + u"/loop1.jpg"_s));
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/pipe.txt"_s).constData(), 0600), 0);

    QVERIFY(MakeSocket(p + u"/sock.jpg"_s));

    // The listing comes in the file system's order, which is not predictable, so both sides are
    // sorted before the comparison.
    QStringList names = ListFolderFiles(p);
    names.sort();
    QStringList expected{u"a.jpg"_s, u"link-to-file.jpg"_s, u"readonly.jpg"_s, u"写真.JPG"_s};
    expected.sort();
    QCOMPARE(names, expected);
}

// The folder is empty only as far as the listing goes: a subfolder and a hidden file are in it,
// and neither may appear.
void TestFolderListing::emptyFolderYieldsNothing()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(WriteSized(dir.path() + u"/.only-hidden"_s, 3));
    QVERIFY(ListFolderFiles(dir.path()).isEmpty());
}

// The only test that compares ListFolderFiles without sorting. It holds because nothing changes
// the folder between the two passes.
void TestFolderListing::keepsFileSystemOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"m.jpg", "b.jpg", "z.txt", "a.gif", "k.jpeg", "c.htm"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(name), 1));

    // The order readdir itself gives, without the hidden entries.
    QStringList raw;
    DIR *d = opendir(QFile::encodeName(dir.path()).constData());
    // readdir must not be given a null stream, so a failed opendir ends the test here.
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
    const QString fifo = dir.path() + u"/x.jpg"_s;
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A link must not hide the FIFO: its target decides, so it is left out too.
    QVERIFY(QFile::link(fifo, dir.path() + u"/via-link.jpg"_s));
    QVERIFY(ListFolderFiles(dir.path()).isEmpty());
    int visited = 0;
    // Asking for size and time takes the pass beyond bare names, where opening an entry would be
    // most tempting.
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &) { ++visited; });
    QCOMPARE(visited, 0);
}

void TestFolderListing::missingFolderThrows()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + u"/nope"_s;
    try {
        ListFolderFiles(missing);
        QFAIL("no error for a missing folder");
    } catch (const PlatformError &e) {
        // A missing folder gives PathNotFound, where a missing file gives FileNotFound; callers
        // can tell the two apart by number.
        QCOMPARE(e.number(), ErrorNumber::PathNotFound);
        QVERIFY2(e.reason().contains(missing), qPrintable(e.reason()));
    }
}

// The same facts are read twice, first by the helpers and then by the pass, so an error in one of
// them cannot hide in the other.
void TestFolderListing::sizeAndTime()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/a.jpg"_s;
    QVERIFY(WriteSized(path, 345));
    const std::time_t when = 1714538710; // 2024-05-01 04:45:10 UTC
    QVERIFY(SetModified(path, when));
    QCOMPARE(FileSize(path), qint64(345));
    const QDateTime time = FileTime(path);
    QCOMPARE(time.toSecsSinceEpoch(), qint64(when));
    QCOMPARE(time.timeSpec(), Qt::LocalTime);

    // The comparisons sit in the callback. If the pass visited nothing, none of them would run and
    // the test would pass without having checked a thing.
    bool seen = false;
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        seen = true;
        // Inside the lambda a failed QCOMPARE returns from the lambda only; the failure is
        // recorded all the same.
        QCOMPARE(entry.size, qint64(345));
        QCOMPARE(qint64(entry.modified), qint64(when));
    });
    QVERIFY(seen);
}

void TestFolderListing::sizeOfLargeSparseFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/big.jpg"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The value is 5368709127. Cut to 32 bits it would read 1073741831, so a narrow integer
    // anywhere on the way shows up.
    const qint64 size = (qint64(5) << 30) + 7; // past both 2^31 and 2^32
    // Growing the file by resize writes no data, so file systems with sparse files need hardly any
    // room for the five gibibytes.
    QVERIFY(file.resize(size));
    file.close();
    QCOMPARE(FileSize(path), size);
}

void TestFolderListing::factsOfMissingFileThrow()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/gone.jpg"_s;
    // Turn 0 asks for the size and turn 1 for the time; both go through StatOrThrow and must fail
    // alike.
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
        QVERIFY(WriteSized(dir.path() + u"/p%1.jpg"_s.arg(i), 10));
    // The first visit deletes every other file; the pass has read some names already and
    // must skip those whose facts are gone.
    QStringList visited;
    ForEachFolderFile(dir.path(), EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        // True in the first call only, because the name is appended after this block. The deletion
        // therefore runs once, and it spares the entry being visited.
        if (visited.isEmpty()) {
            for (int i = 0; i < 50; ++i) {
                const QString name = u"p%1.jpg"_s.arg(i);
                if (name != entry.name)
                    QFile::remove(dir.path() + u'/' + name);
            }
        }
        visited.append(entry.name);
    });
    // Just the first entry remains. This demands that facts are read one entry at a time, right
    // before the visit: a pass that collected all facts first would still visit fifty.
    QCOMPARE(visited.size(), 1);
}

// What the one pass behind both lists finds is what the two passes of their own find: every
// kind of entry, links among them, and a name whose bytes do not decode.
void TestFolderListing::onePassKeepsOnlyTheFilesAsked()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    for (const QString &name : {u"a.jpg"_s, u"b.txt"_s, u"c.JPG"_s, u"d.html"_s})
        QVERIFY(WriteFile(p + u'/' + name, "x"));
    QVERIFY(QFile::link(p + u"/a.jpg"_s, p + u"/to-a.jpg"_s));
    QVERIFY(QFile::link(p + u"/b.txt"_s, p + u"/to-b.txt"_s));
    // The folder's name looks like a picture and the link to it like a text, so a pass that judged
    // by name instead of kind would put them in the wrong list.
    QVERIFY(QDir(p).mkdir(u"sub.jpg"_s));
    QVERIFY(QFile::link(p + u"/sub.jpg"_s, p + u"/to-sub.txt"_s));
    // Takes its list by value, so sorting leaves the contents under test untouched.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };

    // The filter sees the entry's own name, not the target's: to-a.jpg passes because of its own
    // ending.
    const FolderContents pictures =
        ReadFolder(p, [](QStringView name) { return KindOf(name) == FileKind::JpegPicture; });
    QCOMPARE(sorted(pictures.files.names.toStringList()),
             (QStringList{u"a.jpg"_s, u"c.JPG"_s, u"to-a.jpg"_s}));
    // The subfolders are the folder's, whatever files are asked for.
    QCOMPARE(pictures.subfolders, (QStringList{u"sub.jpg"_s, u"to-sub.txt"_s}));

    const FolderContents all = ReadFolder(p);
    QCOMPARE(sorted(all.files.names.toStringList()),
             (QStringList{u"a.jpg"_s, u"b.txt"_s, u"c.JPG"_s, u"d.html"_s, u"to-a.jpg"_s,
                          u"to-b.txt"_s}));
    QCOMPARE(all.subfolders, pictures.subfolders);
}

void TestFolderListing::onePassGivesBothLists()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/a.jpg"_s, "x"));
    QVERIFY(WriteFile(p + u"/写真.JPG"_s, "x"));
    QVERIFY(WriteFile(p + u"/.hidden.jpg"_s, "x"));
    QVERIFY(QDir().mkpath(p + u"/Sub"_s));
    QVERIFY(QDir().mkpath(p + u"/another"_s));
    QVERIFY(QDir().mkpath(p + u"/.hiddenfolder"_s));
    QVERIFY(QFile::link(p + u"/a.jpg"_s, p + u"/link-to-file.jpg"_s));
    QVERIFY(QFile::link(p + u"/Sub"_s, p + u"/link-to-folder"_s));
    QVERIFY(QFile::link(p + u"/nowhere"_s, p + u"/dangling.jpg"_s));
    QVERIFY(mkfifo(QFile::encodeName(p + u"/fifo.jpg"_s).constData(), 0600) == 0);
    // The byte 0xFF never occurs in valid UTF-8, and a QString cannot carry it unchanged, so the
    // path is put together as bytes and the file is made with the system's open.
    const QByteArray undecodable = QFile::encodeName(p) + "/bad-\xff.jpg";
    const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    const FolderContents contents = ReadFolder(p);
    // Compared as they come: the subfolders must already be sorted, while the files below are
    // sorted first.
    QCOMPARE(contents.subfolders, ListSubfolders(p));
    QStringList files = contents.files.names.toStringList();
    QStringList expected = ListFolderFiles(p);
    files.sort();
    expected.sort();
    QCOMPARE(files, expected);
    QVERIFY(contents.files.unjudged.empty());
    // Only the name with the 0xFF byte is inexact; 写真.JPG decodes exactly and must not be counted.
    QCOMPARE(contents.files.inexact.size(), 1);
    QVERIFY(contents.files.names.contains(*contents.files.inexact.cbegin()));
}

// The checks read a word at a time: a unit beyond ASCII or Latin-1 is seen wherever it
// stands, in a name of any length, whichever word or overlap of words it falls in.
void TestFolderListing::asciiChecksSeeEveryUnit()
{
    const char16_t probes[] = {0x7f, 0x80, 0xff, 0x100, 0x3042, 0xffff};
    for (qsizetype length = 1; length <= 20; ++length) {
        for (qsizetype at = 0; at < length; ++at) {
            for (const char16_t probe : probes) {
                QString name(length, QChar(u'a'));
                name[at] = QChar(probe);
                const QByteArray context = "length " + QByteArray::number(length) + ", unit " +
                                           QByteArray::number(probe, 16) + " at " +
                                           QByteArray::number(at);
                QVERIFY2(IsAscii(name) == (probe < 0x80), context);
                QVERIFY2(IsLatin1(name) == (probe <= 0xff), context);
                if (probe <= 0xff) {
                    const QByteArray bytes = name.toLatin1();
                    QVERIFY2(IsAscii(bytes) == (probe < 0x80), context);
                }
            }
        }
    }
    QVERIFY(IsAscii(QStringView()));
    QVERIFY(IsAscii(QByteArrayView()));
    QVERIFY(IsLatin1(QStringView()));
}

void TestFolderListing::sortsAsTheFoldedTexts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("numbered photos")
        << QStringList{u"000102.jpg"_s, u"000010.JPG"_s, u"000100.jpeg"_s, u"0001.jpg"_s};
    QTest::newRow("case only differs")
        << QStringList{u"b.jpg"_s, u"B.jpg"_s, u"a.JPG"_s, u"A.jpg"_s, u"a.jpg"_s};
    QTest::newRow("common prefix beyond eight letters")
        << QStringList{u"holiday-2024-b.jpg"_s, u"HOLIDAY-2024-a.jpg"_s, u"holiday-2024.jpg"_s,
                       u"holiday-2024-A.jpg"_s};
    QTest::newRow("prefixes of one another")
        << QStringList{u"abcdefghij"_s, u"abcdefgh"_s, u"abcdefghi"_s, u"abc"_s, u"ABCDEFGH"_s};
    QTest::newRow("Japanese and accented")
        << QStringList{u"写真.jpg"_s, u"\u00c9t\u00e9.jpg"_s, u"\u00e9t\u00e9.jpg"_s,
                       u"ete.jpg"_s,  u"Zoo.jpg"_s,           u"海.JPG"_s};
    QTest::newRow("letters outside the basic plane")
        << QStringList{u"\U00010400x.jpg"_s, u"\U00010428x.jpg"_s, u"\U00010400X.jpg"_s,
                       u"\uffe0.jpg"_s, u"a.jpg"_s};
    QTest::newRow("ASCII against folded others at the eighth letter")
        << QStringList{u"abcdefg\u00c9"_s, u"abcdefgz"_s, u"ABCDEFG\u00e9"_s, u"abcdefgZ"_s};
    QTest::newRow("punctuation around the letters")
        << QStringList{u"_a.jpg"_s, u"[a].jpg"_s, u"a.jpg"_s, u"^a.jpg"_s, u"`a.jpg"_s};
    QTest::newRow("every ASCII unit in the first eight")
        << QStringList{u"a\x7f.jpg"_s,
                       u"a~.jpg"_s,
                       u"a\x01.jpg"_s,
                       u"A\x1f.jpg"_s,
                       u"a .jpg"_s,
                       u"a\x7f\x7f\x7f\x7f\x7f\x7f\x7f"_s,
                       u"a\x7f\x7f\x7f\x7f\x7f\x7f"_s};
    // Thousands of names drawn from a few letters, so heads tie and ASCII names meet folded
    // others at every place: a shortcut that disagreed with the texts would show here.
    QStringList many;
    const QString letters = u"aAbB.-\u00e9\u00c9z"_s;
    quint32 state = 12345;
    for (int i = 0; i < 3000; ++i) {
        QString name;
        state = state * 1103515245u + 12345u;
        const int length = 1 + int((state >> 16) % 14);
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            const qsizetype pick = qsizetype((state >> 16) % quint32(letters.size()));
            // Mostly ASCII, as names are.
            name += letters.at(i % 5 == 0 ? pick : pick % 7);
        }
        many.append(name);
    }
    QTest::newRow("many names sharing their heads") << many;
    QTest::newRow("camera names equal when folded") << QStringList{
        u"IMG_0001.JPG"_s,  u"img_0001.jpg"_s,     u"IMG_0001.jpg"_s,  u"Img_0001.JPG"_s,
        u"IMG_0001"_s,      u"IMG_0001.JPG.jpg"_s, u"IMG_0001.JPG~"_s, u"img_00010.jpg"_s,
        u"IMG_0001 .JPG"_s, u"IMG_00001.JPG"_s};
    QTest::newRow("camera names folding beyond ASCII") << QStringList{
        u"IMG_\u01c4X.jpg"_s,          u"IMG_\u01c5x.jpg"_s,    u"img_\u01c6x.jpg"_s,
        u"IMG_\u212a.jpg"_s,           u"img_k.jpg"_s,          u"IMG_K.jpg"_s,
        u"IMG_\u017f.jpg"_s,           u"img_s.jpg"_s,          u"IMG_S.JPG"_s,
        u"IMG_0001\u00e9.jpg"_s,       u"IMG_0001\u00c9.jpg"_s, u"IMG_0001e.jpg"_s,
        u"IMG_0001\u5199\u771f.jpg"_s, u"IMG_0001z.jpg"_s,      u"IMG_0001\x7f.jpg"_s};
    // Held a byte a unit and in UTF-16, and equal when folded: the ties are ordered by their
    // units whichever way each is held.
    QTest::newRow("Latin-1 and wider names equal when folded")
        << QStringList{u"IMG_\u0178.jpg"_s,  u"IMG_\u00ff.jpg"_s,  u"IMG_\u00b5m.jpg"_s,
                       u"IMG_\u03bcm.jpg"_s, u"IMG_\u039cm.jpg"_s, u"IMG_\u00c5.jpg"_s,
                       u"IMG_\u212b.jpg"_s,  u"IMG_\u00e5.jpg"_s,  u"img_\u00e5.JPG"_s};
    // Every ASCII unit against every other, at the first place and after a shared prefix: two
    // units taken for one would be ordered by the units after them instead.
    QStringList everyUnit;
    for (char16_t unit = 1; unit < 0x80; ++unit) {
        everyUnit.append(u"n"_s + QChar(unit) + u"z"_s);
        everyUnit.append(u"N"_s + QChar(unit) + u"a"_s);
        everyUnit.append(u"IMG_000000"_s + QChar(unit) + u"z"_s);
        everyUnit.append(u"img_000000"_s + QChar(unit) + u"a"_s);
    }
    QTest::newRow("camera names with every ASCII unit") << everyUnit;
    // Names sharing more letters than the first round codes, ending just before, at and past
    // where its heads end, beside longer ones: a run the first round took for equal names
    // would keep the order they came in.
    QStringList pastTheFirstRound;
    for (int length = 28; length <= 36; ++length) {
        const QString shared(length, QChar(u'x'));
        pastTheFirstRound << shared << shared + u"a"_s << shared.toUpper() + u"A"_s
                          << shared + u"B"_s << shared.left(length - 1) + u"y"_s;
    }
    QTest::newRow("names sharing more than the first round's places") << pastTheFirstRound;
    // Sizes on both sides of where the sort changes its method, and of where its heads hold
    // one unit fewer.
    for (const int count : {3000, 5000, 20000, 40000}) {
        QTest::addRow("camera names, %d", count) << CameraNames(count, false);
        QTest::addRow("camera names beyond ASCII, %d", count) << CameraNames(count, true);
    }
    // Past where the sort's spare room is mapped from the system rather than the heap.
    QTest::addRow("camera names, %d", 140000) << CameraNames(140000, false);
    QTest::newRow("one name") << QStringList{u"only.jpg"_s};
    QTest::newRow("none") << QStringList{};
}

// The order of a plain sort of case-folded copies, ties by the exact name, whatever the
// shortcut taken.
void TestFolderListing::sortsAsTheFoldedTexts()
{
    QFETCH(QStringList, names);
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int byFolded = a.toCaseFolded().compare(b.toCaseFolded());
        return byFolded != 0 ? byFolded < 0 : a < b;
    });
    // The second turn starts from the reversed names. The expected list stays the same, since the
    // order may not depend on how the names came in.
    for (int turn = 0; turn < 2; ++turn) {
        QStringList sorted = names;
        SortNamesCaseless(sorted);
        QCOMPARE(sorted, expected);
        // The container has a sort of its own, which must agree with SortNamesCaseless name by
        // name.
        FileNames held;
        for (const QString &name : std::as_const(names))
            held.append(name);
        held.sortCaseless();
        QCOMPARE(held.toStringList(), expected);
        std::reverse(names.begin(), names.end());
    }
}

void TestFolderListing::fileNamesHoldEveryName_data()
{
    QTest::addColumn<QStringList>("names");
    // Enough names, of lengths that do not divide a block, that several blocks fill up and a
    // name often does not fit the room left in one.
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many.append(QString(1 + i % 23, QChar(u'a' + i % 26)) + QString::number(i));
    QTest::newRow("names over many blocks") << many;
    QStringList longOnes;
    for (int i = 0; i < 300; ++i)
        longOnes.append(QString(255, QChar(u'\u3042' + i % 50)));
    QTest::newRow("the longest names, beyond ASCII") << longOnes;
    QTest::newRow("an empty name among others") << QStringList{u"a"_s, QString(), u"b"_s};
    // Names held a byte a unit beside names held in UTF-16, of odd lengths, so that UTF-16
    // units follow an odd number of bytes; the last Latin-1 unit and the first beyond it.
    QStringList mixed;
    for (int i = 0; i < 12000; ++i) {
        const QChar unit = QChar(char16_t(i % 3 == 0 ? 0x100 + i % 50 : 0xe0 + i % 32));
        mixed.append(QString(1 + i % 7, unit) + QString::number(i) + u"\u00ff"_s);
    }
    mixed.append(u"\u0100"_s);
    QTest::newRow("Latin-1 names beside wider ones") << mixed;
    QTest::newRow("the longest names, each followed by an empty one")
        << QStringList{QString(0xffff, QChar(u'\u3042')), QString(), u"a"_s,
                       QString(0xffff, QChar(u'z')),      QString(), u"\u00e9"_s,
                       QString(0xffff, QChar(u'\u00e9')), QString(), QString(0xffff, QChar(u'y'))};
    QTest::newRow("none") << QStringList{};
}

// Every name reads back as it was added, wherever it landed, and dropping some keeps the rest
// in their order.
void TestFolderListing::fileNamesHoldEveryName()
{
    QFETCH(QStringList, names);
    FileNames held;
    for (const QString &name : std::as_const(names))
        held.append(name);
    QCOMPARE(held.size(), names.size());
    QCOMPARE(held.isEmpty(), names.isEmpty());
    QCOMPARE(held.toStringList(), names);
    if (!names.isEmpty()) {
        QCOMPARE(held.indexOf(names.last()), names.indexOf(names.last()));
        QCOMPARE(held.text(names.size() / 2), names.at(names.size() / 2));
    }
    QCOMPARE(held.indexOf(u"not among them"), -1);

    const auto drop = [](QStringView name) {
        return !name.isEmpty() && name.front().unicode() % 2 == 0;
    };
    QStringList kept = names;
    kept.removeIf([&drop](const QString &name) { return drop(name); });
    held.removeIf(drop);
    QCOMPARE(held.toStringList(), kept);
    // Squeezed, the places are packed across words; every name still reads back, and the list
    // takes names again.
    held.squeeze();
    QCOMPARE(held.toStringList(), kept);
    if (!kept.isEmpty())
        QCOMPARE(held.indexOf(kept.last()), kept.indexOf(kept.last()));
    held.append(u"after.jpg");
    QCOMPARE(held.text(held.size() - 1), u"after.jpg"_s);
    QCOMPARE(held.size(), kept.size() + 1);
}

namespace {

QString TooLongName(QStringView start, QChar fill)
{
    return start.toString() + QString(0x10000 - start.size(), fill);
}

} // namespace

void TestFolderListing::fileNamesRefuseATooLongName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // the start of the name the reason gives
    QTest::newRow("one unit too many, Latin-1")
        << TooLongName(u"", u'z') << QString(64, QChar(u'z'));
    QTest::newRow("one unit too many, beyond Latin-1")
        << TooLongName(u"", QChar(u'\u3042')) << QString(64, QChar(u'\u3042'));
    // A character of two units across the cut is left out whole, not halved.
    const QString pairAcross = QString(63, QChar(u'a')) + u"\U0001F600"_s;
    QTest::newRow("a surrogate pair across the cut")
        << TooLongName(pairAcross, u'b') << QString(63, QChar(u'a'));
}

// A name longer than a list can hold is refused as the listing's other failures are, and the
// list goes on as it was.
void TestFolderListing::fileNamesRefuseATooLongName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    FileNames held;
    held.append(u"before.jpg");
    held.append(u"\u3042.jpg");
    try {
        held.append(name);
        QFAIL("a name longer than a list holds was taken");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), ErrorNumber::Overflow);
        QCOMPARE(error.reason(),
                 u"「%1…」は名前が長すぎるため、一覧に入れられません。"_s.arg(shown));
    }
    QCOMPARE(held.toStringList(), (QStringList{u"before.jpg"_s, u"\u3042.jpg"_s}));
    held.append(u"after.jpg");
    QCOMPARE(held.toStringList(), (QStringList{u"before.jpg"_s, u"\u3042.jpg"_s, u"after.jpg"_s}));

    // The listing's own store of a folder's files refuses it alike.
    FolderFiles files;
    FolderEntry entry;
    entry.name = name;
    entry.encodedName = entry.name.toUtf8();
    QVERIFY_THROWS_EXCEPTION(PlatformError, files.add(entry));
    QVERIFY(files.names.isEmpty());
}

// On a storage worker the refusal comes back as the work's failure, which the windows and the
// commands tell as they tell a folder they cannot read; nothing else may leave a worker.
void TestFolderListing::tooLongNameFailsTheListingWork()
{
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QObject context;
    std::optional<StorageAnswer<int>> answer;
    RunOnStorage<int>(
        &context, dir.path(),
        [](const StorageTicket &) {
            FolderFiles files;
            FolderEntry entry;
            entry.name = TooLongName(u"x", u'y');
            entry.encodedName = entry.name.toUtf8();
            files.add(entry);
            return int(files.names.size());
        },
        [&answer](StorageAnswer<int> given) { answer = std::move(given); });
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(answer->outcome, StorageOutcome::Failed);
    QVERIFY(answer->error);
    QCOMPARE(answer->error->number(), ErrorNumber::Overflow);
}

// A QCoreApplication is enough, as nothing is drawn. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_folder_listing.moc"
