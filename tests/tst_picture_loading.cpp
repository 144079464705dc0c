#include "libjpeg_writer.h"
#include "picture_fixtures.h"
#include "shared/picture_loading.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

enum class Scans
{
    Baseline,      // one interleaved scan
    Progressive,   // libjpeg's usual progression
    OnePerChannel, // sequential, one component per scan
};

// A JPEG written by libjpeg with the chosen sampling (1 or 2 for the first component; the others
// are 1) and scans, so every layout a camera or editor writes can be made.
QByteArray LibjpegBytes(const QImage &image, int lumaSampling, Scans scans, bool gray = false)
{
    jpeg_scan_info perChannel[3];
    const auto configure = [&](jpeg_compress_struct &info) {
        jpeg_set_quality(&info, 90, TRUE);
        info.comp_info[0].h_samp_factor = lumaSampling;
        info.comp_info[0].v_samp_factor = lumaSampling;
        if (scans == Scans::Progressive) {
            jpeg_simple_progression(&info);
        } else if (scans == Scans::OnePerChannel) {
            for (int c = 0; c < info.num_components; ++c)
                perChannel[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
            info.scan_info = perChannel;
            info.num_scans = info.num_components;
        }
    };
    const auto fillRow = [&](int y, QByteArray &row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (gray) {
                row[x] = char(qGray(line[x]));
            } else {
                row[x * 3] = char(qRed(line[x]));
                row[x * 3 + 1] = char(qGreen(line[x]));
                row[x * 3 + 2] = char(qBlue(line[x]));
            }
        }
    };
    return LibjpegCompressed(image, gray ? 1 : 3, gray ? JCS_GRAYSCALE : JCS_RGB, configure,
                             fillRow);
}

constexpr qint64 BlockBytes = 64 * 2;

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
    void wholePictureBytes_data();
    void wholePictureBytes();
    void wholePictureBytesKeepsThePosition();
    void claimsBeyondTheLimitAreRefused_data();
    void claimsBeyondTheLimitAreRefused();
    void largeProgressivePhotoLoads_data();
    void largeProgressivePhotoLoads();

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

void TestPictureLoading::wholePictureBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("expected");
    const QImage small = HalvesPicture(64, 48);

    QTest::newRow("baseline, one scan") << LibjpegBytes(small, 2, Scans::Baseline) << qint64(0);
    QTest::newRow("baseline claiming 65000 x 65000")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Baseline), 65000, 65000) << qint64(0);
    // 4:2:0: 8 x 6 luma blocks, 4 x 3 for each chroma component.
    QTest::newRow("progressive 4:2:0")
        << LibjpegBytes(small, 2, Scans::Progressive) << (48 + 12 + 12) * BlockBytes;
    QTest::newRow("progressive 4:4:4")
        << LibjpegBytes(small, 1, Scans::Progressive) << 3 * 48 * BlockBytes;
    QTest::newRow("progressive gray")
        << LibjpegBytes(small, 1, Scans::Progressive, true) << 48 * BlockBytes;
    QTest::newRow("one scan per component")
        << LibjpegBytes(small, 1, Scans::OnePerChannel) << 3 * 48 * BlockBytes;
    // 17 x 9 at 4:2:0: luma 3 x 2 blocks rounded up to whole 2 x 2 units, chroma 2 x 1 each.
    QTest::newRow("progressive claiming 17 x 9")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Progressive), 17, 9)
        << (4 * 2 + 2 + 2) * BlockBytes;
    QTest::newRow("progressive 4:2:0 claiming 6000 x 4000")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Progressive), 6000, 4000)
        << qint64(72000000);
    QTest::newRow("progressive 4:4:4 claiming 30000 x 30000")
        << WithClaimedSize(LibjpegBytes(small, 1, Scans::Progressive), 30000, 30000)
        << qint64(3) * 3750 * 3750 * BlockBytes;
    QTest::newRow("progressive after an EXIF block")
        << WithExifOrientation(LibjpegBytes(small, 1, Scans::Progressive), 6)
        << 3 * 48 * BlockBytes;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << qint64(0);
    QTest::newRow("nothing") << QByteArray() << qint64(0);
    QTest::newRow("cut before the first scan")
        << LibjpegBytes(small, 1, Scans::Progressive).left(200) << qint64(0);
}

void TestPictureLoading::wholePictureBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(JpegWholePictureBytes(buffer), expected);
}

void TestPictureLoading::wholePictureBytesKeepsThePosition()
{
    QByteArray bytes = LibjpegBytes(HalvesPicture(16, 16), 1, Scans::Progressive);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(0));
    QCOMPARE(JpegWholePictureBytes(buffer), 3 * 4 * BlockBytes);
    QCOMPARE(buffer.pos(), qint64(0));
}

void TestPictureLoading::claimsBeyondTheLimitAreRefused_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("lumaSampling");
    QTest::newRow("30000 x 30000 at 4:2:0") << 30000 << 2;
    QTest::newRow("30000 x 30000 at 4:4:4") << 30000 << 1;
    QTest::newRow("40000 x 40000 at 4:2:0") << 40000 << 2;
    QTest::newRow("65000 x 65000 at 4:4:4") << 65000 << 1;
}

void TestPictureLoading::claimsBeyondTheLimitAreRefused()
{
    QFETCH(int, side);
    QFETCH(int, lumaSampling);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bomb.jpg"_s);
    const QByteArray bomb =
        WithClaimedSize(LibjpegBytes(HalvesPicture(64, 64), lumaSampling, Scans::Progressive),
                        quint16(side), quint16(side));
    QVERIFY(WriteFile(path, bomb));
    // The header alone is cheap to read and says what the file claims.
    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(side, side));

    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    const long before = StatusKib("VmRSS:");
    int number = 0;
    try {
        LoadPicture(path, QSize(121, 105));
    } catch (const PlatformError &e) {
        number = e.number();
    }
    const long peak = StatusKib("VmHWM:");
    QCOMPARE(number, ErrorNumber::InvalidPicture);
    QVERIFY(before > 0 && peak > 0);
    QVERIFY2(peak - before < 256 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
}

void TestPictureLoading::largeProgressivePhotoLoads_data()
{
    QTest::addColumn<int>("lumaSampling");
    QTest::newRow("24 megapixels at 4:2:0") << 2;
    QTest::newRow("24 megapixels at 4:4:4") << 1;
}

void TestPictureLoading::largeProgressivePhotoLoads()
{
    QFETCH(int, lumaSampling);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"photo.jpg"_s);
    QVERIFY(
        WriteFile(path, LibjpegBytes(HalvesPicture(6000, 4000), lumaSampling, Scans::Progressive)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(JpegWholePictureBytes(file) <= PictureDecodeLimit);

    const QImage shown = LoadPicture(path, QSize(121, 81));
    QCOMPARE(shown.size(), QSize(121, 81));
    QVERIFY(Near(shown.pixel(2, 40), Qt::red));
    QVERIFY(Near(shown.pixel(118, 40), Qt::blue));
}

QTEST_GUILESS_MAIN(TestPictureLoading)
#include "tst_picture_loading.moc"
