// What decoding a picture may cost: the memory a JPEG decoder holds for a picture sent in
// several scans is read from the header, and a picture that would take too much is refused
// before any decoding, while an ordinary large photo still loads.

#include "picture_fixtures.h"
#include "shared/picture_loading.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <jpeglib.h>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// The scan layout decides what a decoder has to keep. One interleaved scan can be decoded strip by
// strip, while the other two spread a pixel's data over several scans, so the coefficients of the
// whole picture are held until the last one.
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
    // libjpeg needs its calls in this order: the error manager before the compressor is created,
    // the size and colour space before jpeg_set_defaults, and the quality, sampling and scans
    // after it, because it fills in the fields they change. Nothing may be changed once
    // jpeg_start_compress has run.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.comp_info[0].h_samp_factor = lumaSampling;
    info.comp_info[0].v_samp_factor = lumaSampling;
    // `scan_info` keeps a pointer to this array and does not copy it, so the array has to live
    // until compression is finished.
    jpeg_scan_info perChannel[3];
    if (scans == Scans::Progressive) {
        jpeg_simple_progression(&info);
    } else if (scans == Scans::OnePerChannel) {
        // Each scan carries one component with coefficients 0 to 63 at full precision, which keeps
        // the file sequential and not progressive.
        for (int c = 0; c < info.num_components; ++c)
            perChannel[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
        info.scan_info = perChannel;
        info.num_scans = info.num_components;
    }
    jpeg_start_compress(&info, TRUE);
    QByteArray row(image.width() * info.input_components, '\0');
    for (int y = 0; y < image.height(); ++y) {
        // Pixels are read as QRgb, so the image must be in a 32-bit format.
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
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE *>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer, and its final address and size are set only by
    // jpeg_finish_compress. The bytes are copied here because the buffer belongs to the caller and
    // is freed next.
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    return bytes;
}

// A line of /proc/self/status in KiB.
long StatusKib(const char *field)
{
    // `field` must include the colon, since the number is taken from what follows it: "VmRSS:
    // 1234 kB" gives 1234. An unreadable file or an absent field gives -1, which the caller
    // rejects by asking for values above 0.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the peak resident size afresh from what is resident now.
bool ResetPeakResident()
{
    // Writing 5 here makes the kernel set VmHWM back to the current resident size. Without it, the
    // peak of an earlier test would hide the growth of the load being measured.
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A DCT block has 64 coefficients, and libjpeg holds each in two bytes.
constexpr qint64 BlockBytes = 64 * 2;

} // namespace

class TestPictureLimits : public QObject
{
    Q_OBJECT

private slots:
    void wholePictureBytes_data();
    void wholePictureBytes();
    void wholePictureBytesKeepsThePosition();
    void claimsBeyondTheLimitAreRefused_data();
    void claimsBeyondTheLimitAreRefused();
    void largeProgressivePhotoLoads_data();
    void largeProgressivePhotoLoads();
};

// The expected value is the number of coefficient blocks times BlockBytes, or 0 when the decoder
// need not hold the whole picture. Most rows take a small real JPEG and change only the size its
// header claims, so huge pictures are covered without encoding them.
void TestPictureLimits::wholePictureBytes_data()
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
    // Luma takes 750 x 500 blocks and each chroma component 375 x 250, together 562500 blocks of
    // 128 bytes.
    QTest::newRow("progressive 4:2:0 claiming 6000 x 4000")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Progressive), 6000, 4000)
        << qint64(72000000);
    // This comes to 5.4 billion bytes, more than 32 bits can hold, so the sum has to be carried in
    // 64 bits.
    QTest::newRow("progressive 4:4:4 claiming 30000 x 30000")
        << WithClaimedSize(LibjpegBytes(small, 1, Scans::Progressive), 30000, 30000)
        << qint64(3) * 3750 * 3750 * BlockBytes;
    QTest::newRow("progressive after an EXIF block")
        << WithExifOrientation(LibjpegBytes(small, 1, Scans::Progressive), 6)
        << 3 * 48 * BlockBytes;
    // Input that is not a JPEG, is empty or ends too early gives 0 and raises nothing.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << qint64(0);
    QTest::newRow("nothing") << QByteArray() << qint64(0);
    QTest::newRow("cut before the first scan")
        << LibjpegBytes(small, 1, Scans::Progressive).left(200) << qint64(0);
}

void TestPictureLimits::wholePictureBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(JpegWholePictureBytes(buffer), expected);
}

// The count is read from the device itself, so the position has to be put back for whoever decodes
// from it next. A 16 x 16 picture has four blocks in each of three components.
void TestPictureLimits::wholePictureBytesKeepsThePosition()
{
    QByteArray bytes = LibjpegBytes(HalvesPicture(16, 16), 1, Scans::Progressive);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(0));
    QCOMPARE(JpegWholePictureBytes(buffer), 3 * 4 * BlockBytes);
    QCOMPARE(buffer.pos(), qint64(0));
}

// The smallest of these claims, 30000 x 30000 at 4:2:0, needs 21093750 blocks, about 2.7 GB of
// coefficients; the largest needs about 25 GB.
void TestPictureLimits::claimsBeyondTheLimitAreRefused_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("lumaSampling");
    QTest::newRow("30000 x 30000 at 4:2:0") << 30000 << 2;
    QTest::newRow("30000 x 30000 at 4:4:4") << 30000 << 1;
    QTest::newRow("40000 x 40000 at 4:2:0") << 40000 << 2;
    QTest::newRow("65000 x 65000 at 4:4:4") << 65000 << 1;
}

void TestPictureLimits::claimsBeyondTheLimitAreRefused()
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
    // The current size is taken after the reset, so that it and the later peak start from the same
    // level.
    const long before = StatusKib("VmRSS:");
    // Stays 0 if LoadPicture returns normally, and the comparison below then reports it.
    int number = 0;
    try {
        LoadPicture(path, QSize(121, 105));
    } catch (const PlatformError &e) {
        number = e.number();
    }
    const long peak = StatusKib("VmHWM:");
    QCOMPARE(number, ErrorNumber::InvalidPicture);
    QVERIFY(before > 0 && peak > 0);
    // Both values are in KiB, so the load may add less than 256 MiB.
    QVERIFY2(peak - before < 256 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
}

// At 4:4:4 the coefficients take 144000000 bytes, twice as much as at 4:2:0, and both have to stay
// within PictureDecodeLimit.
void TestPictureLimits::largeProgressivePhotoLoads_data()
{
    QTest::addColumn<int>("lumaSampling");
    QTest::newRow("24 megapixels at 4:2:0") << 2;
    QTest::newRow("24 megapixels at 4:4:4") << 1;
}

void TestPictureLimits::largeProgressivePhotoLoads()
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
    // The samples lie near the left and right edges, away from the middle where scaling blends the
    // two colours.
    QVERIFY(Near(shown.pixel(2, 40), Qt::red));
    QVERIFY(Near(shown.pixel(118, 40), Qt::blue));
}

// The application object is created before the test and outlives it. qExec returns nonzero when a
// test fails, and that becomes the exit code.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPictureLimits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picture_limits.moc"
