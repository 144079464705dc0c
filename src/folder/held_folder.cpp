// Holding the open folder by a descriptor and telling whether its path still leads to it.
#include "folder/held_folder.h"

#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/storage_work.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

std::shared_ptr<const HeldFolder> HeldFolder::Open(const QString &folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ThrowFolderUnreadable(folder, ErrorNumberFor(error, Sought::Folder), error);
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFolderUnreadable(folder, ErrorNumber::PathFileAccess, error);
    }
    return std::shared_ptr<const HeldFolder>(new HeldFolder(folder, fd, info.st_dev, info.st_ino));
}

HeldFolder::HeldFolder(QString path, int fd, dev_t device, ino_t inode)
    : m_path(std::move(path)), m_fd(fd), m_device(device), m_inode(inode)
{
}

HeldFolder::~HeldFolder()
{
    // The last hold may go on the window's thread; closing a folder of storage that stopped
    // answering is left to a storage worker.
    const int fd = m_fd;
    storage_detail::Workers()->start([fd] { ::close(fd); });
}

void HeldFolder::checkStillAtPath() const
{
    struct stat info;
    if (stat(QFile::encodeName(m_path).constData(), &info) != 0) {
        const int error = errno;
        ThrowFolderUnreadable(m_path, ErrorNumberFor(error, Sought::Folder), error);
    }
    if (info.st_dev != m_device || info.st_ino != m_inode)
        ThrowFolderUnreadable(m_path, ErrorNumber::PathNotFound, ENOENT);
}

} // namespace vornel
