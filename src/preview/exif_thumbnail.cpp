// The Exif segment's TIFF structure: where the camera's thumbnail lies and the photo's
// orientation, read without ever leaving the segment.
#include "preview/exif_thumbnail.h"

#include "preview/jpeg_segments.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vornel {

namespace {

// Reads the TIFF structure inside the Exif segment, in its own byte order, never past its end.
class TiffReader
{
public:
    TiffReader(QByteArrayView tiff, bool bigEndian) : m_tiff(tiff), m_bigEndian(bigEndian) {}

    // Positions are 64-bit, so an offset built from 32-bit file values cannot wrap round and pass
    // the bounds check. A read that would cross the end gives nullopt.
    std::optional<std::uint32_t> u16(std::uint64_t at) const
    {
        if (at + 2 > std::uint64_t(m_tiff.size()))
            return std::nullopt;
        const auto a = byte(at);
        const auto b = byte(at + 1);
        return m_bigEndian ? (a << 8 | b) : (b << 8 | a);
    }

    std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        // The two halves swap places with the byte order: for little-endian 08 00 00 00 the high
        // half comes from at + 2 (0) and the low from at (8), giving 8. Each half is
        // bounds-checked by u16().
        const auto high = u16(m_bigEndian ? at : at + 2);
        const auto low = u16(m_bigEndian ? at + 2 : at);
        if (!high || !low)
            return std::nullopt;
        return *high << 16 | *low;
    }

    std::uint64_t size() const { return std::uint64_t(m_tiff.size()); }

private:
    std::uint32_t byte(std::uint64_t at) const
    {
        // Going through unsigned char keeps bytes from 0x80 up from sign-extending into the higher
        // bits.
        return static_cast<unsigned char>(m_tiff[qsizetype(at)]);
    }

    // Not owned: the bytes must outlive the reader.
    QByteArrayView m_tiff;
    bool m_bigEndian;
};

constexpr std::uint32_t OrientationTag = 0x0112;
constexpr std::uint32_t CompressionTag = 0x0103;
constexpr std::uint32_t ThumbnailOffsetTag = 0x0201;
constexpr std::uint32_t ThumbnailLengthTag = 0x0202;
constexpr std::uint32_t JpegCompression = 6;
constexpr std::uint32_t ShortType = 3;
constexpr std::uint32_t LongType = 4;

// An entry's single SHORT or LONG value.
std::optional<std::uint32_t> EntryValue(const TiffReader &tiff, std::uint64_t entry)
{
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value at 8.
    const auto type = tiff.u16(entry + 2);
    const auto count = tiff.u32(entry + 4);
    if (!type || !count || *count != 1)
        return std::nullopt;
    // A SHORT fills only the first two bytes of the value field; read as a LONG, a big-endian 6
    // would come out as 0x00060000.
    if (*type == ShortType)
        return tiff.u16(entry + 8);
    if (*type == LongType)
        return tiff.u32(entry + 8);
    return std::nullopt;
}

// The reader of a TIFF structure and where its IFD0 starts, when its header is sound.
std::optional<std::pair<TiffReader, std::uint32_t>> OpenTiff(QByteArrayView bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    bool bigEndian;
    if (bytes.startsWith("MM"))
        bigEndian = true;
    else if (bytes.startsWith("II"))
        bigEndian = false;
    else
        return std::nullopt;
    const TiffReader tiff(bytes, bigEndian);
    if (tiff.u16(2) != 42u)
        return std::nullopt;
    // Only the offset is read here; whether it lies inside the structure shows at the first read
    // through it.
    const auto ifd0 = tiff.u32(4);
    if (!ifd0)
        return std::nullopt;
    return std::pair(tiff, *ifd0);
}

} // namespace

QByteArrayView ExifThumbnailInTiff(QByteArrayView bytes)
{
    const auto opened = OpenTiff(bytes);
    if (!opened)
        return {};
    const TiffReader &tiff = opened->first;
    const std::optional<std::uint32_t> ifd0 = opened->second;
    const auto ifd0Count = tiff.u16(*ifd0);
    if (!ifd0Count)
        return {};
    // The link to the next IFD follows the entries: with IFD0 at 8 and 10 entries it is at 8 + 2 +
    // 120 = 130.
    const auto ifd1 = tiff.u32(*ifd0 + 2 + std::uint64_t(*ifd0Count) * 12);
    // Zero means that no IFD follows; a link back to IFD0 would take the photo's own entries for
    // the thumbnail's.
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0)
        return {};
    const auto ifd1Count = tiff.u16(*ifd1);
    if (!ifd1Count)
        return {};
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> length;
    for (std::uint32_t i = 0; i < *ifd1Count; ++i) {
        const std::uint64_t entry = *ifd1 + 2 + std::uint64_t(i) * 12;
        const auto tag = tiff.u16(entry);
        if (!tag)
            return {};
        // An unreadable value also differs from 6 and ends the search, while an IFD1 without this
        // tag is accepted.
        if (*tag == CompressionTag && EntryValue(tiff, entry) != JpegCompression)
            return {}; // an uncompressed thumbnail: none that a JPEG decoder reads
        if (*tag == ThumbnailOffsetTag)
            offset = EntryValue(tiff, entry);
        if (*tag == ThumbnailLengthTag)
            length = EntryValue(tiff, entry);
    }
    // Added in 64 bits, as the sum of two 32-bit values could wrap to a small number and pass.
    if (!offset || !length || *length < 4 || std::uint64_t(*offset) + *length > tiff.size())
        return {};
    const QByteArrayView thumbnail = bytes.sliced(qsizetype(*offset), qsizetype(*length));
    if (!thumbnail.startsWith("\xFF\xD8"))
        return {};
    // A view into the caller's bytes, valid only as long as they are.
    return thumbnail;
}

int ExifOrientation(QByteArrayView bytes)
{
    const auto opened = OpenTiff(bytes);
    if (!opened)
        return 1;
    const TiffReader &tiff = opened->first;
    const std::uint32_t ifd0 = opened->second;
    const auto count = tiff.u16(ifd0);
    if (!count)
        return 1;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = ifd0 + 2 + std::uint64_t(i) * 12;
        // An entry past the end compares unequal, so a cut IFD falls through to 1. The first
        // orientation entry decides, even when its value is unusable.
        if (tiff.u16(entry) == OrientationTag) {
            const auto value = EntryValue(tiff, entry);
            return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
        }
    }
    return 1;
}

QByteArrayView ExifThumbnailBytes(QByteArrayView fileStart)
{
    QByteArrayView thumbnail;
    WalkJpegSegments(fileStart, [&thumbnail](const JpegSegment &segment) {
        // Only application and comment segments come before a camera's Exif data.
        if (!((segment.marker >= 0xE0 && segment.marker <= 0xEF) || segment.marker == 0xFE))
            return false;
        // The explicit length keeps the two zero bytes in the comparison. APP1 segments with other
        // contents are passed over.
        if (segment.marker == 0xE1 && segment.body.startsWith(QByteArrayView("Exif\0\0", 6))) {
            // TIFF offsets count from the byte after this prefix, so it is cut off first.
            thumbnail = ExifThumbnailInTiff(segment.body.sliced(6));
            return false;
        }
        return true;
    });
    return thumbnail;
}

} // namespace vornel
