// What the main window does to a selected file: delete a picture, open a page.
#include "folder/file_actions.h"

#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

bool IsDeletablePicture(QStringView tail)
{
    const FileKind kind = KindOf(tail);
    return kind == FileKind::JpegPicture || kind == FileKind::GifPicture;
}

namespace {

// The deletion of `encoded`, relative to the folder at (AT_FDCWD for a path).
void DeleteAt(int at, const QByteArray &encoded, const QString &path)
{
    int error = 0;
    struct stat entry;
    struct stat target;
    if (fstatat(at, encoded.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (!S_ISREG(entry.st_mode) &&
               !(S_ISLNK(entry.st_mode) && fstatat(at, encoded.constData(), &target, 0) == 0 &&
                 S_ISREG(target.st_mode))) {
        // Only a picture file goes, or a link to one (the link, not the file it leads to);
        // what took a listed name's place since (a folder, a FIFO, a dangling link) stays.
        error = EPERM;
    } else if (((S_ISLNK(entry.st_mode) ? target : entry).st_mode & 0222) == 0) {
        // Read-only by its bits: root may write it, but a read-only picture stays for everyone.
        error = EACCES;
    } else if (faccessat(at, encoded.constData(), W_OK, AT_EACCESS) != 0) {
        error = errno;
    } else if (unlinkat(at, encoded.constData(), 0) != 0) {
        error = errno;
    }
    if (error == 0)
        return;
    throw PlatformError(ErrorNumberFor(error, Sought::FileToDelete),
                        Messages::Storage::CannotDelete(path, SystemMessage(error)));
}

} // namespace

void DeleteFileNow(const QString &path)
{
    DeleteAt(AT_FDCWD, QFile::encodeName(path), path);
}

void DeleteFileIn(const FolderAt &folder, const QString &name)
{
    const QString path = JoinPath(folder.path, name);
    if (folder.fd < 0)
        DeleteAt(AT_FDCWD, QFile::encodeName(path), path);
    else
        DeleteAt(folder.fd, QFile::encodeName(name), path);
}

DeletionOutcome DeleteFromFolder(const HeldFolder &folder, const QString &name,
                                 const std::function<bool()> &stillWanted)
{
    DeletionOutcome outcome;
    try {
        folder.checkStillAtPath();
    } catch (const PlatformError &error) {
        outcome.failure = error;
        outcome.folderGone = true;
        return outcome;
    }
    // The user was told the deletion failed; a worker that comes back later deletes nothing.
    if (stillWanted && !stillWanted()) {
        outcome.failure = FolderNotAnswering(folder.path());
        return outcome;
    }
    try {
        DeleteFileIn(folder.at(), name);
    } catch (const PlatformError &error) {
        outcome.failure = error;
        outcome.folderGone = !QFileInfo(folder.path()).isDir();
    }
    return outcome;
}

QString HtmlPageToOpen(const QString &folder, const QString &name)
{
    const QString full = JoinPath(folder, name);
    const QString tail = full.right(4).toUpper();
    if (tail == u".HTM" || tail == u"HTML")
        return full;
    return {};
}

} // namespace vornel
