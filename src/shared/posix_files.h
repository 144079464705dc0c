// The one place where the POSIX calls for folders and the system's error codes meet the rest
// of the program: a port replaces this file and the callers stay as they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "shared/platform_error.h"

#include <dirent.h>

namespace vornel {

// An open directory stream, closed on every way out, exceptions included.
class DirectoryHandle
{
public:
    // Opens the folder; isOpen() is false and errno holds the cause when that fails.
    explicit DirectoryHandle(const QByteArray &encodedFolder);
    // The same relative to the open folder atFd, when it is not -1.
    DirectoryHandle(int atFd, const QByteArray &encodedName);
    ~DirectoryHandle();
    DirectoryHandle(const DirectoryHandle &) = delete;
    DirectoryHandle &operator=(const DirectoryHandle &) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    DIR *stream() const { return m_dir; }
    int descriptor() const;

private:
    DIR *m_dir;
};

// Notes the names created, deleted or moved in one folder from the moment it is made
// (inotify), so a caller can tell whether a listing it made is still the folder's.
class FolderWatch
{
public:
    explicit FolderWatch(const QByteArray &encodedFolder);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // The names of the entries that changed since the watch began. False when that cannot be
    // known: no watch could be set, the kernel dropped changes, or the folder itself went.
    bool changedNames(QList<QByteArray> &names);

private:
    int m_fd = -1;
};

// Closes fd on a thread of its own, for a close that may take long (the last hold on a large
// file whose name is gone frees its blocks); on the calling thread when no thread can start.
void CloseInBackground(int fd);

// What a failing call was looking for, which decides how its errno is reported.
enum class Sought
{
    Folder,      // a folder to list: gone or not a folder is PathNotFound
    FileToOpen,  // a file to read: gone, a folder, a dangling link or a link loop is FileNotFound
    FileToDelete // a file to delete: only a missing name is FileNotFound, the rest a refusal
};

// The error number (ErrorNumber) that an errno stands for; PathFileAccess for any other cause.
ErrorNumber ErrorNumberFor(int errorCode, Sought sought);

// Whether a stat of an entry just read from its folder failed because the entry is no longer
// there to be judged: gone, a dangling link, a link loop, or a path component replaced.
bool EntryVanished(int errorCode);

// The system's message for errno, for inclusion in a PlatformError reason.
QString SystemMessage(int errorCode);

} // namespace vornel
