#include "options/capacity_tally.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vornel;
using namespace vornel::test;

class TestCapacityTally : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sumsByKind();
    void emptyFolder();
    void hiddenFilesAndSubfoldersNotCounted();
    void remaining_data();
    void remaining();
    void quotaNotANumber_data();
    void quotaNotANumber();
    void totalsPastFourGibibytes();
    void missingFolderThrows();
};

void TestCapacityTally::initTestCase()
{
    QCOMPARE(QLocale::system().name(), u"ja_JP"_qs);
}

void TestCapacityTally::sumsByKind()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/a.txt"_qs, 100));
    QVERIFY(WriteSized(dir.path() + u"/b.jpg"_qs, 200));
    QVERIFY(WriteSized(dir.path() + u"/c.jpeg"_qs, 300));
    QVERIFY(WriteSized(dir.path() + u"/d.gif"_qs, 40));
    QVERIFY(WriteSized(dir.path() + u"/e.htm"_qs, 5));
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_qs);
    QCOMPARE(r.textSum, u"100 bite TXT"_qs);
    QCOMPARE(r.jpegSum, u"500 bite JPG"_qs);
    QCOMPARE(r.gifSum, u"40 bite GIF"_qs);
    QCOMPARE(r.otherSum, u"5 bite etc"_qs);
    QCOMPARE(r.total, u"645 bite"_qs);
    QCOMPARE(r.remaining, u"4999355 bite"_qs);
    QVERIFY(r.quotaIsNumber);
}

void TestCapacityTally::emptyFolder()
{
    QTemporaryDir dir;
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_qs);
    QCOMPARE(r.textSum, QString());
    QCOMPARE(r.jpegSum, QString());
    QCOMPARE(r.gifSum, QString());
    QCOMPARE(r.otherSum, QString());
    QCOMPARE(r.total, u" bite"_qs);
    QCOMPARE(r.remaining, u"5000000 bite"_qs);
}

void TestCapacityTally::hiddenFilesAndSubfoldersNotCounted()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/.hidden.txt"_qs, 1000));
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
    QVERIFY(WriteSized(dir.path() + u"/sub/inner.jpg"_qs, 1000));
    QVERIFY(WriteSized(dir.path() + u"/empty.jpg"_qs, 0));
    QVERIFY(QFile::link(dir.path() + u"/nowhere"_qs, dir.path() + u"/broken.gif"_qs));
    const TallyResult r = TallyFolder(dir.path(), u"10"_qs);
    // A zero-byte file still sets its category's text.
    QCOMPARE(r.jpegSum, u"0 bite JPG"_qs);
    QCOMPARE(r.textSum, QString());
    QCOMPARE(r.gifSum, QString());
    QCOMPARE(r.total, u"0 bite"_qs);
    QCOMPARE(r.remaining, u"10 bite"_qs);
}

void TestCapacityTally::remaining_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative") << u"525"_qs << qint64(645) << u"-120"_qs;
    QTest::newRow("exactly used up") << u"645"_qs << qint64(645) << u"0"_qs;
    QTest::newRow("fraction") << u"500.5"_qs << qint64(100) << u"400.5"_qs;
    QTest::newRow("fraction no residue") << u"0.1"_qs << qint64(0) << u"0.1"_qs;
    QTest::newRow("fraction below zero") << u"0.25"_qs << qint64(1) << u"-0.75"_qs;
    QTest::newRow("trailing fraction zeros") << u"100.500"_qs << qint64(100) << u"0.5"_qs;
    QTest::newRow("leading point") << u".5"_qs << qint64(0) << u"0.5"_qs;
    QTest::newRow("eighteen digits")
        << u"999999999999999999"_qs << qint64(1) << u"999999999999999998"_qs;
    QTest::newRow("forty digits") << u"1234567890123456789012345678901234567890"_qs << qint64(890)
                                  << u"1234567890123456789012345678901234567000"_qs;
    QTest::newRow("grouped") << u"5,000,000"_qs << qint64(645) << u"4999355"_qs;
    QTest::newRow("spaces around") << u" 12 "_qs << qint64(2) << u"10"_qs;
    QTest::newRow("minus quota") << u"-5"_qs << qint64(5) << u"-10"_qs;
    QTest::newRow("plus sign") << u"+5"_qs << qint64(5) << u"0"_qs;
    QTest::newRow("exponent") << u"5e6"_qs << qint64(645) << u"4999355"_qs;
    QTest::newRow("negative exponent") << u"25e-2"_qs << qint64(0) << u"0.25"_qs;
    QTest::newRow("full-width digits") << u"５０００"_qs << qint64(1) << u"4999"_qs;
    QTest::newRow("past 2^53") << u"9007199254740993"_qs << qint64(0) << u"9007199254740993"_qs;
}

void TestCapacityTally::remaining()
{
    QFETCH(QString, quota);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    if (total > 0) {
        QFile file(dir.path() + u"/data.bin"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(total));
    }
    const TallyResult r = TallyFolder(dir.path(), quota);
    QVERIFY(r.quotaIsNumber);
    QCOMPARE(r.remaining, expected + u" bite"_qs);
}

void TestCapacityTally::quotaNotANumber_data()
{
    QTest::addColumn<QString>("quota");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces only") << u"   "_qs;
    QTest::newRow("letters") << u"abc"_qs;
    QTest::newRow("digits then letters") << u"12abc"_qs;
    QTest::newRow("two points") << u"1.2.3"_qs;
    QTest::newRow("bad grouping") << u"1,00"_qs;
    QTest::newRow("sign alone") << u"-"_qs;
    QTest::newRow("too large") << u"1e999"_qs;
    QTest::newRow("exponent without digits") << u"5e"_qs;
}

void TestCapacityTally::quotaNotANumber()
{
    QFETCH(QString, quota);
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/a.txt"_qs, 100));
    const TallyResult r = TallyFolder(dir.path(), quota);
    QVERIFY(!r.quotaIsNumber);
    QCOMPARE(r.remaining, QString());
    // The sums are still there to be shown.
    QCOMPARE(r.textSum, u"100 bite TXT"_qs);
    QCOMPARE(r.total, u"100 bite"_qs);
}

void TestCapacityTally::totalsPastFourGibibytes()
{
    QTemporaryDir dir;
    const qint64 big = (qint64(5) << 30) + 3; // a sparse file of 5 GiB and 3 bytes
    QFile file(dir.path() + u"/movie.jpg"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(big));
    file.close();
    QFile second(dir.path() + u"/b.jpg"_qs);
    QVERIFY(second.open(QIODevice::WriteOnly));
    QVERIFY(second.resize(big));
    second.close();
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_qs);
    QCOMPARE(r.jpegSum, QString::number(2 * big) + u" bite JPG"_qs);
    QCOMPARE(r.total, QString::number(2 * big) + u" bite"_qs);
    QCOMPARE(r.remaining, QString::number(5000000 - 2 * big) + u" bite"_qs);
}

void TestCapacityTally::missingFolderThrows()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(PlatformError, TallyFolder(dir.path() + u"/gone"_qs, u"1"_qs));
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QCoreApplication app(argc, argv);
    TestCapacityTally test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capacity_tally.moc"
