// Pictures that are no JPEG (PNG, GIF, BMP...), read through QImageReader with its allocation
// limit from a file the caller opened.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <functional>

namespace vornel {

// What the reader's header says of a picture: its size as stored and the turn it records.
struct ReaderHeader
{
    QSize storedSize;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};

// Reads the header of the picture open as `fd`. Throws PlatformError InvalidPicture when it is
// no picture the reader knows. `path` names the picture in messages and the log.
ReaderHeader ReadHeaderThroughReader(int fd, const QString &path);

// Decodes the picture open as `fd` upright, scaled to `storedSize` as stored (its own size
// when empty). With `wanted`, the reads stop once it turns false and a null image comes back.
// Throws PlatformError InvalidPicture when the reader gives no image.
QImage DecodeThroughReader(int fd, const QString &path, QSize storedSize,
                           const std::function<bool()> *wanted);

} // namespace vornel
