// The QImageReader path of the preview: headers and pixels of what is no JPEG, read from the
// file opened once, giving up as soon as the caller no longer wants the pixels.
#include "preview/image_reader_decode.h"

#include "preview/jpeg_decoder.h"
#include "preview/reader_messages.h"
#include "shared/messages.h"
#include "shared/platform_error.h"

#include <QFile>
#include <QImageReader>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// A QFile reading the open file from its start; the file stays open after it.
void OpenOn(QFile &file, int fd)
{
    lseek(fd, 0, SEEK_SET);
    file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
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

} // namespace

ReaderHeader ReadHeaderThroughReader(int fd, const QString &path)
{
    QFile file;
    OpenOn(file, fd);
    const ReaderMessageScope messages(path);
    QImageReader reader(&file);
    Prepare(reader);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        ThrowInvalid(path, reader);
    return {stored, reader.transformation()};
}

QImage DecodeThroughReader(int fd, const QString &path, QSize storedSize,
                           const std::function<bool()> *wanted)
{
    QFile file;
    OpenOn(file, fd);
    const std::function<bool()> always = [] { return true; };
    GivingUpFile device(file, wanted ? *wanted : always);
    // A read given up is a read error to the reader, which it may report.
    const ReaderMessageScope messages(path);
    QImageReader reader(&device);
    Prepare(reader);
    if (!storedSize.isEmpty())
        reader.setScaledSize(storedSize);
    QImage image = reader.read();
    if (wanted && !(*wanted)())
        return {};
    if (image.isNull())
        ThrowInvalid(path, reader);
    return image;
}

} // namespace vornel
