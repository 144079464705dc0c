// The decode off the window's thread: one request at a time, its thumbnail decoded at once and
// its photo once no input waits, both on storage workers and cancelled through the request's
// own stop flag, their results delivered only while the request is the newest.
#include "preview/deferred_decode.h"

#include "preview/picture_opening.h"

#include <exception>

namespace vornel {

DeferredDecode::DeferredDecode(QObject *parent) : QObject(parent)
{
    // A zero timer fires once the events already queued, input among them, are handled.
    m_waiting.setSingleShot(true);
    m_waiting.setInterval(0);
    connect(&m_waiting, &QTimer::timeout, this, &DeferredDecode::start);
}

DeferredDecode::~DeferredDecode()
{
    drop();
}

void DeferredDecode::request(std::shared_ptr<PictureFile> file, const PhotoRequest &photo,
                             QSize uprightSize, QSize standInSize)
{
    drop();
    m_file = std::move(file);
    m_photo = photo;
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
    // The file closes on a worker, wherever its last holder lets go of it.
    m_file.reset();
    m_photo = {};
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
    // The job owns the file from here on, and lets go of it when it ends.
    launch(Stage::Photo,
           [file = std::move(m_file), size = m_size](const std::function<bool()> &wanted) {
               return file->decode(size, &wanted);
           });
}

void DeferredDecode::launch(Stage stage, Work work)
{
    ++m_running;
    RunOnStorage<QImage>(
        this, m_photo.place,
        [stop = m_stop, work = std::move(work)](const StorageTicket &ticket) mutable {
            // Asked at every scan, row group and read, each a sign of life.
            const std::function<bool()> wanted = [&ticket, &stop] {
                ticket.alive();
                return ticket.wanted() && !stop->load();
            };
            // A job dropped while it waited for a worker does nothing.
            if (!wanted())
                return QImage();
            QImage image;
            try {
                image = work(wanted);
            } catch (const PlatformError &) {
                throw;
            } catch (const std::exception &e) {
                throw PlatformError(ErrorNumber::Internal, QString::fromLocal8Bit(e.what()));
            }
            // The work holds the file; the last job of a request to end lets go of it here.
            work = nullptr;
            return image;
        },
        [this, stage, id = m_id, photo = m_photo](StorageAnswer<QImage> answer) {
            finished(stage, id, photo, std::move(answer));
        });
}

void DeferredDecode::finished(Stage stage, quint64 id, const PhotoRequest &photo,
                              StorageAnswer<QImage> answer)
{
    --m_running;
    if (id == m_id) {
        if (answer.outcome == StorageOutcome::NotAnswering ||
            (answer.outcome == StorageOutcome::Failed && stage == Stage::Photo)) {
            // The request ends here; the photo is not decoded after a silent thumbnail.
            drop();
            emit failed(answer.error ? *answer.error : PictureNotAnswering(photo.path));
        } else if (stage == Stage::StandIn) {
            m_standInRuns = false;
            // A thumbnail that cannot stand in, or fails, leaves the box to the photo.
            if (answer.value && !answer.value->isNull())
                emit standIn(*answer.value, photo);
            // Input that came meanwhile goes first.
            m_waiting.start();
        } else {
            m_stop.reset();
            emit decoded(*answer.value, photo);
        }
    }
    if (isIdle())
        emit idle();
}

} // namespace vornel
