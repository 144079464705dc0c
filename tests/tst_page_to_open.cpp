// Which page a double click in the file list opens, decided without a window: the names whose
// last four characters read as an HTML page, in any case, and nothing for the rest.

#include "folder/file_actions.h"

#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

class TestPageToOpen : public QObject
{
    Q_OBJECT

private slots:
    void pageToOpen_data();
    void pageToOpen();
};

void TestPageToOpen::pageToOpen_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page"); // empty: the double click opens nothing

    QTest::newRow(".htm") << u"/site"_s << u"index.htm"_s << u"/site/index.htm"_s;
    QTest::newRow(".HTM") << u"/site"_s << u"INDEX.HTM"_s << u"/site/INDEX.HTM"_s;
    QTest::newRow(".html") << u"/site"_s << u"Album.html"_s << u"/site/Album.html"_s;
    QTest::newRow("mixed case .Html") << u"/site"_s << u"a.Html"_s << u"/site/a.Html"_s;
    QTest::newRow("Japanese name") << u"/写真"_s << u"旅行.htm"_s << u"/写真/旅行.htm"_s;
    QTest::newRow("folder in the root") << u"/"_s << u"a.htm"_s << u"/a.htm"_s;
    QTest::newRow("folder ending in a separator") << u"/site/"_s << u"a.htm"_s << u"/site/a.htm"_s;
    // Only the last four characters count, so these open as well.
    QTest::newRow(".shtml") << u"/site"_s << u"a.shtml"_s << u"/site/a.shtml"_s;
    QTest::newRow("name is only html") << u"/site"_s << u"html"_s << u"/site/html"_s;

    QTest::newRow("JPEG picture") << u"/site"_s << u"photo.jpg"_s << QString();
    QTest::newRow(".htmx") << u"/site"_s << u"a.htmx"_s << QString();
    QTest::newRow("htm without the point") << u"/site"_s << u"xhtm"_s << QString();
    QTest::newRow("space after .htm") << u"/site"_s << u"a.htm "_s << QString();
    QTest::newRow(".htm.jpg") << u"/site"_s << u"page.htm.jpg"_s << QString();
    QTest::newRow("no name selected") << u"/site"_s << QString() << QString();
}

void TestPageToOpen::pageToOpen()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, page);
    QCOMPARE(HtmlPageToOpen(folder, name), page);
}

QTEST_GUILESS_MAIN(TestPageToOpen)
#include "tst_page_to_open.moc"
