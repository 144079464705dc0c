// The open folder held by a descriptor, so that the commands on it reach the folder that was
// listed, whatever its path comes to lead to.
#pragma once

#include "shared/folder_listing.h"

#include <QString>

#include <memory>
#include <sys/types.h>

namespace vornel {

class HeldFolder
{
public:
    // Opens folder and holds it. Throws the failure to read it (PlatformError).
    static std::shared_ptr<const HeldFolder> Open(const QString &folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    QString path() const { return m_path; }
    // The folder for the listing functions: every call goes through the descriptor.
    FolderAt at() const { return {m_path, m_fd}; }
    // Throws PlatformError (PathNotFound) when the path no longer leads to the folder held, as
    // when its volume was unmounted, or it was moved or replaced: a command then acts on
    // neither, and the user is told the folder is gone.
    void checkStillAtPath() const;
    // Whether both hold the same folder.
    bool isSameFolder(const HeldFolder &other) const
    {
        return m_device == other.m_device && m_inode == other.m_inode;
    }

private:
    HeldFolder(QString path, int fd, dev_t device, ino_t inode);

    QString m_path;
    int m_fd;
    dev_t m_device;
    ino_t m_inode;
};

} // namespace vornel
