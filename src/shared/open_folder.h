#pragma once

#include "shared/folder_listing.h"
#include "shared/start_path.h"
#include "shared/volumes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vornel {

// The folder the main window's lists show, owned apart from any widget: the chosen drive, the
// folder and its subfolders, the files of the folder the file list shows in its mode, and the
// selected file. The lists are its views; the window's handlers ask it to move and report its
// failures as they must. Every operation that fails throws PlatformError and leaves the state
// it could not change as it was.
class OpenFolder : public QObject
{
    Q_OBJECT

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

    // Shows folder, its subfolders from one pass, and its files from the same pass when the
    // file list shows another folder. Throws when folder cannot be listed, or (BadFileName)
    // when its name could stand for another folder: nothing changes then. Throws the failure
    // of the files' step after the folder is shown; the file list then keeps what it had.
    void open(const QString &folder);
    // Moves to the folder last shown on the volume at root (its root at first) and chooses
    // that drive; the caller has found the volume ready. Throws PlatformError
    // (DeviceUnavailable) when its folder cannot be listed; nothing changes then.
    void openDrive(const QString &root);
    // Chooses the drive that holds the folder shown, by the volumes there now, and again each
    // time they change until a drive is opened.
    void chooseDriveOfFolder();
    // The mode is taken even when the folder cannot be listed, so the next folder shown lists
    // in it; the listing's failure is thrown.
    void setMode(ListMode mode);
    // Lists the file list's folder again.
    void refresh();
    // Selects the entry at index; any other index selects nothing.
    void select(int index);
    // Shows a folder, or an entry's folder with the entry selected in the mode that lists it
    // (a page switches the list to pages); an entry no mode lists is not selected. The folder
    // is not read again when it is the one shown. Throws as open() and setMode() do.
    void reveal(const StartPath &named);

    // Writes Album.html into the file list's folder and returns how many photos it holds. The
    // pages the writing pass saw serve the next switch to pages, when nothing changed before
    // it. Throws the album's failure.
    int writeAlbum();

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

private:
    // The volumes changed: a drive chosen by the folder follows them.
    void followVolumes();
    void relist(const QString &folder);
    // Shows the files one pass over folder found, matched against the mode's pattern.
    void showPass(const QString &folder, FolderFiles files);
    void showNames(const QString &folder, FileNames names, QSet<QString> inexact);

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
    FileNames m_names;
    QSet<QString> m_inexactNames;
    int m_selected = -1;
    // The last pass over the file list's folder when it was the album's: the pages it saw,
    // for the switch to pages right after it. Any other change makes it stale and drops it.
    std::optional<FolderFiles> m_lastPass;
};

} // namespace vornel
