// Writing the album page line by line in its code page: indents, CR LF ends and large writes
// to the device.
#pragma once

#include "album/narrow_encoder.h"

#include <QByteArray>
#include <QString>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace vornel {

// Spaces in front of every indented line: a print position of 10 moves to column 10.
inline constexpr int AlbumIndentWidth = 9;

// The page goes to the device in writes of about this many bytes: large enough that a page of
// a million entries takes a few hundred writes, small enough that the buffer is no burden
// beside a large folder's names.
inline constexpr qsizetype AlbumFlushBytes = qsizetype(1) << 18;

// Builds the page line by line: pieces are appended as they come, each line ends with CR LF,
// and the bytes go to the device in large writes. Throws PlatformError when a write fails.
class AlbumLineWriter
{
public:
    AlbumLineWriter(QIODevice &device, const QString &displayName);

    AlbumLineWriter &indent();
    AlbumLineWriter &raw(QByteArrayView narrowBytes);
    AlbumLineWriter &text(QStringView text);
    AlbumLineWriter &number(qint64 value);
    void endLine();

    void finish();
    int lineCount() const { return m_lines; }
    NarrowEncoder &encoder() { return m_encoder; }

private:
    void put(const char *data, qsizetype size);
    void flush();

    QIODevice &m_device;
    QString m_displayName;
    NarrowEncoder m_encoder;
    // Filled by plain copies up to m_used; its capacity is allocated once.
    QByteArray m_buffer;
    char *m_data = nullptr;
    qsizetype m_used = 0;
    QByteArray m_scratch;
    int m_lines = 0;
};

} // namespace vornel
