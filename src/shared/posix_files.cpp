#include "shared/posix_files.h"

#include "shared/platform_error.h"

#include <cerrno>
#include <system_error>

namespace vornel {

DirectoryHandle::DirectoryHandle(const QByteArray &encodedFolder)
    : m_dir(opendir(encodedFolder.constData()))
{
}

DirectoryHandle::~DirectoryHandle()
{
    if (m_dir)
        closedir(m_dir);
}

int DirectoryHandle::descriptor() const
{
    return dirfd(m_dir);
}

int ErrorNumberFor(int errorCode, Sought sought)
{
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
