#include "main_window/deferred_decode.h"

#include "shared/picture_loading.h"
#include "shared/platform_error.h"

namespace vornel {

DeferredDecode::DeferredDecode(QObject *parent) : QObject(parent)
{
    // A zero timer fires once the events already queued, input among them, are handled.
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &DeferredDecode::start);
    // Two, so a new decode never waits for a dropped one to notice.
    m_threads.setMaxThreadCount(2);
}

DeferredDecode::~DeferredDecode()
{
    ++m_generation;
    m_threads.waitForDone();
}

void DeferredDecode::request(const QString &path, QSize uprightSize)
{
    ++m_generation;
    m_path = path;
    m_size = uprightSize;
    m_idle.start();
}

void DeferredDecode::cancel()
{
    ++m_generation;
    m_idle.stop();
}

void DeferredDecode::start()
{
    const quint64 generation = m_generation;
    m_threads.start([this, generation, path = m_path, size = m_size] {
        const auto wanted = [this, generation] { return m_generation == generation; };
        if (!wanted())
            return;
        QImage image;
        int number = 0;
        QString reason;
        try {
            image = LoadPicture(path, size, wanted);
        } catch (const PlatformError &error) {
            number = int(error.number());
            reason = error.reason();
        } catch (const std::exception &) {
            number = -1;
        }
        if (!wanted())
            return;
        // Delivered on the object's own thread; the destructor waits for this thread, so the
        // object is there to queue to.
        QMetaObject::invokeMethod(
            this,
            [this, generation, image = std::move(image), number, reason] {
                if (m_generation != generation)
                    return;
                if (number != 0)
                    emit failed(number, reason);
                else
                    emit decoded(image);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vornel
