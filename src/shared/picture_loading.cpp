#include "shared/picture_loading.h"

#include "shared/folder_listing.h"
#include "shared/platform_error.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The reader cannot tell a missing file from an unreadable one, so ask the system first.
void CheckOpenable(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = 0;
    if (fd >= 0) {
        struct stat info;
        const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        close(fd);
        if (!folder)
            return;
        error = EISDIR; // a folder is no picture file at all
    } else {
        error = errno;
    }
    const int number = (error == ENOENT || error == ENOTDIR || error == EISDIR)
                           ? ErrorNumber::FileNotFound
                           : ErrorNumber::PathFileAccess;
    throw PlatformError(
        number,
        QStringLiteral("ファイル「%1」を開けません。(%2)").arg(Shown(path), SystemMessage(error)));
}

[[noreturn]] void ThrowInvalid(const QString &path, const QImageReader &reader)
{
    throw PlatformError(ErrorNumber::InvalidPicture,
                        QStringLiteral("「%1」は画像ファイルではありません。(%2)")
                            .arg(Shown(path), reader.errorString()));
}

void Prepare(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

bool Turned(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

PictureHeader ReadPictureHeader(const QString &path)
{
    CheckOpenable(path);
    QImageReader reader(path);
    Prepare(reader);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        ThrowInvalid(path, reader);
    PictureHeader header;
    header.storedSize = stored;
    header.transformation = reader.transformation();
    header.naturalSize = Turned(header.transformation) ? stored.transposed() : stored;
    return header;
}

QImage LoadPicture(const QString &path, QSize uprightSize)
{
    CheckOpenable(path);
    QImageReader reader(path);
    Prepare(reader);
    if (!uprightSize.isEmpty()) {
        // The reader scales first and turns the picture upright afterwards.
        reader.setScaledSize(Turned(reader.transformation()) ? uprightSize.transposed()
                                                             : uprightSize);
    }
    QImage image = reader.read();
    if (image.isNull())
        ThrowInvalid(path, reader);
    return image;
}

} // namespace vornel
