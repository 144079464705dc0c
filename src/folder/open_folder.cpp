// The open folder: moving between folders and drives, listing its files in the mode shown,
// the album and the pages its pass hands back, and the selection.
#include "folder/open_folder.h"

#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/storage_work.h"
#include "shared/subfolders.h"
#include "shared/wildcard.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString PicturePattern = u"*.jpg;*.jpe"_s;
const QString PagePattern = u"*.htm"_s;

// Hands an operation's end to its asker, then lets the next operation start.
FolderDone Ending(FolderDone done, std::function<void()> finished)
{
    // The asker is answered while the queue still counts as running, so an operation it asks for
    // from inside `done` is queued behind those already waiting. An empty `done` is allowed, as
    // the operations default to one.
    return [done = std::move(done),
            finished = std::move(finished)](const std::optional<PlatformError> &failure) {
        if (done)
            done(failure);
        finished();
    };
}

bool IsWithin(const QString &root, const QString &path)
{
    // The added slash keeps out siblings that share a prefix: for root "/media/a", "/media/a/x" is
    // within and "/media/ab" is not. Root "/" needs its own case, since "//" would start no clean
    // path.
    return root == u"/" || path == root || path.startsWith(root + u'/');
}

} // namespace

OpenFolder::OpenFolder(std::shared_ptr<VolumeSource> volumes, QObject *parent)
    : QObject(parent), m_volumes(std::move(volumes)), m_drive(u"/"_s)
{
    connect(m_volumes.get(), &VolumeSource::volumesChanged, this, &OpenFolder::followVolumes);
}

QString OpenFolder::pattern() const
{
    return m_mode == ListMode::Pages ? PagePattern : PicturePattern;
}

// Tells the mode from the name alone, without reading storage: "a.jpg" gives pictures, "a.htm"
// pages, and "a.txt" no mode.
std::optional<OpenFolder::ListMode> OpenFolder::modeListing(const QString &name)
{
    if (FilePattern(PicturePattern).matches(name))
        return ListMode::Pictures;
    if (FilePattern(PagePattern).matches(name))
        return ListMode::Pages;
    return std::nullopt;
}

QString OpenFolder::selectedName() const
{
    return m_selected >= 0 ? m_names.text(m_selected) : QString();
}

bool OpenFolder::selectedNameIsExact() const
{
    return !m_inexactNames.contains(selectedName());
}

QString OpenFolder::placeOf(const QString &path) const
{
    return m_volumes->mountPointOf(path);
}

// Each operation must call its Finished exactly once, on failure too. Without the call the queue
// stops for good; a second call would start another operation while one is still running.
void OpenFolder::enqueue(std::function<void(Finished)> operation)
{
    m_queue.push_back(std::move(operation));
    if (!m_running)
        startNext();
}

void OpenFolder::startNext()
{
    if (m_queue.empty()) {
        // Cleared before the signal, so that an operation asked for by a slot of idle() starts at
        // once instead of waiting for a start that never comes.
        m_running = false;
        emit idle();
        return;
    }
    // Stays true between two operations as well, because the end of one only posts startNext(). An
    // operation asked for in that gap joins the queue and cannot overtake those waiting.
    m_running = true;
    std::function<void(Finished)> operation = std::move(m_queue.front());
    m_queue.pop_front();
    // Called once the operation handed back its answer; the next one starts from the event
    // loop, so a long chain never deepens the stack.
    operation(
        [this] { QMetaObject::invokeMethod(this, &OpenFolder::startNext, Qt::QueuedConnection); });
}

// The pattern is copied on this object's thread, so the worker never reads the mode. The mode
// changes only inside queued operations, so the pattern still fits it when the answer arrives.
FolderPassRequest OpenFolder::passRequest(const QString &folder) const
{
    FolderPassRequest request;
    request.folder = folder;
    request.pattern = pattern();
    return request;
}

// Must be given a pass that succeeded: it uses `pass.held`, which is null in the empty pass that
// read() hands over with a failure.
std::optional<PlatformError> OpenFolder::showFolderPass(FolderPass pass)
{
    ++m_filesStamp;
    const QString root = VolumeRootOf(m_volumes->volumes(), pass.folder);
    // openDrive() returns to this folder when the volume is chosen again.
    m_lastFolderOfVolume.insert(root, pass.folder);
    m_folder = pass.folder;
    m_folderRoot = root;
    m_subfolders = std::move(pass.subfolders);
    emit folderChanged();
    // The file list keeps its names when it shows that folder already: the same path, and the
    // same folder behind it.
    if (pass.folder == m_filesFolder && m_filesHeld && m_filesHeld->isSameFolder(*pass.held))
        return std::nullopt;
    if (pass.filesFailure)
        return pass.filesFailure;
    showNames(pass.folder, std::move(pass.held), std::move(pass.files));
    return std::nullopt;
}

void OpenFolder::open(const QString &folder, FolderDone done)
{
    enqueue([this, folder, done = std::move(done)](Finished finished) {
        openNow(folder, Ending(done, finished));
    });
}

// The methods ending in Now run inside the turn of an operation already started. Calling open()
// there instead would wait for a turn that comes only after the waiting operation has ended.
void OpenFolder::openNow(const QString &folder, FolderDone done)
{
    // Raised before the read, so pages handed back by an earlier album are out of date even if
    // this opening fails.
    ++m_filesStamp;
    // Folders are compared and remembered as text, so they need one spelling: "/home/a/../b/"
    // becomes "/home/b".
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const FolderPassRequest request = passRequest(clean);
    read<FolderPass>(
        placeOf(clean),
        [request](const StorageTicket &ticket) { return ReadFolderPass(request, &ticket); },
        [clean] { return FolderNotAnswering(clean); },
        [this, done](FolderPass pass, const std::optional<PlatformError> &failure) {
            done(failure ? failure : showFolderPass(std::move(pass)));
        });
}

void OpenFolder::openStart(const QString &wanted, std::function<void(const StartOpening &)> done)
{
    enqueue([this, wanted, done = std::move(done)](Finished finished) {
        // The worker turns a file's path into its folder, notes whether that folder's name is
        // refused, and climbs to the nearest folder that can be listed.
        FolderPassRequest request = passRequest(wanted);
        request.nearest = true;
        request.checkWanted = true;
        request.startPath = true;
        read<FolderPass>(
            placeOf(wanted),
            [request](const StorageTicket &ticket) { return ReadFolderPass(request, &ticket); },
            [wanted] { return FolderNotAnswering(wanted); },
            [this, wanted, done, finished](FolderPass pass,
                                           const std::optional<PlatformError> &failure) {
                StartOpening opening;
                // Taken before the pass is moved from below. With a failure the pass is empty, so
                // the wanted path is given as the folder tried.
                opening.start = failure ? wanted : pass.folder;
                opening.refusal = pass.refusal;
                opening.failure = failure ? failure : showFolderPass(std::move(pass));
                done(opening);
                finished();
            });
    });
}

void OpenFolder::openDrive(const QString &root, FolderDone done)
{
    enqueue([this, root, done = std::move(done)](Finished finished) {
        // Looked up when the operation's turn comes, so folders opened by operations queued before
        // it count. A volume not shown yet starts at its root.
        const QString last = m_lastFolderOfVolume.value(root, root);
        FolderPassRequest request = passRequest(root);
        const auto notReady = [root] {
            return PlatformError(ErrorNumber::DeviceUnavailable,
                                 Messages::Storage::DriveNotReady(root));
        };
        read<FolderPass>(
            placeOf(root),
            [request, root, last](const StorageTicket &ticket) {
                // The remembered folder may be gone, and the climb from it can leave the volume.
                // For root "/media/a" and last folder "/media/a/x", ending at "/media/a" is
                // accepted, while ending at "/media" makes the root itself the target. This looks
                // at storage, so it is done on the worker.
                QString target = NearestExistingFolder(last);
                if (!IsWithin(root, target))
                    target = root;
                FolderPassRequest toRead = request;
                toRead.folder = target;
                try {
                    return ReadFolderPass(toRead, &ticket);
                } catch (const PlatformError &error) {
                    // The reason is kept but the number is replaced, so the asker sees a failed
                    // drive whatever kept its folder from being listed.
                    throw PlatformError(ErrorNumber::DeviceUnavailable, error.reason());
                }
            },
            notReady,
            [this, root, done, finished](FolderPass pass,
                                         const std::optional<PlatformError> &failure) {
                std::optional<PlatformError> outcome = failure;
                if (!outcome) {
                    // The drive is taken once the folder is shown, even if listing its files
                    // failed. Slots of folderChanged() run inside this call and still see the old
                    // drive.
                    outcome = showFolderPass(std::move(pass));
                    m_drive = root;
                    // From here followVolumes() leaves the drive alone until chooseDriveOfFolder()
                    // is called again.
                    m_driveOfFolder = false;
                    emit driveChanged();
                }
                Ending(done, finished)(outcome);
            });
    });
}

void OpenFolder::findNearestFolder(const QString &path, std::function<void(const QString &)> done)
{
    enqueue([this, path, done = std::move(done)](Finished finished) {
        // The whole climb, however many storage places it asks, takes a single turn of the queue.
        nearestNow(path, [done, finished](const QString &target) {
            done(target);
            finished();
        });
    });
}

void OpenFolder::nearestNow(const QString &path, std::function<void(const QString &)> done)
{
    const QString place = placeOf(path);
    // Each round asks one place. If "/media/a" does not answer for "/media/a/x/y", the next round
    // asks for "/media", on whichever place holds that. The path gets shorter each time, and "/"
    // is given without asking once the root's own place has failed.
    RunOnStorage<QString>(
        this, place, [path](const StorageTicket &) { return NearestExistingFolder(path); },
        [this, place, done](StorageAnswer<QString> answer) {
            if (answer.outcome == StorageOutcome::Answered) {
                done(*answer.value);
                return;
            }
            // The storage that holds path gives no answer: the nearest folder is above it.
            if (place.isEmpty() || place == u"/") {
                done(u"/"_s);
                return;
            }
            nearestNow(ParentFolder(place), done);
        });
}

// Acts at once instead of queueing, so revealNow() can call it in the middle of its own turn.
void OpenFolder::chooseDriveOfFolder()
{
    // By the volumes there now: the one that held the folder shown before may have gone.
    m_drive = VolumeRootOf(m_volumes->volumes(), m_folder);
    m_driveOfFolder = true;
    emit driveChanged();
}

void OpenFolder::followVolumes()
{
    // The volumes read after the folder was shown (at start-up they come after the first
    // folder) may hold it on another volume than those known then.
    if (!m_driveOfFolder || m_folder.isEmpty())
        return;
    const QString root = VolumeRootOf(m_volumes->volumes(), m_folder);
    // Both are compared because the folder's root and the chosen drive are kept separately, and
    // either may differ from the volumes known now.
    if (root == m_drive && root == m_folderRoot)
        return;
    m_drive = root;
    emit driveChanged();
    if (root != m_folderRoot) {
        m_folderRoot = root;
        // Remembered under the new root too, so that openDrive() on the volume that has just
        // appeared returns to this folder. The entry under the former root stays.
        m_lastFolderOfVolume.insert(root, m_folder);
        emit folderChanged();
    }
}

void OpenFolder::setMode(ListMode mode, FolderDone done)
{
    enqueue([this, mode, done = std::move(done)](Finished finished) {
        setModeNow(mode, Ending(done, finished));
    });
}

void OpenFolder::showPages(std::optional<AlbumPages> pages, FolderDone done)
{
    // The queue copies its operations; the names are held once.
    auto held = std::make_shared<std::optional<AlbumPages>>(std::move(pages));
    enqueue([this, held, done = std::move(done)](Finished finished) {
        setModeNow(ListMode::Pages, Ending(done, finished), std::move(*held));
    });
}

void OpenFolder::setModeNow(ListMode mode, FolderDone done, std::optional<AlbumPages> pages)
{
    // Must be worked out before the stamp is raised on the next line, or no pages would ever
    // match. Pages stamped 7 are shown while the stamp is 7; a refresh in between makes it 8, and
    // the folder is read again.
    const bool pagesStillShow = pages && pages->stamp == m_filesStamp && mode == ListMode::Pages;
    ++m_filesStamp;
    // The mode is set before either way of listing below, because both take their pattern from it.
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    if (m_filesFolder.isEmpty()) {
        done(std::nullopt); // nothing to list before the first folder
        return;
    }
    if (pagesStillShow) {
        try {
            // Matching can throw, but only before any name is replaced: the old names then remain,
            // although the mode has already changed.
            showPass(m_filesFolder, std::move(pages->files));
        } catch (const PlatformError &error) {
            done(error);
            return;
        }
        done(std::nullopt);
        return;
    }
    relistNow(std::move(done));
}

void OpenFolder::refresh(FolderDone done)
{
    enqueue([this, done = std::move(done)](Finished finished) {
        ++m_filesStamp;
        if (m_filesFolder.isEmpty()) {
            // Nothing is read, yet the end must still be reported, or the operations waiting
            // behind this one would never start.
            Ending(done, finished)(std::nullopt);
            return;
        }
        relistNow(Ending(done, finished));
    });
}

void OpenFolder::relistNow(FolderDone done)
{
    // The request shares the hold, so the descriptor stays open while the worker reads, even if
    // this object lets go of it.
    const FilesRequest request{m_filesFolder, pattern(), m_filesHeld};
    read<FilesReading>(
        placeOf(request.folder),
        [request](const StorageTicket &ticket) { return ReadFiles(request, &ticket); },
        [folder = request.folder] { return FolderNotAnswering(folder); },
        [this, done](FilesReading reading, const std::optional<PlatformError> &failure) {
            // On failure the reading is empty and must not be shown; the names and the selection
            // stay. On success the selection is cleared with the old names.
            if (!failure)
                showNames(reading.request.folder, reading.request.held, std::move(reading.files));
            done(failure);
        });
}

void OpenFolder::select(int index)
{
    // Any index out of range becomes -1: with three names, both 3 and -7 clear the selection. If
    // nothing was selected before, no signal follows.
    const int chosen = index >= 0 && index < m_names.size() ? index : -1;
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    emit selectionChanged();
}

void OpenFolder::reveal(const StartPath &named, FolderDone done)
{
    enqueue([this, named, done = std::move(done)](Finished finished) {
        revealNow(named, Ending(done, finished));
    });
}

void OpenFolder::revealPath(const QString &path, const QString &currentFolder, FolderDone done)
{
    enqueue([this, path, currentFolder, done = std::move(done)](Finished finished) {
        // Serves to find the storage place and to word the failure; the worker resolves the path
        // itself from the two original texts.
        const QString absolute = QDir(currentFolder).absoluteFilePath(path);
        const auto ended = Ending(done, finished);
        read<StartPath>(
            placeOf(QDir::cleanPath(absolute)),
            [path, currentFolder](const StorageTicket &) {
                return ReadStartPath(path, currentFolder);
            },
            [absolute] { return FolderNotAnswering(absolute); },
            [this, ended](const StartPath &named, const std::optional<PlatformError> &failure) {
                if (failure)
                    ended(failure);
                else
                    revealNow(named, ended);
            });
    });
}

void OpenFolder::revealNow(const StartPath &named, FolderDone done)
{
    // Only the text of the path is split here, as this runs on the object's own thread; whether it
    // names a folder was found out earlier.
    const QFileInfo entry(named.absolute);
    const QString folder = named.isFolder ? named.absolute : entry.absolutePath();
    // Then the entry: its mode, and its selection once listed in it.
    const auto selectEntry = [this, named, entry, done] {
        if (named.isFolder) {
            done(std::nullopt);
            return;
        }
        const QString name = entry.fileName();
        const auto selectIt = [this, name, done](const std::optional<PlatformError> &failure) {
            if (!failure) {
                // Looked up by name only after any relisting, since a new list makes earlier
                // indexes meaningless. A name that is not listed leaves the selection as it is and
                // is not a failure.
                if (const int index = indexOf(name); index >= 0)
                    select(index);
            }
            done(failure);
        };
        // A change of mode lists the folder again, so the selection waits for that answer. With
        // the mode unchanged, or no mode for the name, the present list is searched at once.
        if (const std::optional<ListMode> listing = modeListing(name);
            listing && *listing != m_mode)
            setModeNow(*listing, selectIt);
        else
            selectIt(std::nullopt);
    };
    if (folder == m_folder) {
        selectEntry();
        return;
    }
    openNow(folder, [this, done, selectEntry](const std::optional<PlatformError> &failure) {
        // A failure of the files' step ends here too, with the folder already shown but neither
        // the drive nor the selection touched.
        if (failure) {
            done(failure);
            return;
        }
        chooseDriveOfFolder();
        selectEntry();
    });
}

void OpenFolder::writeAlbum(std::function<void(AlbumOutcome)> done)
{
    enqueue([this, done = std::move(done)](Finished finished) {
        // Makes pages from an earlier album out of date, as this one may add a page to the folder.
        ++m_filesStamp;
        // Only a switch to pages uses the pages, and one follows only from pictures.
        const AlbumRequest request{m_filesFolder, m_filesHeld, m_mode == ListMode::Pictures};
        read<AlbumReading>(
            placeOf(request.folder),
            [request](const StorageTicket &ticket) { return ReadAlbum(request, &ticket); },
            [folder = request.folder] { return FolderNotAnswering(folder); },
            [this, request, done, finished](AlbumReading reading,
                                            const std::optional<PlatformError> &failure) {
                AlbumOutcome outcome;
                outcome.folder = request.folder;
                // Storage that stopped answering comes first, as the reading is then empty; the
                // album's own failures arrive inside the reading.
                outcome.failure = failure ? failure : reading.failure;
                outcome.folderGone = reading.folderGone;
                outcome.count = reading.count;
                // Pages are handed on only for an album that holds photos, and only while the list
                // still shows this folder's pictures. They take the stamp as it stands now, which
                // setModeNow() compares later.
                if (!outcome.failure && reading.count > 0 && reading.pages &&
                    request.folder == m_filesFolder && m_mode == ListMode::Pictures)
                    outcome.pages = AlbumPages{std::move(*reading.pages), m_filesStamp};
                done(std::move(outcome));
                finished();
            });
    });
}

void OpenFolder::showPass(const QString &folder, FolderFiles files)
{
    // The matching finishes before showNames() starts, so an error thrown by it leaves the list
    // untouched. The present hold is passed along because the folder stays the same.
    showNames(folder, m_filesHeld, MatchAndSort(std::move(files), pattern()));
}

// The one place where the listed names are replaced. Names, folder, hold and selection change
// together between the two signals, so a slot of filesChanged() sees them agree.
void OpenFolder::showNames(const QString &folder, std::shared_ptr<const HeldFolder> held,
                           ShownFiles files)
{
    ++m_filesStamp;
    emit filesAboutToChange();
    m_names = std::move(files.names);
    m_inexactNames = std::move(files.inexact);
    m_filesFolder = folder;
    // If this was the last use of the former hold, its descriptor is closed on a storage worker.
    m_filesHeld = std::move(held);
    // No selectionChanged() is raised for this; whoever follows the selection must also take
    // filesChanged() as clearing it.
    m_selected = -1;
    emit filesChanged();
}

} // namespace vornel
