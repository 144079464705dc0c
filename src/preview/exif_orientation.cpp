// Turning a decoded photo upright as its Exif orientation says.
#include "preview/exif_orientation.h"

#include <QTransform>

namespace vornel {

QImageIOHandler::Transformations TransformationOf(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    // Flipped top to bottom, then turned clockwise, pixel (x, y) lands on (y, x).
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

QImage Transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    // This value carries the mirror, flip and quarter-turn flags together, so it must be caught
    // before the flags are tested; one turn then does the work of both steps below.
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    // A half turn has both flags set and is finished here; a plain quarter turn has neither.
    image =
        std::move(image).mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                  transformation.testFlag(QImageIOHandler::TransformationFlip));
    // Turning before the flip would give orientation 5 the result of 7.
    if (Turned(transformation))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace vornel
