// Tests of the album page's dates in the locale's short date with the time to the second.

#include "album/album_date_format.h"
#include "album/narrow_encoder.h"
#include "album_page_support.h"

#include <QLocale>
#include <QSet>
#include <QTest>

#include <ctime>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

// Checks AlbumDateFormat in three steps: the time pattern with seconds added, whole dates from
// format(), and the encoded bytes from narrow(). Each check is driven by rows from its _data
// method. The first two compare with fixed texts, while the last takes format() as the reference,
// so narrow() is only as right as the fixed texts prove format() to be. The expected texts hold
// only in the time zone that main pins.
class TestAlbumDateFormat : public QObject
{
    Q_OBJECT

private slots:
    void timeFormatWithSeconds_data();
    void timeFormatWithSeconds();
    void dateFormats_data();
    void dateFormats();
    void narrowDatesMatchLocaleText_data();
    void narrowDatesMatchLocaleText();
};

void TestAlbumDateFormat::timeFormatWithSeconds_data()
{
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("japanese") << u"H:mm"_s << u"H:mm:ss"_s;
    QTest::newRow("english") << u"h:mm AP"_s << u"h:mm:ss AP"_s;
    QTest::newRow("has seconds") << u"HH:mm:ss"_s << u"HH:mm:ss"_s;
    // Seconds take over the separator that stands before the minutes, and a pattern without
    // minutes falls back to a colon.
    QTest::newRow("dot separator") << u"HH.mm"_s << u"HH.mm.ss"_s;
    QTest::newRow("no minutes") << u"HH"_s << u"HH:ss"_s;
}

void TestAlbumDateFormat::timeFormatWithSeconds()
{
    QFETCH(QString, shortFormat);
    QFETCH(QString, expected);
    QCOMPARE(AlbumDateFormat::TimeFormatWithSeconds(shortFormat), expected);
}

void TestAlbumDateFormat::dateFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("expected");
    // The process runs at UTC+9 (TZ pinned in main).
    QTest::newRow("ja afternoon") << u"ja_JP"_s << qint64(May1st134510Jst)
                                  << u"2024/05/01 13:45:10"_s;
    // 1704067503 is 00:05:03 UTC on 1 January 2024, so nine hours on it is 9:05:03. The hour keeps
    // its single digit while minutes and seconds are padded.
    QTest::newRow("ja morning single digit hour")
        << u"ja_JP"_s << qint64(1704067503) << u"2024/01/01 9:05:03"_s;
    QTest::newRow("ja midnight is date only")
        << u"ja_JP"_s << qint64(1714489200) << u"2024/05/01"_s;
    QTest::newRow("ja one second past midnight")
        << u"ja_JP"_s << qint64(1714489201) << u"2024/05/01 0:00:01"_s;
    QTest::newRow("en_US") << u"en_US"_s << qint64(May1st134510Jst) << u"5/1/24 1:45:10 PM"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << qint64(May1st134510Jst) << u"01.05.24 13:45:10"_s;
}

void TestAlbumDateFormat::dateFormats()
{
    QFETCH(QString, locale);
    QFETCH(qint64, time);
    QFETCH(QString, expected);
    AlbumDateFormat format{QLocale(locale)};
    QCOMPARE(format.format(std::time_t(time)), expected);
    // Twice in a row, so the per-day cache gives the same text.
    QCOMPARE(format.format(std::time_t(time)), expected);
}

void TestAlbumDateFormat::narrowDatesMatchLocaleText_data()
{
    QTest::addColumn<QLocale>("locale");
    // Several locales can share one BCP 47 name. Only the first of them gets a row, which keeps
    // the row names unique.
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

void TestAlbumDateFormat::narrowDatesMatchLocaleText()
{
    QFETCH(QLocale, locale);
    AlbumDateFormat dates{locale};
    NarrowEncoder encoder;
    // Midnight, the second after it, one minute seen twice, and then every hour of the day
    // with changing minutes and seconds, spread over a year.
    QList<std::time_t> times{1714489200, 1714489201, May1st134510Jst, May1st134510Jst + 7,
                             May1st134510Jst};
    // Starts at local midnight on 1 January 2024 and moves on by three days, one hour and seven
    // seconds each time, so k = 1 gives 4 January 01:00:07. The hour goes round five times in 120
    // steps.
    for (int k = 0; k < 120; ++k)
        times.append(std::time_t(1704034800 + k * (3 * 86400 + 3607)));
    for (const std::time_t t : times) {
        const QByteArray expected = encoder.encode(dates.format(t));
        QCOMPARE(dates.narrow(t, encoder).toByteArray(), expected);
    }
}

VORNEL_ALBUM_TEST_MAIN(TestAlbumDateFormat)

#include "tst_album_date_format.moc"
