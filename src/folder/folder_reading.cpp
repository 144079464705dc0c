// The readings behind the open folder's operations, made on a storage worker.
#include "folder/folder_reading.h"

#include "album/album_writer.h"
#include "shared/start_path.h"
#include "shared/subfolders.h"
#include "shared/wildcard.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString PagePattern = u"*.htm"_s;

} // namespace

ShownFiles MatchAndSort(FolderFiles files, const QString &pattern, PassNames kept)
{
    // An entry the pass could not judge fails the list only if the list would show it: with
    // "*.htm", an unjudged "a.jpg" is passed over and an unjudged "b.htm" throws. This runs before
    // any name is dropped, whichever names the pass kept.
    const FilePattern shown(pattern);
    // The list fails as its own reading of the folder would: on an entry it shows.
    for (const auto &[name, error] : files.unjudged) {
        if (shown.matches(name))
            throw error;
    }
    // ReadFolderPass() filters while it reads, so its names skip this step. Pages handed over by
    // an album come through showPass() with the default and are filtered here.
    if (kept == PassNames::All) {
        // Matched in place: the pass's list is the only copy of the names.
        files.names.removeIf([&shown](QStringView name) { return !shown.matches(name); });
        files.inexact.removeIf([&shown](const QString &name) { return !shown.matches(name); });
    }
    files.names.sortCaseless();
    files.names.squeeze();
    return {std::move(files.names), std::move(files.inexact)};
}

FolderPass ReadFolderPass(const FolderPassRequest &request, const StorageTicket *ticket)
{
    FolderPass pass;
    pass.request = request;
    // The order matters: a path that may name a file is turned into its folder first, and only
    // then does the climb to the nearest folder begin.
    const QString wanted = request.startPath ? FolderForStartPath(request.folder) : request.folder;
    pass.folder = request.nearest ? NearestExistingFolder(wanted) : wanted;
    if (request.checkWanted) {
        try {
            CheckFolderNameIsExact(wanted);
        } catch (const PlatformError &error) {
            // Kept instead of thrown, because the folder read may be another one higher up that
            // can still be shown. The check below, on the folder really read, does throw.
            pass.refusal = error.reason();
        }
    }
    CheckFolderNameIsExact(pass.folder);
    // Opened before the listing, which goes through this descriptor. The names therefore belong to
    // the folder later commands act on, even if the path is replaced meanwhile.
    pass.held = HeldFolder::Open(pass.folder);
    SignsOfLife life(ticket);
    // Only the names the list shows are kept from the pass.
    const FilePattern shown(request.pattern);
    // Both callbacks count on the same `life`, which signals on each 256th call: 600 calls give
    // two signs.
    FolderContents contents = ReadFolder(
        pass.held->at(),
        [&shown, &life](QStringView name) {
            life.entry();
            return shown.matches(name);
        },
        [&life] { life.entry(); });
    pass.subfolders = std::move(contents.subfolders);
    try {
        pass.files = MatchAndSort(std::move(contents.files), request.pattern, PassNames::Matched);
    } catch (const PlatformError &error) {
        // A failure of the files alone must not lose the subfolders already read. showFolderPass()
        // shows the folder first and then hands this failure on.
        pass.filesFailure = error;
    }
    return pass;
}

FilesReading ReadFiles(const FilesRequest &request, const StorageTicket *ticket)
{
    const std::shared_ptr<const HeldFolder> held = HeldOrOpened(request.held, request.folder);
    // A hold taken earlier may have outlived its path, so the path is compared before anything is
    // read through the descriptor.
    held->checkStillAtPath();
    SignsOfLife life(ticket);
    const FilePattern pattern(request.pattern);
    FolderFiles files;
    ForEachFolderFile(
        held->at(), EntryFacts::NamesOnly, [&files](const FolderEntry &entry) { files.add(entry); },
        [&pattern, &life](QStringView name) {
            life.entry();
            return pattern.matches(name);
        });
    files.names.sortCaseless();
    files.names.squeeze();
    return {request, {std::move(files.names), std::move(files.inexact)}};
}

std::shared_ptr<const HeldFolder> HeldOrOpened(const std::shared_ptr<const HeldFolder> &held,
                                               const QString &folder)
{
    return held ? held : HeldFolder::Open(folder);
}

AlbumReading ReadAlbum(const AlbumRequest &request, const StorageTicket *ticket)
{
    // Platform failures met here are returned inside the reading rather than thrown, so that
    // `folderGone` can travel with them.
    AlbumReading reading;
    reading.request = request;
    SignsOfLife life(ticket);
    const FilePattern pages(PagePattern);
    std::shared_ptr<const HeldFolder> held;
    try {
        held = HeldOrOpened(request.held, request.folder);
        held->checkStillAtPath();
    } catch (const PlatformError &error) {
        reading.failure = error;
        // Failing to open the folder and finding another one at its path count alike as the folder
        // being gone. Nothing has been written at this point.
        reading.folderGone = true;
        return reading;
    }
    // A worker that comes back after the window stopped waiting writes nothing: the user was
    // told the album failed. A pass under way stops, and its unfinished page goes.
    const auto stillWanted = [ticket, &request] {
        if (ticket && !ticket->wanted())
            throw FolderNotAnswering(request.folder);
    };
    try {
        stillWanted();
        AlbumResult album = WriteAlbum(
            held->at(), [&pages](QStringView name) { return pages.matches(name); },
            SystemReplacementCalls(),
            [&life, &stillWanted](int) {
                life.entry();
                // Asked on each call, unlike the sign of life, which goes out only on each 256th.
                stillWanted();
            },
            [ticket] {
                if (ticket)
                    ticket->alive();
            });
        reading.count = album.count;
        if (request.notePages)
            reading.pages = std::move(album.pages);
    } catch (const PlatformError &error) {
        reading.failure = error;
        // The path is looked at afresh after the failure, so an album that fails in a folder still
        // there leaves this false.
        reading.folderGone = !QFileInfo(request.folder).isDir();
    }
    return reading;
}

} // namespace vornel
