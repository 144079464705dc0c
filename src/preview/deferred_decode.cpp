// The decode off the window's thread: one request at a time, its thumbnail decoded at once and
// its photo once no input waits, both cancelled through the request's own stop flag, their
// results delivered only while the request is the newest.
#include "preview/deferred_decode.h"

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

void DeferredDecode::request(std::unique_ptr<PictureFile> file, QSize uprightSize,
                             QSize standInSize)
{
    drop();
    m_file = std::move(file);
    m_size = uprightSize;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    // Only what the header has read is looked at here.
    if (!standInSize.isEmpty() && m_file->hasThumbnail()) {
        m_standInRuns = true;
        launch(Stage::StandIn, [file = m_file, standInSize](const std::function<bool()> &wanted) {
            return file->standInThumbnail(standInSize, &wanted);
        });
    }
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
    m_standInRuns = false;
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
    // The thumbnail's end starts the timer again.
    if (!m_file || m_standInRuns)
        return;
    // The job owns the file from here on, and closes it when it ends.
    launch(Stage::Photo,
           [file = std::move(m_file), size = m_size](const std::function<bool()> &wanted) {
               return file->decode(size, &wanted);
           });
}

void DeferredDecode::launch(Stage stage, Work work)
{
    ++m_running;
    m_threads.start([this, stage, id = m_id, stop = m_stop, work = std::move(work)]() mutable {
        const std::function<bool()> wanted = [&stop] { return !stop->load(); };
        QImage image;
        std::shared_ptr<PlatformError> error;
        // A job dropped while it waited for a thread does nothing.
        if (wanted()) {
            try {
                image = work(wanted);
            } catch (const PlatformError &e) {
                error = std::make_shared<PlatformError>(e);
            } catch (const std::exception &e) {
                error = std::make_shared<PlatformError>(static_cast<ErrorNumber>(-1),
                                                        QString::fromLocal8Bit(e.what()));
            }
        }
        // The work holds the file; the last job of a request to end closes it.
        work = nullptr;
        // Delivered on the object's own thread; the destructor waits for this thread, so the
        // object is there to queue to.
        QMetaObject::invokeMethod(
            this,
            [this, stage, id, image = std::move(image), error] {
                finished(stage, id, image, error);
            },
            Qt::QueuedConnection);
    });
}

void DeferredDecode::finished(Stage stage, quint64 id, const QImage &image,
                              const std::shared_ptr<PlatformError> &error)
{
    --m_running;
    if (id == m_id) {
        if (stage == Stage::StandIn) {
            m_standInRuns = false;
            // A thumbnail that cannot stand in, or fails, leaves the box to the photo.
            if (!image.isNull())
                emit standIn(image);
            // Input that came meanwhile goes first.
            m_waiting.start();
        } else {
            m_stop.reset();
            if (error)
                emit failed(*error);
            else
                emit decoded(image);
        }
    }
    if (isIdle())
        emit idle();
}

} // namespace vornel
