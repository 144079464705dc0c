#pragma once

#include "preview/picture_loading.h"
#include "shared/platform_error.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace vornel {

class DeferredDecode;
class ImageBox;

// The window's side of the preview: puts the selected photo into the preview box. The box
// takes the photo's size and name at once; the camera's thumbnail, when it can stand in, and
// then the photo's own pixels follow from the decodes off the window's thread.
class PhotoPreview : public QObject
{
    Q_OBJECT

public:
    explicit PhotoPreview(ImageBox *box, QObject *parent = nullptr);

    // Shows the opened photo in the box, whose size and stretch are set already. `name` is
    // what screen readers hear.
    void show(std::unique_ptr<PictureFile> file, const QString &name);
    // Drops the decode under way; the box stays as it is.
    void cancel();
    // No decode waits or runs.
    bool isIdle() const;

signals:
    // The box shows the camera's thumbnail until the photo's own pixels replace it.
    void standInShown();
    // The photo's own decode failed; the box still shows what it showed.
    void failed(const PlatformError &error);
    void idle();

private:
    void showDecoded(const QImage &pixels);
    void showStandIn(const QImage &pixels);

    ImageBox *m_box;
    DeferredDecode *m_decode;
    QSize m_naturalSize;
    QString m_name;
    qreal m_ratio = 1;
};

} // namespace vornel
