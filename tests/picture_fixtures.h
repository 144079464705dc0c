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

} // namespace vornel::test
