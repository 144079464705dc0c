// Pictures for the preview's tests: made-up images, their JPEG bytes, and JPEGs with a false
// size, an orientation or a camera's thumbnail.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include "test_support.h"

namespace vornel::test {

// The JPEG with the frame size in its start-of-frame segment replaced.
inline QByteArray WithClaimedSize(QByteArray jpeg, quint16 width, quint16 height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

// A picture whose left half is red and right half blue, so a turn shows in its corners.
inline QImage HalvesPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// Red on top, noise below: the noise makes the compressed data long, so a cut file still
// holds the whole red band.
inline QImage BandAndNoisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           y < height / 4 ? qRgb(255, 0, 0) : random.generate() | 0xFF000000u);
    }
    return image;
}

inline QByteArray JpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

// Puts an EXIF block holding only the orientation tag right after the start-of-image marker.
inline QByteArray WithExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray exif;
    exif += QByteArray("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);       // big-endian TIFF header, IFD at offset 8
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, count 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xFF);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4); // no next IFD
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline void PutBigEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// Puts an Exif block as a camera writes it right after the start-of-image marker: IFD0 with
// the orientation, IFD1 pointing at the thumbnail's bytes, which follow. `ifd1` lets a test
// break the IFD1 entries: the offset and length of the thumbnail as written.
struct ExifThumbnailLayout
{
    qint64 offsetDelta = 0; // added to the true offset
    qint64 lengthDelta = 0; // added to the true length
    quint16 compression = 6;
    bool littleEndian = false;
};

inline QByteArray WithExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnail,
                                    quint16 orientation = 1, ExifThumbnailLayout layout = {})
{
    QByteArray tiff;
    auto put = [&tiff, &layout](quint32 value, int bytes) {
        if (!layout.littleEndian) {
            PutBigEndian(tiff, value, bytes);
            return;
        }
        for (int i = 0; i < bytes; ++i)
            tiff += char((value >> (8 * i)) & 0xFF);
    };
    auto entry = [&put](quint32 tag, quint32 type, quint32 value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        if (type == 3) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    };
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    const quint32 data = ifd1 + 2 + 3 * 12 + 4;
    tiff += layout.littleEndian ? QByteArray("II\x2a\0", 4) : QByteArray("MM\0\x2a", 4);
    put(8, 4);
    put(1, 2);
    entry(0x0112, 3, orientation);
    put(ifd1, 4);
    put(3, 2);
    entry(0x0103, 3, layout.compression);
    entry(0x0201, 4, quint32(qint64(data) + layout.offsetDelta));
    entry(0x0202, 4, quint32(thumbnail.size() + layout.lengthDelta));
    put(0, 4);
    tiff += thumbnail;
    QByteArray segment("\xFF\xE1", 2);
    PutBigEndian(segment, quint32(tiff.size() + 8), 2);
    segment += QByteArray("Exif\0\0", 6);
    segment += tiff;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline bool WriteJpeg(const QString &path, int width, int height)
{
    return WriteFile(path, JpegBytes(HalvesPicture(width, height)));
}

// Roughly the given colour, allowing for what the compression changes.
inline bool Near(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) < 60 && qAbs(qGreen(pixel) - expected.green()) < 60 &&
           qAbs(qBlue(pixel) - expected.blue()) < 60;
}

// Quarters of red, blue (top) and green, yellow (bottom), so every turn and mirror shows.
inline QImage QuartersPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::blue);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::green);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

inline QByteArray EncodedAs(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// A camera's thumbnail that is not its photo's likeness: all green, so a test sees which of the
// two a box shows. 160 x 107 is a 3:2 photo's.
inline QByteArray GreenThumbnail(QSize size = QSize(160, 107))
{
    return JpegBytes(Filled(size.width(), size.height(), Qt::green));
}

// A 64 x 64 JPEG of one scan whose frame header claims `claimed`: a few kilobytes that a
// decoder taking the header at its word would take gigabytes for.
inline QByteArray JpegClaiming(QSize claimed)
{
    return WithClaimedSize(JpegBytes(HalvesPicture(64, 64)), quint16(claimed.width()),
                           quint16(claimed.height()));
}

} // namespace vornel::test
