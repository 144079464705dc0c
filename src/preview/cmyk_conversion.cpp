// The conversion of a CMYK JPEG's decoded rows to the RGB the preview shows.
#include "preview/cmyk_conversion.h"

#include <QColor>
#include <QtEndian>

namespace vornel {

void CmykToRgb(uchar *row, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        uchar *p = row + 4 * x;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const QRgb rgb = qRgb(c * k / 255, m * k / 255, y * k / 255);
        qToUnaligned(rgb, p);
    }
}

} // namespace vornel
