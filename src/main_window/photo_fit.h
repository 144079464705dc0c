#pragma once

#include <QSize>

#include <cstdint>

namespace vornel {

// The preview box, in twips.
inline constexpr std::int32_t PreviewBoxWidth = 1812;
inline constexpr std::int32_t PreviewBoxHeight = 1572;

// A picture's natural width or height in twips (15 per pixel). Held in 32 bits, so every
// camera's photo fits; a size beyond that throws PlatformError (Overflow).
std::int32_t NaturalTwips(qint64 pixels);

// How the preview shows a picture of natural size x1 by y1 twips in a box of xmax by ymax.
// `scaled` false: the picture fits and is shown at its natural size. `scaled` true: shown
// stretched to width by height twips, the largest size with its proportions that fits.
struct PhotoFit
{
    bool scaled = false;
    float width = 0;
    float height = 0;

    // The stretched size in whole pixels, as the box takes it.
    QSize pixelSize() const;
};

// Integer comparisons and single-precision arithmetic, so borderline sizes round the same
// way every time.
PhotoFit FitPhoto(std::int32_t x1, std::int32_t y1, std::int32_t xmax, std::int32_t ymax);

int TwipsToPixels(float twips);

} // namespace vornel
