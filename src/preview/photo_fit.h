// Fitting a picture into the preview box, in twips, and the size it is decoded at.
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

// The size to decode a picture at for the preview, upright: as large as it is shown (`shown`,
// in logical pixels; empty when the picture is shown at its natural size) times the screen's
// device pixel ratio, so it stays sharp on a scaled screen. Empty, meaning decode it whole,
// when nothing is scaled or the picture has fewer pixels than that either way. `naturalSize`
// is the upright size, so a photo the file records as turned is compared the way it is shown
// (LoadPicture turns the size back for the decoder).
QSize PreviewDecodeSize(QSize shown, qreal devicePixelRatio, QSize naturalSize);

} // namespace vornel
