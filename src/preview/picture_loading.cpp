// Opening a picture file once and reading from it its header, its Exif thumbnail and its
// pixels: JPEGs through the bounded decoder, anything else through QImageReader.
#include "preview/picture_loading.h"

#include "preview/exif_thumbnail.h"
#include "preview/jpeg_segments.h"
#include "preview/reader_messages.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/storage_work.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTransform>

#include <cerrno>
#include <fcntl.h>
#include <optional>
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

// A QFile reading the open file from its start; the file stays open after it.
void OpenOn(QFile &file, int fd)
{
    lseek(fd, 0, SEEK_SET);
    file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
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

// What an Exif orientation means, as Qt's readers take it.
QImageIOHandler::Transformations TransformationOf(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

[[noreturn]] void ThrowInvalid(const QString &path, const QImageReader &reader)
{
    throw PlatformError(ErrorNumber::InvalidPicture,
                        Messages::Preview::NotAPictureFile(path, reader.errorString()));
}

void Prepare(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Bounds the decoded image itself; the decoder's own buffers are judged from the header.
    reader.setAllocationLimit(int(PictureDecodeLimit / (1024 * 1024)));
}

quint16 BigEndian16(const unsigned char *bytes)
{
    return quint16((bytes[0] << 8) | bytes[1]);
}

bool IsFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressiveFrame(unsigned char marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

qint64 DivideRoundingUp(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

struct FrameComponent
{
    int horizontal;
    int vertical;
};

// What the decoder keeps for the whole picture, computed as libjpeg sizes its coefficient
// arrays: each component's blocks, rounded up to whole sampling units.
qint64 CoefficientBytes(qint64 width, qint64 height, const QList<FrameComponent> &components)
{
    int maxH = 1;
    int maxV = 1;
    for (const FrameComponent &c : components) {
        maxH = qMax(maxH, c.horizontal);
        maxV = qMax(maxV, c.vertical);
    }
    qint64 blocks = 0;
    for (const FrameComponent &c : components) {
        const qint64 across = DivideRoundingUp(width * c.horizontal, qint64(maxH) * 8);
        const qint64 down = DivideRoundingUp(height * c.vertical, qint64(maxV) * 8);
        blocks += DivideRoundingUp(across, c.horizontal) * c.horizontal *
                  DivideRoundingUp(down, c.vertical) * c.vertical;
    }
    return blocks * 64 * 2;
}

// What the first scan's header says the decoder must hold, from the segments before it;
// nullopt while the bytes end before it.
std::optional<qint64> ScanHeaderBytes(QByteArrayView bytes)
{
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    QList<FrameComponent> components;
    qint64 result = 0;
    const JpegWalkEnd end = WalkJpegSegments(bytes, [&](const JpegSegment &segment) {
        const auto *data = reinterpret_cast<const unsigned char *>(segment.body.data());
        const qsizetype size = segment.body.size();
        if (IsFrameMarker(segment.marker)) {
            if (size < 6)
                return false;
            height = BigEndian16(data + 1);
            width = BigEndian16(data + 3);
            const int count = data[5];
            if (size < 6 + 3 * count)
                return false;
            progressive = IsProgressiveFrame(segment.marker);
            components.clear();
            for (int i = 0; i < count; ++i) {
                const unsigned char sampling = data[6 + 3 * i + 1];
                components.append({qMax(1, sampling >> 4), qMax(1, sampling & 0x0F)});
            }
        } else if (segment.marker == 0xDA) {
            if (components.isEmpty() || size == 0)
                return false;
            // A first scan that holds only some components means more scans, as does a
            // progressive frame.
            if (progressive || data[0] < components.size())
                result = CoefficientBytes(width, height, components);
        }
        return true;
    });
    if (end == JpegWalkEnd::Cut)
        return std::nullopt;
    return result;
}

bool Turned(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// A file that stops giving bytes once the caller no longer wants them; the decoder then ends
// at what it has.
class GivingUpFile : public QIODevice
{
public:
    GivingUpFile(QFile &file, const std::function<bool()> &wanted) : m_file(file), m_wanted(wanted)
    {
        // Unbuffered, so its position is always the file's.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 position) override
    {
        return QIODevice::seek(position) && m_file.seek(position);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_wanted())
            return -1;
        return m_file.read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile &m_file;
    const std::function<bool()> &m_wanted;
};

// Turns an image the way the reader turns one with the given transformation: mirrored first,
// then a quarter turn clockwise, except that a three-quarter turn is one turn.
QImage Transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image =
        std::move(image).mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                  transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (Turned(transformation))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

std::function<void()> &ThumbnailDecodeHook()
{
    static std::function<void()> hook;
    return hook;
}

// The thumbnail in `bytes` turned and scaled for a photo of `header` shown at `shown`, when it
// can stand in for it; decoded within the same bounds as the photo.
QImage StandIn(QByteArrayView bytes, const PictureHeader &header, QSize shown,
               const std::function<bool()> *wanted)
{
    if (bytes.isEmpty())
        return {};
    const JpegResult read = ReadJpegHeader({-1, bytes});
    if (read.stop != JpegStop::None)
        return {};
    // The thumbnail stands for the photo, so the photo's own orientation turns it.
    const QSize stored = read.header.size;
    const QSize upright = Turned(header.transformation) ? stored.transposed() : stored;
    if (!ThumbnailCanStandIn(upright, header.naturalSize, shown))
        return {};
    if (ThumbnailDecodeHook())
        ThumbnailDecodeHook()();
    JpegResult decoded = DecodeJpeg({-1, bytes}, {}, wanted);
    if (decoded.stop != JpegStop::None || decoded.image.size() != stored)
        return {};
    QImage image = Transformed(std::move(decoded.image), header.transformation);
    return image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

qint64 JpegWholePictureBytes(QIODevice &device)
{
    const qint64 position = device.pos();
    QByteArray start;
    qint64 bytes = 0;
    // A chunk at a time, since the segments before the first scan are mostly short.
    while (start.size() < JpegHeaderReach) {
        const QByteArray chunk = device.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        start += chunk;
        if (const std::optional<qint64> found = ScanHeaderBytes(start)) {
            bytes = *found;
            break;
        }
    }
    device.seek(position);
    return bytes;
}

bool ThumbnailCanStandIn(QSize thumbnail, QSize natural, QSize shown)
{
    if (thumbnail.isEmpty() || natural.isEmpty() || shown.isEmpty())
        return false;
    if (thumbnail.width() < shown.width() || thumbnail.height() < shown.height())
        return false;
    if (thumbnail.width() > ThumbnailSideLimit || thumbnail.height() > ThumbnailSideLimit)
        return false;
    // A scaled copy has each side rounded by half a pixel at most: w = W k + e1 and
    // h = H k + e2 give |w H - h W| = |e1 H - e2 W| <= (W + H) / 2.
    const qint64 skew =
        qint64(thumbnail.width()) * natural.height() - qint64(thumbnail.height()) * natural.width();
    return 2 * qAbs(skew) <= qint64(natural.width()) + natural.height();
}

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
            QFile file;
            OpenOn(file, m_fd);
            const ReaderMessageScope messages(path);
            QImageReader reader(&file);
            Prepare(reader);
            const QSize stored = reader.size();
            if (!stored.isValid() || stored.isEmpty())
                ThrowInvalid(path, reader);
            m_header.storedSize = stored;
            m_header.transformation = reader.transformation();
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
    return StandIn(ExifThumbnailInTiff(m_exif), m_header, shown, wanted);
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
    QFile file;
    OpenOn(file, m_fd);
    const std::function<bool()> always = [] { return true; };
    GivingUpFile device(file, wanted ? *wanted : always);
    // A read given up is a read error to the reader, which it may report.
    const ReaderMessageScope messages(m_path);
    QImageReader reader(&device);
    Prepare(reader);
    if (!stored.isEmpty())
        reader.setScaledSize(stored);
    QImage image = reader.read();
    if (wanted && !(*wanted)())
        return {};
    if (image.isNull())
        ThrowInvalid(m_path, reader);
    return image;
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
    return StandIn(ExifThumbnailInTiff(file.exif()), header, shown, nullptr);
}

void SetThumbnailDecodeHook(std::function<void()> hook)
{
    ThumbnailDecodeHook() = std::move(hook);
}

} // namespace vornel
