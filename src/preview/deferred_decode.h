// The preview's decode off the window's thread, delivered only for the newest request.
#pragma once

#include "preview/photo_request.h"
#include "preview/picture_loading.h"
#include "shared/platform_error.h"
#include "shared/storage_work.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace vornel {

// Decodes a picture once the event loop has no more input waiting, on a storage worker so that
// input arriving meanwhile is never held up. A request may first decode the camera's thumbnail
// there, at once, so that each photo passed over while an arrow key is held shows at least
// that. It alone decides whether a decode is still wanted: each request has an id, and only the
// newest one's results are delivered. A new request, or cancel(), drops the one before: it is
// not started, or it stops at its next scan, row group or read and closes its file. A decode
// whose storage gives no sign of life within StorageAnswerBound fails as PictureNotAnswering
// and is left behind.
class DeferredDecode : public QObject
{
    Q_OBJECT

public:
    explicit DeferredDecode(QObject *parent = nullptr);
    // Cancels what runs, and waits for none of it: a worker stopping ends on its own.
    ~DeferredDecode() override;

    // Decodes `file`, on the storage mounted at the photo's place, as
    // PictureFile::decode(uprightSize) does. With a `standInSize`, the file's thumbnail is
    // decoded first, as standInThumbnail(standInSize) does, and delivered by standIn() as soon
    // as it is ready, when it can stand in. Each result comes with `photo`.
    void request(std::shared_ptr<PictureFile> file, const PhotoRequest &photo, QSize uprightSize,
                 QSize standInSize = {});
    void cancel();

signals:
    // The newest request's thumbnail; always before its decoded() or failed().
    void standIn(const QImage &image, const PhotoRequest &photo);
    void decoded(const QImage &image, const PhotoRequest &photo);
    void failed(const PlatformError &error);
    // Emitted when the decoder has become idle.
    void idle();

private:
    // The tests' view of whether a decode waits or runs (preview/testing_hooks.h).
    friend struct PreviewTesting;

    enum class Stage
    {
        StandIn,
        Photo,
    };
    using Work = std::function<QImage(const std::function<bool()> &wanted)>;

    // Nothing waits to start and no decode is waited for, not even a cancelled one still
    // stopping; one left behind on storage that stopped answering is not.
    bool isIdle() const;
    void drop();
    void start();
    void launch(Stage stage, Work work);
    void finished(Stage stage, quint64 id, const PhotoRequest &photo, StorageAnswer<QImage> answer);

    QTimer m_waiting;
    // Shared with the thumbnail's decode while it runs; the photo's decode then takes it.
    std::shared_ptr<PictureFile> m_file;
    // The newest request, and the size its photo is decoded at.
    PhotoRequest m_photo;
    QSize m_size;
    quint64 m_id = 0;
    // The newest request's thumbnail is being decoded; its photo waits for it.
    bool m_standInRuns = false;
    // Set to stop the request's decodes; each request has its own.
    std::shared_ptr<std::atomic<bool>> m_stop;
    int m_running = 0;
};

} // namespace vornel
