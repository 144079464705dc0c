#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/album_writer.h"
#include "album/name_escaping.h"
#include "album/narrow_encoder.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vornel;
using namespace vornel::test;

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

// The names the page links to, in page order (the E15 lines follow each href line).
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

} // namespace

class TestAlbumWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageMatchesGoldenBytes();
    void everyLineEndsWithCrLf();
    void lineCountPerEntry();
    void entriesFollowFileSystemOrder();
    void folderWithoutJpegTouchesNothing();
    void japaneseNamesInWindows31j();
    void escapeName_data();
    void escapeName();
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
    void symbolicLinkIsReplacedNotFollowed();
    void oldPageKeptWhenFolderIsReadOnly();
    void albumPathThatIsAFolderFails();
    void missingFolderFails();
};

void TestAlbumWriter::initTestCase()
{
    // Pinned in main() before the application starts; checked here so a failure is clear.
    QCOMPARE(QLocale::system().name(), u"ja_JP"_qs);
}

void TestAlbumWriter::pageMatchesGoldenBytes()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_qs, 345));
    QVERIFY(SetModified(p + u"/a.jpg"_qs, May1st134510Jst));
    // Neither of these is a JPEG by the album's rule, nor listed at all.
    QVERIFY(WriteSized(p + u"/x.jpe"_qs, 1));
    QVERIFY(WriteSized(p + u"/x.gif"_qs, 1));
    QVERIFY(WriteSized(p + u"/.hidden.jpg"_qs, 1));
    QVERIFY(QDir(p).mkdir(u"old.jpg"_qs));

    QCOMPARE(WriteAlbum(p), 1);
    const QByteArray golden = ReadAll(QFINDTESTDATA("data/album_one_picture.html"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(p + u"/Album.html"_qs), golden);

    // Writing again over the page gives the same bytes and never lists the page itself.
    QCOMPARE(WriteAlbum(p), 1);
    QCOMPARE(ReadAll(p + u"/Album.html"_qs), golden);
}

void TestAlbumWriter::everyLineEndsWithCrLf()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/one.jpg"_qs, 1));
    QVERIFY(WriteSized(dir.path() + u"/two.JPEG"_qs, 2));
    QCOMPARE(WriteAlbum(dir.path()), 2);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
    QVERIFY(page.endsWith("</html>\r\n"));
    QCOMPARE(page.count('\n'), page.count("\r\n"));
    QCOMPARE(page.count('\r'), page.count("\r\n"));
}

void TestAlbumWriter::lineCountPerEntry()
{
    QTemporaryDir dir;
    const QStringList pictures{u"a.jpg"_qs, u"clip.mpeg"_qs, u"x.jpeg"_qs, u"B.JPG"_qs};
    for (const QString &name : pictures)
        QVERIFY(WriteSized(dir.path() + u'/' + name, 10));
    for (const char *other : {"x.jpe", "x.gif", "readme.txt", "index.html"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(other), 10));

    QCOMPARE(WriteAlbum(dir.path()), 4);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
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
    QCOMPARE(LinkedNames(ReadAll(dir.path() + u"/Album.html"_qs)), expected);
}

void TestAlbumWriter::folderWithoutJpegTouchesNothing()
{
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_qs;
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QVERIFY(!QFile::exists(page));

    QVERIFY(WriteFile(page, "old page"));
    QVERIFY(SetModified(page, 1000000000));
    QVERIFY(WriteSized(dir.path() + u"/x.jpe"_qs, 1));
    QVERIFY(WriteSized(dir.path() + u"/.hidden.jpg"_qs, 1));
    QCOMPARE(WriteAlbum(dir.path()), 0);
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    QCOMPARE(QFileInfo(page).lastModified().toSecsSinceEpoch(), qint64(1000000000));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestAlbumWriter::japaneseNamesInWindows31j()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/写真①.jpg"_qs, 5));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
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
    QTest::newRow("plain") << u"a.jpg"_qs << u"a.jpg"_qs << u"a.jpg"_qs;
    QTest::newRow("ampersand and space stay")
        << u"a & b.jpg"_qs << u"a & b.jpg"_qs << u"a & b.jpg"_qs;
    QTest::newRow("quote") << u"say \"hi\".jpg"_qs << u"say &quot;hi&quot;.jpg"_qs
                           << u"say &quot;hi&quot;.jpg"_qs;
    QTest::newRow("angle brackets")
        << u"<script>.jpg"_qs << u"&lt;script&gt;.jpg"_qs << u"&lt;script&gt;.jpg"_qs;
    QTest::newRow("colon") << u"javascript:alert(1).jpg"_qs << u"javascript:alert(1).jpg"_qs
                           << u"./javascript:alert(1).jpg"_qs;
    QTest::newRow("newline and tab")
        << u"a\nb\tc.jpg"_qs << u"a&#10;b&#9;c.jpg"_qs << u"a%0Ab%09c.jpg"_qs;
    QTest::newRow("carriage return and delete")
        << u"a\rb\x7f.jpg"_qs << u"a&#13;b&#127;.jpg"_qs << u"a%0Db%7F.jpg"_qs;
    QTest::newRow("japanese") << u"海の写真.jpg"_qs << u"海の写真.jpg"_qs << u"海の写真.jpg"_qs;
}

void TestAlbumWriter::escapeName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(EscapeName(name, NameUse::Text), text);
    QCOMPARE(EscapeName(name, NameUse::Address), address);
}

void TestAlbumWriter::hostileNamesInPage()
{
    QTemporaryDir dir;
    const QString name = u"x\"><script>alert(1)<script>\n:.jpg"_qs;
    QVERIFY(WriteSized(dir.path() + u'/' + name, 3));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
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
    QTest::newRow("accented") << u"café.jpg"_qs << QByteArray("caf&#233;.jpg");
    QTest::newRow("emoji") << u"\U0001F600.jpg"_qs << QByteArray("&#128512;.jpg");
    QTest::newRow("yen sign") << u"\u00a5100.jpg"_qs << QByteArray("&#165;100.jpg");
    QTest::newRow("mixed with japanese") << u"海é.jpg"_qs << QByteArray("\x8a\x43&#233;.jpg");
}

void TestAlbumWriter::unrepresentableCharactersBecomeReferences()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u'/' + name, 1));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_qs);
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
    QTest::newRow("japanese") << u"H:mm"_qs << u"H:mm:ss"_qs;
    QTest::newRow("english") << u"h:mm AP"_qs << u"h:mm:ss AP"_qs;
    QTest::newRow("has seconds") << u"HH:mm:ss"_qs << u"HH:mm:ss"_qs;
    QTest::newRow("dot separator") << u"HH.mm"_qs << u"HH.mm.ss"_qs;
    QTest::newRow("no minutes") << u"HH"_qs << u"HH:ss"_qs;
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
    QTest::newRow("ja afternoon") << u"ja_JP"_qs << qint64(May1st134510Jst)
                                  << u"2024/05/01 13:45:10"_qs;
    QTest::newRow("ja morning single digit hour")
        << u"ja_JP"_qs << qint64(1704067503) << u"2024/01/01 9:05:03"_qs;
    QTest::newRow("ja midnight is date only")
        << u"ja_JP"_qs << qint64(1714489200) << u"2024/05/01"_qs;
    QTest::newRow("ja one second past midnight")
        << u"ja_JP"_qs << qint64(1714489201) << u"2024/05/01 0:00:01"_qs;
    QTest::newRow("en_US") << u"en_US"_qs << qint64(May1st134510Jst) << u"5/1/24 1:45:10 PM"_qs;
    QTest::newRow("de_DE") << u"de_DE"_qs << qint64(May1st134510Jst) << u"01.05.24 13:45:10"_qs;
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

void TestAlbumWriter::symbolicLinkIsReplacedNotFollowed()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + u"/precious.html"_qs;
    QVERIFY(WriteFile(target, "do not touch"));
    const QString page = dir.path() + u"/Album.html"_qs;
    QVERIFY(QFile::link(target, page));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_qs, 1));

    QCOMPARE(WriteAlbum(dir.path()), 1);
    QCOMPARE(ReadAll(target), QByteArray("do not touch"));
    const QFileInfo info(page);
    QVERIFY(!info.isSymLink());
    QVERIFY(info.isFile());
    QVERIFY(ReadAll(page).startsWith("<!Vornel Ver2.4"));
}

void TestAlbumWriter::oldPageKeptWhenFolderIsReadOnly()
{
    if (RunningAsRoot())
        QSKIP("root writes into read-only folders, so the failure cannot be provoked this way");
    QTemporaryDir dir;
    const QString page = dir.path() + u"/Album.html"_qs;
    QVERIFY(WriteFile(page, "old page"));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_qs, 1));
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
    QVERIFY(QDir(dir.path()).mkdir(u"Album.html"_qs));
    QVERIFY(WriteFile(dir.path() + u"/Album.html/keep.txt"_qs, "inside"));
    QVERIFY(WriteSized(dir.path() + u"/a.jpg"_qs, 1));
    try {
        WriteAlbum(dir.path());
        QFAIL("an album path that is a folder did not fail");
    } catch (const PlatformError &e) {
        QVERIFY2(e.reason().contains(dir.path() + u"/Album.html"_qs), qPrintable(e.reason()));
    }
    QVERIFY(QFileInfo(dir.path() + u"/Album.html"_qs).isDir());
    QCOMPARE(ReadAll(dir.path() + u"/Album.html/keep.txt"_qs), QByteArray("inside"));
    // No temporary page is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.jpg"_qs});
}

void TestAlbumWriter::missingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(PlatformError, WriteAlbum(dir.path() + u"/gone"_qs));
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
        const QString names[] = {QChar(c) + u"a.jpg"_qs, u"a"_qs + QChar(c) + u"b.jpg"_qs,
                                 u"a.jpg"_qs + QChar(c)};
        for (const QString &name : names) {
            if (!NameNeedsNoEscaping(name.toLatin1()))
                continue;
            QCOMPARE(EscapeName(name, NameUse::Text), name);
            QCOMPARE(EscapeName(name, NameUse::Address), name);
        }
    }
    QVERIFY(NameNeedsNoEscaping("DSC_0001 (2).JPG"));
    QVERIFY(!NameNeedsNoEscaping(u"写真.jpg"_qs.toUtf8()));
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
    AlbumLineWriter writer(device, u"test"_qs);
    QByteArray expected;
    for (char fill : {'a', 'b', 'c'}) {
        const QByteArray piece(pieceSize, fill);
        writer.indent().raw(piece).number(-5).number(42).text(u"海"_qs).endLine();
        expected += QByteArray(AlbumIndentWidth, ' ') + piece + "-5  42 \x8a\x43\r\n";
    }
    writer.finish();
    QCOMPARE(writer.lineCount(), 3);
    QCOMPARE(device.data(), expected);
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
