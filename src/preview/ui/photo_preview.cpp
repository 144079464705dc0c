// The window's side of the preview: the preview box and the decode that fills it.
#include "preview/ui/photo_preview.h"

#include "preview/deferred_decode.h"
#include "preview/photo_fit.h"
#include "preview/picture_opening.h"
#include "shared/ui/image_box.h"

namespace vornel {

PhotoPreview::PhotoPreview(ImageBox *box, QObject *parent)
    : QObject(parent), m_box(box), m_opening(new PictureOpening(this)),
      m_decode(new DeferredDecode(this))
{
    connect(m_opening, &PictureOpening::opened, this, &PhotoPreview::opened);
    connect(m_opening, &PictureOpening::failed, this, &PhotoPreview::failed);
    connect(m_decode, &DeferredDecode::standIn, this, &PhotoPreview::showStandIn);
    connect(m_decode, &DeferredDecode::decoded, this, &PhotoPreview::showDecoded);
    connect(m_decode, &DeferredDecode::failed, this,
            [this](const PlatformError &error) { emit failed(error, false); });
    connect(m_decode, &DeferredDecode::idle, this, &PhotoPreview::idle);
}

void PhotoPreview::open(const QString &path, const QString &place)
{
    m_decode->cancel();
    PhotoRequest photo;
    photo.path = path;
    photo.place = place;
    m_opening->open(photo);
}

void PhotoPreview::show(std::shared_ptr<PictureFile> file, PhotoRequest photo, const QString &name)
{
    const qreal ratio = m_box->devicePixelRatioF();
    photo.naturalSize = file->header().naturalSize;
    photo.name = name;
    const QSize decoded =
        PreviewDecodeSize(m_box->stretch() ? m_box->size() : QSize(), ratio, photo.naturalSize);
    // Decoded for the screen's pixels when scaled; a picture shown whole has its own.
    photo.ratio = decoded.isEmpty() ? 1 : ratio;
    m_box->setPicture(QImage(), photo.naturalSize, photo.name);
    // The camera's thumbnail shows as soon as it is decoded; the photo's own pixels replace it,
    // since a thumbnail may be stale after an edit. A picture shown whole has none.
    m_decode->request(std::move(file), photo, decoded, decoded);
}

void PhotoPreview::cancel()
{
    m_opening->cancel();
    m_decode->cancel();
}

void PhotoPreview::showDecoded(const QImage &pixels, const PhotoRequest &photo)
{
    QImage own = pixels;
    own.setDevicePixelRatio(photo.ratio);
    // The same picture, so the same name: screen readers hear of it once.
    m_box->setPicture(own, photo.naturalSize, photo.name);
}

void PhotoPreview::showStandIn(const QImage &pixels, const PhotoRequest &photo)
{
    showDecoded(pixels, photo);
    emit standInShown();
}

} // namespace vornel
