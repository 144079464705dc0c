// The preview's JPEG decoding through libjpeg, bounded in reading, scans and memory.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace vornel {

// The JPEG decoding of the preview, through libjpeg's own interface so that every step is
// bounded: the bytes read before the image data, the number of scans, the decoder's memory.

// The most scans a photo may have. Cameras write one; libjpeg's and mozjpeg's progressive
// encoders write 10 for a colour photo (6 for grey), Photoshop 3 to 5, and hand-tuned scripts
// stay far below this. A file with thousands of empty scans costs 10 ms or more a scan
// without changing one pixel.
inline constexpr int JpegScanLimit = 100;

// The most bytes read for the segments before the image data: a camera's Exif segment, colour
// profile and previews take well under a megabyte. A file of zeros after its start marker would
// otherwise be read to its end in search of a frame header.
inline constexpr qint64 JpegHeaderReach = 16 * 1024 * 1024;

// The most a preview may take to decode one picture: a 24-megapixel progressive photo stored
// without colour subsampling needs 144 MB.
inline constexpr qint64 PictureDecodeLimit = 160 * 1024 * 1024;

// What a JPEG's header says.
struct JpegHeader
{
    QSize size; // as stored
    // The TIFF structure of the first Exif segment (after "Exif\0\0"); empty when there is none.
    QByteArray exif;
};

// Why a JPEG gave no picture.
enum class JpegStop
{
    None,
    Fault,        // not a JPEG the decoder can read, or damaged before any pixel
    TooLarge,     // more memory than PictureDecodeLimit
    TooManyScans, // more than JpegScanLimit scans
    LongHeader,   // no image data within JpegHeaderReach bytes
    Cancelled,    // the caller no longer wanted it
};

struct JpegResult
{
    JpegStop stop = JpegStop::None;
    QString fault; // libjpeg's own words, for the log
    JpegHeader header;
    QImage image; // Format_RGB32, as stored (not turned)
};

// Where a decode reads from: an open file from its start, or bytes in memory.
struct JpegInput
{
    int fd = -1;
    QByteArrayView bytes;
};

// Reads only the header, within JpegHeaderReach bytes. `wanted`, when given, is asked at every
// read; once it is false the reading stops with Cancelled.
JpegResult ReadJpegHeader(JpegInput input, const std::function<bool()> *wanted = nullptr);

// Decodes the picture scaled to `storedSize` (its own size when empty): libjpeg scales in the
// DCT to the nearest eighth at or above that size, and an area average takes it the rest of
// the way. A damaged file gives what could be read. `wanted`, when given, is asked at every
// scan, row group and read; once it is false the decode stops with Cancelled.
JpegResult DecodeJpeg(JpegInput input, QSize storedSize, const std::function<bool()> *wanted);

} // namespace vornel
