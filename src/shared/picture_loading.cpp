#include "shared/picture_loading.h"

#include "shared/platform_error.h"
#include "shared/posix_files.h"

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

[[noreturn]] void ThrowNotAFile(const QString &path)
{
    throw PlatformError(ErrorNumber::InvalidPicture,
                        QStringLiteral("「%1」は画像ファイルではありません。").arg(Shown(path)));
}

// The reader cannot tell a missing file from an unreadable one, so the system opens the file
// and the reader reads what was opened. Only a regular file gets that far: opening a FIFO
// would wait for a writer for ever.
void OpenPictureFile(const QString &path, QFile &file)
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
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return;
            close(fd);
            error = EIO;
        }
    }
    throw PlatformError(
        ErrorNumberFor(error, Sought::FileToOpen),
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
    QFile file;
    OpenPictureFile(path, file);
    QImageReader reader(&file);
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
    QFile file;
    OpenPictureFile(path, file);
    QImageReader reader(&file);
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
