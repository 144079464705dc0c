#pragma once

#include <QIODevice>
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

// The memory a JPEG decoder must hold for the whole picture before it can give the first row:
// when the data come in more than one scan (progressive, or one component per scan), every
// DCT coefficient of every component, 128 bytes per 8 x 8 block. 0 for a JPEG decoded in one
// scan, for what is no JPEG, and when the header does not tell. Reads only the header's
// segments, from the device's current position, and leaves the position where it was.
qint64 JpegWholePictureBytes(QIODevice &device);

// The most a preview may take to decode one picture: a 24-megapixel progressive photo stored
// without colour subsampling needs 144 MB.
inline constexpr qint64 PictureDecodeLimit = 160 * 1024 * 1024;

// Decodes the picture upright, at uprightSize (its natural size when uprightSize is empty),
// so a large photo is never decoded at full size just to be shown small. A damaged file gives
// what the decoder could read. A picture whose decoding would take more than PictureDecodeLimit
// is refused as InvalidPicture before any decoding. Throws PlatformError as ReadPictureHeader
// does.
QImage LoadPicture(const QString &path, QSize uprightSize = {});

} // namespace vornel
