// The pixels the preview should show for a photo, which the benchmarks check the window
// against.
#pragma once

#include "preview/photo_fit.h"
#include "preview/picture_loading.h"

#include <QImage>
#include <QString>

// What the preview ends up showing for a photo once its own decode has arrived: the steps of a
// click as the main window takes them (header read, fit into the preview box, decode at the
// size shown), at the screen's device pixel ratio. The benchmarks time the preview against it
// and check that the window shows exactly these pixels.
inline QImage PreviewReference(const QString &path, qreal devicePixelRatio = 1.0)
{
    const vornel::PictureHeader header = vornel::ReadPictureHeader(path);
    const vornel::PhotoFit fit =
        vornel::FitPhoto(vornel::NaturalTwips(header.naturalSize.width()),
                         vornel::NaturalTwips(header.naturalSize.height()), vornel::PreviewBoxWidth,
                         vornel::PreviewBoxHeight);
    const QSize decoded = vornel::PreviewDecodeSize(fit.scaled ? fit.pixelSize() : QSize(),
                                                    devicePixelRatio, header.naturalSize);
    return vornel::LoadPicture(path, decoded);
}
