// The open folder's readings of storage: window-free functions, each run on a storage worker,
// that take their request and hand it back with what they read.
#pragma once

#include "folder/held_folder.h"
#include "shared/file_names.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/storage_work.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vornel {

// Calls the ticket's alive() once every few hundred entries, so long work on storage that
// answers is never taken for storage that stopped.
class SignsOfLife
{
public:
    explicit SignsOfLife(const StorageTicket *ticket) : m_ticket(ticket) {}
    void entry()
    {
        if (m_ticket && ++m_entries % 256 == 0)
            m_ticket->alive();
    }

private:
    const StorageTicket *m_ticket;
    quint32 m_entries = 0;
};

// The names a file list shows of one folder, sorted as it shows them.
struct ShownFiles
{
    FileNames names;
    QSet<QString> inexact;
};

// Which names of a pass it kept: all of them, or only those the list's pattern matches.
enum class PassNames
{
    All,
    Matched
};

// The names of a pass that `pattern` matches, sorted: matched here unless the pass kept only
// those. Throws the error of the first entry the pattern matches that the pass could not judge,
// as the list's own reading would fail.
ShownFiles MatchAndSort(FolderFiles files, const QString &pattern, PassNames kept = PassNames::All);

// A pass over a folder for both lists.
struct FolderPassRequest
{
    QString folder;           // absolute and clean
    QString pattern;          // the file list's pattern
    bool nearest = false;     // read the nearest folder at or above `folder` that can be listed
    bool checkWanted = false; // say why `folder`'s own name was refused, if it is
    // `folder` is a path of the command line, which may name a file: its folder is wanted then
    bool startPath = false;
};

struct FolderPass
{
    FolderPassRequest request;
    QString folder;                         // the folder read
    std::shared_ptr<const HeldFolder> held; // and held
    QString refusal; // with checkWanted: why request.folder's name was refused, else empty
    QStringList subfolders;
    ShownFiles files;
    std::optional<PlatformError> filesFailure;
};

// Throws PlatformError when the folder cannot be listed or its name could stand for another.
FolderPass ReadFolderPass(const FolderPassRequest &request, const StorageTicket *ticket);

// A listing of the file list's folder alone.
struct FilesRequest
{
    QString folder;
    QString pattern;
    std::shared_ptr<const HeldFolder> held; // the folder, when it is held
};

struct FilesReading
{
    FilesRequest request;
    ShownFiles files;
};

// Throws PlatformError when the folder cannot be listed, or when its path no longer leads to
// the folder held.
FilesReading ReadFiles(const FilesRequest &request, const StorageTicket *ticket);

// The album's pass and page over the file list's folder.
struct AlbumRequest
{
    QString folder;
    std::shared_ptr<const HeldFolder> held; // the folder, when it is held
    bool notePages = false; // keep the pages the pass saw, for the switch to pages after it
};

struct AlbumReading
{
    AlbumRequest request;
    int count = 0;
    std::optional<FolderFiles> pages;
    std::optional<PlatformError> failure;
    // With a failure: the folder itself is gone, not only the album.
    bool folderGone = false;
};

// The page is written only into the folder held, and not at all when its path no longer leads
// to it.
AlbumReading ReadAlbum(const AlbumRequest &request, const StorageTicket *ticket);

// The folder held, or, when none is, folder opened now. Throws PlatformError.
std::shared_ptr<const HeldFolder> HeldOrOpened(const std::shared_ptr<const HeldFolder> &held,
                                               const QString &folder);

} // namespace vornel
