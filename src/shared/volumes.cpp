// The system's volumes: the mount table read once per change through libmount, and a volume's
// state asked for only when it is chosen.
#include "shared/volumes.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <libmount.h>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr char MountTable[] = "/proc/self/mountinfo";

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

bool IsAncestorOrSame(const QString &root, const QString &path)
{
    if (root == u"/")
        return path.startsWith(u'/');
    return path == root || path.startsWith(root + u'/');
}

// Places whose mounts are the system's own, never a volume of the user's: the kernel's
// interfaces and the old run and lock folders, and the initial root of an initramfs.
bool IsSystemPlace(const QString &target, const QByteArray &type)
{
    static const QStringList places{u"/dev"_s, u"/proc"_s, u"/sys"_s, u"/var/run"_s,
                                    u"/var/lock"_s};
    for (const QString &place : places) {
        if (IsAncestorOrSame(place, target))
            return true;
    }
    return type == "rootfs";
}

// udev writes a label's unsafe ASCII characters as \xNN in the names of /dev/disk/by-label.
QString DecodeLabel(const QString &encoded)
{
    QString decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (i + 4 <= encoded.size() && encoded.at(i) == u'\\' && encoded.at(i + 1) == u'x') {
            bool ok = false;
            const int code = QStringView(encoded).mid(i + 2, 2).toInt(&ok, 16);
            // Only printable ASCII other than the backslash, so no two labels collide.
            if (ok && code >= 0x20 && code < 0x80 && code != '\\') {
                decoded += QChar(code);
                i += 3;
                continue;
            }
        }
        decoded += encoded.at(i);
    }
    return decoded;
}

// One line of the mount table.
struct Mount
{
    QString target;
    QByteArray type;
    QByteArray source;
    dev_t device = 0;
};

// The device a mount sits on. A source that names a device node no longer there (a device
// renamed since it was mounted) is found again by its number.
QByteArray DeviceOf(const Mount &mount)
{
    if (mount.source.startsWith('/') && access(mount.source.constData(), F_OK) != 0) {
        char link[64];
        std::snprintf(link, sizeof link, "/dev/block/%u:%u", major(mount.device),
                      minor(mount.device));
        char resolved[PATH_MAX];
        if (realpath(link, resolved))
            return QByteArray(resolved);
    }
    return mount.source;
}

struct TableDeleter
{
    void operator()(libmnt_table *table) const { mnt_unref_table(table); }
};
struct IteratorDeleter
{
    void operator()(libmnt_iter *iterator) const { mnt_free_iter(iterator); }
};
struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The whole mount table in one read. Empty when it cannot be read.
QList<Mount> ReadMountTable()
{
    QList<Mount> mounts;
    const std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    const std::unique_ptr<libmnt_iter, IteratorDeleter> iterator(mnt_new_iter(MNT_ITER_FORWARD));
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(MountTable, "re"));
    if (!table || !iterator || !file)
        return mounts;
    // The kernel hands the table out in pieces of the size asked for: in one large piece a
    // table of thousands of mounts takes a few calls instead of hundreds.
    std::setvbuf(file.get(), nullptr, _IOFBF, std::size_t(1) << 20);
    if (mnt_table_parse_stream(table.get(), file.get(), MountTable) != 0)
        return mounts;
    libmnt_fs *fs = nullptr;
    while (mnt_table_next_fs(table.get(), iterator.get(), &fs) == 0) {
        const char *target = mnt_fs_get_target(fs);
        if (!target)
            continue;
        mounts.append({QFile::decodeName(target), QByteArray(mnt_fs_get_fstype(fs)),
                       QByteArray(mnt_fs_get_source(fs)), mnt_fs_get_devno(fs)});
    }
    return mounts;
}

// What one read of the mount table tells: every mount point, and the volumes among them.
class MountPoints
{
public:
    explicit MountPoints(QList<Mount> mounts) : m_mounts(std::move(mounts))
    {
        for (qsizetype i = 0; i < m_mounts.size(); ++i) {
            if (!m_firstAt.contains(m_mounts.at(i).target))
                m_firstAt.insert(m_mounts.at(i).target, i);
        }
    }

    // The mount that holds a canonical path: the mount point nearest above it, or itself.
    QString mountHolding(const QString &canonical) const
    {
        QString place = canonical;
        while (place.size() > 1 && !m_firstAt.contains(place))
            place = place.left(qMax(qsizetype(1), place.lastIndexOf(u'/')));
        return place;
    }

    // The root file system and the mounted real volumes, in the table's order. Only mounts
    // that pass the cheap tests of their place and type are looked at on the disk, so a table
    // of thousands of pseudo file systems costs one read.
    QList<Volume> volumes() const
    {
        QList<Volume> result{{u"/"_s, {}}};
        for (const Mount &mount : m_mounts) {
            if (IsSystemPlace(mount.target, mount.type) || IsPseudoFileSystem(mount.type))
                continue;
            const QString canonical = QFileInfo(mount.target).canonicalFilePath();
            if (canonical.isEmpty())
                continue;
            const QString root = mountHolding(canonical);
            if (root == u"/")
                continue;
            // A real volume sits on a block device; removable media may be mounted by a
            // helper (FUSE) and still count when they sit where such media are mounted.
            const QByteArray device = DeviceOf(mount);
            const bool onDevice = device.startsWith("/dev/") && !device.startsWith("/dev/loop");
            if (!onDevice && !IsRemovableMediaPlace(root))
                continue;
            // A file system of no size is a pseudo one by another name.
            struct statvfs sizes;
            if (statvfs(QFile::encodeName(root).constData(), &sizes) != 0 || sizes.f_blocks == 0)
                continue;
            result.append({root, labelOf(DeviceOf(m_mounts.at(m_firstAt.value(root))))});
        }
        return result;
    }

private:
    QString labelOf(const QByteArray &device) const
    {
        if (!m_labelsRead) {
            // The links of /dev/disk/by-label name the devices that carry a label.
            QDirIterator links(u"/dev/disk/by-label"_s, QDir::NoDotAndDotDot);
            while (links.hasNext()) {
                const QFileInfo link = links.nextFileInfo();
                if (link.isSymLink() && !m_labels.contains(link.symLinkTarget()))
                    m_labels.insert(link.symLinkTarget(), DecodeLabel(link.fileName()));
            }
            m_labelsRead = true;
        }
        const QString node = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
        return node.isEmpty() ? QString() : m_labels.value(node);
    }

    QList<Mount> m_mounts;
    QHash<QString, qsizetype> m_firstAt; // the first mount at each mount point
    mutable bool m_labelsRead = false;
    mutable QHash<QString, QString> m_labels; // device node -> label
};

// One reading of the table and the volumes chosen from it.
struct Reading
{
    std::unique_ptr<MountPoints> table;
    QList<Volume> volumes;
};

std::shared_ptr<const Reading> ReadVolumes()
{
    auto reading = std::make_shared<Reading>();
    reading->table = std::make_unique<MountPoints>(ReadMountTable());
    reading->volumes = reading->table->volumes();
    return reading;
}

// The kernel marks an open mount table when any mount changes (an exceptional condition for
// poll), and a poll of it clears the mark.
bool Marked(int watch)
{
    pollfd check{watch, POLLPRI, 0};
    // A poll that fails says nothing; reading again is the safe answer.
    return poll(&check, 1, 0) != 0;
}

// The table is read by a thread of its own: at once when the source is made (with thousands of
// mounts the kernel takes tens of milliseconds to write it out, time the program spends
// meanwhile connecting to the display), and again as soon as any mount changes, so that the
// window's next question finds the reading done. The window's thread keeps a watch of its own
// and asks the reader for a reading as new as the question only after a change.
class StorageVolumes final : public VolumeSource
{
public:
    StorageVolumes()
        : m_mounts(open(MountTable, O_RDONLY | O_CLOEXEC)),
          m_readerWatch(open(MountTable, O_RDONLY | O_CLOEXEC)), m_wake(eventfd(0, EFD_CLOEXEC))
    {
        if (m_mounts >= 0 && m_readerWatch >= 0 && m_wake >= 0)
            m_reader = std::thread(&StorageVolumes::readUntilStopped, this);
    }
    ~StorageVolumes() override
    {
        if (m_reader.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            wake();
            m_reader.join();
        }
        for (const int fd : {m_mounts, m_readerWatch, m_wake}) {
            if (fd >= 0)
                close(fd);
        }
    }
    StorageVolumes(const StorageVolumes &) = delete;
    StorageVolumes &operator=(const StorageVolumes &) = delete;

    QList<Volume> volumes() const override
    {
        refresh();
        return m_reading->volumes;
    }

    bool isReady(const QString &rootPath) const override
    {
        const QFileInfo folder(rootPath);
        if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
            return false;
        if (rootPath == u"/")
            return true;
        // After an unplug the place is an empty folder of the file system around it.
        refresh();
        const QString canonical = folder.canonicalFilePath();
        if (canonical.isEmpty() || m_reading->table->mountHolding(canonical) != rootPath)
            return false;
        struct statvfs sizes;
        return statvfs(QFile::encodeName(rootPath).constData(), &sizes) == 0;
    }

private:
    void refresh() const
    {
        // Nothing changed since the last question: its reading still holds.
        if (m_reading && m_mounts >= 0 && !Marked(m_mounts))
            return;
        std::unique_lock lock(m_mutex);
        if (!m_reader.joinable() || m_readerFailed) {
            lock.unlock();
            m_reading = ReadVolumes();
            return;
        }
        const std::uint64_t ticket = ++m_asked;
        lock.unlock();
        wake();
        lock.lock();
        m_answeredChanged.wait(lock, [&] { return m_answered >= ticket || m_readerFailed; });
        if (m_answered >= ticket) {
            m_reading = m_latest;
            return;
        }
        lock.unlock();
        m_reading = ReadVolumes();
    }

    void wake() const
    {
        const std::uint64_t one = 1;
        // An eventfd's counter only grows; a write fails only when it would overflow, and then
        // the reader is woken already.
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }

    // The reader's loop. A question asked before a round's poll is answered by that round: the
    // latest reading began after the latest mark was cleared, and the poll found no new mark
    // or the table was read again just now.
    void readUntilStopped()
    {
        std::shared_ptr<const Reading> latest = ReadVolumes();
        for (;;) {
            std::uint64_t asked = 0;
            bool owed = false;
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
                m_latest = latest;
                asked = m_asked;
                owed = asked > m_answered;
            }
            pollfd watches[2]{{m_readerWatch, POLLPRI, 0}, {m_wake, POLLIN, 0}};
            const int ready = poll(watches, 2, owed ? 0 : -1);
            if (ready < 0 && errno != EINTR) {
                const std::lock_guard lock(m_mutex);
                m_readerFailed = true;
                m_answeredChanged.notify_all();
                return;
            }
            if (ready > 0 && (watches[1].revents & POLLIN)) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = read(m_wake, &count, sizeof count);
            }
            if (ready > 0 && watches[0].revents != 0)
                latest = ReadVolumes();
            if (owed && ready >= 0) {
                const std::lock_guard lock(m_mutex);
                m_latest = latest;
                m_answered = asked;
                m_answeredChanged.notify_all();
            }
        }
    }

    int m_mounts;      // the window's thread's watch
    int m_readerWatch; // the reader's watch
    int m_wake;        // wakes the reader for a question or to stop
    std::thread m_reader;
    mutable std::shared_ptr<const Reading> m_reading; // the window's thread's latest answer

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_answeredChanged;
    mutable std::uint64_t m_asked = 0;       // questions asked so far
    std::uint64_t m_answered = 0;            // questions answered so far
    std::shared_ptr<const Reading> m_latest; // the reader's latest reading
    bool m_stopping = false;
    bool m_readerFailed = false;
};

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
