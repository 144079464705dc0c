#pragma once

#include "preview/picture_loading.h"
#include "shared/platform_error.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace vornel {

// Decodes a picture once the event loop has no more input waiting, on a thread of its own so
// that input arriving meanwhile is never held up. It alone decides whether a decode is still
// wanted: each request has an id, and only the newest one's result is delivered. A new
// request, or cancel(), drops the one before: it is not started, or it stops at its next
// scan, row group or read and closes its file.
class DeferredDecode : public QObject
{
    Q_OBJECT

public:
    explicit DeferredDecode(QObject *parent = nullptr);
    // Cancels what runs and waits for it, which is at most one row group or read.
    ~DeferredDecode() override;

    // Decodes `file` as PictureFile::decode(uprightSize) does; the request owns the file.
    void request(std::unique_ptr<PictureFile> file, QSize uprightSize);
    void cancel();

    // Nothing waits to start and no decode runs, not even a cancelled one still stopping.
    bool isIdle() const;

signals:
    void decoded(const QImage &image);
    void failed(const PlatformError &error);
    // Emitted when the decoder has become idle.
    void idle();

private:
    void drop();
    void start();
    void finished(quint64 id, const QImage &image, const std::shared_ptr<PlatformError> &error);

    QTimer m_waiting;
    std::unique_ptr<PictureFile> m_file;
    QSize m_size;
    quint64 m_id = 0;
    // Set to stop the decode that runs; each decode has its own.
    std::shared_ptr<std::atomic<bool>> m_stop;
    int m_running = 0;
    QThreadPool m_threads;
};

} // namespace vornel
