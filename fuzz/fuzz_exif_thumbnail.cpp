// ExifThumbnailBytes reads offsets and lengths from the file itself: whatever they say, the
// thumbnail it gives lies inside the bytes it was given and starts as a JPEG does, and it never
// reads outside them (the sanitizers watch that). The decode-memory check walks the same
// segments, and its answer is never negative.
#include "fuzz_support.h"
#include "jpeg_whole_picture.h"
#include "preview/exif_thumbnail.h"

#include <QBuffer>
#include <QByteArray>

using namespace vornel;
using namespace vornel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const qint64 wholePicture = JpegWholePictureBytes(buffer);
    if (wholePicture < 0 || buffer.pos() != 0)
        Fail("the decode-memory check", QString::number(size), QString::number(wholePicture));
    const QByteArrayView thumbnail = ExifThumbnailBytes(bytes);
    if (thumbnail.isEmpty())
        return 0;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (thumbnail.data() < begin || thumbnail.data() + thumbnail.size() > end)
        Fail("the thumbnail lies outside the file", QString::number(size),
             QString::number(thumbnail.data() - begin));
    if (!thumbnail.startsWith("\xFF\xD8"))
        Fail("the thumbnail does not start as a JPEG", QString::number(size),
             QString::number(thumbnail.size()));
    return 0;
}
