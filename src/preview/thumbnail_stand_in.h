// The camera's Exif thumbnail standing in for its photo until the photo's own pixels are
// decoded: when it may, and its decode.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <functional>

namespace vornel {

// Whether a thumbnail of upright size `thumbnail` may stand in for a photo of natural size
// `natural` shown at `shown` device pixels: it has at least the pixels shown, and its
// proportions are the photo's within the rounding of a scaled copy, so a letterboxed or cropped
// thumbnail never is.
bool ThumbnailCanStandIn(QSize thumbnail, QSize natural, QSize shown);

// The largest side of a thumbnail that is decoded at all: Exif thumbnails are 160 x 120 by
// the standard, and a few cameras write 640 x 480. A larger claim in a segment of at most
// 64 KiB is a decoding bomb, not a thumbnail.
inline constexpr int ThumbnailSideLimit = 1024;

// The JPEG thumbnail in `thumbnail` turned by the photo's `transformation` and scaled to
// `shown`, when it can stand in for a photo of natural size `natural`; decoded within the same
// bounds as the photo. A null image otherwise, and once `wanted` turns false.
QImage StandInFromThumbnail(QByteArrayView thumbnail,
                            QImageIOHandler::Transformations transformation, QSize natural,
                            QSize shown, const std::function<bool()> *wanted);

} // namespace vornel
