// The POSIX calls for folders, the folder watch, and the one mapping of errno to error numbers.
#include "shared/posix_files.h"

#include "shared/platform_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vornel {

FolderWatch::FolderWatch(const QByteArray &encodedFolder)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Only changes to names are watched, not writes to a file's content. IN_ONLYDIR makes the call
    // fail when the path is not a folder.
    constexpr quint32 changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // A failed watch leaves m_fd at -1, which changedNames() reports as false.
    if (m_fd >= 0 && inotify_add_watch(m_fd, encodedFolder.constData(), changes) < 0) {
        close(m_fd);
        m_fd = -1;
    }
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

// Drains the events queued so far and appends their names, so one name can appear twice. On false,
// names may already hold part of the changes.
bool FolderWatch::changedNames(QList<QByteArray> &names)
{
    if (m_fd < 0)
        return false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so EAGAIN means the queue is empty, the one successful
        // way out.
        if (got < 0)
            return errno == EAGAIN; // nothing more waiting
        if (got == 0)
            return false;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // After any of these events the names gathered can no longer be complete.
            if (event.mask &
                (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
                return false;
            if (event.len > 0)
                names.append(QByteArray(buffer + at + sizeof event)); // NUL-terminated, padded
            // event.len includes the padding: with a 16-byte header and a len of 16, the next
            // event starts 32 bytes on.
            at += ssize_t(sizeof event) + ssize_t(event.len);
        }
    }
}

DirectoryHandle::DirectoryHandle(const QByteArray &encodedFolder)
    : m_dir(opendir(encodedFolder.constData()))
{
}

DirectoryHandle::DirectoryHandle(int atFd, const QByteArray &encodedName) : m_dir(nullptr)
{
    if (atFd < 0) {
        m_dir = opendir(encodedName.constData());
        return;
    }
    const int fd = openat(atFd, encodedName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success the stream owns fd and closedir() closes it; on failure fd is still ours to
    // close.
    m_dir = fdopendir(fd);
    if (!m_dir) {
        // close() may overwrite errno, where the caller looks for the cause.
        const int error = errno;
        close(fd);
        errno = error;
    }
}

DirectoryHandle::~DirectoryHandle()
{
    if (m_dir)
        closedir(m_dir);
}

int DirectoryHandle::descriptor() const
{
    // Needs an open stream, which keeps ownership of the descriptor.
    return dirfd(m_dir);
}

void CloseInBackground(int fd)
{
    try {
        std::thread([fd] { close(fd); }).detach();
    } catch (const std::system_error &) {
        // The thread never started, so fd is closed only once.
        close(fd);
    }
}

ErrorNumber ErrorNumberFor(int errorCode, Sought sought)
{
    // The same errno can differ by purpose: ENOTDIR is FileNotFound for FileToOpen but
    // PathFileAccess for FileToDelete.
    switch (sought) {
    case Sought::Folder:
        if (errorCode == ENOENT || errorCode == ENOTDIR)
            return ErrorNumber::PathNotFound;
        break;
    case Sought::FileToOpen:
        if (errorCode == ENOENT || errorCode == ENOTDIR || errorCode == EISDIR ||
            errorCode == ELOOP)
            return ErrorNumber::FileNotFound;
        break;
    case Sought::FileToDelete:
        if (errorCode == ENOENT)
            return ErrorNumber::FileNotFound;
        break;
    }
    return ErrorNumber::PathFileAccess;
}

bool EntryVanished(int errorCode)
{
    return errorCode == ENOENT || errorCode == ELOOP || errorCode == ENOTDIR;
}

QString SystemMessage(int errorCode)
{
    // The message comes in the C library's locale encoding, as strerror gives it.
    return QString::fromLocal8Bit(
        QByteArray::fromStdString(std::generic_category().message(errorCode)));
}

} // namespace vornel
