// Reading a picture file for the preview: its header, its Exif thumbnail and its pixels.
#pragma once

#include "preview/jpeg_decoder.h"

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QLoggingCategory>
#include <QSize>
#include <QString>

#include <functional>

namespace vornel {

// Faults of the pictures previewed, one line a picture; off unless enabled
// (QT_LOGGING_RULES="vornel.preview=true").
Q_DECLARE_LOGGING_CATEGORY(lcPreview)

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

// One opened picture file, from its header to its pixels: the header, the Exif thumbnail and
// the decode all read the file opened once. A JPEG is read through libjpeg within the bounds
// of jpeg_decoder.h, anything else through QImageReader with its allocation limit.
class PictureFile
{
public:
    // Opens the file and reads its header. Throws PlatformError as ReadPictureHeader does.
    // With `wanted`, a JPEG's header reading stops once it turns false, and throws.
    explicit PictureFile(const QString &path, const std::function<bool()> *wanted = nullptr);
    ~PictureFile();
    PictureFile(const PictureFile &) = delete;
    PictureFile &operator=(const PictureFile &) = delete;

    const QString &path() const { return m_path; }
    const PictureHeader &header() const { return m_header; }
    // The TIFF structure of the JPEG's Exif segment; empty for none.
    QByteArrayView exif() const { return m_exif; }

    // Whether the Exif segment holds a JPEG thumbnail, from what the header read; nothing is
    // decoded.
    bool hasThumbnail() const;
    // LoadStandInThumbnail for this file's own header. With `wanted`, gives a null image once
    // it turns false. Reads nothing more of the file.
    QImage standInThumbnail(QSize shown, const std::function<bool()> *wanted = nullptr) const;

    // Decodes as LoadPicture does. With `wanted`, gives a null image once it turns false.
    QImage decode(QSize uprightSize, const std::function<bool()> *wanted = nullptr) const;

private:
    QString m_path;
    int m_fd = -1;
    bool m_jpeg = false;
    QByteArray m_exif;
    PictureHeader m_header;
};

// Decodes the picture upright, at uprightSize (its natural size when uprightSize is empty),
// so a large photo is never decoded at full size just to be shown small. A damaged file gives
// what the decoder could read. A picture whose decoding would take more than PictureDecodeLimit,
// that has more than JpegScanLimit scans or no image data within JpegHeaderReach bytes is
// refused as InvalidPicture. Throws PlatformError as ReadPictureHeader does.
QImage LoadPicture(const QString &path, QSize uprightSize = {});

// The same, giving up early once `wanted` turns false: the decoder then reads no more of the
// file, and what it returns is to be thrown away.
QImage LoadPicture(const QString &path, QSize uprightSize, const std::function<bool()> &wanted);

// The photo's embedded Exif thumbnail, turned as the header says the photo is turned and
// scaled to `shown`, when it can stand in for the photo; a null image otherwise, also when it
// is missing or damaged. Reads only the start of the file. Throws PlatformError as
// ReadPictureHeader does when the file cannot be opened.
QImage LoadStandInThumbnail(const QString &path, const PictureHeader &header, QSize shown);

} // namespace vornel
