#include "shared/wildcard.h"

#include <QTest>

using namespace vornel;

class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
};

void TestWildcard::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    const QString jpeg = u"*.jpg;*.jpe"_qs;
    QTest::newRow("jpeg mode: a.jpg") << jpeg << u"a.jpg"_qs << true;
    QTest::newRow("jpeg mode: upper case") << jpeg << u"DSC0001.JPG"_qs << true;
    QTest::newRow("jpeg mode: x.jpe") << jpeg << u"x.jpe"_qs << true;
    QTest::newRow("jpeg mode: x.jpeg") << jpeg << u"x.jpeg"_qs << true;
    QTest::newRow("jpeg mode: X.JPEG") << jpeg << u"X.JPEG"_qs << true;
    QTest::newRow("jpeg mode: japanese name") << jpeg << u"海の写真.Jpg"_qs << true;
    QTest::newRow("jpeg mode: full-width extension") << jpeg << u"写真.ＪＰＧ"_qs << false;
    QTest::newRow("jpeg mode: x.gif") << jpeg << u"x.gif"_qs << false;
    QTest::newRow("jpeg mode: backup") << jpeg << u"photo.jpg.bak"_qs << false;
    QTest::newRow("jpeg mode: no dot") << jpeg << u"notajpg"_qs << false;
    QTest::newRow("jpeg mode: clip.mpeg") << jpeg << u"clip.mpeg"_qs << false;
    QTest::newRow("jpeg mode: x.jp") << jpeg << u"x.jp"_qs << false;
    const QString html = u"*.htm"_qs;
    QTest::newRow("html mode: a.htm") << html << u"a.htm"_qs << true;
    QTest::newRow("html mode: index.html") << html << u"index.html"_qs << true;
    QTest::newRow("html mode: Album.html") << html << u"Album.html"_qs << true;
    QTest::newRow("html mode: INDEX.HTML") << html << u"INDEX.HTML"_qs << true;
    QTest::newRow("html mode: a.ht") << html << u"a.ht"_qs << false;
    QTest::newRow("html mode: a.htm.bak") << html << u"a.htm.bak"_qs << false;
    QTest::newRow("html mode: a.jpg") << html << u"a.jpg"_qs << false;
    QTest::newRow("four letters take no longer ones") << u"*.html"_qs << u"a.htmlx"_qs << false;
    QTest::newRow("four letters take no shorter ones") << u"*.html"_qs << u"a.htm"_qs << false;
    QTest::newRow("question mark is one character") << u"a?.txt"_qs << u"ab.txt"_qs << true;
    QTest::newRow("question mark is not none") << u"a?.txt"_qs << u"a.txt"_qs << false;
    QTest::newRow("question mark is not two") << u"a?.txt"_qs << u"abc.txt"_qs << false;
    QTest::newRow("question mark in a short extension") << u"*.jp?"_qs << u"x.jpeg"_qs << true;
    QTest::newRow("star takes all") << u"*"_qs << u"readme"_qs << true;
    QTest::newRow("star in the extension") << u"*.j*"_qs << u"x.jpeg"_qs << true;
    QTest::newRow("backtracking finds a match") << u"*a*b*c"_qs << u"xaybzc"_qs << true;
    QTest::newRow("backtracking finds none") << u"*a*b*c"_qs << u"xaybz"_qs << false;
    QTest::newRow("spaces around pieces") << u" *.txt ; *.gif "_qs << u"x.GIF"_qs << true;
    QTest::newRow("empty pieces ignored") << u"*.jpg;;"_qs << u"a.jpg"_qs << true;
    QTest::newRow("empty pattern") << QString() << u"a.jpg"_qs << false;
    QTest::newRow("only separators") << u";;"_qs << u"a.jpg"_qs << false;
    // Names may hold the wildcard characters themselves; they match like any other letter.
    QTest::newRow("name with leading star") << u"*.jpg;*.jpe"_qs << u"*x.jpg"_qs << true;
    QTest::newRow("name with star before the extension")
        << u"*.jpg;*.jpe"_qs << u"best*.jpeg"_qs << true;
    QTest::newRow("name with question mark") << u"*.jpg;*.jpe"_qs << u"?.JPG"_qs << true;
    QTest::newRow("name with star and dots") << u"*.*"_qs << u"no*.*x"_qs << true;
    QTest::newRow("name of star then other extension") << u"*.jpg;*.jpe"_qs << u"*.gif"_qs << false;
    QTest::newRow("html name with star") << u"*.htm"_qs << u"*index*.html"_qs << true;
    QTest::newRow("name with semicolon") << u"*.htm"_qs << u"a;b.htm"_qs << true;
}

void TestWildcard::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, match);
    QCOMPARE(FilePattern(pattern).matches(name), match);
}

QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
