// Opening a picture file once and reading from it its header, its Exif thumbnail and its
// pixels: JPEGs through the bounded decoder, anything else through QImageReader.
#include "preview/picture_loading.h"

#include "preview/exif_orientation.h"
#include "preview/exif_thumbnail.h"
#include "preview/image_reader_decode.h"
#include "preview/thumbnail_stand_in.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/storage_work.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

Q_LOGGING_CATEGORY(lcPreview, "vornel.preview", QtCriticalMsg)

namespace {

[[noreturn]] void ThrowNotAFile(const QString &path)
{
    throw PlatformError(ErrorNumber::InvalidPicture, Messages::Preview::NotAPictureFile(path));
}

// The reader cannot tell a missing file from an unreadable one, so the system opens the file
// and the decoders read what was opened. Only a regular file gets that far: opening a FIFO
// would wait for a writer for ever.
int OpenPictureFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    int error = 0;
    if (stat(encoded.constData(), &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR; // a folder is no picture file at all
    } else if (!S_ISREG(info.st_mode)) {
        ThrowNotAFile(path);
    } else {
        const int fd = open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        } else {
            // Replaced between the two looks.
            if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                close(fd);
                ThrowNotAFile(path);
            }
            return fd;
        }
    }
    throw PlatformError(ErrorNumberFor(error, Sought::FileToOpen),
                        Messages::Preview::CannotOpen(path, SystemMessage(error)));
}

[[noreturn]] void ThrowRefused(const QString &path, const JpegResult &result)
{
    qCWarning(lcPreview, "%s: %s", qUtf8Printable(path), qUtf8Printable(result.fault));
    QString reason;
    switch (result.stop) {
    case JpegStop::TooLarge:
        reason = Messages::Preview::TooLarge(path);
        break;
    case JpegStop::TooManyScans:
        reason = Messages::Preview::TooManyScans(path);
        break;
    case JpegStop::LongHeader:
        reason = Messages::Preview::NoPictureAtStart(path);
        break;
    default:
        reason = Messages::Preview::NotAPictureFile(path, result.fault);
        break;
    }
    throw PlatformError(ErrorNumber::InvalidPicture, reason);
}

} // namespace

PictureFile::PictureFile(const QString &path, const std::function<bool()> *wanted) : m_path(path)
{
    m_fd = OpenPictureFile(path);
    try {
        unsigned char start[2] = {};
        m_jpeg = pread(m_fd, start, 2, 0) == 2 && start[0] == 0xFF && start[1] == 0xD8;
        if (m_jpeg) {
            const JpegResult read = ReadJpegHeader({m_fd, {}}, wanted);
            if (read.stop == JpegStop::Cancelled)
                throw PlatformError(ErrorNumber::PathFileAccess,
                                    Messages::Preview::ReadingCancelled(path));
            if (read.stop != JpegStop::None)
                ThrowRefused(path, read);
            m_exif = read.header.exif;
            m_header.storedSize = read.header.size;
            m_header.transformation = TransformationOf(ExifOrientation(m_exif));
        } else {
            const ReaderHeader read = ReadHeaderThroughReader(m_fd, path);
            m_header.storedSize = read.storedSize;
            m_header.transformation = read.transformation;
        }
    } catch (...) {
        close(m_fd);
        throw;
    }
    m_header.naturalSize =
        Turned(m_header.transformation) ? m_header.storedSize.transposed() : m_header.storedSize;
}

PictureFile::~PictureFile()
{
    // Let go of wherever the last holder is, the window's thread too.
    CloseOnStorage(m_fd);
}

bool PictureFile::hasThumbnail() const
{
    return !ExifThumbnailInTiff(m_exif).isEmpty();
}

QImage PictureFile::standInThumbnail(QSize shown, const std::function<bool()> *wanted) const
{
    return StandInFromThumbnail(ExifThumbnailInTiff(m_exif), m_header.transformation,
                                m_header.naturalSize, shown, wanted);
}

QImage PictureFile::decode(QSize uprightSize, const std::function<bool()> *wanted) const
{
    // The reader scales first and turns the picture upright afterwards.
    const QSize stored = Turned(m_header.transformation) ? uprightSize.transposed() : uprightSize;
    if (m_jpeg) {
        JpegResult decoded = DecodeJpeg({m_fd, {}}, stored, wanted);
        if (decoded.stop == JpegStop::Cancelled)
            return {};
        if (decoded.stop != JpegStop::None)
            ThrowRefused(m_path, decoded);
        if (!decoded.fault.isEmpty())
            qCWarning(lcPreview, "%s: %s", qUtf8Printable(m_path), qUtf8Printable(decoded.fault));
        return Transformed(std::move(decoded.image), m_header.transformation);
    }
    return DecodeThroughReader(m_fd, m_path, stored, wanted);
}

PictureHeader ReadPictureHeader(const QString &path)
{
    return PictureFile(path).header();
}

QImage LoadPicture(const QString &path, QSize uprightSize)
{
    return PictureFile(path).decode(uprightSize);
}

QImage LoadPicture(const QString &path, QSize uprightSize, const std::function<bool()> &wanted)
{
    return PictureFile(path).decode(uprightSize, &wanted);
}

QImage LoadStandInThumbnail(const QString &path, const PictureHeader &header, QSize shown)
{
    const PictureFile file(path);
    return StandInFromThumbnail(ExifThumbnailInTiff(file.exif()), header.transformation,
                                header.naturalSize, shown, nullptr);
}

} // namespace vornel
