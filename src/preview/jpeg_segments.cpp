// The walk over a JPEG's segments up to its first scan.
#include "preview/jpeg_segments.h"

namespace vornel {

namespace {

constexpr unsigned char ScanMarker = 0xDA;
constexpr unsigned char EndMarker = 0xD9;

// The cast is needed because plain char may be signed, and 0xFF would then read as -1 and match no
// marker.
unsigned char At(QByteArrayView bytes, qsizetype index)
{
    return static_cast<unsigned char>(bytes[index]);
}

} // namespace

JpegWalkEnd WalkJpegSegments(QByteArrayView bytes,
                             const std::function<bool(const JpegSegment &)> &visit)
{
    if (bytes.size() < 2 || At(bytes, 0) != 0xFF || At(bytes, 1) != 0xD8)
        return JpegWalkEnd::NotJpeg;
    qsizetype at = 2;
    for (;;) {
        while (at < bytes.size() && At(bytes, at) != 0xFF)
            ++at; // not at a marker
        // A run of 0xFF may precede the marker code, so the walk stops on the first other byte.
        while (at < bytes.size() && At(bytes, at) == 0xFF)
            ++at; // fill bytes
        if (at >= bytes.size())
            return JpegWalkEnd::Cut;
        const unsigned char marker = At(bytes, at++);
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no segment follows
        if (marker == EndMarker)
            return JpegWalkEnd::Ended;
        if (at + 2 > bytes.size())
            return JpegWalkEnd::Cut;
        // The big-endian length counts its own two bytes: 00 10 gives 16, so a body of 14.
        const qsizetype length = (qsizetype(At(bytes, at)) << 8) | At(bytes, at + 1);
        // A length under 2 would make the body's size negative.
        if (length < 2 || at + length > bytes.size())
            return JpegWalkEnd::Cut;
        const JpegSegment segment{marker, bytes.sliced(at + 2, length - 2)};
        at += length;
        // Compressed data without a length follows the scan header, so the walk cannot step past
        // it.
        if (!visit(segment) || marker == ScanMarker)
            return JpegWalkEnd::Stopped;
    }
}

} // namespace vornel
