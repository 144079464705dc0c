// Finding a camera's thumbnail and the photo's orientation in the Exif segment.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vornel {

// How much of a file's start is read for its embedded thumbnail: cameras put the Exif segment
// first, and a segment is at most 64 KiB long.
inline constexpr qsizetype ExifThumbnailReach = 65536 + 4;

// The JPEG thumbnail that the Exif segment of a JPEG file carries (IFD1's
// JPEGInterchangeFormat and its length), from the first bytes of the file. Empty when there is
// none, or when any offset or length leads outside the segment. Nothing is decoded.
QByteArrayView ExifThumbnailBytes(QByteArrayView fileStart);

// The same, from the TIFF structure of an Exif segment (what follows "Exif\0\0").
QByteArrayView ExifThumbnailInTiff(QByteArrayView tiff);

// The orientation that IFD0 of the TIFF structure records (1 to 8), or 1 when it records none.
int ExifOrientation(QByteArrayView tiff);

} // namespace vornel
