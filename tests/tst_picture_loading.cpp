#include "picture_fixtures.h"
#include "shared/picture_loading.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

long PeakResidentKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestPictureLoading : public QObject
{
    Q_OBJECT

private slots:
    void orientation_data();
    void orientation();
    void decodesAtTheSizeAsked();
    void truncatedJpegShowsWhatCanBeRead();
    void failures_data();
    void failures();
    void decompressionBomb();

private:
    QTemporaryDir m_dir;
};

void TestPictureLoading::orientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("natural");
    // Colours of the upright picture's top-left and bottom-right corners.
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // A stored 40 x 20 picture, red on the left and blue on the right.
    QTest::newRow("none") << 0 << QSize(40, 20) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("upright") << 1 << QSize(40, 20) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("mirrored") << 2 << QSize(40, 20) << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("upside down") << 3 << QSize(40, 20) << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("turn right") << 6 << QSize(20, 40) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("turn left") << 8 << QSize(20, 40) << QColor(Qt::blue) << QColor(Qt::red);
}

void TestPictureLoading::orientation()
{
    QFETCH(int, orientation);
    QFETCH(QSize, natural);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);

    QByteArray bytes = JpegBytes(HalvesPicture(40, 20));
    if (orientation != 0)
        bytes = WithExifOrientation(bytes, quint16(orientation));
    const QString path = m_dir.filePath(u"turned.jpg"_s);
    QVERIFY(WriteFile(path, bytes));

    const PictureHeader header = ReadPictureHeader(path);
    QCOMPARE(header.storedSize, QSize(40, 20));
    QCOMPARE(header.naturalSize, natural);

    // Asked for half the upright size, it must come back upright at exactly that size.
    const QSize half = natural / 2;
    const QImage image = LoadPicture(path, half);
    QCOMPARE(image.size(), half);
    QVERIFY(Near(image.pixel(1, 1), topLeft));
    QVERIFY(Near(image.pixel(half.width() - 2, half.height() - 2), bottomRight));

    const QImage full = LoadPicture(path);
    QCOMPARE(full.size(), natural);
}

void TestPictureLoading::decodesAtTheSizeAsked()
{
    const QString path = m_dir.filePath(u"photo.jpg"_s);
    QVERIFY(WriteJpeg(path, 3000, 2000));
    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(3000, 2000));
    const QImage image = LoadPicture(path, QSize(121, 81));
    QCOMPARE(image.size(), QSize(121, 81));
    QVERIFY(Near(image.pixel(2, 40), Qt::red));
    QVERIFY(Near(image.pixel(118, 40), Qt::blue));
}

void TestPictureLoading::truncatedJpegShowsWhatCanBeRead()
{
    const QByteArray whole = JpegBytes(BandAndNoisePicture(200, 100));
    QVERIFY(whole.size() > 10000);
    const QString path = m_dir.filePath(u"cut.jpg"_s);
    QVERIFY(WriteFile(path, whole.left(whole.size() * 6 / 10)));

    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(200, 100));
    const QImage image = LoadPicture(path);
    QCOMPARE(image.size(), QSize(200, 100));
    QVERIFY(Near(image.pixel(10, 5), Qt::red));
    QVERIFY(Near(image.pixel(190, 20), Qt::red));
}

void TestPictureLoading::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty name: nothing is written
    QTest::addColumn<int>("number");
    const QByteArray jpeg = JpegBytes(HalvesPicture(40, 20));
    QTest::newRow("missing") << u"gone.jpg"_s << QByteArray() << ErrorNumber::FileNotFound;
    QTest::newRow("text named .jpg")
        << u"notes.jpg"_s << QByteArray("just some words\n") << ErrorNumber::InvalidPicture;
    QTest::newRow("empty file") << u"empty.jpg"_s << QByteArray("") << ErrorNumber::InvalidPicture;
    QTest::newRow("cut inside the header")
        << u"stub.jpg"_s << jpeg.left(40) << ErrorNumber::InvalidPicture;
    QTest::newRow("folder named .jpg")
        << u"folder.jpg"_s << QByteArray() << ErrorNumber::FileNotFound;
}

void TestPictureLoading::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    const QString path = m_dir.filePath(name);
    if (name == u"folder.jpg")
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (!bytes.isNull())
        QVERIFY(WriteFile(path, bytes));

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                ReadPictureHeader(path);
            else
                LoadPicture(path, QSize(10, 10));
            QFAIL("no error raised");
        } catch (const PlatformError &error) {
            QCOMPARE(error.number(), number);
            QVERIFY2(error.reason().contains(QDir::toNativeSeparators(path)),
                     qPrintable(error.reason()));
        }
    }
}

void TestPictureLoading::decompressionBomb()
{
    // A small file whose header claims 65000 x 65000 pixels: 16 GB once decoded.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bomb.jpg"_s);
    const QByteArray bomb = WithClaimedSize(JpegBytes(HalvesPicture(64, 64)), 65000, 65000);
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(path, bomb));

    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(65000, 65000));
    const long before = PeakResidentKib();
    try {
        const QImage shown = LoadPicture(path, QSize(120, 105));
        QVERIFY(shown.width() <= 120 && shown.height() <= 105);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::InvalidPicture);
    }
    try {
        const QImage natural = LoadPicture(path);
        QVERIFY2(natural.isNull(), "a 16 GB picture was decoded at its natural size");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::InvalidPicture);
    }
    // No decoding step may have taken gigabytes along the way.
    QVERIFY2(PeakResidentKib() - before < 1024 * 1024,
             qPrintable(u"peak grew by %1 KiB"_s.arg(PeakResidentKib() - before)));
}

QTEST_GUILESS_MAIN(TestPictureLoading)
#include "tst_picture_loading.moc"
