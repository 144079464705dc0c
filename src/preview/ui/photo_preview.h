// The window's side of the preview: the selected photo put into the preview box.
#pragma once

#include "preview/photo_request.h"
#include "preview/picture_loading.h"
#include "shared/platform_error.h"

#include <QObject>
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
// thread. What it asks of each photo travels with the work and comes back with the result.
class PhotoPreview : public QObject
{
    Q_OBJECT

public:
    explicit PhotoPreview(ImageBox *box, QObject *parent = nullptr);

    // Opens the photo `path`, on the storage mounted at `place`, and reads its header; opened()
    // or failed() follows, unless a newer open() or cancel() comes first. The box stays as it
    // is meanwhile.
    void open(const QString &path, const QString &place);
    // Shows the opened photo in the box, whose size and stretch are set already: `photo` is
    // the request its opening answered. `name` is what screen readers hear.
    void show(std::shared_ptr<PictureFile> file, PhotoRequest photo, const QString &name);
    // Drops the opening or the decode under way; the box stays as it is.
    void cancel();

signals:
    // The newest open()'s photo, its header read, and its request, for show().
    void opened(const std::shared_ptr<PictureFile> &file, const PhotoRequest &photo);
    // The box shows the camera's thumbnail until the photo's own pixels replace it.
    void standInShown();
    // The photo could not be opened, or its own decode failed; the box still shows what it
    // showed. `folderGone`: the photo was not found, and neither was its folder.
    void failed(const PlatformError &error, bool folderGone);
    void idle();

private:
    void showDecoded(const QImage &pixels, const PhotoRequest &photo);
    void showStandIn(const QImage &pixels, const PhotoRequest &photo);

    ImageBox *m_box;
    PictureOpening *m_opening;
    DeferredDecode *m_decode;
};

} // namespace vornel
