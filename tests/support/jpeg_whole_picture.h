// The memory a JPEG's header says a decoder must hold for the whole picture, worked out from the
// segments alone, apart from libjpeg: what the tests and the fuzz targets hold the preview's
// decode limit against.
#pragma once

#include <QIODevice>
#include <QtGlobal>

namespace vornel {

// The memory a JPEG decoder must hold for the whole picture before it can give the first row:
// when the data come in more than one scan (progressive, or one component per scan), every
// DCT coefficient of every component, 128 bytes per 8 x 8 block. 0 for a JPEG decoded in one
// scan, for what is no JPEG, and when the header does not tell. Reads only the header's
// segments, from the device's current position, and leaves the position where it was.
qint64 JpegWholePictureBytes(QIODevice &device);

} // namespace vornel
