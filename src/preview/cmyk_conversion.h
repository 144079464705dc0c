// CMYK rows, as libjpeg gives them for a CMYK or YCCK JPEG, turned into RGB in place.
#pragma once

#include <QtGlobal>

namespace vornel {

// Turns `width` CMYK pixels of `row` into QRgb in place, 4 bytes each. `inverted`: stored the
// way Adobe's programs write CMYK (an Adobe marker), which is what such files from the wild
// hold; others store it plainly.
void CmykToRgb(uchar *row, int width, bool inverted);

} // namespace vornel
