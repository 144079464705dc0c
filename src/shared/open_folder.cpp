// The open folder: moving between folders and drives, listing its files in the mode shown,
// the album's pass and the selection.
#include "shared/open_folder.h"

#include "album/album_writer.h"
#include "shared/platform_error.h"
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

// The slash added to root keeps siblings apart: with root "/mnt/usb", "/mnt/usb/a" is within and
// "/mnt/usb2" is not. "/" is accepted on its own, since adding a slash would give "//", which
// "/home" does not start with.
bool IsWithin(const QString &root, const QString &path)
{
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

void OpenFolder::open(const QString &folder)
{
    // Dropped before anything can throw, so even a failed open gives up the album's pass and the
    // next switch to pages reads the folder again.
    m_lastPass.reset();
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    CheckFolderNameIsExact(clean);
    // Only the names the list shows are kept from the pass.
    const FilePattern shown(pattern());
    FolderContents contents =
        ReadFolder(clean, [&shown](QStringView name) { return shown.matches(name); });
    const QString root = VolumeRootOf(m_volumes->volumes(), clean);
    // The steps that can fail on the new folder have worked on locals up to here; members change
    // only from this line on, so a folder that cannot be read leaves the one shown in place.
    m_lastFolderOfVolume.insert(root, clean);
    m_folder = clean;
    m_folderRoot = root;
    m_subfolders = std::move(contents.subfolders);
    emit folderChanged();
    // Opening the listed folder again renews its subfolders but keeps the names and the selection.
    // When showPass() throws, m_filesFolder still names the old folder, so opening this one once
    // more tries its files again.
    if (clean != m_filesFolder)
        showPass(clean, std::move(contents.files));
}

void OpenFolder::openDrive(const QString &root)
{
    QString target = NearestExistingFolder(m_lastFolderOfVolume.value(root, root));
    if (!IsWithin(root, target))
        target = root;
    try {
        open(target);
    } catch (const PlatformError &error) {
        throw PlatformError(ErrorNumber::DeviceUnavailable, error.reason());
    }
    m_drive = root;
    m_driveOfFolder = false;
    emit driveChanged();
}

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
    if (root == m_drive && root == m_folderRoot)
        return;
    m_drive = root;
    emit driveChanged();
    if (root != m_folderRoot) {
        m_folderRoot = root;
        m_lastFolderOfVolume.insert(root, m_folder);
        emit folderChanged();
    }
}

void OpenFolder::setMode(ListMode mode)
{
    // Taken out of the member at once, so the pass serves this switch or none.
    std::optional<FolderFiles> pass = std::exchange(m_lastPass, std::nullopt);
    if (mode != m_mode) {
        // Stored before the listing, because relist() and showPass() take their pattern from
        // m_mode.
        m_mode = mode;
        emit modeChanged();
    }
    if (m_filesFolder.isEmpty())
        return; // nothing to list before the first folder
    // The album's pass was asked for page names only, so a list of pictures has to be read from
    // the folder.
    if (pass && mode == ListMode::Pages)
        showPass(m_filesFolder, std::move(*pass));
    else
        relist(m_filesFolder);
}

void OpenFolder::refresh()
{
    m_lastPass.reset();
    if (!m_filesFolder.isEmpty())
        relist(m_filesFolder);
}

void OpenFolder::select(int index)
{
    // With three names, 0 to 2 select an entry, while 3 or -7 clears the selection.
    const int chosen = index >= 0 && index < m_names.size() ? index : -1;
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    emit selectionChanged();
}

void OpenFolder::reveal(const StartPath &named)
{
    const QFileInfo entry(named.absolute);
    const QString folder = named.isFolder ? named.absolute : entry.absolutePath();
    // Compared as text with the cleaned path open() stored; another spelling of the same folder
    // merely costs a second reading.
    if (folder != m_folder) {
        open(folder);
        chooseDriveOfFolder();
    }
    if (named.isFolder)
        return;
    const QString name = entry.fileName();
    // Must come before indexOf(): a switch replaces the names, and an index found earlier would
    // point into the old list.
    if (const std::optional<ListMode> listing = modeListing(name); listing && *listing != m_mode)
        setMode(*listing);
    if (const int index = indexOf(name); index >= 0)
        select(index);
}

int OpenFolder::writeAlbum()
{
    const FilePattern pages(PagePattern);
    // Dropped before the writing starts, so an album that fails leaves no earlier pass behind.
    m_lastPass.reset();
    AlbumResult album =
        WriteAlbum(m_filesFolder, [&pages](QStringView name) { return pages.matches(name); });
    // Only a switch to pages uses them, and one follows only from pictures.
    if (album.count > 0 && m_mode == ListMode::Pictures)
        m_lastPass = std::move(album.pages);
    return album.count;
}

// Gathers into a local and hands over only a finished pass, so a folder that fails midway leaves
// the list as it was.
void OpenFolder::relist(const QString &folder)
{
    const FilePattern pattern(this->pattern());
    FolderFiles files;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&files](const FolderEntry &entry) { files.add(entry); },
        [&pattern](QStringView name) { return pattern.matches(name); });
    showNames(folder, std::move(files.names), std::move(files.inexact));
}

void OpenFolder::showPass(const QString &folder, FolderFiles files)
{
    const FilePattern pattern(this->pattern());
    // The list fails as its own reading of the folder would: on an entry it shows.
    for (const auto &[name, error] : files.unjudged) {
        // In picture mode an unjudged "a.jpg" throws here, before the list is touched, while an
        // unjudged "a.htm" is passed over.
        if (pattern.matches(name))
            throw error;
    }
    // Matched in place: the pass's list is the only copy of the names.
    files.names.removeIf([&pattern](QStringView name) { return !pattern.matches(name); });
    files.inexact.removeIf([&pattern](const QString &name) { return !pattern.matches(name); });
    showNames(folder, std::move(files.names), std::move(files.inexact));
}

// Sorting comes before filesAboutToChange, so its receivers still read the old names and only
// moves and assignments lie between the two signals. The selection is cleared without
// selectionChanged; views must take filesChanged as the sign of it.
void OpenFolder::showNames(const QString &folder, FileNames names, QSet<QString> inexact)
{
    names.sortCaseless();
    names.squeeze();
    m_lastPass.reset();
    emit filesAboutToChange();
    m_names = std::move(names);
    m_inexactNames = std::move(inexact);
    m_filesFolder = folder;
    m_selected = -1;
    emit filesChanged();
}

} // namespace vornel
