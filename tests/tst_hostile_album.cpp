/*
 * Writes albums from folders with awkward names, special entries, links, missing permissions or a
 * full disk, and checks the page byte by byte. The page is cut into lines and entries by fixed
 * line counts, and RequestedName turns an address back into the file name a browser would ask for,
 * so each link can be compared with the bytes on disk. The failure tests expect a PlatformError
 * and the old page untouched. The Japanese locale and time zone set in main must be in place
 * before any test runs.
 */
#include "album/album_writer.h"
#include "album/narrow_encoder.h"
#include "hostile_support.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>

using namespace vornel;
using namespace vornel::test;

namespace {

// The page's fixed layout, on which all line arithmetic here rests. A page with one picture has 12
// + 22 + 4 = 38 lines; a line added to the template means changing these numbers.
constexpr int HeaderLines = 12;
constexpr int EntryLines = 22;
constexpr int FooterLines = 4;

QList<QByteArray> PageLines(const QByteArray &page)
{
    // The page ends with a line break, so the split leaves an empty last piece, which is removed.
    // Without that the line counts would be one too high.
    QList<QByteArray> lines = page.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Cuts the last byte without looking at it, so the result is right only for CRLF pages;
    // hostileNames checks the line ends before it calls this.
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}

// Line `n` (1-based) of entry `entry` (0-based).
QByteArray EntryLine(const QList<QByteArray> &lines, int entry, int n)
{
    return lines.value(HeaderLines + entry * EntryLines + n - 1);
}

// An empty result means that a marker is missing or that nothing stands between them; hostileNames
// therefore checks that the address is not empty.
QByteArray Between(const QByteArray &line, const QByteArray &before, const QByteArray &after)
{
    const qsizetype start = line.indexOf(before);
    if (start < 0)
        return {};
    const qsizetype from = start + before.size();
    // Searched only after the first marker, so an earlier occurrence of the closing text does no
    // harm.
    const qsizetype end = line.indexOf(after, from);
    return end < 0 ? QByteArray() : line.mid(from, end - from);
}

// Gives -1 for anything but a hexadecimal digit, which is what the escape test in RequestedName
// relies on.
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
            // Holds the whole reference from "&" to ";". For "&#128512;" the middle part is
            // "128512", which fromUcs4 turns into a surrogate pair. With no ";" ahead, as in "Tom
            // & Jerry.jpg", the piece is empty and the ampersand stays a plain character.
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
            // Zero means not resolved, also when the number could not be read; the "&" is then
            // copied as it stands.
            if (resolved != 0) {
                value += QString::fromUcs4(&resolved, 1);
                // The loop's own step then moves past the ";".
                i = end;
                continue;
            }
        }
        value += text[i];
    }
    // Trimming comes before the escapes are decoded, so a name's own leading spaces survive only
    // if the page wrote them as escapes.
    while (!value.isEmpty() && value.front().unicode() <= 0x20)
        value.remove(0, 1);
    while (!value.isEmpty() && value.back().unicode() <= 0x20)
        value.chop(1);
    value.remove(u'\t');
    value.remove(u'\n');
    value.remove(u'\r');
    value.replace(u'\\', u'/');
    // A bare "?" or "#" ends the path. An escaped one passes here, because escapes are decoded
    // last.
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        value.truncate(cut);
    if (value.startsWith(u"./"))
        value.remove(0, 2);
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Both digits must exist, or the "%" stands for itself. If the page wrote 100%41.jpg as it
        // is, this would give "100A.jpg" and the comparison with the real name would fail.
        if (value[i] == u'%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            // Adds a raw byte, not a character, so "%E9" gives the single byte E9. Names that are
            // not valid UTF-8 can only be reached this way.
            bytes += char(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            // A surrogate pair is encoded as one character, since half of it has no UTF-8 form.
            bytes += value.mid(i, value[i].isHighSurrogate() ? 2 : 1).toUtf8();
            if (value[i].isHighSurrogate())
                ++i;
        }
    }
    return bytes;
}

// Hidden and system entries are included, so a leftover temporary page or a dangling link would be
// noticed.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestHostileAlbum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
};

// Runs once before the other tests and confirms that the locale set in main took effect; the
// expected pages depend on it.
void TestHostileAlbum::initTestCase()
{
    QCOMPARE(QLocale::system().name(), u"ja_JP"_qs);
}

// Runs after each test, also after a failed one, so that a hook never outlives the local variables
// it refers to.
void TestHostileAlbum::cleanup()
{
    BeforeStat() = nullptr;
}

void TestHostileAlbum::hostileNames_data()
{
    QTest::addColumn<QByteArray>("name");  // the bytes the file system holds
    QTest::addColumn<QByteArray>("shown"); // the name as the page's text shows it

    QTest::newRow("markup") << QByteArray("x\"><img src=x onerror=alert(1)>.jpg")
                            << QByteArray("x&quot;&gt;&lt;img src=x onerror=alert(1)&gt;.jpg");
    QTest::newRow("scheme") << QByteArray("javascript:alert(1).jpg")
                            << QByteArray("javascript:alert(1).jpg");
    // In text an ampersand stays bare, while quotes, angle brackets and control characters become
    // references.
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
    // 251 letters and ".jpg" make 255 bytes, the longest name common file systems accept.
    QTest::newRow("255 ascii bytes")
        << QByteArray(251, 'a') + ".jpg" << QByteArray(251, 'a') + ".jpg";
    // あ is three bytes in UTF-8 and 82 A0 in Windows-31J.
    QByteArray longJapanese;
    QByteArray longJapaneseShown;
    // 83 times three bytes is 249; "aa.jpg" brings the name to 255. In the page the same letters
    // take two bytes each.
    for (int i = 0; i < 83; ++i) {
        longJapanese += "\xe3\x81\x82";
        longJapaneseShown += "\x82\xa0";
    }
    QTest::newRow("255 bytes of japanese")
        << longJapanese + "aa.jpg" << longJapaneseShown + "aa.jpg";
    // One reference for the whole character, U+1F600, not one for each surrogate.
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80 smile.jpg")
                           << QByteArray("&#128512; smile.jpg");
    QTest::newRow("outside the code page")
        << QByteArray("caf\xc3\xa9 \xed\x95\x9c.jpg") << QByteArray("caf&#233; &#54620;.jpg");
    // Bytes that are not UTF-8 show as replacement characters; the link keeps the bytes.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.jpg") << QByteArray("caf&#65533;.jpg");
    // Each undecodable byte gives a replacement character of its own.
    QTest::newRow("invalid bytes")
        << QByteArray("\xff\xfe photo.jpg") << QByteArray("&#65533;&#65533; photo.jpg");
    QTest::newRow("invalid bytes with markup")
        << QByteArray("\xff\"<b>%.jpg") << QByteArray("&#65533;&quot;&lt;b&gt;%.jpg");
}

void TestHostileAlbum::hostileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    QVERIFY(WriteRawNamed(dir.path(), name, "picture"));
    // QTemporaryDir cannot remove a name that is not valid UTF-8.
    const auto removeRaw = qScopeGuard([&] { RemoveRawNamed(dir.path(), name); });

    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
    // No name may add a line to the page.
    QCOMPARE(page.count("\r\n"), HeaderLines + EntryLines + FooterLines);
    // Equal counts of CR, LF and the pair mean that no CR or LF stands alone anywhere in the page.
    QCOMPARE(page.count('\n'), page.count("\r\n"));
    QCOMPARE(page.count('\r'), page.count("\r\n"));
    const QList<QByteArray> lines = PageLines(page);

    QCOMPARE(EntryLine(lines, 0, 1),
             "<! " + shown + " ------------------------------------------------->");
    QCOMPARE(EntryLine(lines, 0, 2), "<a name=\"" + shown + "\"></a>");
    QCOMPARE(EntryLine(lines, 0, 7), "<b>" + shown + "</b>");
    QCOMPARE(EntryLine(lines, 0, 15), shown);
    QCOMPARE(EntryLine(lines, 0, 20), "<i><!S" + shown + "><!E" + shown + "><br></i>");
    QCOMPARE(EntryLine(lines, 0, 18), QByteArray("<i>Size<br> 7 <br></i>"));

    // Both links lead a browser to the very file, whatever its name holds.
    const QByteArray src = Between(EntryLine(lines, 0, 12), "<IMG src=\"", "\" height=");
    const QByteArray href = Between(EntryLine(lines, 0, 14), "<a href=\"", "\">");
    QVERIFY(!src.isEmpty());
    // The picture and the link to it must use the same address, so reading one back tests both.
    QCOMPARE(href, src);
    QCOMPARE(RequestedName(src), name);
    // The cast is needed because char may be signed, and bytes from 0x80 would then count as below
    // 0x20. Second bytes in Windows-31J start at 0x40, so they cannot be mistaken for a quote or
    // an angle bracket.
    for (const char c : src + shown) {
        QVERIFY2(c != '"' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20,
                 "a markup character in a name piece");
    }
    QCOMPARE(EntryLine(lines, 0, 23), QByteArray("</p>"));
}

void TestHostileAlbum::swappedControlsWrittenAsAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // 海 is 8A 43. Text with and without Japanese must give the same control bytes.
    QTest::newRow("0x1A with japanese") << u"海\x1a"_qs << QByteArray("\x8a\x43\x1a");
    QTest::newRow("0x1C with japanese") << u"海\x1c"_qs << QByteArray("\x8a\x43\x1c");
    QTest::newRow("0x7F with japanese") << u"海\x7f"_qs << QByteArray("\x8a\x43\x7f");
    QTest::newRow("0x7F alone") << u"\x7f"_qs << QByteArray("\x7f");
    QTest::newRow("with unrepresentable") << u"\x1c\u00e9"_qs << QByteArray("\x1c&#233;");
}

void TestHostileAlbum::swappedControlsWrittenAsAscii()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The same encoder encodes twice, so anything the first text left behind would spoil the
    // second.
    NarrowEncoder encoder;
    QCOMPARE(encoder.encode(text), bytes);
    // The encoder is still sound for plain Japanese afterwards.
    QCOMPARE(encoder.encode(u"写真"), QByteArray("\x8e\xca\x90\x5e"));
}

void TestHostileAlbum::filesThatAreNotPictures()
{
    // The album goes by names alone: broken or fake pictures get entries with their sizes.
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/empty.jpg"_qs, {}));
    // The length is given because the data holds a zero byte, where a plain literal would end.
    QVERIFY(WriteFile(p + u"/truncated.jpg"_qs, QByteArray("\xff\xd8\xff\xe0\x00\x10JF", 8)));
    QVERIFY(WriteFile(p + u"/notes.jpg"_qs, "just some text\n"));
    QVERIFY(WriteFile(p + u"/really-a.png.jpg"_qs, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QCOMPARE(WriteAlbum(p), 4);
    const QList<QByteArray> lines = PageLines(ReadAll(p + u"/Album.html"_qs));
    QCOMPARE(lines.size(), HeaderLines + 4 * EntryLines + FooterLines);
    // Keyed by the shown name, since the order of the entries is not what this test is about.
    QMap<QByteArray, QByteArray> sizes;
    for (int entry = 0; entry < 4; ++entry)
        sizes.insert(EntryLine(lines, entry, 15), EntryLine(lines, entry, 18));
    QCOMPARE(sizes.value("empty.jpg"), QByteArray("<i>Size<br> 0 <br></i>"));
    QCOMPARE(sizes.value("truncated.jpg"), QByteArray("<i>Size<br> 8 <br></i>"));
    QCOMPARE(sizes.value("notes.jpg"), QByteArray("<i>Size<br> 15 <br></i>"));
    QCOMPARE(sizes.value("really-a.png.jpg"), QByteArray("<i>Size<br> 8 <br></i>"));
}

// Only good.jpg and the link alias.jpg may get entries. Everything else has a picture's name but
// is no regular file once links are followed, or leads nowhere.
void TestHostileAlbum::specialEntriesNeverListed()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/good.jpg"_qs, 3));
    QVERIFY(QFile::link(p + u"/good.jpg"_qs, p + u"/alias.jpg"_qs));
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/fifo.jpg"_qs).constData(), 0600), 0);
    QVERIFY(QFile::link(p + u"/fifo.jpg"_qs, p + u"/to-fifo.jpg"_qs));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_qs));
    QVERIFY(QDir(p).mkdir(u"folder.jpg"_qs));
    QVERIFY(QFile::link(p + u"/folder.jpg"_qs, p + u"/to-folder.jpg"_qs));
    QVERIFY(QFile::link(p + u"/loop-b.jpg"_qs, p + u"/loop-a.jpg"_qs));
    QVERIFY(QFile::link(p + u"/loop-a.jpg"_qs, p + u"/loop-b.jpg"_qs));
    QVERIFY(QFile::link(p + u"/self.jpg"_qs, p + u"/self.jpg"_qs));
    QVERIFY(QFile::link(p + u"/nowhere.jpg"_qs, p + u"/broken.jpg"_qs));

    QCOMPARE(WriteAlbum(p), 2);
    const QList<QByteArray> lines = PageLines(ReadAll(p + u"/Album.html"_qs));
    QCOMPARE(lines.size(), HeaderLines + 2 * EntryLines + FooterLines);
    QStringList listed{QString::fromLatin1(EntryLine(lines, 0, 15)),
                       QString::fromLatin1(EntryLine(lines, 1, 15))};
    listed.sort();
    QCOMPARE(listed, (QStringList{u"alias.jpg"_qs, u"good.jpg"_qs}));
    // Both entries show 3 bytes: for the link it is the target's size that counts, not the link's
    // own.
    QCOMPARE(EntryLine(lines, 0, 18), QByteArray("<i>Size<br> 3 <br></i>"));
    QCOMPARE(EntryLine(lines, 1, 18), QByteArray("<i>Size<br> 3 <br></i>"));
}

void TestHostileAlbum::fileVanishingBetweenPasses()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    const QStringList names{u"a.jpg"_qs, u"b.jpg"_qs, u"c.jpg"_qs, u"d.jpg"_qs};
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
    // The result is the number found by the counting pass, so it stays 4 although the page ends up
    // with one entry.
    QCOMPARE(WriteAlbum(p), 4);
    QVERIFY(names.contains(kept));
    const QList<QByteArray> lines = PageLines(ReadAll(p + u"/Album.html"_qs));
    QCOMPARE(lines.size(), HeaderLines + EntryLines + FooterLines);
    QCOMPARE(QString::fromLatin1(EntryLine(lines, 0, 15)), kept);
    // The footer must still be complete after entries were skipped.
    QCOMPARE(lines.last(), QByteArray("</html>"));
}

void TestHostileAlbum::albumPathIsALink_data()
{
    QTest::addColumn<QString>("target"); // what the link points to, in the other folder
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("file elsewhere") << u"precious.html"_qs << false;
    QTest::newRow("folder elsewhere") << u"folder"_qs << true;
    QTest::newRow("dangling") << u"missing.html"_qs << false;
}

void TestHostileAlbum::albumPathIsALink()
{
    QFETCH(QString, target);
    QFETCH(bool, targetIsFolder);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString targetPath = elsewhere.path() + u'/' + target;
    // The row's target name tells the cases apart; for this one nothing is created, so the link
    // leads nowhere.
    const bool dangling = target.startsWith(u"missing");
    if (targetIsFolder) {
        QVERIFY(QDir(elsewhere.path()).mkdir(target));
        QVERIFY(WriteFile(targetPath + u"/inside.txt"_qs, "inside"));
    } else if (!dangling) {
        QVERIFY(WriteFile(targetPath, "do not touch"));
    }
    const QString page = dir.path() + u"/Album.html"_qs;
    QVERIFY(QFile::link(targetPath, page));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_qs, 1));

    QCOMPARE(WriteAlbum(dir.path()), 1);
    // The new page must replace the link itself. Writing through it would change, or for the
    // dangling row create, a file in the other folder, which the checks below rule out.
    QVERIFY(!QFileInfo(page).isSymLink());
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
    if (targetIsFolder) {
        QCOMPARE(FilesIn(targetPath), QStringList{u"inside.txt"_qs});
        QCOMPARE(ReadAll(targetPath + u"/inside.txt"_qs), QByteArray("inside"));
    } else if (dangling) {
        QVERIFY(!QFileInfo::exists(targetPath));
    } else {
        QCOMPARE(ReadAll(targetPath), QByteArray("do not touch"));
    }
    // Also shows that no temporary file remains beside the page.
    QCOMPARE(FilesIn(dir.path()), (QStringList{u"Album.html"_qs, u"a.jpg"_qs}));
}

// The modes break the work at different places: without read permission the names cannot be
// listed, without search permission the entries cannot be reached, and without write permission no
// new file can be made.
void TestHostileAlbum::unreadableFolders_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("no access at all") << 0000;
    QTest::newRow("read-only, no search") << 0444;
    QTest::newRow("read and search, no write") << 0555;
    QTest::newRow("search and write, no read") << 0333;
}

void TestHostileAlbum::unreadableFolders()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteFile(p + u"/Album.html"_qs, "old page"));
    QVERIFY(WriteSized(p + u"/a.jpg"_qs, 1));
    QVERIFY(chmod(QFile::encodeName(p).constData(), mode) == 0);
    QString reason;
    {
        // Root ignores permission bits, so the failure needs them to bind first. The block limits
        // this to the writing; the permissions are restored after it.
        PermissionBitsBind bind;
        if (!bind.active()) {
            // QSKIP leaves the function, so the permissions are given back first; otherwise the
            // folder might not be removable.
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
    // Restored before the checks, which have to read the folder, and before QTemporaryDir deletes
    // it.
    QVERIFY(chmod(QFile::encodeName(p).constData(), 0700) == 0);
    // An empty reason means that no PlatformError was caught.
    QVERIFY2(!reason.isEmpty(), "writing the album did not fail");
    QVERIFY2(reason.contains(p), qPrintable(reason));
    QCOMPARE(ReadAll(p + u"/Album.html"_qs), QByteArray("old page"));
    QCOMPARE(FilesIn(p), (QStringList{u"Album.html"_qs, u"a.jpg"_qs}));
}

void TestHostileAlbum::fullDiskKeepsOldPage()
{
    if (!RunningAsRoot())
        QSKIP("a full disk is provoked with a small tmpfs, which only root can mount");
    QTemporaryDir dir;
    SmallVolume volume(dir.path() + u"/volume"_qs, "size=64k,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused, so a full disk cannot be provoked");
    const QString p = volume.path();
    QVERIFY(WriteFile(p + u"/Album.html"_qs, "old page"));
    // Long names make each entry about 1.6 KB, so the page needs far more than 64 KiB.
    for (int i = 0; i < 200; ++i)
        QVERIFY(WriteFile(p + u"/%1-%2.jpg"_qs.arg(i).arg(QString(200, u'x')), {}));
    try {
        WriteAlbum(p);
        QFAIL("writing onto a full disk did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(p + u"/Album.html"_qs), qPrintable(e.reason()));
    }
    QCOMPARE(ReadAll(p + u"/Album.html"_qs), QByteArray("old page"));
    // No half-written temporary page is left behind.
    QCOMPARE(FilesIn(p).size(), 201);
    // Unmounted while the temporary folder around it still exists, and checked so that a mount
    // left behind does not go unnoticed.
    QVERIFY(volume.unmount());
}

int main(int argc, char **argv)
{
    // Set before the application object exists, so that it starts with this locale. In TZ the sign
    // is reversed: "JST-9" means nine hours ahead of UTC, and tzset makes the C library take it
    // over.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("TZ", "JST-9");
    tzset();
    QCoreApplication app(argc, argv);
    TestHostileAlbum test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_album.moc"
