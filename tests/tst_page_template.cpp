// Tests of what the album page holds: its fixed markup, one entry per picture, names a browser
// reads back.

#include "album/album_writer.h"
#include "album_page_support.h"
#include "hostile_support.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <utility>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the bytes between the first before and the first after that follows it. The result is
// empty if either marker is missing, so hostileNames checks that src is not empty before using it.
QByteArray Between(const QByteArray &line, const QByteArray &before, const QByteArray &after)
{
    const qsizetype start = line.indexOf(before);
    if (start < 0)
        return {};
    const qsizetype from = start + before.size();
    const qsizetype end = line.indexOf(after, from);
    return end < 0 ? QByteArray() : line.mid(from, end - from);
}

// The position in the digit string is the digit's value, so both "a" and "A" give 10. Any other
// character gives -1, which is why callers test for >= 0.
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
    // Decoding comes before any character is examined. The second byte of a two-byte character may
    // be 0x5C, and the backslash step below would take it for a separator if it worked on bytes.
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(attribute);
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // With no semicolon ahead the entity stays empty and the ampersand is copied as it
            // stands, as in "Tom & Jerry.jpg".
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
            // Zero means that nothing was resolved: an unknown name, or digits that toUInt could
            // not read. The ampersand is then kept as plain text. For "&#128512;" the size is 9,
            // so mid(2, 6) picks out "128512".
            if (resolved != 0) {
                value += QString::fromUcs4(&resolved, 1);
                // The loop's own increment steps past the semicolon. Resolved text is not scanned
                // again, so "&amp;lt;" yields "&lt;" and not "<".
                i = end;
                continue;
            }
        }
        value += text[i];
    }
    // Trimming runs while a leading "./" is still in place, so spaces that follow it belong to the
    // name and survive.
    while (!value.isEmpty() && value.front().unicode() <= 0x20)
        value.remove(0, 1);
    while (!value.isEmpty() && value.back().unicode() <= 0x20)
        value.chop(1);
    // Only raw tabs and line breaks vanish here. One written as %0A is still three ordinary
    // characters at this point and becomes a newline in the last loop.
    value.remove(u'\t');
    value.remove(u'\n');
    value.remove(u'\r');
    value.replace(u'\\', u'/');
    // The cut also comes before percent decoding, so %23 and %3F remain part of the name while a
    // bare "#" or "?" ends it.
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        value.truncate(cut);
    if (value.startsWith(u"./"))
        value.remove(0, 2);
    // The result is bytes, not text, because a name may hold bytes that are not UTF-8: %E9 must
    // come back as the single byte E9.
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A percent sign without two hex digits after it is no escape and is copied as it is. The
        // bound keeps both digits inside the value: "%41" alone has size 3, and 0 + 2 < 3 still
        // lets it decode.
        if (value[i] == u'%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            bytes += char(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            // A character above U+FFFF takes two units in a QString. They must be encoded
            // together, since half a pair has no UTF-8 form of its own.
            bytes += value.mid(i, value[i].isHighSurrogate() ? 2 : 1).toUtf8();
            if (value[i].isHighSurrogate())
                ++i;
        }
    }
    return bytes;
}

} // namespace

class TestPageTemplate : public QObject
{
    Q_OBJECT

private slots:
    void pageMatchesGoldenBytes();
    void everyLineEndsWithCrLf();
    void lineCountPerEntry();
    void japaneseNamesInWindows31j();
    void browserFollowsEveryLink();
    void hostileNamesInPage();
    void unrepresentableCharactersBecomeReferences_data();
    void unrepresentableCharactersBecomeReferences();
    void hostileNames_data();
    void hostileNames();
};

void TestPageTemplate::pageMatchesGoldenBytes()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.jpg"_s, 345));
    // The time is pinned so that the comparison with stored bytes cannot depend on when the file
    // was made.
    QVERIFY(SetModified(p + u"/a.jpg"_s, May1st134510Jst));
    // Neither of these is a JPEG by the album's rule, nor listed at all.
    QVERIFY(WriteSized(p + u"/x.jpe"_s, 1));
    QVERIFY(WriteSized(p + u"/x.gif"_s, 1));
    QVERIFY(WriteSized(p + u"/.hidden.jpg"_s, 1));
    // A directory with a picture's extension must not count either, so the expected total stays 1.
    QVERIFY(QDir(p).mkdir(u"old.jpg"_s));

    QCOMPARE(WriteAlbum(p), 1);
    const QByteArray golden = ReadAll(QFINDTESTDATA("data/album_one_picture.html"));
    // An empty golden file would equal an empty page, so that case is ruled out before comparing.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadAll(p + u"/Album.html"_s), golden);

    // Writing again over the page gives the same bytes and never lists the page itself.
    QCOMPARE(WriteAlbum(p), 1);
    QCOMPARE(ReadAll(p + u"/Album.html"_s), golden);
}

void TestPageTemplate::everyLineEndsWithCrLf()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/one.jpg"_s, 1));
    QVERIFY(WriteSized(dir.path() + u"/two.JPEG"_s, 2));
    QCOMPARE(WriteAlbum(dir.path()), 2);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QVERIFY(page.endsWith("</html>\r\n"));
    // Equal counts mean that no newline stands without a carriage return before it. The next check
    // proves the reverse.
    QCOMPARE(page.count('\n'), page.count("\r\n"));
    QCOMPARE(page.count('\r'), page.count("\r\n"));
}

void TestPageTemplate::lineCountPerEntry()
{
    QTemporaryDir dir;
    // The list mixes both JPEG extensions, upper case and a film clip, and all four must be
    // listed. The four files written after it must not.
    const QStringList pictures{u"a.jpg"_s, u"clip.mpeg"_s, u"x.jpeg"_s, u"B.JPG"_s};
    for (const QString &name : pictures)
        QVERIFY(WriteSized(dir.path() + u'/' + name, 10));
    for (const char *other : {"x.jpe", "x.gif", "readme.txt", "index.html"})
        QVERIFY(WriteSized(dir.path() + u'/' + QString::fromLatin1(other), 10));

    QCOMPARE(WriteAlbum(dir.path()), 4);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    // The page has 12 lines before the entries, 22 for each entry and 4 after them, so four
    // entries give 12 + 88 + 4 = 104.
    QCOMPARE(PageLines(page).size(), 12 + 22 * 4 + 4);
    // Sorting leaves the order of entries on the page out of this test. Comparison is by byte, so
    // "B" (0x42) comes before "a" (0x61).
    QList<QByteArray> linked = LinkedNames(page);
    std::sort(linked.begin(), linked.end());
    QList<QByteArray> expected{"B.JPG", "a.jpg", "clip.mpeg", "x.jpeg"};
    QCOMPARE(linked, expected);
    // Every file here is 10 bytes long, so it does not matter which entry this line comes from.
    QCOMPARE(EntryLine(page, "<i>Size<br>"), QByteArray("<i>Size<br> 10 <br></i>"));
}

void TestPageTemplate::japaneseNamesInWindows31j()
{
    QTemporaryDir dir;
    // The circled digit belongs to Windows-31J but not to plain Shift_JIS, so this name shows
    // which of the two the page is written in.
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
    // Each reference is undone once and then skipped whole, so "a&amp;amp;b" gives "a&amp;b",
    // which is itself one of the names the browser test uses.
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

// Collects the first group of every match. References are undone only after matching, so a quote
// or "<" inside a name cannot end the pattern early. The result is sorted to allow comparison with
// a sorted list of names.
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

void TestPageTemplate::browserFollowsEveryLink()
{
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty())
        QSKIP("Chromium is not installed, so no browser can read the page");
    QTemporaryDir dir;
    QTemporaryDir profile;
    // These names look like character references, some without a semicolon. HTML still resolves
    // certain old ones in that form: left bare in text, "me&not.jpg" would be read with a not sign
    // in it. Attributes follow slightly different rules, so both places are checked below.
    QStringList names{u"me&not.jpg"_s,  u"&notit.jpg"_s,      u"a&copy;b.jpg"_s,  u"a&amp;b.jpg"_s,
                      u"x&#38;y.jpg"_s, u"x&#x26;z.jpg"_s,    u"a&AMP.jpg"_s,     u"a&nbspx.jpg"_s,
                      u"a&lt;b.jpg"_s,  u"a&zz9;.jpg"_s,      u"写真&copy.jpg"_s, u"R&D.jpg"_s,
                      u"a&b c.jpg"_s,   u"Tom & Jerry.jpg"_s, u"a&;b.jpg"_s,      u"a&Lt.jpg"_s};
    for (const QString &name : names)
        QVERIFY2(WriteSized(dir.path() + u'/' + name, 1), qPrintable(name));
    QCOMPARE(WriteAlbum(dir.path()), int(names.size()));
    // The captured lists are sorted too, so they can be compared whole, whatever order the page
    // uses.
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
    // This option prints the document after parsing, so the checks see the names as the browser
    // understood them, not the bytes of the page.
    arguments << u"--dump-dom"_s << QUrl::fromLocalFile(dir.path() + u"/Album.html"_s).toString();
    QProcess browser;
    browser.start(chromium, arguments);
    QVERIFY2(browser.waitForFinished(120000), "Chromium did not finish");
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    // Fixed text of the page proves that it was loaded. If it is absent, the failure shows
    // Chromium's own error output.
    QVERIFY2(dom.contains(u"Photo Gallery"_s),
             qPrintable(QString::fromLocal8Bit(browser.readAllStandardError())));

    // What the browser takes each link to: the attribute as its parser read it, with the
    // percent escapes of the address undone.
    QStringList hrefs;
    for (const QString &href : Captured(dom, u"<a href=\"([^\"]*)\">"_s))
        hrefs.append(QUrl::fromPercentEncoding(href.toUtf8()));
    // Captured sorted the values while they were still percent-encoded, and decoding can change
    // their order.
    hrefs.sort();
    // The page writes the tag as IMG, but the serialiser gives tag names in lower case, hence the
    // pattern.
    QStringList srcs;
    for (const QString &src : Captured(dom, u"<img src=\"([^\"]*)\""_s))
        srcs.append(QUrl::fromPercentEncoding(src.toUtf8()));
    srcs.sort();
    QCOMPARE(hrefs, names);
    QCOMPARE(srcs, names);
    QCOMPARE(Captured(dom, u"<a name=\"([^\"]*)\">"_s), names);
    QCOMPARE(Captured(dom, u"<b>([^<]*)</b>"_s), names);
    // The link text stands on a line of its own in the page, so the line breaks around it are
    // trimmed before comparing.
    QCOMPARE(Captured(dom, u"<a href=\"[^\"]*\">([^<]*)</a>"_s, true), names);
}

void TestPageTemplate::hostileNamesInPage()
{
    QTemporaryDir dir;
    // One name joins a quote that could close an attribute, a tag, a newline and a colon.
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
    // The leading "./" marks the address as a relative path, so that text before a colon cannot be
    // taken for a URL scheme.
    QCOMPARE(EntryLine(page, "<a href="), "<a href=\"./" + address + "\">");
    // An anchor name is not an address, so here the newline is a character reference and not a
    // percent escape.
    QCOMPARE(EntryLine(page, "<a name="), "<a name=\"" + escaped + "\"></a>");
    QCOMPARE(EntryLine(page, "<! "),
             "<! " + escaped + " ------------------------------------------------->");
}

void TestPageTemplate::unrepresentableCharactersBecomeReferences_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("accented") << u"café.jpg"_s << QByteArray("caf&#233;.jpg");
    // The whole code point 0x1F600 = 128512 makes one reference, not one for each half of its
    // surrogate pair.
    QTest::newRow("emoji") << u"\U0001F600.jpg"_s << QByteArray("&#128512;.jpg");
    // Some converters turn the yen sign into byte 5C, a backslash, which would change the name.
    // The test expects a reference instead.
    QTest::newRow("yen sign") << u"\u00a5100.jpg"_s << QByteArray("&#165;100.jpg");
    QTest::newRow("mixed with japanese") << u"海é.jpg"_s << QByteArray("\x8a\x43&#233;.jpg");
}

void TestPageTemplate::unrepresentableCharactersBecomeReferences()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u'/' + name, 1));
    QCOMPARE(WriteAlbum(dir.path()), 1);
    const QByteArray page = ReadAll(dir.path() + u"/Album.html"_s);
    QCOMPARE(LinkedNames(page), QList<QByteArray>{written});
    // Encoders often put a question mark in place of what they cannot write. The search covers the
    // whole page, so the fixed markup must not contain one either.
    QVERIFY(!page.contains('?'));
}

void TestPageTemplate::hostileNames_data()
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
    // The references are decimal: 0x01, 0x1B, 0x7F and the tab become 1, 27, 127 and 9.
    QTest::newRow("other controls")
        << QByteArray("a\x01\x1b\x7f\t.jpg") << QByteArray("a&#1;&#27;&#127;&#9;.jpg");
    // The text shows the name unchanged, but a link with a bare percent sign would ask for
    // "100A.jpg", as %41 is "A".
    QTest::newRow("percent escape look-alike")
        << QByteArray("100%41.jpg") << QByteArray("100%41.jpg");
    // A bare "#" in the link would cut the request down to "photo ".
    QTest::newRow("hash and question mark")
        << QByteArray("photo #1?.jpg") << QByteArray("photo #1?.jpg");
    // Browsers read a bare backslash in an address as a slash, which would ask for b.jpg in a
    // directory named a.
    QTest::newRow("backslash") << QByteArray("a\\b.jpg") << QByteArray("a\\b.jpg");
    QTest::newRow("leading spaces") << QByteArray("  spaced.jpg") << QByteArray("  spaced.jpg");
    // 251 letters and the four of ".jpg" make 255 bytes, the usual limit for a single file name.
    QTest::newRow("255 ascii bytes")
        << QByteArray(251, 'a') + ".jpg" << QByteArray(251, 'a') + ".jpg";
    // あ is three bytes in UTF-8 and 82 A0 in Windows-31J.
    QByteArray longJapanese;
    QByteArray longJapaneseShown;
    // 83 characters of three bytes make 249, and "aa.jpg" brings the name to 255. On the page the
    // same name takes 83 * 2 + 6 = 172 bytes.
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
    // Each bad byte gives its own U+FFFD, decimal 65533. The text therefore cannot tell such names
    // apart, and only the link can carry the real bytes.
    QTest::newRow("invalid bytes")
        << QByteArray("\xff\xfe photo.jpg") << QByteArray("&#65533;&#65533; photo.jpg");
    QTest::newRow("invalid bytes with markup")
        << QByteArray("\xff\"<b>%.jpg") << QByteArray("&#65533;&quot;&lt;b&gt;%.jpg");
}

void TestPageTemplate::hostileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    // Declared before the cleanup guard and so destroyed after it: the raw-named file is gone by
    // the time the directory removes itself, even when a check returns early.
    QTemporaryDir dir;
    // The name is passed as bytes because a QString cannot carry invalid UTF-8 unchanged. The
    // content "picture" is 7 bytes long, the size expected on the page below.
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
    // Compares bytes with bytes, so a name that is not valid UTF-8 must also come back exactly.
    QCOMPARE(RequestedName(src), name);
    // The cast matters where char is signed: a Japanese byte such as 0x82 would be negative and
    // fail the test for control characters.
    for (const char c : src + shown) {
        QVERIFY2(c != '"' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20,
                 "a markup character in a name piece");
    }
    // A fixed line beyond those that carry the name is still in its place, so the name has not
    // shifted the markup after it.
    QCOMPARE(EntryLineAt(lines, 0, 23), QByteArray("</p>"));
}

VORNEL_ALBUM_TEST_MAIN(TestPageTemplate)

#include "tst_page_template.moc"
