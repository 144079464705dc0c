#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/album_writer.h"
#include "album/name_escaping.h"
#include "album/narrow_encoder.h"
#include "album/page_replacement.h"
#include "hostile_support.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/wildcard.h"
#include "test_support.h"

#include <QBuffer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr std::time_t May1st134510Jst = 1714538710;

QList<QByteArray> PageLines(const QByteArray &page)
{
    QList<QByteArray> lines = page.split('\n');
    // The page ends with CR LF, so the split leaves one empty piece at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The names the page links to, in page order: the line after each href line shows the name.
QList<QByteArray> LinkedNames(const QByteArray &page)
{
    const QList<QByteArray> lines = PageLines(page);
    QList<QByteArray> names;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith("<a href=\""))
            names.append(lines[i + 1].chopped(1));
    }
    return names;
}

QByteArray EntryLine(const QByteArray &page, const QByteArray &prefix)
{
    for (const QByteArray &line : PageLines(page)) {
        if (line.startsWith(prefix))
            return line.chopped(1);
    }
    return {};
}

constexpr int HeaderLines = 12;
constexpr int EntryLines = 22;
constexpr int FooterLines = 4;

QList<QByteArray> PageLinesWithoutCr(const QByteArray &page)
{
    QList<QByteArray> lines = PageLines(page);
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}

// Line `n` (1-based) of entry `entry` (0-based).
QByteArray EntryLineAt(const QList<QByteArray> &lines, int entry, int n)
{
    return lines.value(HeaderLines + entry * EntryLines + n - 1);
}

QByteArray Between(const QByteArray &line, const QByteArray &before, const QByteArray &after)
{
    const qsizetype start = line.indexOf(before);
    if (start < 0)
        return {};
    const qsizetype from = start + before.size();
    const qsizetype end = line.indexOf(after, from);
    return end < 0 ? QByteArray() : line.mid(from, end - from);
}

int HexDigit(QChar c)
{
    return int(QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper()));
}

// The file name a browser asks for when it follows an address of the page: the bytes read as
// Windows-31J, character references resolved, the URL's ends trimmed, tab and newline
// dropped, a backslash read as a slash, the path cut at "?" or "#", a leading "./" dropped,
// other characters sent as UTF-8 and percent escapes decoded.
QByteArray RequestedName(const QByteArray &attribute)
{
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(attribute);
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const qsizetype end = text.indexOf(u';', i);
            const QString entity = end < 0 ? QString() : text.mid(i, end - i + 1);
            char32_t resolved = 0;
            if (entity == u"&quot;")
                resolved = u'"';
            else if (entity == u"&lt;")
                resolved = u'<';
            else if (entity == u"&gt;")
                resolved = u'>';
            else if (entity == u"&amp;")
                resolved = u'&';
            else if (entity.startsWith(u"&#"))
                resolved = entity.mid(2, entity.size() - 3).toUInt();
            if (resolved != 0) {
                value += QString::fromUcs4(&resolved, 1);
                i = end;
                continue;
            }
        }
        value += text[i];
    }
    while (!value.isEmpty() && value.front().unicode() <= 0x20)
        value.remove(0, 1);
    while (!value.isEmpty() && value.back().unicode() <= 0x20)
        value.chop(1);
    value.remove(u'\t');
    value.remove(u'\n');
    value.remove(u'\r');
    value.replace(u'\\', u'/');
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        value.truncate(cut);
    if (value.startsWith(u"./"))
        value.remove(0, 2);
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            bytes += char(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            bytes += value.mid(i, value[i].isHighSurrogate() ? 2 : 1).toUtf8();
            if (value[i].isHighSurrogate())
                ++i;
        }
    }
    return bytes;
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const QByteArray OldPage = "<html>the old page, which must survive</html>\r\n";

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
    QString step;
    int error = EIO;
    int failingWrite = 1; // which write fails, counting from 1
    int writes = 0;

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
        if (step == u"write" && ++writes == failingWrite)
            return fail();
        if (step == u"short write then full" && ++writes <= 2) {
            if (writes == 2)
                return fail();
            return ReplacementCalls::write(fd, data, qMin<size_t>(size, 100));
        }
        if (step == u"write takes nothing")
            return 0;
        return ReplacementCalls::write(fd, data, size);
    }
    int sync(int fd) override { return step == u"sync" ? fail() : ReplacementCalls::sync(fd); }
    int close(int fd) override
    {
        // Only the new file's close is made to fail; the folder's close is the destructor's.
        if (step == u"close" && fd != m_folder) {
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
    int fail()
    {
        errno = error;
        return -1;
    }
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
    int renameAt(int folder, const char *from, const char *to) override
    {
        pause();
        return ReplacementCalls::renameAt(folder, from, to);
    }
};

} // namespace

class TestAlbumWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seenPagesAreAFreshListing_data();
    void seenPagesAreAFreshListing();
    void changeDuringThePassIsNeverHidden_data();
    void changeDuringThePassIsNeverHidden();
    void pageMatchesGoldenBytes();
    void everyLineEndsWithCrLf();
    void lineCountPerEntry();
    void entriesFollowFileSystemOrder();
    void folderWithoutJpegTouchesNothing();
    void japaneseNamesInWindows31j();
    void escapeName_data();
    void escapeName();
    void browserFollowsEveryLink();
    void hostileNamesInPage();
    void unrepresentableCharactersBecomeReferences_data();
    void unrepresentableCharactersBecomeReferences();
    void encoderRecoversAfterUnrepresentable();
    void timeFormatWithSeconds_data();
    void timeFormatWithSeconds();
    void dateFormats_data();
    void dateFormats();
    void narrowDatesMatchLocaleText_data();
    void narrowDatesMatchLocaleText();
    void namesTakenAsTheyAreNeedNoEscaping();
    void rawAddressOfEveryByte();
    void lineWriterKeepsEveryByte_data();
    void lineWriterKeepsEveryByte();
    void oldPageKeptWhenFolderIsReadOnly();
    void albumPathThatIsAFolderFails();
    void missingFolderFails();
    void cleanup();
    void hostileNames_data();
    void hostileNames();
    void swappedControlsWrittenAsAscii_data();
    void swappedControlsWrittenAsAscii();
    void filesThatAreNotPictures();
    void specialEntriesNeverListed();
    void fileVanishingBetweenPasses();
    void albumPathIsALink_data();
    void albumPathIsALink();
    void unreadableFolders_data();
    void unreadableFolders();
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

void TestAlbumWriter::initTestCase()
{
    // Pinned in main() before the application starts; checked here so a failure is clear.
    QCOMPARE(QLocale::system().name(), u"ja_JP"_s);
}

void TestAlbumWriter::pageMatchesGoldenBytes()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 345));
    QVERIFY(SetModified(p + u"/a.jpg"_s, May1st134510Jst));
    // Neither of these is a JPEG by the album's rule, nor listed at all.
    QVERIFY(WriteSized(p + u"/x.jpe"_s, 1));
    QVERIFY(WriteSized(p + u"/x.gif"_s, 1));
    QVERIFY(WriteSized(p + u"/.hidden.jpg"_s, 1));
    QVERIFY(QDir(p).mkdir(u"old.jpg"_s));

    QCOMPARE(WriteAlbum(p), 1);
    const QByteArray golden = ReadAll(QFINDTESTDATA("data/album_one_picture.html"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(p + u"/Album.html"_s), golden);

    // Writing again over the page gives the same bytes and never lists the page itself.
    QCOMPARE(WriteAlbum(p), 1);
    QCOMPARE(ReadAll(p + u"/Album.html"_s), golden);
}

void TestAlbumWriter::everyLineEndsWithCrLf()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/one.jpg"_s, 1));
    QVERIFY(WriteSized(dir.path() + u"/two.JPEG"_s, 2));
    QCOMPARE(WriteAlbum(dir.path()), 2);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QVERIFY(page.endsWith("</html>\r\n"));
    QCOMPARE(page.count('\n'), page.count("\r\n"));
    QCOMPARE(page.count('\r'), page.count("\r\n"));
}

void TestAlbumWriter::lineCountPerEntry()
{
    QTemporaryDir dir;
    const QStringList pictures{u"a.jpg"_s, u"clip.mpeg"_s, u"x.jpeg"_s, u"B.JPG"_s};
    for (const QString &name : pictures)
        QVERIFY(WriteSized(dir.path() + u'/' + name, 10));
    for (const char *other : {"x.jpe", "x.gif", "readme.txt", "index.html"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(other), 10));

    QCOMPARE(WriteAlbum(dir.path()), 4);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QCOMPARE(PageLines(page).size(), 12 + 22 * 4 + 4);
    QList<QByteArray> linked = LinkedNames(page);
    std::sort(linked.begin(), linked.end());
    QList<QByteArray> expected{"B.JPG", "a.jpg", "clip.mpeg", "x.jpeg"};
    QCOMPARE(linked, expected);
    QCOMPARE(EntryLine(page, "<i>Size<br>"), QByteArray("<i>Size<br> 10 <br></i>"));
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

void TestAlbumWriter::japaneseNamesInWindows31j()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/写真①.jpg"_s, 5));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    // 写 8E CA, 真 90 5E, ① 87 40 in Windows-31J.
    const QByteArray name("\x8e\xca\x90\x5e\x87\x40.jpg");
    QCOMPARE(LinkedNames(page), QList<QByteArray>{name});
    QCOMPARE(EntryLine(page, "<b>"), "<b>" + name + "</b>");
    QCOMPARE(EntryLine(page, "<i><!S"), "<i><!S" + name + "><!E" + name + "><br></i>");
    // The keywords line carries the product name in the same code page.
    QVERIFY(page.contains("content=\"\x83\x94\x83\x48\x83\x8b\x83\x6c\x83\x8b,Vornel"));
}

void TestAlbumWriter::escapeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << u"a.jpg"_s << u"a.jpg"_s << u"a.jpg"_s;
    QTest::newRow("ampersand and space stay") << u"a & b.jpg"_s << u"a & b.jpg"_s << u"a & b.jpg"_s;
    QTest::newRow("quote") << u"say \"hi\".jpg"_s << u"say &quot;hi&quot;.jpg"_s
                           << u"say &quot;hi&quot;.jpg"_s;
    QTest::newRow("angle brackets")
        << u"<script>.jpg"_s << u"&lt;script&gt;.jpg"_s << u"&lt;script&gt;.jpg"_s;
    QTest::newRow("colon") << u"javascript:alert(1).jpg"_s << u"javascript:alert(1).jpg"_s
                           << u"./javascript:alert(1).jpg"_s;
    QTest::newRow("newline and tab")
        << u"a\nb\tc.jpg"_s << u"a&#10;b&#9;c.jpg"_s << u"a%0Ab%09c.jpg"_s;
    QTest::newRow("carriage return and delete")
        << u"a\rb\x7f.jpg"_s << u"a&#13;b&#127;.jpg"_s << u"a%0Db%7F.jpg"_s;
    QTest::newRow("japanese") << u"海の写真.jpg"_s << u"海の写真.jpg"_s << u"海の写真.jpg"_s;
    // An ampersand is escaped exactly where a browser would start a character reference.
    QTest::newRow("legacy name without semicolon")
        << u"me&not.jpg"_s << u"me&amp;not.jpg"_s << u"me&amp;not.jpg"_s;
    QTest::newRow("legacy name as a prefix")
        << u"&notit.jpg"_s << u"&amp;notit.jpg"_s << u"&amp;notit.jpg"_s;
    QTest::newRow("legacy name in capitals")
        << u"a&AMP.jpg"_s << u"a&amp;AMP.jpg"_s << u"a&amp;AMP.jpg"_s;
    QTest::newRow("legacy name with digits")
        << u"a&frac12.jpg"_s << u"a&amp;frac12.jpg"_s << u"a&amp;frac12.jpg"_s;
    QTest::newRow("named reference with semicolon")
        << u"a&copy;b.jpg"_s << u"a&amp;copy;b.jpg"_s << u"a&amp;copy;b.jpg"_s;
    QTest::newRow("escaped ampersand in the name")
        << u"a&amp;b.jpg"_s << u"a&amp;amp;b.jpg"_s << u"a&amp;amp;b.jpg"_s;
    QTest::newRow("unknown name with semicolon")
        << u"a&zz9;.jpg"_s << u"a&amp;zz9;.jpg"_s << u"a&amp;zz9;.jpg"_s;
    // In an address the "#" is percent-encoded, so no reference can start there.
    QTest::newRow("numeric reference")
        << u"x&#38;y.jpg"_s << u"x&amp;#38;y.jpg"_s << u"x&%2338;y.jpg"_s;
    QTest::newRow("legacy name beside japanese")
        << u"写真&copy.jpg"_s << u"写真&amp;copy.jpg"_s << u"写真&amp;copy.jpg"_s;
    QTest::newRow("ampersand before a capital") << u"R&D.jpg"_s << u"R&D.jpg"_s << u"R&D.jpg"_s;
    QTest::newRow("ampersand before a space") << u"a&b c.jpg"_s << u"a&b c.jpg"_s << u"a&b c.jpg"_s;
    QTest::newRow("ampersand at the end") << u"a.jpg&"_s << u"a.jpg&"_s << u"a.jpg&"_s;
    QTest::newRow("ampersand before a semicolon")
        << u"a&;b.jpg"_s << u"a&;b.jpg"_s << u"a&;b.jpg"_s;
    QTest::newRow("letter case of a legacy name")
        << u"a&Lt.jpg"_s << u"a&Lt.jpg"_s << u"a&Lt.jpg"_s;
    QTest::newRow("part of a legacy name")
        << u"a&frac1.jpg"_s << u"a&frac1.jpg"_s << u"a&frac1.jpg"_s;
    QTest::newRow("letters, then a space before the semicolon")
        << u"ab&c d;e.jpg"_s << u"ab&c d;e.jpg"_s << u"ab&c d;e.jpg"_s;
}

void TestAlbumWriter::escapeName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(EscapeName(name, NameUse::Text), text);
    QCOMPARE(EscapeName(name, NameUse::Address), address);
}

namespace {

// Undoes the escaping of Chromium's DOM serialiser, which writes "&", '"', "<", ">" and the
// no-break space as references and nothing else.
QString Unserialised(const QString &text)
{
    static const std::pair<QStringView, QChar> Escapes[] = {{u"&amp;", u'&'},
                                                            {u"&quot;", u'"'},
                                                            {u"&lt;", u'<'},
                                                            {u"&gt;", u'>'},
                                                            {u"&nbsp;", u'\u00A0'}};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto &[escape, c] : Escapes) {
            if (QStringView(text).mid(i).startsWith(escape)) {
                out += c;
                i += escape.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i];
    }
    return out;
}

QStringList Captured(const QString &dom, const QString &pattern, bool trimmed = false)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(dom);
    while (it.hasNext()) {
        QString value = Unserialised(it.next().captured(1));
        found.append(trimmed ? value.trimmed() : value);
    }
    found.sort();
    return found;
}

} // namespace

void TestAlbumWriter::browserFollowsEveryLink()
{
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty())
        QSKIP("Chromium is not installed, so no browser can read the page");
    QTemporaryDir dir;
    QTemporaryDir profile;
    QStringList names{u"me&not.jpg"_s,  u"&notit.jpg"_s,      u"a&copy;b.jpg"_s,  u"a&amp;b.jpg"_s,
                      u"x&#38;y.jpg"_s, u"x&#x26;z.jpg"_s,    u"a&AMP.jpg"_s,     u"a&nbspx.jpg"_s,
                      u"a&lt;b.jpg"_s,  u"a&zz9;.jpg"_s,      u"写真&copy.jpg"_s, u"R&D.jpg"_s,
                      u"a&b c.jpg"_s,   u"Tom & Jerry.jpg"_s, u"a&;b.jpg"_s,      u"a&Lt.jpg"_s};
    for (const QString &name : names)
        QVERIFY2(WriteSized(dir.path() + u'/' + name, 1), qPrintable(name));
    QCOMPARE(WriteAlbum(dir.path()), int(names.size()));
    names.sort();

    QStringList arguments{u"--headless"_s,
                          u"--disable-gpu"_s,
                          u"--no-first-run"_s,
                          u"--disable-background-networking"_s,
                          u"--disable-component-update"_s,
                          u"--disable-sync"_s,
                          u"--user-data-dir="_s + profile.path()};
    // Chromium refuses to run as root inside its sandbox.
    if (RunningAsRoot())
        arguments.append(u"--no-sandbox"_s);
    arguments << u"--dump-dom"_s << QUrl::fromLocalFile(dir.path() + u"/Album.html"_s).toString();
    QProcess browser;
    browser.start(chromium, arguments);
    QVERIFY2(browser.waitForFinished(120000), "Chromium did not finish");
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    QVERIFY2(dom.contains(u"Photo Gallery"_s),
             qPrintable(QString::fromLocal8Bit(browser.readAllStandardError())));

    // What the browser takes each link to: the attribute as its parser read it, with the
    // percent escapes of the address undone.
    QStringList hrefs;
    for (const QString &href : Captured(dom, u"<a href=\"([^\"]*)\">"_s))
        hrefs.append(QUrl::fromPercentEncoding(href.toUtf8()));
    hrefs.sort();
    QStringList srcs;
    for (const QString &src : Captured(dom, u"<img src=\"([^\"]*)\""_s))
        srcs.append(QUrl::fromPercentEncoding(src.toUtf8()));
    srcs.sort();
    QCOMPARE(hrefs, names);
    QCOMPARE(srcs, names);
    QCOMPARE(Captured(dom, u"<a name=\"([^\"]*)\">"_s), names);
    QCOMPARE(Captured(dom, u"<b>([^<]*)</b>"_s), names);
    QCOMPARE(Captured(dom, u"<a href=\"[^\"]*\">([^<]*)</a>"_s, true), names);
}

void TestAlbumWriter::hostileNamesInPage()
{
    QTemporaryDir dir;
    const QString name = u"x\"><script>alert(1)<script>\n:.jpg"_s;
    QVERIFY(WriteSized(dir.path() + u'/' + name, 3));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QVERIFY(!page.contains("<script>"));
    QCOMPARE(PageLines(page).size(), 12 + 22 + 4);
    const QByteArray escaped("x&quot;&gt;&lt;script&gt;alert(1)&lt;script&gt;&#10;:.jpg");
    // Browsers drop a newline from a URL, so the address carries it percent-encoded.
    const QByteArray address("x&quot;&gt;&lt;script&gt;alert(1)&lt;script&gt;%0A:.jpg");
    QCOMPARE(EntryLine(page, "<IMG src="),
             "<IMG src=\"./" + address + "\" height=\"100\" Width = \"135\">");
    QCOMPARE(EntryLine(page, "<a href="), "<a href=\"./" + address + "\">");
    QCOMPARE(EntryLine(page, "<a name="), "<a name=\"" + escaped + "\"></a>");
    QCOMPARE(EntryLine(page, "<! "),
             "<! " + escaped + " ------------------------------------------------->");
}

void TestAlbumWriter::unrepresentableCharactersBecomeReferences_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("accented") << u"café.jpg"_s << QByteArray("caf&#233;.jpg");
    QTest::newRow("emoji") << u"\U0001F600.jpg"_s << QByteArray("&#128512;.jpg");
    QTest::newRow("yen sign") << u"\u00a5100.jpg"_s << QByteArray("&#165;100.jpg");
    QTest::newRow("mixed with japanese") << u"海é.jpg"_s << QByteArray("\x8a\x43&#233;.jpg");
}

void TestAlbumWriter::unrepresentableCharactersBecomeReferences()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u'/' + name, 1));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QCOMPARE(LinkedNames(page), QList<QByteArray>{written});
    QVERIFY(!page.contains('?'));
}

void TestAlbumWriter::encoderRecoversAfterUnrepresentable()
{
    NarrowEncoder encoder;
    QCOMPARE(encoder.encode(u"é海"), QByteArray("&#233;\x8a\x43"));
    QCOMPARE(encoder.encode(u"写真"), QByteArray("\x8e\xca\x90\x5e"));
    QCOMPARE(encoder.encode(u"\U0001F600"), QByteArray("&#128512;"));
    QCOMPARE(encoder.encode(u"①"), QByteArray("\x87\x40"));
}

void TestAlbumWriter::timeFormatWithSeconds_data()
{
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("japanese") << u"H:mm"_s << u"H:mm:ss"_s;
    QTest::newRow("english") << u"h:mm AP"_s << u"h:mm:ss AP"_s;
    QTest::newRow("has seconds") << u"HH:mm:ss"_s << u"HH:mm:ss"_s;
    QTest::newRow("dot separator") << u"HH.mm"_s << u"HH.mm.ss"_s;
    QTest::newRow("no minutes") << u"HH"_s << u"HH:ss"_s;
}

void TestAlbumWriter::timeFormatWithSeconds()
{
    QFETCH(QString, shortFormat);
    QFETCH(QString, expected);
    QCOMPARE(AlbumDateFormat::TimeFormatWithSeconds(shortFormat), expected);
}

void TestAlbumWriter::dateFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("expected");
    // The process runs at UTC+9 (TZ pinned in main).
    QTest::newRow("ja afternoon") << u"ja_JP"_s << qint64(May1st134510Jst)
                                  << u"2024/05/01 13:45:10"_s;
    QTest::newRow("ja morning single digit hour")
        << u"ja_JP"_s << qint64(1704067503) << u"2024/01/01 9:05:03"_s;
    QTest::newRow("ja midnight is date only")
        << u"ja_JP"_s << qint64(1714489200) << u"2024/05/01"_s;
    QTest::newRow("ja one second past midnight")
        << u"ja_JP"_s << qint64(1714489201) << u"2024/05/01 0:00:01"_s;
    QTest::newRow("en_US") << u"en_US"_s << qint64(May1st134510Jst) << u"5/1/24 1:45:10 PM"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << qint64(May1st134510Jst) << u"01.05.24 13:45:10"_s;
}

void TestAlbumWriter::dateFormats()
{
    QFETCH(QString, locale);
    QFETCH(qint64, time);
    QFETCH(QString, expected);
    AlbumDateFormat format{QLocale(locale)};
    QCOMPARE(format.format(std::time_t(time)), expected);
    // Twice in a row, so the per-day cache gives the same text.
    QCOMPARE(format.format(std::time_t(time)), expected);
}

void TestAlbumWriter::oldPageKeptWhenFolderIsReadOnly()
{
    if (RunningAsRoot())
        QSKIP("root writes into read-only folders, so the failure cannot be provoked this way");
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QVERIFY(WriteFile(page, "old page"));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_s, 1));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        WriteAlbum(dir.path());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFAIL("writing into a read-only folder did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(page), qPrintable(e.reason()));
    }
    QVERIFY(
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestAlbumWriter::albumPathThatIsAFolderFails()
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

void TestAlbumWriter::missingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(PlatformError, WriteAlbum(dir.path() + u"/gone"_s));
}

void TestAlbumWriter::narrowDatesMatchLocaleText_data()
{
    QTest::addColumn<QLocale>("locale");
    QSet<QString> seen;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &locale : all) {
        const QString name = locale.bcp47Name();
        if (seen.contains(name))
            continue;
        seen.insert(name);
        QTest::newRow(qPrintable(name)) << locale;
    }
}

void TestAlbumWriter::narrowDatesMatchLocaleText()
{
    QFETCH(QLocale, locale);
    AlbumDateFormat dates{locale};
    NarrowEncoder encoder;
    // Midnight, the second after it, one minute seen twice, and then every hour of the day
    // with changing minutes and seconds, spread over a year.
    QList<std::time_t> times{1714489200, 1714489201, May1st134510Jst, May1st134510Jst + 7,
                             May1st134510Jst};
    for (int k = 0; k < 120; ++k)
        times.append(std::time_t(1704034800 + k * (3 * 86400 + 3607)));
    for (const std::time_t t : times) {
        const QByteArray expected = encoder.encode(dates.format(t));
        QCOMPARE(dates.narrow(t, encoder).toByteArray(), expected);
    }
}

void TestAlbumWriter::namesTakenAsTheyAreNeedNoEscaping()
{
    // The page copies such names' bytes unescaped, so the two must agree on every printable
    // character, at either end of a name and inside it.
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        const QString names[] = {QChar(c) + u"a.jpg"_s, u"a"_s + QChar(c) + u"b.jpg"_s,
                                 u"a.jpg"_s + QChar(c)};
        for (const QString &name : names) {
            if (!NameNeedsNoEscaping(name.toLatin1()))
                continue;
            QCOMPARE(EscapeName(name, NameUse::Text), name);
            QCOMPARE(EscapeName(name, NameUse::Address), name);
        }
    }
    QVERIFY(NameNeedsNoEscaping("DSC_0001 (2).JPG"));
    QVERIFY(!NameNeedsNoEscaping(u"写真.jpg"_s.toUtf8()));
    QVERIFY(!NameNeedsNoEscaping("a\x80.jpg"));
    QVERIFY(!NameNeedsNoEscaping(""));
}

void TestAlbumWriter::rawAddressOfEveryByte()
{
    // Letters, digits and the marks a browser leaves alone in a path stay; every other byte,
    // NUL and the bytes above 0x7F included, becomes an upper-case percent escape.
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray kept("-._~!$'()*+,;=@");
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool stays = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || (byte != 0 && kept.contains(c));
        const QByteArray expected =
            stays ? QByteArray(1, c) : QByteArray("%") + Hex[byte >> 4] + Hex[byte & 0xF];
        QCOMPARE(PercentEncodedAddress(QByteArray(1, c)), expected);
        QCOMPARE(PercentEncodedAddress(QByteArray("a") + c + "b.jpg"),
                 QByteArray("a") + expected + "b.jpg");
    }
    QCOMPARE(PercentEncodedAddress(QByteArrayView()), QByteArray());
}

void TestAlbumWriter::lineWriterKeepsEveryByte_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("just under a flush") << (1 << 20) - 20;
    QTest::newRow("past the reserve") << (1 << 20) + 70000;
    QTest::newRow("several flushes") << 3 * (1 << 20) + 7;
}

void TestAlbumWriter::lineWriterKeepsEveryByte()
{
    QFETCH(int, pieceSize);
    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));
    AlbumLineWriter writer(device, u"test"_s);
    QByteArray expected;
    for (char fill : {'a', 'b', 'c'}) {
        const QByteArray piece(pieceSize, fill);
        writer.indent().raw(piece).number(-5).number(42).text(u"海"_s).endLine();
        expected += QByteArray(AlbumIndentWidth, ' ') + piece + "-5  42 \x8a\x43\r\n";
    }
    writer.finish();
    QCOMPARE(writer.lineCount(), 3);
    QCOMPARE(device.data(), expected);
}

void TestAlbumWriter::cleanup()
{
    BeforeStat() = nullptr;
}

void TestAlbumWriter::hostileNames_data()
{
    QTest::addColumn<QByteArray>("name");  // the bytes the file system holds
    QTest::addColumn<QByteArray>("shown"); // the name as the page's text shows it

    QTest::newRow("markup") << QByteArray("x\"><img src=x onerror=alert(1)>.jpg")
                            << QByteArray("x&quot;&gt;&lt;img src=x onerror=alert(1)&gt;.jpg");
    QTest::newRow("scheme") << QByteArray("javascript:alert(1).jpg")
                            << QByteArray("javascript:alert(1).jpg");
    QTest::newRow("ampersand") << QByteArray("Tom & Jerry.jpg") << QByteArray("Tom & Jerry.jpg");
    QTest::newRow("newline") << QByteArray("line1\nline2.jpg") << QByteArray("line1&#10;line2.jpg");
    QTest::newRow("carriage return") << QByteArray("a\r\n.jpg") << QByteArray("a&#13;&#10;.jpg");
    QTest::newRow("other controls")
        << QByteArray("a\x01\x1b\x7f\t.jpg") << QByteArray("a&#1;&#27;&#127;&#9;.jpg");
    QTest::newRow("percent escape look-alike")
        << QByteArray("100%41.jpg") << QByteArray("100%41.jpg");
    QTest::newRow("hash and question mark")
        << QByteArray("photo #1?.jpg") << QByteArray("photo #1?.jpg");
    QTest::newRow("backslash") << QByteArray("a\\b.jpg") << QByteArray("a\\b.jpg");
    QTest::newRow("leading spaces") << QByteArray("  spaced.jpg") << QByteArray("  spaced.jpg");
    QTest::newRow("255 ascii bytes")
        << QByteArray(251, 'a') + ".jpg" << QByteArray(251, 'a') + ".jpg";
    // あ is three bytes in UTF-8 and 82 A0 in Windows-31J.
    QByteArray longJapanese;
    QByteArray longJapaneseShown;
    for (int i = 0; i < 83; ++i) {
        longJapanese += "\xe3\x81\x82";
        longJapaneseShown += "\x82\xa0";
    }
    QTest::newRow("255 bytes of japanese")
        << longJapanese + "aa.jpg" << longJapaneseShown + "aa.jpg";
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80 smile.jpg")
                           << QByteArray("&#128512; smile.jpg");
    QTest::newRow("outside the code page")
        << QByteArray("caf\xc3\xa9 \xed\x95\x9c.jpg") << QByteArray("caf&#233; &#54620;.jpg");
    // Bytes that are not UTF-8 show as replacement characters; the link keeps the bytes.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.jpg") << QByteArray("caf&#65533;.jpg");
    QTest::newRow("invalid bytes")
        << QByteArray("\xff\xfe photo.jpg") << QByteArray("&#65533;&#65533; photo.jpg");
    QTest::newRow("invalid bytes with markup")
        << QByteArray("\xff\"<b>%.jpg") << QByteArray("&#65533;&quot;&lt;b&gt;%.jpg");
}

void TestAlbumWriter::hostileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    QVERIFY(WriteRawNamed(dir.path(), name, "picture"));
    // QTemporaryDir cannot remove a name that is not valid UTF-8.
    const auto removeRaw = qScopeGuard([&] { RemoveRawNamed(dir.path(), name); });

    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    // No name may add a line to the page.
    QCOMPARE(page.count("\r\n"), HeaderLines + EntryLines + FooterLines);
    QCOMPARE(page.count('\n'), page.count("\r\n"));
    QCOMPARE(page.count('\r'), page.count("\r\n"));
    const QList<QByteArray> lines = PageLinesWithoutCr(page);

    QCOMPARE(EntryLineAt(lines, 0, 1),
             "<! " + shown + " ------------------------------------------------->");
    QCOMPARE(EntryLineAt(lines, 0, 2), "<a name=\"" + shown + "\"></a>");
    QCOMPARE(EntryLineAt(lines, 0, 7), "<b>" + shown + "</b>");
    QCOMPARE(EntryLineAt(lines, 0, 15), shown);
    QCOMPARE(EntryLineAt(lines, 0, 20), "<i><!S" + shown + "><!E" + shown + "><br></i>");
    QCOMPARE(EntryLineAt(lines, 0, 18), QByteArray("<i>Size<br> 7 <br></i>"));

    // Both links lead a browser to the very file, whatever its name holds.
    const QByteArray src = Between(EntryLineAt(lines, 0, 12), "<IMG src=\"", "\" height=");
    const QByteArray href = Between(EntryLineAt(lines, 0, 14), "<a href=\"", "\">");
    QVERIFY(!src.isEmpty());
    QCOMPARE(href, src);
    QCOMPARE(RequestedName(src), name);
    for (const char c : src + shown) {
        QVERIFY2(c != '"' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20,
                 "a markup character in a name piece");
    }
    QCOMPARE(EntryLineAt(lines, 0, 23), QByteArray("</p>"));
}

void TestAlbumWriter::swappedControlsWrittenAsAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // 海 is 8A 43. Text with and without Japanese must give the same control bytes.
    QTest::newRow("0x1A with japanese") << u"海\x1a"_s << QByteArray("\x8a\x43\x1a");
    QTest::newRow("0x1C with japanese") << u"海\x1c"_s << QByteArray("\x8a\x43\x1c");
    QTest::newRow("0x7F with japanese") << u"海\x7f"_s << QByteArray("\x8a\x43\x7f");
    QTest::newRow("0x7F alone") << u"\x7f"_s << QByteArray("\x7f");
    QTest::newRow("with unrepresentable") << u"\x1c\u00e9"_s << QByteArray("\x1c&#233;");
}

void TestAlbumWriter::swappedControlsWrittenAsAscii()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    NarrowEncoder encoder;
    QCOMPARE(encoder.encode(text), bytes);
    // The encoder is still sound for plain Japanese afterwards.
    QCOMPARE(encoder.encode(u"写真"), QByteArray("\x8e\xca\x90\x5e"));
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

void TestAlbumWriter::albumPathIsALink_data()
{
    QTest::addColumn<QString>("target"); // what the link points to, in the other folder
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("file elsewhere") << u"precious.html"_s << false;
    QTest::newRow("folder elsewhere") << u"folder"_s << true;
    QTest::newRow("dangling") << u"missing.html"_s << false;
}

void TestAlbumWriter::albumPathIsALink()
{
    QFETCH(QString, target);
    QFETCH(bool, targetIsFolder);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString targetPath = elsewhere.path() + u'/' + target;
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

    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QFileInfo info(page);
    QVERIFY(!info.isSymLink());
    QVERIFY(info.isFile());
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    if (targetIsFolder) {
        QCOMPARE(FilesIn(targetPath), QStringList{u"inside.txt"_s});
        QCOMPARE(ReadAll(targetPath + u"/inside.txt"_s), QByteArray("inside"));
    } else if (dangling) {
        QVERIFY(!QFileInfo::exists(targetPath));
    } else {
        QCOMPARE(ReadAll(targetPath), QByteArray("do not touch"));
    }
    QCOMPARE(FilesIn(dir.path()), (QStringList{u"Album.html"_s, u"a.jpg"_s}));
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

void TestAlbumWriter::fullDiskKeepsOldPage()
{
    if (!RunningAsRoot())
        QSKIP("a full disk is provoked with a small tmpfs, which only root can mount");
    QTemporaryDir dir;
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

void TestAlbumWriter::smallPageOnFullVolume_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("pictures");
    QTest::newRow("nothing free, one entry") << qint64(0) << 1;
    QTest::newRow("4 KiB free, page of about 12 KiB") << qint64(4096) << 8;
    QTest::newRow("8 KiB free, page of about 12 KiB") << qint64(8192) << 8;
}

void TestAlbumWriter::smallPageOnFullVolume()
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
    QVERIFY(chmod(QFile::encodeName(page).constData(), 0640) == 0);
    // Long names: each entry is about 1.5 KB, so the page stays below 16 KiB.
    for (int i = 0; i < pictures; ++i)
        QVERIFY(WriteFile(p + u"/%1-%2.jpg"_s.arg(i).arg(QString(150, u'x')), {}));
    QVERIFY(FillVolume(p, free));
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
    QCOMPARE(WriteAlbum(p), pictures);
    QVERIFY(ReadAll(page).endsWith("</html>\r\n"));
    QCOMPARE(ModeOf(page) & 07777, mode_t(0640));
    QVERIFY(volume.unmount());
}

void TestAlbumWriter::failureAtEachStep_data()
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
    QTest::newRow("write takes nothing") << u"write takes nothing"_s << 0 << 1 << u"書き込め"_s;
    QTest::newRow("permissions cannot be set") << u"permissions"_s << EPERM << 1 << u"保存"_s;
    QTest::newRow("sync fails") << u"sync"_s << EIO << 1 << u"保存"_s;
    QTest::newRow("close reports a lost write") << u"close"_s << EDQUOT << 1 << u"保存"_s;
    QTest::newRow("rename fails") << u"rename"_s << EROFS << 1 << u"保存"_s;
}

void TestAlbumWriter::failureAtEachStep()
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
    const QList<QByteArray> before = RawEntries(p);

    FailingCalls calls;
    calls.step = step;
    calls.error = error;
    calls.failingWrite = pictures > 1 ? 2 : 1;
    QString reason;
    try {
        WriteAlbum(p, calls);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::PathFileAccess);
        reason = e.reason();
    }
    QVERIFY2(!reason.isEmpty(), "the failure was not reported");
    QVERIFY2(reason.contains(u"「"_s + page + u"」を"_s + said), qPrintable(reason));
    QVERIFY2(reason.contains(SystemMessage(error == 0 ? ENOSPC : error)), qPrintable(reason));
    QCOMPARE(ReadAll(page), OldPage);
    QCOMPARE(RawEntries(p), before);
}

void TestAlbumWriter::permissionsOfTheOldPage_data()
{
    QTest::addColumn<int>("oldMode"); // -1: there is no old page
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("newMode");
    QTest::newRow("new page under 022") << -1 << 022 << 0644;
    QTest::newRow("new page under 077") << -1 << 077 << 0600;
    QTest::newRow("old page 0600") << 0600 << 022 << 0600;
    QTest::newRow("old page 0664 under 077") << 0664 << 077 << 0664;
    QTest::newRow("old page 0604") << 0604 << 022 << 0604;
}

void TestAlbumWriter::permissionsOfTheOldPage()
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
    const mode_t saved = ::umask(mode_t(umask));
    const int count = WriteAlbum(dir.path());
    ::umask(saved);
    QCOMPARE(count, 1);
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    QCOMPARE(int(ModeOf(page) & 07777), newMode);
}

void TestAlbumWriter::readOnlyPageStays_data()
{
    QTest::addColumn<int>("oldMode");
    QTest::newRow("read-only for all") << 0444;
    QTest::newRow("no permission at all") << 0000;
}

void TestAlbumWriter::readOnlyPageStays()
{
    // A page without any write permission bit is kept as a read-only file is, even for root.
    QFETCH(int, oldMode);
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_s;
    QVERIFY(WriteFile(page, OldPage));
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
    QVERIFY(chmod(QFile::encodeName(page).constData(), 0600) == 0);
    QCOMPARE(ReadAll(page), OldPage);
    QCOMPARE(RawEntries(dir.path()), (QList<QByteArray>{"Album.html", "a.jpg"}));
}

void TestAlbumWriter::entriesInThePagesPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced"); // else the album fails and the entry stays
    QTest::newRow("FIFO") << u"fifo"_s << true;
    QTest::newRow("socket") << u"socket"_s << true;
    QTest::newRow("hard link to a file elsewhere") << u"hard link"_s << true;
    QTest::newRow("empty folder") << u"folder"_s << false;
    QTest::newRow("folder with a file") << u"full folder"_s << false;
}

void TestAlbumWriter::entriesInThePagesPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString p = dir.path();
    const QString page = p + u"/Album.html"_s;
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
        QVERIFY(S_ISDIR(ModeOf(page)));
        if (kind == u"full folder")
            QCOMPARE(ReadAll(page + u"/keep.txt"_s), QByteArray("inside"));
        QCOMPARE(RawEntries(p), (QList<QByteArray>{"Album.html", "a.jpg"}));
    }
}

void TestAlbumWriter::linkSlippedInWhileWriting_data()
{
    QTest::addColumn<bool>("slow");
    QTest::newRow("system calls") << false;
    QTest::newRow("pause before every step") << true;
}

void TestAlbumWriter::linkSlippedInWhileWriting()
{
    QFETCH(bool, slow);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString p = dir.path();
    const QString victim = outside.path() + u"/victim.html"_s;
    QVERIFY(WriteFile(victim, "someone else's page"));
    QVERIFY(chmod(QFile::encodeName(victim).constData(), 0666) == 0);
    for (int i = 0; i < 20; ++i)
        QVERIFY(WriteSized(p + u"/%1.jpg"_s.arg(i), 10));

    // Another program keeps putting a link to the victim in the page's place, the way that
    // leaves no moment without an entry of that name: a link made aside and renamed over.
    const QByteArray aside = QFile::encodeName(p + u"/.aside"_s);
    const QByteArray pagePath = QFile::encodeName(p + u"/Album.html"_s);
    const QByteArray victimPath = QFile::encodeName(victim);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread racer([&] {
        while (!stop) {
            unlink(aside.constData());
            if (symlink(victimPath.constData(), aside.constData()) == 0 &&
                rename(aside.constData(), pagePath.constData()) == 0)
                ++swaps;
        }
        unlink(aside.constData());
    });

    SlowCalls slowCalls;
    ReplacementCalls &calls =
        slow ? static_cast<ReplacementCalls &>(slowCalls) : SystemReplacementCalls();
    int written = 0;
    QString failure;
    for (int round = 0; round < 300 && failure.isEmpty(); ++round) {
        try {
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
    QVERIFY(swaps > 0);
    QCOMPARE(ReadAll(victim), QByteArray("someone else's page"));
    QCOMPARE(RawEntries(outside.path()), QList<QByteArray>{"victim.html"});
    // Only the pictures and the page (or the other program's link) are left.
    QList<QByteArray> expected{"Album.html"};
    for (int i = 0; i < 20; ++i)
        expected.append(QByteArray::number(i) + ".jpg");
    std::sort(expected.begin(), expected.end());
    QCOMPARE(RawEntries(p), expected);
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

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("TZ", "JST-9");
    tzset();
    QCoreApplication app(argc, argv);
    TestAlbumWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_album_writer.moc"
