// The decode off the window's thread: one request at a time, started once no input waits,
// cancelled through its own stop flag, its result delivered only while it is the newest.
#include "preview/deferred_decode.h"

#include <functional>

namespace vornel {

DeferredDecode::DeferredDecode(QObject *parent) : QObject(parent)
{
    // A zero timer fires once the events already queued, input among them, are handled.
    m_waiting.setSingleShot(true);
    m_waiting.setInterval(0);
    connect(&m_waiting, &QTimer::timeout, this, &DeferredDecode::start);
    // Two, so a new decode never waits for a dropped one to stop.
    m_threads.setMaxThreadCount(2);
}

DeferredDecode::~DeferredDecode()
{
    drop();
    m_threads.waitForDone();
}

void DeferredDecode::request(std::unique_ptr<PictureFile> file, QSize uprightSize)
{
    drop();
    m_file = std::move(file);
    m_size = uprightSize;
    m_waiting.start();
}

void DeferredDecode::cancel()
{
    drop();
    if (isIdle())
        emit idle();
}

void DeferredDecode::drop()
{
    ++m_id;
    m_waiting.stop();
    m_file.reset();
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
}

bool DeferredDecode::isIdle() const
{
    return !m_waiting.isActive() && m_running == 0;
}

void DeferredDecode::start()
{
    if (!m_file)
        return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    ++m_running;
    // The job owns the file from here on, and closes it when it ends.
    std::shared_ptr<PictureFile> file(std::move(m_file));
    m_threads.start([this, id = m_id, stop, file, size = m_size]() mutable {
        const std::function<bool()> wanted = [&stop] { return !stop->load(); };
        QImage image;
        std::shared_ptr<PlatformError> error;
        try {
            image = file->decode(size, &wanted);
        } catch (const PlatformError &e) {
            error = std::make_shared<PlatformError>(e);
        } catch (const std::exception &e) {
            error = std::make_shared<PlatformError>(static_cast<ErrorNumber>(-1),
                                                    QString::fromLocal8Bit(e.what()));
        }
        file.reset();
        // Delivered on the object's own thread; the destructor waits for this thread, so the
        // object is there to queue to.
        QMetaObject::invokeMethod(
            this, [this, id, image = std::move(image), error] { finished(id, image, error); },
            Qt::QueuedConnection);
    });
}

void DeferredDecode::finished(quint64 id, const QImage &image,
                              const std::shared_ptr<PlatformError> &error)
{
    --m_running;
    if (id == m_id) {
        m_stop.reset();
        if (error)
            emit failed(*error);
        else
            emit decoded(image);
    }
    if (isIdle())
        emit idle();
}

} // namespace vornel
