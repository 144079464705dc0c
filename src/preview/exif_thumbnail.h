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

} // namespace vornel
