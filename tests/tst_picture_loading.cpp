// Tests of reading pictures for the preview: orientation, decode sizes, cut and hostile files,
// the Exif thumbnail and when it stands in.

#include "jpeg_whole_picture.h"
#include "libjpeg_writer.h"
#include "picture_fixtures.h"
#include "preview/area_average.h"
#include "preview/cmyk_conversion.h"
#include "preview/exif_thumbnail.h"
#include "preview/picture_loading.h"
#include "preview/thumbnail_stand_in.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the highest resident size the process has reached so far, which Linux reports in KiB.
// The figure never falls, so the difference of two calls shows growth beyond every earlier peak
// and not what is in use at the moment.
long PeakResidentKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A JPEG block has 8 x 8 = 64 coefficients, and libjpeg keeps each in two bytes. The qint64 type
// carries over into the products below, which have to match the qint64 column they are put in.
constexpr qint64 BlockBytes = 64 * 2;

// Rows of `width` pixels, each red v, no green, blue 255 - v, from the values top to bottom.
QImage RedBlueRows(int width, const QList<int> &values)
{
    // The number of values must be a multiple of the width: the height is a whole-number division,
    // and values left over would be set below the last row. Blue runs against red, so swapped
    // channels would show up in a comparison.
    QImage image(width, int(values.size() / width), QImage::Format_RGB32);
    for (int i = 0; i < values.size(); ++i)
        image.setPixel(i % width, i / width, qRgb(values[i], 0, 255 - values[i]));
    return image;
}

} // namespace

// Writes made-up JPEG files, both sound and damaged, and reads them back through the header, the
// full or reduced decode, and the embedded thumbnail. The fixtures build the bytes, a slot stores
// them in a temporary folder, and the loaded picture is judged by its size and a few pixels, or by
// the error raised. Memory use is measured as well, since a small file can claim a huge picture.
// The last slots test the averaging and the colour conversion directly on pixel rows, without any
// file.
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
    void exifThumbnailBytes_data();
    void exifThumbnailBytes();
    void thumbnailCanStandIn_data();
    void thumbnailCanStandIn();
    void standInTurnsAsThePhoto_data();
    void standInTurnsAsThePhoto();
    void standInRefused_data();
    void standInRefused();
    void decodeThatMayGiveUpEqualsPlainDecode();
    void areaAverage_data();
    void areaAverage();
    void cmykToRgb_data();
    void cmykToRgb();

private:
    // Shared by the slots and removed with the test object. Some file names are used again from
    // row to row and by more than one slot, so a slot has to write its file before reading it.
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
    // Turning clockwise brings the stored left edge to the top, so red ends up in the first row
    // and 40 x 20 becomes 20 x 40. Turning the other way, as in the next row, puts the blue right
    // edge on top.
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
    // Value 0 stands for a file without any orientation entry, which must be read as upright.
    if (orientation != 0)
        bytes = WithExifOrientation(bytes, quint16(orientation));
    const QString path = m_dir.filePath(u"turned.jpg"_s);
    QVERIFY(WriteFile(path, bytes));

    const PictureHeader header = ReadPictureHeader(path);
    // The stored size stays 40 x 20 for every row; the orientation affects just the natural size.
    QCOMPARE(header.storedSize, QSize(40, 20));
    QCOMPARE(header.naturalSize, natural);

    // Asked for half the upright size, it must come back upright at exactly that size.
    const QSize half = natural / 2;
    const QImage image = LoadPicture(path, half);
    QCOMPARE(image.size(), half);
    // The samples lie one pixel inside the corners, and the comparison is approximate because JPEG
    // compression shifts colours slightly.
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
    // 121 x 81 is not exactly the 3:2 shape of the photo. The size asked for must be met to the
    // pixel all the same, without the decoder adjusting it to keep the proportions.
    QCOMPARE(image.size(), QSize(121, 81));
    QVERIFY(Near(image.pixel(2, 40), Qt::red));
    QVERIFY(Near(image.pixel(118, 40), Qt::blue));
}

void TestPictureLoading::truncatedJpegShowsWhatCanBeRead()
{
    const QByteArray whole = JpegBytes(BandAndNoisePicture(200, 100));
    // Makes sure the file is large enough for a cut at 60 percent to fall into the picture data
    // and not into the header.
    QVERIFY(whole.size() > 10000);
    const QString path = m_dir.filePath(u"cut.jpg"_s);
    QVERIFY(WriteFile(path, whole.left(whole.size() * 6 / 10)));

    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(200, 100));
    const QImage image = LoadPicture(path);
    // The picture keeps its full size although the rows at the end are lost. The pixels checked
    // lie at rows 5 and 20 of 100, within the part that could still be read.
    QCOMPARE(image.size(), QSize(200, 100));
    QVERIFY(Near(image.pixel(10, 5), Qt::red));
    QVERIFY(Near(image.pixel(190, 20), Qt::red));
}

void TestPictureLoading::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty name: nothing is written
    QTest::addColumn<ErrorNumber>("number");
    const QByteArray jpeg = JpegBytes(HalvesPicture(40, 20));
    QTest::newRow("missing") << u"gone.jpg"_s << QByteArray() << ErrorNumber::FileNotFound;
    QTest::newRow("text named .jpg")
        << u"notes.jpg"_s << QByteArray("just some words\n") << ErrorNumber::InvalidPicture;
    // QByteArray("") is empty but not null, so this file is written with no bytes in it. The
    // default QByteArray() of the first row is null and leaves the file missing.
    QTest::newRow("empty file") << u"empty.jpg"_s << QByteArray("") << ErrorNumber::InvalidPicture;
    QTest::newRow("cut inside the header")
        << u"stub.jpg"_s << jpeg.left(40) << ErrorNumber::InvalidPicture;
    // The reason names the file as it is, whatever placeholders its name seems to hold.
    QTest::newRow("cut inside the header, percent signs in the name")
        << u"stub %1 %2.jpg"_s << jpeg.left(40) << ErrorNumber::InvalidPicture;
    QTest::newRow("text named .jpg, percent signs in the name")
        << u"notes %2%1.jpg"_s << QByteArray("just some words\n") << ErrorNumber::InvalidPicture;
    // A folder exists under that path but is no file to open, so it counts as not found and not as
    // an invalid picture.
    QTest::newRow("folder named .jpg")
        << u"folder.jpg"_s << QByteArray() << ErrorNumber::FileNotFound;
}

void TestPictureLoading::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(ErrorNumber, number);
    const QString path = m_dir.filePath(name);
    if (name == u"folder.jpg")
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (!bytes.isNull())
        QVERIFY(WriteFile(path, bytes));

    // Both ways into the file, reading the header and loading the picture, must fail with the same
    // number and name the path in their reason.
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
    // A folder of its own removes the file as soon as this test ends.
    const QString path = dir.filePath(u"bomb.jpg"_s);
    const QByteArray bomb = JpegClaiming(QSize(65000, 65000));
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(path, bomb));

    // Reading the header must succeed whatever size it claims, since no pixels are decoded for it.
    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(65000, 65000));
    const long before = PeakResidentKib();
    // Two outcomes are accepted: a picture no larger than asked for, or a refusal as an invalid
    // picture. Another error number fails the test.
    try {
        const QImage shown = LoadPicture(path, QSize(120, 105));
        QVERIFY(shown.width() <= 120 && shown.height() <= 105);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::InvalidPicture);
    }
    try {
        const QImage natural = LoadPicture(path);
        // At natural size no picture can be accepted, so what remains is a null image or the error
        // caught below.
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
    // A baseline file with a single scan can be decoded a few rows at a time, so no memory for the
    // whole picture is needed, however large the claim.
    QTest::newRow("baseline claiming 65000 x 65000")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Baseline), 65000, 65000) << qint64(0);
    // 4:2:0: 8 x 6 luma blocks, 4 x 3 for each chroma component.
    QTest::newRow("progressive 4:2:0")
        << LibjpegBytes(small, 2, Scans::Progressive) << (48 + 12 + 12) * BlockBytes;
    QTest::newRow("progressive 4:4:4")
        << LibjpegBytes(small, 1, Scans::Progressive) << 3 * 48 * BlockBytes;
    QTest::newRow("progressive gray")
        << LibjpegBytes(small, 1, Scans::Progressive, true) << 48 * BlockBytes;
    // Not progressive, yet the components arrive one after the other. The coefficients have to be
    // kept until the last scan, so the cost is that of the progressive 4:4:4 row.
    QTest::newRow("one scan per component")
        << LibjpegBytes(small, 1, Scans::OnePerChannel) << 3 * 48 * BlockBytes;
    // 17 x 9 at 4:2:0: luma 3 x 2 blocks rounded up to whole 2 x 2 units, chroma 2 x 1 each.
    QTest::newRow("progressive claiming 17 x 9")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Progressive), 17, 9)
        << (4 * 2 + 2 + 2) * BlockBytes;
    // Luma takes 750 x 500 = 375000 blocks and each chroma component 375 x 250 = 93750. That is
    // 562500 blocks of 128 bytes, or 72000000.
    QTest::newRow("progressive 4:2:0 claiming 6000 x 4000")
        << WithClaimedSize(LibjpegBytes(small, 2, Scans::Progressive), 6000, 4000)
        << qint64(72000000);
    // This comes to 5400000000 bytes, more than 32 bits can hold, so the count must be made in 64
    // bits.
    QTest::newRow("progressive 4:4:4 claiming 30000 x 30000")
        << WithClaimedSize(LibjpegBytes(small, 1, Scans::Progressive), 30000, 30000)
        << qint64(3) * 3750 * 3750 * BlockBytes;
    // The frame header now comes after the Exif segment, which has to be skipped by its length
    // without changing the result.
    QTest::newRow("progressive after an EXIF block")
        << WithExifOrientation(LibjpegBytes(small, 1, Scans::Progressive), 6)
        << 3 * 48 * BlockBytes;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << qint64(0);
    QTest::newRow("nothing") << QByteArray() << qint64(0);
    // Without a scan to look at, the count is 0, the same answer as for data that is no JPEG.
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
    // The caller can hand the same device on to a decoder, which has to start at the first byte
    // again.
    QCOMPARE(buffer.pos(), qint64(0));
}

void TestPictureLoading::claimsBeyondTheLimitAreRefused_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("lumaSampling");
    // The coefficients would need 3750 * 3750 * 1.5 * 128 bytes, 2.7 billion, and this is the
    // smallest claim of the four. The last row would need more than 25 billion.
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
    const QByteArray bomb = ProgressiveJpegClaiming(QSize(side, side), lumaSampling);
    QVERIFY(WriteFile(path, bomb));
    // The header alone is cheap to read and says what the file claims.
    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(side, side));

    // The header check above still runs where the peak cannot be reset; just the load and its
    // measurement are skipped.
    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    // After the reset the peak starts again from the memory in use now, so VmRSS is the level to
    // compare the later VmHWM with.
    const long before = StatusKib("VmRSS:");
    ErrorNumber number{};
    try {
        LoadPicture(path, QSize(121, 105));
    } catch (const PlatformError &e) {
        number = e.number();
    }
    // The peak is read straight after the load, before the comparisons below can allocate anything
    // themselves.
    const long peak = StatusKib("VmHWM:");
    QCOMPARE(number, ErrorNumber::InvalidPicture);
    QVERIFY(before > 0 && peak > 0);
    // The bound is 256 MiB, about a tenth of the smallest claim, so the refusal must come before
    // the coefficients are allocated and filled.
    QVERIFY2(peak - before < 256 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
}

// The counterpart of the refused claims: photos of a common size have to stay within the limit.
// They need 72000000 bytes at 4:2:0 and 144000000 at 4:4:4.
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

void TestPictureLoading::exifThumbnailBytes_data()
{
    const QByteArray photo = JpegBytes(HalvesPicture(60, 40));
    const QByteArray thumbnail = GreenThumbnail(QSize(30, 20));
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("found");
    QTest::newRow("big-endian Exif") << WithExifThumbnail(photo, thumbnail) << true;
    ExifThumbnailLayout little;
    little.littleEndian = true;
    QTest::newRow("little-endian Exif") << WithExifThumbnail(photo, thumbnail, 1, little) << true;
    // The first 20 bytes are the two-byte start marker and an 18-byte JFIF segment. mid(2) drops
    // the second start marker, so the Exif segment follows directly.
    QTest::newRow("after a JFIF segment")
        << photo.left(20) + WithExifThumbnail(photo, thumbnail).mid(2) << true;
    QTest::newRow("no Exif segment") << photo << false;
    QTest::newRow("orientation only") << WithExifOrientation(photo, 6) << false;
    ExifThumbnailLayout past;
    past.lengthDelta = 1;
    QTest::newRow("length one past the segment")
        << WithExifThumbnail(photo, thumbnail, 1, past) << false;
    ExifThumbnailLayout huge;
    huge.offsetDelta = 0xFFFFFF00;
    QTest::newRow("offset far outside") << WithExifThumbnail(photo, thumbnail, 1, huge) << false;
    // Added to the thumbnail's own size this gives a length of 0xFFFFFFFF. Offset plus length in
    // 32 bits would wrap around to one less than the offset and seem to lie inside the segment.
    ExifThumbnailLayout wrapping;
    wrapping.lengthDelta = 0xFFFFFFFF - thumbnail.size();
    QTest::newRow("length that wraps around")
        << WithExifThumbnail(photo, thumbnail, 1, wrapping) << false;
    // One byte later and one byte shorter leaves the end where it was. The range is therefore
    // valid, and what gives the entry away is that its first bytes are not the JPEG start marker.
    ExifThumbnailLayout shifted;
    shifted.offsetDelta = 1;
    shifted.lengthDelta = -1;
    QTest::newRow("offset not at a JPEG start")
        << WithExifThumbnail(photo, thumbnail, 1, shifted) << false;
    ExifThumbnailLayout raw;
    raw.compression = 1;
    QTest::newRow("uncompressed thumbnail") << WithExifThumbnail(photo, thumbnail, 1, raw) << false;
    const QByteArray whole = WithExifThumbnail(photo, thumbnail);
    QTest::newRow("file cut inside the segment") << whole.left(whole.size() / 4) << false;
    QTest::newRow("not a JPEG") << QByteArray("GIF89a") + whole.mid(2) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPictureLoading::exifThumbnailBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, found);
    // Builds the thumbnail again with the size used for the rows. The comparison byte by byte
    // relies on the fixture giving the same bytes both times.
    const QByteArray thumbnail = GreenThumbnail(QSize(30, 20));
    // The view owns no bytes, so the array it looks into has to stay alive and unchanged until the
    // comparison is done.
    const QByteArrayView bytes = ExifThumbnailBytes(file);
    QCOMPARE(!bytes.isEmpty(), found);
    if (found)
        QCOMPARE(bytes.toByteArray(), thumbnail);
    // The opened file finds the same in what its header read.
    const QString path = m_dir.filePath(u"exif.jpg"_s);
    QVERIFY(WriteFile(path, file));
    try {
        QCOMPARE(PictureFile(path).hasThumbnail(), found);
    } catch (const PlatformError &) {
        QVERIFY(!found); // refused as no picture: only rows without a thumbnail are
    }
}

void TestPictureLoading::thumbnailCanStandIn_data()
{
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("canStandIn");
    // At a width of 160 the photo's shape calls for 160 * 4000 / 6000 = 106.67 rows, so 107 is
    // right within rounding. The row with 108 further down is refused.
    QTest::newRow("3:2 photo, 3:2 thumbnail")
        << QSize(160, 107) << QSize(6000, 4000) << QSize(121, 81) << true;
    QTest::newRow("4:3 photo, 4:3 thumbnail")
        << QSize(160, 120) << QSize(12000, 9000) << QSize(121, 91) << true;
    QTest::newRow("exactly the pixels shown")
        << QSize(121, 81) << QSize(6000, 4000) << QSize(121, 81) << true;
    QTest::newRow("letterboxed: 4:3 thumbnail of a 3:2 photo")
        << QSize(160, 120) << QSize(6000, 4000) << QSize(121, 81) << false;
    QTest::newRow("cropped: 16:9 thumbnail of a 4:3 photo")
        << QSize(160, 90) << QSize(4000, 3000) << QSize(121, 91) << false;
    QTest::newRow("one pixel off beyond rounding")
        << QSize(160, 108) << QSize(6000, 4000) << QSize(121, 81) << false;
    QTest::newRow("too narrow") << QSize(120, 80) << QSize(6000, 4000) << QSize(121, 81) << false;
    QTest::newRow("too low") << QSize(160, 80) << QSize(160, 80) << QSize(121, 81) << false;
    QTest::newRow("tiny thumbnail") << QSize(3, 2) << QSize(6000, 4000) << QSize(121, 81) << false;
    QTest::newRow("upright photo, upright thumbnail")
        << QSize(107, 160) << QSize(4000, 6000) << QSize(70, 105) << true;
    QTest::newRow("upright photo, thumbnail not turned")
        << QSize(160, 107) << QSize(4000, 6000) << QSize(70, 105) << false;
    QTest::newRow("no thumbnail size") << QSize() << QSize(6000, 4000) << QSize(121, 81) << false;
    QTest::newRow("largest thumbnail decoded")
        << QSize(1024, 683) << QSize(6000, 4000) << QSize(121, 81) << true;
    // The shape is right and there are more than enough pixels, so the refusal rests on the
    // claimed size alone.
    QTest::newRow("claim beyond any thumbnail")
        << QSize(60000, 40000) << QSize(6000, 4000) << QSize(121, 81) << false;
}

void TestPictureLoading::thumbnailCanStandIn()
{
    QFETCH(QSize, thumbnail);
    QFETCH(QSize, natural);
    QFETCH(QSize, shown);
    QFETCH(bool, canStandIn);
    QCOMPARE(ThumbnailCanStandIn(thumbnail, natural, shown), canStandIn);
}

void TestPictureLoading::standInTurnsAsThePhoto_data()
{
    QTest::addColumn<int>("orientation");
    // All eight Exif orientations are run, including the mirrored ones that the orientation test
    // above leaves out.
    for (const int orientation : {1, 2, 3, 4, 5, 6, 7, 8})
        QTest::newRow(qPrintable(u"orientation %1"_s.arg(orientation))) << orientation;
}

void TestPictureLoading::standInTurnsAsThePhoto()
{
    QFETCH(int, orientation);
    const QString path = m_dir.filePath(u"turned-with-thumbnail.jpg"_s);
    QVERIFY(WriteFile(path, WithExifThumbnail(JpegBytes(QuartersPicture(600, 400)),
                                              JpegBytes(QuartersPicture(150, 100)),
                                              quint16(orientation))));
    const PictureHeader header = ReadPictureHeader(path);
    // Gives 60 x 40 for the orientations that keep the sides and 40 x 60 for 5 to 8, which swap
    // them.
    const QSize shown = header.naturalSize / 10;
    const QImage standIn = LoadStandInThumbnail(path, header, shown);
    const QImage own = LoadPicture(path, shown);
    QCOMPARE(standIn.size(), shown);
    QCOMPARE(own.size(), shown);
    // All four corners are compared, because two can agree by chance: a picture that is red on the
    // left and blue on the right looks the same when flipped top to bottom. The samples lie three
    // pixels inside, away from the blurred edges.
    for (const QPoint corner :
         {QPoint(3, 3), QPoint(shown.width() - 4, 3), QPoint(3, shown.height() - 4),
          QPoint(shown.width() - 4, shown.height() - 4)}) {
        QVERIFY2(Near(standIn.pixel(corner), QColor(own.pixel(corner))),
                 qPrintable(u"corner %1,%2"_s.arg(corner.x()).arg(corner.y())));
    }
}

void TestPictureLoading::standInRefused_data()
{
    const QByteArray photo = JpegBytes(HalvesPicture(600, 400));
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("letterboxed") << WithExifThumbnail(photo, GreenThumbnail(QSize(160, 120)))
                                 << QSize(121, 81);
    QTest::newRow("cropped") << WithExifThumbnail(photo, GreenThumbnail(QSize(160, 90)))
                             << QSize(121, 81);
    QTest::newRow("too small") << WithExifThumbnail(photo, GreenThumbnail(QSize(90, 60)))
                               << QSize(121, 81);
    QTest::newRow("thumbnail cut short")
        << WithExifThumbnail(photo, GreenThumbnail().left(200)) << QSize(121, 81);
    // The data begins with the JPEG start marker, so looking at the first two bytes is not enough
    // to refuse it; the attempt to read it has to fail quietly.
    QTest::newRow("thumbnail not a picture")
        << WithExifThumbnail(photo, QByteArray("\xFF\xD8 this is not a JPEG at all"))
        << QSize(121, 81);
    QTest::newRow("no thumbnail") << photo << QSize(121, 81);
    // The claim keeps the photo's 3:2 shape, so it must be refused for its size.
    QTest::newRow("thumbnail claiming 60000 x 40000 pixels")
        << WithExifThumbnail(photo, WithClaimedSize(GreenThumbnail(QSize(150, 100)), 60000, 40000))
        << QSize(121, 81);
}

void TestPictureLoading::standInRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, shown);
    const QString path = m_dir.filePath(u"refused.jpg"_s);
    QVERIFY(WriteFile(path, file));
    // Refusing gives a null image. An exception would fail the test, since the photo itself is
    // fine and can still be shown.
    QVERIFY(LoadStandInThumbnail(path, ReadPictureHeader(path), shown).isNull());
}

void TestPictureLoading::decodeThatMayGiveUpEqualsPlainDecode()
{
    const QString path = m_dir.filePath(u"photo.jpg"_s);
    QVERIFY(WriteFile(
        path, WithExifThumbnail(JpegBytes(BandAndNoisePicture(900, 600)), GreenThumbnail(), 6)));
    // An empty size asks for the natural size, here 600 x 900 after the turn by orientation 6. The
    // other two are reduced sizes in upright form.
    for (const QSize size : {QSize(), QSize(81, 121), QSize(400, 600)}) {
        const QImage plain = LoadPicture(path, size);
        // The callback answers true each time it is asked, so the decode runs to its end and must
        // give the same pixels as the one without a callback.
        const QImage wanted = LoadPicture(path, size, [] { return true; });
        // Two null images would compare equal, so a load that failed both ways has to be ruled out
        // first.
        QVERIFY(!plain.isNull());
        QCOMPARE(wanted, plain);
    }
}

void TestPictureLoading::areaAverage_data()
{
    QTest::addColumn<QImage>("decoded");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QList<QRgb>>("expected"); // row by row
    // Columns 0 and 1 and rows 0 and 1 fall on the first target pixel, the last of each on the
    // second.
    QTest::newRow("3 x 3 into 2 x 2")
        << RedBlueRows(3, {10, 20, 30, 40, 50, 60, 70, 80, 90}) << QSize(2, 2)
        << QList<QRgb>{qRgb(30, 0, 225), qRgb(45, 0, 210), qRgb(75, 0, 180), qRgb(90, 0, 165)};
    // Red is 10.5 and becomes 11, blue is 244.5 and becomes 245. Each channel is rounded for
    // itself, so the two no longer add up to 255.
    QTest::newRow("a half rounds up")
        << RedBlueRows(2, {10, 11}) << QSize(1, 1) << QList<QRgb>{qRgb(11, 0, 245)};
    QTest::newRow("4 rows into 2") << RedBlueRows(1, {0, 255, 100, 101}) << QSize(1, 2)
                                   << QList<QRgb>{qRgb(128, 0, 128), qRgb(101, 0, 155)};
    QTest::newRow("same size") << RedBlueRows(2, {1, 2, 3, 4}) << QSize(2, 2)
                               << QList<QRgb>{qRgb(1, 0, 254), qRgb(2, 0, 253), qRgb(3, 0, 252),
                                              qRgb(4, 0, 251)};
}

void TestPictureLoading::areaAverage()
{
    QFETCH(QImage, decoded);
    QFETCH(QSize, target);
    QFETCH(QList<QRgb>, expected);
    QImage image(target, QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels. Filling it makes a target pixel that
    // was never written show up as black in each run.
    image.fill(Qt::black);
    AreaAverage average(decoded.size(), image);
    // Rows go in from top to bottom, each one once, and flush follows the last of them before the
    // result is read.
    for (int y = 0; y < decoded.height(); ++y)
        average.add(decoded.constScanLine(y));
    average.flush();
    QList<QRgb> got;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x)
            got.append(image.pixel(x, y));
    }
    QCOMPARE(got, expected);
}

void TestPictureLoading::cmykToRgb_data()
{
    QTest::addColumn<QByteArray>("cmyk"); // four bytes a pixel
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QList<QRgb>>("expected");
    // The length is given because the data holds zero bytes; without it QByteArray would stop at
    // the first one.
    QTest::newRow("plain red") << QByteArray("\x00\xff\xff\x00", 4) << false
                               << QList<QRgb>{qRgb(255, 0, 0)};
    QTest::newRow("plain black ink")
        << QByteArray("\x00\x00\x00\xff", 4) << false << QList<QRgb>{qRgb(0, 0, 0)};
    QTest::newRow("plain paper") << QByteArray("\x00\x00\x00\x00", 4) << false
                                 << QList<QRgb>{qRgb(255, 255, 255)};
    QTest::newRow("plain red, then green")
        << QByteArray("\x00\xff\xff\x00\xff\x00\xff\x00", 8) << false
        << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0)};
    QTest::newRow("Adobe's inverted red")
        << QByteArray("\xff\x00\x00\xff", 4) << true << QList<QRgb>{qRgb(255, 0, 0)};
    // In the inverted form 0xff means no ink. A black value of 0x80 lets 128 of 255 through, which
    // gives a gray of 128.
    QTest::newRow("Adobe's inverted half black")
        << QByteArray("\xff\xff\xff\x80", 4) << true << QList<QRgb>{qRgb(128, 128, 128)};
}

void TestPictureLoading::cmykToRgb()
{
    QFETCH(QByteArray, cmyk);
    QFETCH(bool, inverted);
    QFETCH(QList<QRgb>, expected);
    // The conversion works in place, four bytes of ink becoming one QRgb of the same size. data()
    // detaches the array first, so the row's stored bytes stay as they were.
    CmykToRgb(reinterpret_cast<uchar *>(cmyk.data()), int(cmyk.size() / 4), inverted);
    QList<QRgb> got;
    for (qsizetype i = 0; i < cmyk.size(); i += 4)
        got.append(qFromUnaligned<QRgb>(cmyk.constData() + i));
    QCOMPARE(got, expected);
}

// Needs no display: QImage works without a GUI application object.
QTEST_GUILESS_MAIN(TestPictureLoading)
#include "tst_picture_loading.moc"
