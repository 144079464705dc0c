// The album page's line buffer and its writes to the device.
#include "album/album_line_writer.h"

#include "shared/messages.h"
#include "shared/platform_error.h"

#include <QIODevice>

#include <charconv>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Pieces of a line are copied one after another into a single buffer, text first passing through
// the encoder. Only a line's end checks the flush threshold, so a line may run past it into the
// reserve. Whatever is still buffered after the last line reaches the device only through
// finish().
constexpr qsizetype LineReserve = 64 * 1024;

} // namespace

AlbumLineWriter::AlbumLineWriter(QIODevice &device, const QString &displayName)
    : m_device(device), m_displayName(displayName)
{
    m_buffer.resize(AlbumFlushBytes + LineReserve);
    m_data = m_buffer.data();
}

void AlbumLineWriter::put(const char *data, qsizetype size)
{
    if (m_used + size > m_buffer.size()) {
        // Only a line far longer than any entry gets here.
        m_buffer.resize(m_used + size + LineReserve);
        // Growing may move the bytes, so the cached pointer is taken again before the copy.
        m_data = m_buffer.data();
    }
    std::memcpy(m_data + m_used, data, size_t(size));
    m_used += size;
}

AlbumLineWriter &AlbumLineWriter::indent()
{
    static constexpr char Spaces[AlbumIndentWidth + 1] = "         ";
    static_assert(sizeof Spaces == AlbumIndentWidth + 1);
    put(Spaces, AlbumIndentWidth);
    return *this;
}

AlbumLineWriter &AlbumLineWriter::raw(QByteArrayView narrowBytes)
{
    put(narrowBytes.data(), narrowBytes.size());
    return *this;
}

AlbumLineWriter &AlbumLineWriter::text(QStringView text)
{
    m_scratch.resize(0);
    m_encoder.append(m_scratch, text);
    put(m_scratch.constData(), m_scratch.size());
    return *this;
}

AlbumLineWriter &AlbumLineWriter::number(qint64 value)
{
    // A number prints with a space where a plus sign would stand, and a space after it.
    char digits[24];
    char *end = digits;
    if (value >= 0)
        *end++ = ' ';
    // The limit keeps one byte back for the trailing space: 5 becomes " 5 " and -5 becomes "-5 ".
    end = std::to_chars(end, digits + sizeof digits - 1, value).ptr;
    *end++ = ' ';
    put(digits, end - digits);
    return *this;
}

void AlbumLineWriter::endLine()
{
    put("\r\n", 2);
    ++m_lines;
    // A new line thus starts with fewer than 262144 bytes used and has over 65536 free before
    // put() must grow the buffer.
    if (m_used >= AlbumFlushBytes)
        flush();
}

void AlbumLineWriter::flush()
{
    const char *data = m_data;
    qint64 left = m_used;
    // The device may take only part of the bytes, so the rest is offered again; zero counts as
    // failure, or the loop might never end.
    while (left > 0) {
        const qint64 written = m_device.write(data, left);
        if (written <= 0) {
            throw PlatformError(
                ErrorNumber::PathFileAccess,
                Messages::Album::CannotWrite(m_displayName, m_device.errorString()));
        }
        data += written;
        left -= written;
    }
    m_used = 0;
}

void AlbumLineWriter::finish()
{
    flush();
}

} // namespace vornel
