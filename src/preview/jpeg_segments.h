// Walking a JPEG's segments up to its first scan.
#pragma once

#include <QByteArrayView>

#include <functional>

namespace vornel {

// One segment at the start of a JPEG: its marker and its body, without the length bytes.
struct JpegSegment
{
    unsigned char marker = 0;
    QByteArrayView body;
};

enum class JpegWalkEnd
{
    Stopped, // the visitor asked to stop, or the first scan's header was visited
    Ended,   // an end marker came before any scan
    Cut,     // the bytes ended inside or before a segment
    NotJpeg, // no start marker
};

// Walks the segments of the JPEG held in `bytes`, from its start marker up to and including
// the first scan's header, calling `visit` for each until it gives false. Bytes between
// segments that are no marker are skipped, as the decoder skips them; markers without a
// segment (restarts, TEM) are passed over. Never reads outside `bytes`.
JpegWalkEnd WalkJpegSegments(QByteArrayView bytes,
                             const std::function<bool(const JpegSegment &)> &visit);

} // namespace vornel
