// Deciding whether an Exif thumbnail can stand in for its photo, and decoding it when it can.
#include "preview/thumbnail_stand_in.h"

#include "preview/exif_orientation.h"
#include "preview/jpeg_decoder.h"
#include "preview/testing_hooks.h"

namespace vornel {

namespace {

std::function<void()> &ThumbnailDecodeHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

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

QImage StandInFromThumbnail(QByteArrayView thumbnail,
                            QImageIOHandler::Transformations transformation, QSize natural,
                            QSize shown, const std::function<bool()> *wanted)
{
    if (thumbnail.isEmpty())
        return {};
    const JpegResult read = ReadJpegHeader({-1, thumbnail});
    if (read.stop != JpegStop::None)
        return {};
    // The thumbnail stands for the photo, so the photo's own orientation turns it.
    const QSize stored = read.header.size;
    const QSize upright = Turned(transformation) ? stored.transposed() : stored;
    if (!ThumbnailCanStandIn(upright, natural, shown))
        return {};
    if (ThumbnailDecodeHook())
        ThumbnailDecodeHook()();
    JpegResult decoded = DecodeJpeg({-1, thumbnail}, {}, wanted);
    if (decoded.stop != JpegStop::None || decoded.image.size() != stored)
        return {};
    QImage image = Transformed(std::move(decoded.image), transformation);
    return image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void SetThumbnailDecodeHook(std::function<void()> hook)
{
    ThumbnailDecodeHook() = std::move(hook);
}

} // namespace vornel
