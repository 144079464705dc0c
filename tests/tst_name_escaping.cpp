// Tests of file names as the album page writes them: as text, as addresses, and as raw bytes.

#include "album/name_escaping.h"

#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

// Checks how a file name is escaped as text and as an address, the shortcut that says a name needs
// no escaping, and the percent-encoding of raw bytes. A table gives each name with its two
// expected results, and one test body compares them row by row. Another test ties the shortcut to
// the escaper: where the shortcut accepts a name, the escaper must return it unchanged. The last
// test works out its expected value for all 256 byte values by a rule of its own. The tests share
// no state, so they can run in any order.
class TestNameEscaping : public QObject
{
    Q_OBJECT

private slots:
    void escapeName_data();
    void escapeName();
    void namesTakenAsTheyAreNeedNoEscaping();
    void rawAddressOfEveryByte();
};

void TestNameEscaping::escapeName_data()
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
    // Without "./" in front, a browser would take what stands before the colon for a URL scheme.
    // As text the colon means nothing special and the name stays whole.
    QTest::newRow("colon") << u"javascript:alert(1).jpg"_s << u"javascript:alert(1).jpg"_s
                           << u"./javascript:alert(1).jpg"_s;
    // Text uses decimal references, so newline, 0x0A, is &#10;. An address needs %0A instead,
    // because a browser drops raw tabs and newlines from a URL, even when they were written as
    // references.
    QTest::newRow("newline and tab")
        << u"a\nb\tc.jpg"_s << u"a&#10;b&#9;c.jpg"_s << u"a%0Ab%09c.jpg"_s;
    QTest::newRow("carriage return and delete")
        << u"a\rb\x7f.jpg"_s << u"a&#13;b&#127;.jpg"_s << u"a%0Db%7F.jpg"_s;
    QTest::newRow("japanese") << u"海の写真.jpg"_s << u"海の写真.jpg"_s << u"海の写真.jpg"_s;
    // An ampersand is escaped exactly where a browser would start a character reference.
    QTest::newRow("legacy name without semicolon")
        << u"me&not.jpg"_s << u"me&amp;not.jpg"_s << u"me&amp;not.jpg"_s;
    // "not" is a name browsers accept without a semicolon, and in text they match it as a prefix:
    // unescaped, this name would show as "¬it.jpg".
    QTest::newRow("legacy name as a prefix")
        << u"&notit.jpg"_s << u"&amp;notit.jpg"_s << u"&amp;notit.jpg"_s;
    QTest::newRow("legacy name in capitals")
        << u"a&AMP.jpg"_s << u"a&amp;AMP.jpg"_s << u"a&amp;AMP.jpg"_s;
    QTest::newRow("legacy name with digits")
        << u"a&frac12.jpg"_s << u"a&amp;frac12.jpg"_s << u"a&amp;frac12.jpg"_s;
    QTest::newRow("named reference with semicolon")
        << u"a&copy;b.jpg"_s << u"a&amp;copy;b.jpg"_s << u"a&amp;copy;b.jpg"_s;
    // The name itself contains the five characters "&amp;". Its ampersand is escaped again, or the
    // page would show "a&b.jpg".
    QTest::newRow("escaped ampersand in the name")
        << u"a&amp;b.jpg"_s << u"a&amp;amp;b.jpg"_s << u"a&amp;amp;b.jpg"_s;
    // Letters and digits running up to a semicolon are enough to be escaped, even when no such
    // reference exists. The last row shows that a space breaks the run.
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
    // Reference names are case-sensitive: "lt" and "LT" work without a semicolon, "Lt" does not.
    QTest::newRow("letter case of a legacy name")
        << u"a&Lt.jpg"_s << u"a&Lt.jpg"_s << u"a&Lt.jpg"_s;
    QTest::newRow("part of a legacy name")
        << u"a&frac1.jpg"_s << u"a&frac1.jpg"_s << u"a&frac1.jpg"_s;
    QTest::newRow("letters, then a space before the semicolon")
        << u"ab&c d;e.jpg"_s << u"ab&c d;e.jpg"_s << u"ab&c d;e.jpg"_s;
}

void TestNameEscaping::escapeName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(EscapeName(name, NameUse::Text), text);
    QCOMPARE(EscapeName(name, NameUse::Address), address);
}

void TestNameEscaping::namesTakenAsTheyAreNeedNoEscaping()
{
    // The page copies such names' bytes unescaped, so the two must agree on every printable
    // character, at either end of a name and inside it.
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        const QString names[] = {QChar(c) + u"a.jpg"_s, u"a"_s + QChar(c) + u"b.jpg"_s,
                                 u"a.jpg"_s + QChar(c)};
        for (const QString &name : names) {
            // The promise runs one way. A refused name may still come out of the escaper
            // unchanged, as Japanese names do, so a refusal is no failure here.
            if (!NameNeedsNoEscaping(name.toLatin1()))
                continue;
            QCOMPARE(EscapeName(name, NameUse::Text), name);
            QCOMPARE(EscapeName(name, NameUse::Address), name);
        }
    }
    // An ordinary camera name has to be accepted; a shortcut that refused everything would pass
    // the loop above without one comparison.
    QVERIFY(NameNeedsNoEscaping("DSC_0001 (2).JPG"));
    QVERIFY(!NameNeedsNoEscaping(u"写真.jpg"_s.toUtf8()));
    QVERIFY(!NameNeedsNoEscaping("a\x80.jpg"));
    QVERIFY(!NameNeedsNoEscaping(""));
}

void TestNameEscaping::rawAddressOfEveryByte()
{
    // Letters, digits and the marks a browser leaves alone in a path stay; every other byte,
    // NUL and the bytes above 0x7F included, becomes an upper-case percent escape.
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray kept("-._~!$'()*+,;=@");
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // The ranges are tested on the int, because char may be signed and would make the bytes
        // from 0x80 up negative.
        const bool stays = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || (byte != 0 && kept.contains(c));
        // "/" is 0x2F and not among the kept marks: 0x2F >> 4 is 2 and 0x2F & 0xF is 15, which
        // gives "%2F".
        const QByteArray expected =
            stays ? QByteArray(1, c) : QByteArray("%") + Hex[byte >> 4] + Hex[byte & 0xF];
        QCOMPARE(PercentEncodedAddress(QByteArray(1, c)), expected);
        // The same byte between others must encode the same way, and a NUL there must not cut the
        // name short.
        QCOMPARE(PercentEncodedAddress(QByteArray("a") + c + "b.jpg"),
                 QByteArray("a") + expected + "b.jpg");
    }
    QCOMPARE(PercentEncodedAddress(QByteArrayView()), QByteArray());
}

QTEST_GUILESS_MAIN(TestNameEscaping)

#include "tst_name_escaping.moc"
