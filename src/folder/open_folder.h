// The open folder: the drive, folder, list mode, files and selection the main window's lists
// show, and the operations on it, which read storage on a worker.
#pragma once

#include "folder/folder_reading.h"
#include "folder/held_folder.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/start_path.h"
#include "shared/storage_work.h"
#include "shared/volumes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace vornel {

// What an operation of the open folder hands back once it ended: the failure it met, if any.
using FolderDone = std::function<void(const std::optional<PlatformError> &failure)>;

// How the start ended: the folder tried, its failure, and why the wanted folder's own name was
// refused (empty when it was not).
struct StartOpening
{
    QString start;
    std::optional<PlatformError> failure;
    QString refusal;
};

// The pages an album's pass saw in the file list's folder, the new page included, for the
// switch to pages right after it. `stamp` tells the state of the file list they were seen in.
struct AlbumPages
{
    FolderFiles files;
    quint64 stamp = 0;
};

// How the album ended: the photos it holds, or its failure, and then whether the folder itself
// is gone.
struct AlbumOutcome
{
    QString folder; // the folder it was written into
    int count = 0;
    std::optional<PlatformError> failure;
    bool folderGone = false;
    // Written from the photos' list: the pages its pass saw, when it could tell them.
    std::optional<AlbumPages> pages;
};

// The folder the main window's lists show, owned apart from any widget: the chosen drive, the
// folder and its subfolders, the files of the folder the file list shows in its mode, and the
// selected file. The lists are its views; the window's handlers ask it to move and report its
// failures as they must. Every operation that reads storage does so on a storage worker; one
// that fails hands back its PlatformError and leaves the state it could not change as it was.
class OpenFolder : public QObject
{
    Q_OBJECT
    friend struct OpenFolderTesting;

public:
    // What the file list shows: photos, or pages.
    enum class ListMode
    {
        Pictures,
        Pages
    };

    explicit OpenFolder(std::shared_ptr<VolumeSource> volumes, QObject *parent = nullptr);

    std::shared_ptr<VolumeSource> volumes() const { return m_volumes; }

    // The root of the chosen volume.
    QString drive() const { return m_drive; }
    // The folder the folder list shows, its volume's root and its subfolders (sorted).
    QString folder() const { return m_folder; }
    QString folderRoot() const { return m_folderRoot; }
    QStringList subfolders() const { return m_subfolders; }

    ListMode mode() const { return m_mode; }
    // The mode whose list shows name, if any.
    static std::optional<ListMode> modeListing(const QString &name);
    // The file list's pattern for the mode.
    QString pattern() const;
    // The folder whose files are listed: the folder shown, unless listing its files failed.
    QString filesFolder() const { return m_filesFolder; }
    // The listed names, sorted as the list shows them.
    const FileNames &names() const { return m_names; }
    int indexOf(const QString &name) const { return int(m_names.indexOf(name)); }

    // The selected entry, -1 when none is.
    int selected() const { return m_selected; }
    // The selected name, an empty text when none is selected.
    QString selectedName() const;
    // False when the selected name may not be the file's own: a name whose bytes are not valid
    // in the system's encoding reads as this text, which may lead to another file or to none.
    bool selectedNameIsExact() const;

    // The operations below read storage on a worker and show what they read when its answer
    // comes back, on this object's thread; `done` is called then, with the failure they met or
    // without one. They run one after another in the order asked for: one asked for while
    // another runs waits for it. Storage that gives no answer within StorageAnswerBound fails
    // them as a folder that cannot be read, and its late answer is dropped.

    // Shows folder, its subfolders from one pass, and its files from the same pass when the
    // file list shows another folder (another path, or another folder at the same path). The
    // folder is held open from then on. Fails when folder cannot be listed, or (BadFileName)
    // when its name could stand for another folder: nothing changes then. Fails with the
    // failure of the files' step after the folder is shown; the file list then keeps what it
    // had.
    void open(const QString &folder, FolderDone done = {});
    // The start: shows the nearest folder at or above `wanted` (a file's folder when it names a
    // file) that can be listed; `done` gets the folder tried, the failure, and why the wanted
    // folder's own name was refused, if it was.
    void openStart(const QString &wanted, std::function<void(const StartOpening &)> done);
    // Moves to the folder last shown on the volume at root (its root at first) and chooses
    // that drive; the caller has found the volume ready. Fails (DeviceUnavailable) when its
    // folder cannot be listed; nothing changes then.
    void openDrive(const QString &root, FolderDone done = {});
    // Chooses the drive that holds the folder shown, by the volumes there now, and again each
    // time they change until a drive is opened.
    void chooseDriveOfFolder();
    // The mode is taken even when the folder cannot be listed, so the next folder shown lists
    // in it; the listing's failure is handed on.
    void setMode(ListMode mode, FolderDone done = {});
    // Switches to pages as setMode() does, showing the pages an album handed back instead of
    // reading the folder again while the file list and its mode are as that album left them.
    void showPages(std::optional<AlbumPages> pages, FolderDone done = {});
    // Lists the file list's folder again, through its hold. Fails (PathNotFound) when its path
    // no longer leads to the folder held (moved, replaced or unmounted beneath it), as for a
    // folder that went; nothing changes then.
    void refresh(FolderDone done = {});
    // Selects the entry at index; any other index selects nothing.
    void select(int index);
    // Shows a folder, or an entry's folder with the entry selected in the mode that lists it
    // (a page switches the list to pages); an entry no mode lists is not selected. The folder
    // is not read again when it is the one shown. Fails as open() and setMode() do.
    void reveal(const StartPath &named, FolderDone done = {});
    // The same for a path of the command line, read on the worker first (ReadStartPath), a
    // relative one from currentFolder.
    void revealPath(const QString &path, const QString &currentFolder, FolderDone done = {});

    // Writes Album.html into the file list's folder, through its hold; `done` gets how many
    // photos it holds, or the album's failure (the folder gone when its path no longer leads to
    // the folder held: nothing is written then). Written while photos are listed, it hands back
    // the pages its pass saw, for showPages().
    void writeAlbum(std::function<void(AlbumOutcome)> done);

    // Runs `work` on the file list's folder on a worker, in turn with the operations above,
    // and hands its answer to `done`.
    template <typename T>
    void runOnFilesFolder(std::function<T(const HeldFolder &folder, const StorageTicket &)> work,
                          std::function<void(StorageAnswer<T>)> done);
    // The file list's folder as held since it was listed; null before the first.
    std::shared_ptr<const HeldFolder> heldFilesFolder() const { return m_filesHeld; }

    // Finds, in turn with the operations above, the nearest folder at or above path that can
    // be listed; above the storage that holds it when that does not answer, "/" at last.
    void findNearestFolder(const QString &path, std::function<void(const QString &)> done);

    // The place (mount point) that holds path, by the volumes known now.
    QString placeOf(const QString &path) const;

signals:
    void driveChanged();
    // Raised by every successful open, the same folder included.
    void folderChanged();
    void modeChanged();
    // The names are about to be replaced: the last moment the old ones can be read.
    void filesAboutToChange();
    // New names, with nothing selected.
    void filesChanged();
    void selectionChanged();

    // Every operation asked for has ended.
    void idle();

private:
    // The volumes changed: a drive chosen by the folder follows them.
    void followVolumes();
    using Finished = std::function<void()>;
    // Starts operation now when nothing runs, else after those asked for before it; it calls
    // its Finished once it has handed back its answer.
    void enqueue(std::function<void(Finished)> operation);
    void startNext();
    // Reads on a worker and hands the answer to apply, turning storage that does not answer
    // into `silence`.
    template <typename T>
    void read(const QString &place, std::function<T(const StorageTicket &)> work,
              std::function<PlatformError()> silence,
              std::function<void(T, const std::optional<PlatformError> &)> apply);
    void openNow(const QString &folder, FolderDone done);
    void nearestNow(const QString &path, std::function<void(const QString &)> done);
    void relistNow(FolderDone done);
    void setModeNow(ListMode mode, FolderDone done, std::optional<AlbumPages> pages = {});
    void revealNow(const StartPath &named, FolderDone done);
    FolderPassRequest passRequest(const QString &folder) const;
    // Shows a pass over folder; returns the failure of its files' step, if any.
    std::optional<PlatformError> showFolderPass(FolderPass pass);
    // Shows the files one pass over folder found, matched against the mode's pattern.
    void showPass(const QString &folder, FolderFiles files);
    void showNames(const QString &folder, std::shared_ptr<const HeldFolder> held, ShownFiles files);

    std::deque<std::function<void(Finished)>> m_queue;
    bool m_running = false;

    std::shared_ptr<VolumeSource> m_volumes;
    QString m_drive;
    // Whether the drive is the one that holds the folder, rather than one the user opened.
    bool m_driveOfFolder = false;
    QString m_folder;
    QString m_folderRoot;
    QStringList m_subfolders;
    QHash<QString, QString> m_lastFolderOfVolume;
    ListMode m_mode = ListMode::Pictures;
    QString m_filesFolder;
    std::shared_ptr<const HeldFolder> m_filesHeld;
    FileNames m_names;
    QSet<QString> m_inexactNames;
    int m_selected = -1;
    // Changes with whatever may leave the file list other than an album's pass saw it: a
    // listing, an opening, a mode set, another album. Pages handed back under an older stamp
    // are not shown.
    quint64 m_filesStamp = 0;
};

template <typename T>
void OpenFolder::read(const QString &place, std::function<T(const StorageTicket &)> work,
                      std::function<PlatformError()> silence,
                      std::function<void(T, const std::optional<PlatformError> &)> apply)
{
    RunOnStorage<T>(
        this, place, std::move(work),
        [silence = std::move(silence), apply = std::move(apply)](StorageAnswer<T> answer) {
            switch (answer.outcome) {
            case StorageOutcome::Answered:
                apply(std::move(*answer.value), std::nullopt);
                break;
            case StorageOutcome::Failed:
                apply(T{}, *answer.error);
                break;
            case StorageOutcome::NotAnswering:
                apply(T{}, silence());
                break;
            }
        });
}

template <typename T>
void OpenFolder::runOnFilesFolder(std::function<T(const HeldFolder &, const StorageTicket &)> work,
                                  std::function<void(StorageAnswer<T>)> done)
{
    enqueue([this, work = std::move(work), done = std::move(done)](Finished finished) {
        const QString folder = m_filesFolder;
        RunOnStorage<T>(
            this, placeOf(folder),
            [work, folder, held = m_filesHeld](const StorageTicket &ticket) {
                return work(*HeldOrOpened(held, folder), ticket);
            },
            [done, finished](StorageAnswer<T> answer) {
                done(std::move(answer));
                finished();
            });
    });
}

} // namespace vornel
