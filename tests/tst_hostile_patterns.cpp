/*
 * Runs FilePattern against names that contain *, ? or ; themselves, to show that such characters
 * in a name are plain letters and act as wildcards or separators only in the pattern. The table
 * gives pattern, name and expected answer, and one comparison serves for each row.
 */
#include "shared/wildcard.h"

#include <QTest>

using namespace vornel;

// Names may hold the wildcard characters themselves; they must match like any other letter.
class TestHostilePatterns : public QObject
{
    Q_OBJECT

private slots:
    void wildcardCharactersInNames_data();
    void wildcardCharactersInNames();
};

void TestHostilePatterns::wildcardCharactersInNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("leading star") << u"*.jpg;*.jpe"_qs << u"*x.jpg"_qs << true;
    // ".jpe" is expected to take ".jpeg" too, as "*.htm" takes ".html" below, so the extension
    // need only begin like the pattern's.
    QTest::newRow("star before the extension") << u"*.jpg;*.jpe"_qs << u"best*.jpeg"_qs << true;
    QTest::newRow("question mark") << u"*.jpg;*.jpe"_qs << u"?.JPG"_qs << true;
    QTest::newRow("star and dots") << u"*.*"_qs << u"no*.*x"_qs << true;
    QTest::newRow("star then other extension") << u"*.jpg;*.jpe"_qs << u"*.gif"_qs << false;
    QTest::newRow("html with star") << u"*.htm"_qs << u"*index*.html"_qs << true;
    QTest::newRow("semicolon in name") << u"*.htm"_qs << u"a;b.htm"_qs << true;
}

void TestHostilePatterns::wildcardCharactersInNames()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(FilePattern(pattern).matches(name), matches);
}

QTEST_GUILESS_MAIN(TestHostilePatterns)
#include "tst_hostile_patterns.moc"
