// Tests of the file list's patterns.

#include "shared/wildcard.h"

#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

// Runs a table of patterns, names and expected answers through FilePattern. Qt Test calls
// matches_data() to fill the table and then matches() once for each row, so a new case needs only
// a new row. The rows pin down longer extensions, backtracking, pieces split at semicolons,
// wildcard characters inside names and letter case.
class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void TestWildcard::matches_data()
{
    // Columns must exist before the first row, and each row streams its values in this order.
    // matches() fetches them by these names and types, so both places change together.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    const QString jpeg = u"*.jpg;*.jpe"_s;
    QTest::newRow("jpeg mode: a.jpg") << jpeg << u"a.jpg"_s << true;
    QTest::newRow("jpeg mode: upper case") << jpeg << u"DSC0001.JPG"_s << true;
    QTest::newRow("jpeg mode: x.jpe") << jpeg << u"x.jpe"_s << true;
    // A three-character extension in the pattern also takes longer ones that begin with it:
    // "*.jpe" accepts "x.jpeg" because "jpeg" starts with "jpe".
    QTest::newRow("jpeg mode: x.jpeg") << jpeg << u"x.jpeg"_s << true;
    QTest::newRow("jpeg mode: X.JPEG") << jpeg << u"X.JPEG"_s << true;
    QTest::newRow("jpeg mode: japanese name") << jpeg << u"海の写真.Jpg"_s << true;
    // Full-width letters are characters of their own, not case variants of the ASCII ones.
    QTest::newRow("jpeg mode: full-width extension") << jpeg << u"写真.ＪＰＧ"_s << false;
    QTest::newRow("jpeg mode: x.gif") << jpeg << u"x.gif"_s << false;
    // The allowance for longer extensions does not reach over another dot: ".bak" is left over
    // after ".jpg".
    QTest::newRow("jpeg mode: backup") << jpeg << u"photo.jpg.bak"_s << false;
    QTest::newRow("jpeg mode: no dot") << jpeg << u"notajpg"_s << false;
    QTest::newRow("jpeg mode: clip.mpeg") << jpeg << u"clip.mpeg"_s << false;
    QTest::newRow("jpeg mode: x.jp") << jpeg << u"x.jp"_s << false;
    const QString html = u"*.htm"_s;
    QTest::newRow("html mode: a.htm") << html << u"a.htm"_s << true;
    QTest::newRow("html mode: index.html") << html << u"index.html"_s << true;
    QTest::newRow("html mode: Album.html") << html << u"Album.html"_s << true;
    QTest::newRow("html mode: INDEX.HTML") << html << u"INDEX.HTML"_s << true;
    QTest::newRow("html mode: a.ht") << html << u"a.ht"_s << false;
    QTest::newRow("html mode: a.htm.bak") << html << u"a.htm.bak"_s << false;
    QTest::newRow("html mode: a.jpg") << html << u"a.jpg"_s << false;
    // The allowance is for three-character extensions; a pattern with four takes exactly four.
    QTest::newRow("four letters take no longer ones") << u"*.html"_s << u"a.htmlx"_s << false;
    QTest::newRow("four letters take no shorter ones") << u"*.html"_s << u"a.htm"_s << false;
    QTest::newRow("question mark is one character") << u"a?.txt"_s << u"ab.txt"_s << true;
    QTest::newRow("question mark is not none") << u"a?.txt"_s << u"a.txt"_s << false;
    QTest::newRow("question mark is not two") << u"a?.txt"_s << u"abc.txt"_s << false;
    // The question mark counts as one of the three characters: "jp?" takes "jpe", and the final
    // "g" is covered as in "*.jpe".
    QTest::newRow("question mark in a short extension") << u"*.jp?"_s << u"x.jpeg"_s << true;
    QTest::newRow("star takes all") << u"*"_s << u"readme"_s << true;
    QTest::newRow("star in the extension") << u"*.j*"_s << u"x.jpeg"_s << true;
    QTest::newRow("backtracking finds a match") << u"*a*b*c"_s << u"xaybzc"_s << true;
    // The stars can take "x", "y" and "z", but then no "c" is left for the end.
    QTest::newRow("backtracking finds none") << u"*a*b*c"_s << u"xaybz"_s << false;
    QTest::newRow("spaces around pieces") << u" *.txt ; *.gif "_s << u"x.GIF"_s << true;
    QTest::newRow("empty pieces ignored") << u"*.jpg;;"_s << u"a.jpg"_s << true;
    // A pattern with no usable piece matches nothing, unlike "*".
    QTest::newRow("empty pattern") << QString() << u"a.jpg"_s << false;
    QTest::newRow("only separators") << u";;"_s << u"a.jpg"_s << false;
    // Names may hold the wildcard characters themselves; they match like any other letter.
    QTest::newRow("name with leading star") << u"*.jpg;*.jpe"_s << u"*x.jpg"_s << true;
    QTest::newRow("name with star before the extension")
        << u"*.jpg;*.jpe"_s << u"best*.jpeg"_s << true;
    QTest::newRow("name with question mark") << u"*.jpg;*.jpe"_s << u"?.JPG"_s << true;
    QTest::newRow("name with star and dots") << u"*.*"_s << u"no*.*x"_s << true;
    QTest::newRow("name of star then other extension") << u"*.jpg;*.jpe"_s << u"*.gif"_s << false;
    QTest::newRow("html name with star") << u"*.htm"_s << u"*index*.html"_s << true;
    QTest::newRow("name with semicolon") << u"*.htm"_s << u"a;b.htm"_s << true;
    // Letter case on either side, ASCII and not.
    QTest::newRow("upper-case pattern, lower-case name") << u"*.JPG"_s << u"a.jpg"_s << true;
    QTest::newRow("mixed case inside the name") << u"ab?d.jpg"_s << u"AbXD.JpG"_s << true;
    QTest::newRow("upper-case long extension") << u"*.htm"_s << u"INDEX.HTML"_s << true;
    // U+0261 looks like "g" but is a different letter.
    QTest::newRow("letters beside the ASCII range") << u"*.jpg"_s << u"a.jp\u0261"_s << false;
    QTest::newRow("non-ASCII pattern, ASCII name") << u"\u00e9*.jpg"_s << u"e1.jpg"_s << false;
    QTest::newRow("non-ASCII pattern, its upper case")
        << u"\u00e9*.jpg"_s << u"\u00c91.JPG"_s << true;
    // The Kelvin sign is outside ASCII yet folds to "k", so folding ASCII letters alone would fail
    // this row.
    QTest::newRow("Kelvin sign against k") << u"*.k"_s << u"a.\u212a"_s << true;
}

void TestWildcard::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, match);
    QCOMPARE(FilePattern(pattern).matches(name), match);
}

// The tests need no display, so this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
