// Fitting a picture into the preview box, and the size it is decoded at.
#include "preview/photo_fit.h"

#include "shared/messages.h"
#include "shared/platform_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vornel {

std::int32_t NaturalTwips(qint64 pixels)
{
    const qint64 twips = pixels * 15;
    // The product is held in 64 bits so it can be checked before narrowing: 143165576 pixels give
    // 2147483640 twips and pass, one more throws.
    if (pixels < 0 || twips > std::numeric_limits<std::int32_t>::max()) {
        throw PlatformError(ErrorNumber::Overflow, Messages::Preview::PixelsTooMany(pixels));
    }
    return static_cast<std::int32_t>(twips);
}

PhotoFit FitPhoto(std::int32_t x1, std::int32_t y1, std::int32_t xmax, std::int32_t ymax)
{
    float s = 0;
    // Height sets the scale first, and width takes over if it would still overflow. 45000 by 30000
    // twips in 1812 by 1572: 0.0524 leaves the width at 2358, so 1812/45000 is used, giving 1812
    // by 1208.
    if (y1 > ymax) {
        s = static_cast<float>(ymax) / static_cast<float>(y1);
        if (static_cast<float>(xmax) < s * static_cast<float>(x1))
            s = static_cast<float>(xmax) / static_cast<float>(x1);
    } else if (x1 > xmax) {
        s = static_cast<float>(xmax) / static_cast<float>(x1);
    } else {
        // Width and height stay 0 here, which pixelSize() would turn into 1 by 1, so check
        // `scaled` first.
        return {};
    }
    PhotoFit fit;
    fit.scaled = true;
    fit.height = s * static_cast<float>(y1);
    fit.width = s * static_cast<float>(x1);
    return fit;
}

int TwipsToPixels(float twips)
{
    // At least one pixel: a sliver of a picture still shows.
    return std::max(1, static_cast<int>(std::lround(twips / 15.0f)));
}

QSize PreviewDecodeSize(QSize shown, qreal devicePixelRatio, QSize naturalSize)
{
    if (shown.isEmpty())
        return {};
    const QSize device = shown * devicePixelRatio;
    // One side too large is enough to decode whole; an equal size is still passed on.
    if (device.width() > naturalSize.width() || device.height() > naturalSize.height())
        return {};
    return device;
}

QSize PhotoFit::pixelSize() const
{
    // Each side rounds separately: 1812 by 1208 twips becomes 121 by 81.
    return {TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace vornel
