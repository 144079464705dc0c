// Working out from a JPEG's frame and first scan headers how much a decoder keeps for the
// whole picture, as libjpeg sizes its coefficient arrays.
#include "jpeg_whole_picture.h"

#include "preview/jpeg_decoder.h"
#include "preview/jpeg_segments.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace vornel {

namespace {

quint16 BigEndian16(const unsigned char *bytes)
{
    return quint16((bytes[0] << 8) | bytes[1]);
}

bool IsFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressiveFrame(unsigned char marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

qint64 DivideRoundingUp(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

struct FrameComponent
{
    int horizontal;
    int vertical;
};

// What the decoder keeps for the whole picture, computed as libjpeg sizes its coefficient
// arrays: each component's blocks, rounded up to whole sampling units.
qint64 CoefficientBytes(qint64 width, qint64 height, const QList<FrameComponent> &components)
{
    int maxH = 1;
    int maxV = 1;
    for (const FrameComponent &c : components) {
        maxH = qMax(maxH, c.horizontal);
        maxV = qMax(maxV, c.vertical);
    }
    qint64 blocks = 0;
    for (const FrameComponent &c : components) {
        const qint64 across = DivideRoundingUp(width * c.horizontal, qint64(maxH) * 8);
        const qint64 down = DivideRoundingUp(height * c.vertical, qint64(maxV) * 8);
        blocks += DivideRoundingUp(across, c.horizontal) * c.horizontal *
                  DivideRoundingUp(down, c.vertical) * c.vertical;
    }
    return blocks * 64 * 2;
}

// What the first scan's header says the decoder must hold, from the segments before it;
// nullopt while the bytes end before it.
std::optional<qint64> ScanHeaderBytes(QByteArrayView bytes)
{
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    QList<FrameComponent> components;
    qint64 result = 0;
    const JpegWalkEnd end = WalkJpegSegments(bytes, [&](const JpegSegment &segment) {
        const auto *data = reinterpret_cast<const unsigned char *>(segment.body.data());
        const qsizetype size = segment.body.size();
        if (IsFrameMarker(segment.marker)) {
            if (size < 6)
                return false;
            height = BigEndian16(data + 1);
            width = BigEndian16(data + 3);
            const int count = data[5];
            if (size < 6 + 3 * count)
                return false;
            progressive = IsProgressiveFrame(segment.marker);
            components.clear();
            for (int i = 0; i < count; ++i) {
                const unsigned char sampling = data[6 + 3 * i + 1];
                components.append({qMax(1, sampling >> 4), qMax(1, sampling & 0x0F)});
            }
        } else if (segment.marker == 0xDA) {
            if (components.isEmpty() || size == 0)
                return false;
            // A first scan that holds only some components means more scans, as does a
            // progressive frame.
            if (progressive || data[0] < components.size())
                result = CoefficientBytes(width, height, components);
        }
        return true;
    });
    if (end == JpegWalkEnd::Cut)
        return std::nullopt;
    return result;
}

} // namespace

qint64 JpegWholePictureBytes(QIODevice &device)
{
    const qint64 position = device.pos();
    QByteArray start;
    qint64 bytes = 0;
    // A chunk at a time, since the segments before the first scan are mostly short.
    while (start.size() < JpegHeaderReach) {
        const QByteArray chunk = device.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        start += chunk;
        if (const std::optional<qint64> found = ScanHeaderBytes(start)) {
            bytes = *found;
            break;
        }
    }
    device.seek(position);
    return bytes;
}

} // namespace vornel
