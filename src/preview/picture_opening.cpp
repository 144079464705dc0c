// The header of the selected picture read on a storage worker, its answer delivered while it is
// still the newest request's.
#include "preview/picture_opening.h"

#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/storage_work.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// What the worker gives back: the file, its header read, or why not.
struct Opened
{
    std::shared_ptr<PictureFile> file;
    std::optional<PlatformError> error;
    bool folderGone = false;
};

} // namespace

PlatformError PictureNotAnswering(const QString &path)
{
    return PlatformError(ErrorNumber::DeviceUnavailable, Messages::Preview::NotAnswering(path));
}

PictureOpening::PictureOpening(QObject *parent) : QObject(parent) {}

PictureOpening::~PictureOpening()
{
    cancel();
}

void PictureOpening::open(const PhotoRequest &photo)
{
    cancel();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    RunOnStorage<Opened>(
        this, photo.place,
        [path = photo.path, stop](const StorageTicket &ticket) {
            // Each read the header takes is a sign of life.
            const std::function<bool()> wanted = [&ticket, &stop] {
                ticket.alive();
                return ticket.wanted() && !stop->load();
            };
            Opened opened;
            try {
                opened.file = std::make_shared<PictureFile>(path, &wanted);
            } catch (const PlatformError &error) {
                opened.error = error;
                // The whole folder may have gone with the file; the window moves its lists then.
                if (error.number() == ErrorNumber::FileNotFound)
                    opened.folderGone = !QFileInfo(QFileInfo(path).path()).isDir();
            }
            return opened;
        },
        [this, photo, stop](StorageAnswer<Opened> answer) {
            if (stop != m_stop)
                return; // a newer request, or none, is waited for now
            m_stop.reset();
            if (answer.outcome == StorageOutcome::NotAnswering)
                emit failed(PictureNotAnswering(photo.path), false);
            else if (answer.outcome == StorageOutcome::Failed)
                emit failed(*answer.error, false);
            else if (answer.value->error)
                emit failed(*answer.value->error, answer.value->folderGone);
            else
                emit opened(answer.value->file, photo);
        });
}

void PictureOpening::cancel()
{
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
}

} // namespace vornel
