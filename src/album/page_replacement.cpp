// The system calls of a page's replacement and the new file that commits over the old page.
#include "album/page_replacement.h"

#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

int ReplacementCalls::openFolder(const char *path)
{
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int ReplacementCalls::openAt(int folder, const char *name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

int ReplacementCalls::statAt(int folder, const char *name, struct stat *info, int flags)
{
    return ::fstatat(folder, name, info, flags);
}

int ReplacementCalls::changeMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

ssize_t ReplacementCalls::write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int ReplacementCalls::sync(int fd)
{
    return ::fsync(fd);
}

int ReplacementCalls::close(int fd)
{
    return ::close(fd);
}

int ReplacementCalls::renameAt(int folder, const char *from, const char *to)
{
    return ::renameat(folder, from, folder, to);
}

int ReplacementCalls::unlinkAt(int folder, const char *name)
{
    return ::unlinkat(folder, name, 0);
}

void ReplacementCalls::releaseOldPage(int fd)
{
    CloseInBackground(fd);
}

ReplacementCalls &SystemReplacementCalls()
{
    static ReplacementCalls calls;
    return calls;
}

PageReplacement::PageReplacement(const FolderAt &folder, const QString &name,
                                 ReplacementCalls &calls)
    : m_calls(calls), m_folder(folder.path), m_heldFolderFd(folder.fd),
      m_name(QFile::encodeName(name)),
      m_displayName(QDir::toNativeSeparators(JoinPath(folder.path, name)))
{
}

PageReplacement::~PageReplacement()
{
    discard();
    if (m_folderFd >= 0)
        m_calls.close(m_folderFd);
}

void PageReplacement::fail(FailureText what, int error)
{
    discard();
    QIODevice::close();
    throw PlatformError(ErrorNumber::PathFileAccess, what(m_displayName, SystemMessage(error)));
}

void PageReplacement::discard()
{
    if (m_fd >= 0) {
        m_calls.close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        m_calls.unlinkAt(m_folderFd, m_temporaryName.constData());
        m_temporaryName.clear();
    }
}

void PageReplacement::create()
{
    const FailureText cannotCreate = Messages::Album::CannotCreate;
    if (m_heldFolderFd >= 0) {
        m_folderFd = m_calls.openAt(m_heldFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    } else {
        const QByteArray folder = QFile::encodeName(m_folder.isEmpty() ? u"."_s : m_folder);
        m_folderFd = m_calls.openFolder(folder.constData());
    }
    if (m_folderFd < 0)
        fail(cannotCreate, errno);
    // A hidden name, so a listing of the folder never shows the page half-written. O_EXCL and
    // O_NOFOLLOW: a name someone else made in between, link or not, is never opened.
    for (int attempt = 0;; ++attempt) {
        const QByteArray candidate =
            '.' + m_name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        m_fd = m_calls.openAt(m_folderFd, candidate.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporaryName = candidate;
            break;
        }
        const int error = errno;
        if (error != EEXIST || attempt >= 100)
            fail(cannotCreate, error);
    }
    // Unbuffered: every write reaches writeData at once and its failure is seen there.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 PageReplacement::readData(char *, qint64)
{
    return -1;
}

qint64 PageReplacement::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = m_calls.write(m_fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing without an error is a full disk as well.
            setErrorString(SystemMessage(written < 0 ? errno : ENOSPC));
            return -1;
        }
        done += written;
    }
    return done;
}

void PageReplacement::commit()
{
    const FailureText cannotSave = Messages::Album::CannotSave;
    struct stat old;
    const bool oldIsFile =
        m_calls.statAt(m_folderFd, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode);
    if (oldIsFile) {
        // A page that no one may write is left as it is, whoever runs the program.
        if ((old.st_mode & 0222) == 0)
            fail(cannotSave, EACCES);
        if (m_calls.changeMode(m_fd, old.st_mode & 0777) != 0)
            fail(cannotSave, errno);
    }
    if (m_calls.sync(m_fd) != 0)
        fail(cannotSave, errno);
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a failed write only here.
    if (m_calls.close(fd) != 0)
        fail(cannotSave, errno);
    // Held across the rename, so the old page's blocks are freed when the hold is released
    // rather than in the rename. O_PATH opens nothing for reading: a FIFO put in the page's
    // place meanwhile never blocks, and no permission is needed.
    const int oldPage =
        oldIsFile ? ::openat(m_folderFd, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (m_calls.renameAt(m_folderFd, m_temporaryName.constData(), m_name.constData()) != 0) {
        const int error = errno;
        if (oldPage >= 0)
            ::close(oldPage);
        fail(cannotSave, error);
    }
    if (oldPage >= 0)
        m_calls.releaseOldPage(oldPage);
    m_temporaryName.clear();
    QIODevice::close();
}

} // namespace vornel
