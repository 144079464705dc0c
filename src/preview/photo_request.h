// What the preview asks of one photo, carried with its opening and its decode and handed back
// with each of their results.
#pragma once

#include <QSize>
#include <QString>

namespace vornel {

// One photo for the preview box: where it is, and how the box shows it. Its opening fills in
// the path and place; the box's size set, the preview fills in the rest before the decode.
struct PhotoRequest
{
    QString path;      // the photo
    QString place;     // the mount that holds it
    QSize naturalSize; // its size upright, from its header
    QString name;      // what screen readers hear
    qreal ratio = 1;   // the device pixel ratio its decoded pixels are shown at
};

} // namespace vornel
