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
class PictureOpening;

// The window's side of the preview: puts the selected photo into the preview box. The photo is
// opened and its header read off the window's thread; once the window has set the box's size
// for it, the box takes the photo's size and name at once, and the camera's thumbnail, when it
// can stand in, and then the photo's own pixels follow from the decodes off the window's
// thread.
class PhotoPreview : public QObject
{
    Q_OBJECT

public:
    explicit PhotoPreview(ImageBox *box, QObject *parent = nullptr);

    // Opens the photo `path`, on the storage mounted at `place`, and reads its header; opened()
    // or failed() follows, unless a newer open() or cancel() comes first. The box stays as it
    // is meanwhile.
    void open(const QString &path, const QString &place);
    // Shows the opened photo in the box, whose size and stretch are set already. `name` is
    // what screen readers hear.
    void show(std::shared_ptr<PictureFile> file, const QString &name);
    // Drops the opening or the decode under way; the box stays as it is.
    void cancel();

signals:
    // The newest open()'s photo, its header read.
    void opened(const std::shared_ptr<PictureFile> &file);
    // The box shows the camera's thumbnail until the photo's own pixels replace it.
    void standInShown();
    // The photo could not be opened, or its own decode failed; the box still shows what it
    // showed. `folderGone`: the photo was not found, and neither was its folder.
    void failed(const PlatformError &error, bool folderGone);
    void idle();

private:
    void showDecoded(const QImage &pixels);
    void showStandIn(const QImage &pixels);

    ImageBox *m_box;
    PictureOpening *m_opening;
    DeferredDecode *m_decode;
    // The mount holding the photo last opened.
    QString m_place;
    QSize m_naturalSize;
    QString m_name;
    qreal m_ratio = 1;
};

} // namespace vornel
