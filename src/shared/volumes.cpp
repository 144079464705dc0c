#include "shared/volumes.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

bool IsPseudoFileSystem(const QByteArray &type)
{
    static const QList<QByteArray> pseudo{
        "proc",        "sysfs",          "devtmpfs", "devpts",    "tmpfs",   "cgroup",
        "cgroup2",     "pstore",         "bpf",      "tracefs",   "debugfs", "securityfs",
        "configfs",    "fusectl",        "mqueue",   "hugetlbfs", "autofs",  "binfmt_misc",
        "efivarfs",    "rpc_pipefs",     "nsfs",     "squashfs",  "overlay", "ramfs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    return pseudo.contains(type);
}

bool IsRemovableMediaPlace(const QString &root)
{
    return root.startsWith(u"/media/") || root.startsWith(u"/run/media/") || root == u"/mnt" ||
           root.startsWith(u"/mnt/");
}

class StorageVolumes final : public VolumeSource
{
public:
    // The kernel marks the open mount table when any mount changes (an exceptional condition
    // for poll), so the volumes are read again only after a change.
    StorageVolumes() : m_mounts(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
    ~StorageVolumes() override
    {
        if (m_mounts >= 0)
            close(m_mounts);
    }
    StorageVolumes(const StorageVolumes &) = delete;
    StorageVolumes &operator=(const StorageVolumes &) = delete;

    QList<Volume> volumes() const override
    {
        if (!m_read || mountsChanged()) {
            m_volumes = readVolumes();
            m_read = m_mounts >= 0;
        }
        return m_volumes;
    }

    bool isReady(const QString &rootPath) const override
    {
        const QFileInfo folder(rootPath);
        if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
            return false;
        if (rootPath == u"/")
            return true;
        // After an unplug the place is an empty folder of the file system around it.
        const QStorageInfo storage(rootPath);
        return storage.isValid() && storage.isReady() && storage.rootPath() == rootPath;
    }

private:
    bool mountsChanged() const
    {
        pollfd watch{m_mounts, POLLPRI, 0};
        // A poll that fails says nothing; reading again is the safe answer.
        return poll(&watch, 1, 0) != 0;
    }

    static QList<Volume> readVolumes()
    {
        QList<Volume> result{{u"/"_s, {}}};
        for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
            const QString root = storage.rootPath();
            if (!storage.isValid() || root == u"/")
                continue;
            if (IsPseudoFileSystem(storage.fileSystemType()))
                continue;
            // A real volume sits on a block device; removable media may be mounted by a
            // helper (FUSE) and still count when they sit where such media are mounted.
            const bool onDevice =
                storage.device().startsWith("/dev/") && !storage.device().startsWith("/dev/loop");
            if (!onDevice && !IsRemovableMediaPlace(root))
                continue;
            result.append({root, storage.name()});
        }
        return result;
    }

    int m_mounts;
    mutable bool m_read = false;
    mutable QList<Volume> m_volumes;
};

bool IsAncestorOrSame(const QString &root, const QString &path)
{
    if (root == u"/")
        return path.startsWith(u'/');
    return path == root || path.startsWith(root + u'/');
}

} // namespace

std::shared_ptr<VolumeSource> SystemVolumes()
{
    return std::make_shared<StorageVolumes>();
}

QString VolumeRootOf(const QList<Volume> &volumes, const QString &path)
{
    QString best = u"/"_s;
    for (const Volume &volume : volumes) {
        if (volume.rootPath.size() > best.size() && IsAncestorOrSame(volume.rootPath, path))
            best = volume.rootPath;
    }
    return best;
}

} // namespace vornel
