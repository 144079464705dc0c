#include "preview/picture_loading.h"

#include "preview/exif_thumbnail.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void ThrowNotAFile(const QString &path)
{
    throw PlatformError(ErrorNumber::InvalidPicture,
                        u"「%1」は画像ファイルではありません。"_s.arg(Shown(path)));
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
        u"ファイル「%1」を開けません。(%2)"_s.arg(Shown(path), SystemMessage(error)));
}

[[noreturn]] void ThrowInvalid(const QString &path, const QImageReader &reader)
{
    throw PlatformError(
        ErrorNumber::InvalidPicture,
        u"「%1」は画像ファイルではありません。(%2)"_s.arg(Shown(path), reader.errorString()));
}

void Prepare(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Bounds the decoded image itself; the decoder's own buffers are judged from the header.
    reader.setAllocationLimit(int(PictureDecodeLimit / (1024 * 1024)));
}

// Reads exactly size bytes, or gives false.
bool ReadExactly(QIODevice &device, char *data, qint64 size)
{
    return device.read(data, size) == size;
}

quint16 BigEndian16(const unsigned char *bytes)
{
    return quint16((bytes[0] << 8) | bytes[1]);
}

// Frame markers: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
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

qint64 ScanHeaderBytes(QIODevice &device)
{
    unsigned char start[2];
    if (!ReadExactly(device, reinterpret_cast<char *>(start), 2) || start[0] != 0xFF ||
        start[1] != 0xD8)
        return 0;
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    QList<FrameComponent> components;
    for (;;) {
        char byte = 0;
        if (!device.getChar(&byte))
            return 0;
        if (static_cast<unsigned char>(byte) != 0xFF)
            continue; // not at a marker: the decoder skips such bytes too
        do {
            if (!device.getChar(&byte))
                return 0;
        } while (static_cast<unsigned char>(byte) == 0xFF);
        const auto marker = static_cast<unsigned char>(byte);
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no segment follows
        if (marker == 0xD9)
            return 0;
        unsigned char lengthBytes[2];
        if (!ReadExactly(device, reinterpret_cast<char *>(lengthBytes), 2))
            return 0;
        const int length = BigEndian16(lengthBytes);
        if (length < 2)
            return 0;
        QByteArray segment(length - 2, Qt::Uninitialized);
        if (!ReadExactly(device, segment.data(), segment.size()))
            return 0;
        const auto *data = reinterpret_cast<const unsigned char *>(segment.constData());
        if (IsFrameMarker(marker)) {
            if (segment.size() < 6)
                return 0;
            height = BigEndian16(data + 1);
            width = BigEndian16(data + 3);
            const int count = data[5];
            if (segment.size() < 6 + 3 * count)
                return 0;
            progressive = IsProgressiveFrame(marker);
            components.clear();
            for (int i = 0; i < count; ++i) {
                const unsigned char sampling = data[6 + 3 * i + 1];
                components.append({qMax(1, sampling >> 4), qMax(1, sampling & 0x0F)});
            }
        } else if (marker == 0xDA) {
            if (components.isEmpty() || segment.isEmpty())
                return 0;
            // A first scan that holds only some components means more scans, as does a
            // progressive frame.
            const bool wholePicture = progressive || data[0] < components.size();
            return wholePicture ? CoefficientBytes(width, height, components) : 0;
        }
    }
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

QImage Decode(const QString &path, QIODevice &device, QSize uprightSize)
{
    // Decoding would stall the window for seconds and take gigabytes before a single row
    // came out: such a claim is refused, whatever the file holds after its header.
    if (JpegWholePictureBytes(device) > PictureDecodeLimit) {
        throw PlatformError(ErrorNumber::InvalidPicture,
                            u"「%1」は大きすぎて表示できません。"_s.arg(Shown(path)));
    }
    QImageReader reader(&device);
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

qint64 JpegWholePictureBytes(QIODevice &device)
{
    const qint64 position = device.pos();
    const qint64 bytes = ScanHeaderBytes(device);
    device.seek(position);
    return bytes;
}

QImage LoadPicture(const QString &path, QSize uprightSize)
{
    QFile file;
    OpenPictureFile(path, file);
    return Decode(path, file, uprightSize);
}

QImage LoadPicture(const QString &path, QSize uprightSize, const std::function<bool()> &wanted)
{
    QFile file;
    OpenPictureFile(path, file);
    GivingUpFile device(file, wanted);
    return Decode(path, device, uprightSize);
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

QImage LoadStandInThumbnail(const QString &path, const PictureHeader &header, QSize shown)
{
    QFile file;
    OpenPictureFile(path, file);
    const QByteArray start = file.read(ExifThumbnailReach);
    const QByteArrayView bytes = ExifThumbnailBytes(start);
    if (bytes.isEmpty())
        return {};
    QByteArray thumbnailBytes = bytes.toByteArray();
    QBuffer buffer(&thumbnailBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The thumbnail stands for the photo, so the photo's own orientation turns it.
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    const QSize upright = Turned(header.transformation) ? stored.transposed() : stored;
    if (!ThumbnailCanStandIn(upright, header.naturalSize, shown))
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != stored)
        return {};
    image = Transformed(std::move(image), header.transformation);
    return image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vornel
