// The orientation a photo's Exif segment records, and turning its pixels upright by it.
#pragma once

#include <QImage>
#include <QImageIOHandler>

namespace vornel {

// What an Exif orientation (1 to 8) means, as Qt's readers take it; none for any other value.
QImageIOHandler::Transformations TransformationOf(int orientation);

// Whether the transformation turns the picture by a quarter, so that its sides swap.
inline bool Turned(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// Turns an image the way the reader turns one with the given transformation: mirrored first,
// then a quarter turn clockwise, except that a three-quarter turn is one turn.
QImage Transformed(QImage image, QImageIOHandler::Transformations transformation);

} // namespace vornel
