#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

namespace vornel {

// What a picture file's header says, before any pixel is decoded.
struct PictureHeader
{
    QSize storedSize;  // as the file stores the pixels
    QSize naturalSize; // upright, after the orientation the file records
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};

// Reads only the header. Throws PlatformError: FileNotFound when there is no such file,
// InvalidPicture when it is not a picture the decoders know, PathFileAccess when it cannot
// be opened.
PictureHeader ReadPictureHeader(const QString &path);

// Decodes the picture upright, at uprightSize (its natural size when uprightSize is empty),
// so a large photo is never decoded at full size just to be shown small. A damaged file gives
// what the decoder could read. Throws PlatformError as ReadPictureHeader does.
QImage LoadPicture(const QString &path, QSize uprightSize = {});

} // namespace vornel
