// The system's volumes: the mount table read through libmount on a storage worker once per
// change, each mount that may be a volume looked at on a worker of its own, and a volume's state
// asked for only when it is chosen.
#include "shared/volumes.h"

#include "shared/loaded_library.h"
#include "shared/storage_work.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <libmount.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr char MountTable[] = "/proc/self/mountinfo";
// The kernel writes its table out without asking any mount, so only its size sets how long a
// reading takes: thousands of mounts take tens of milliseconds, the bound of storage work would
// cut a table of a hundred thousand short.
constexpr std::chrono::minutes TableReadingBound{1};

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
    int id = 0; // the kernel's number for the mount, unique while it is mounted
};

// Whether the table alone lets a mount be a volume: the rest is looked at on the disk. A mount
// from a device node may be one; so may one from any other source where removable media are
// mounted (by a FUSE helper, say).
bool MayBeVolume(const Mount &mount)
{
    if (IsSystemPlace(mount.target, mount.type) || IsPseudoFileSystem(mount.type))
        return false;
    return mount.source.startsWith('/') || IsRemovableMediaPlace(mount.target);
}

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

// The functions of libmount read here, bound when the mount table is first read: on a storage
// worker, after the window's first frame.
struct MountLibrary
{
    decltype(&mnt_new_table) newTable = nullptr;
    decltype(&mnt_unref_table) unrefTable = nullptr;
    decltype(&mnt_new_iter) newIter = nullptr;
    decltype(&mnt_free_iter) freeIter = nullptr;
    decltype(&mnt_table_parse_stream) parseStream = nullptr;
    decltype(&mnt_table_next_fs) nextFs = nullptr;
    decltype(&mnt_fs_get_target) target = nullptr;
    decltype(&mnt_fs_get_fstype) fstype = nullptr;
    decltype(&mnt_fs_get_source) source = nullptr;
    decltype(&mnt_fs_get_devno) devno = nullptr;
    decltype(&mnt_fs_get_id) id = nullptr;
    bool complete = false;
};

// libmount, or an incomplete table (and a warning, once) where it cannot be opened: the mount
// table then reads as unreadable.
const MountLibrary &Libmount()
{
    static const MountLibrary library = [] {
        static LoadedLibrary so("libmount.so.1");
        MountLibrary functions;
        const char *const v2_19 = "MOUNT_2.19";
        functions.complete = so.bind(functions.newTable, "mnt_new_table", v2_19) &&
                             so.bind(functions.unrefTable, "mnt_unref_table", "MOUNT_2.24") &&
                             so.bind(functions.newIter, "mnt_new_iter", v2_19) &&
                             so.bind(functions.freeIter, "mnt_free_iter", v2_19) &&
                             so.bind(functions.parseStream, "mnt_table_parse_stream", v2_19) &&
                             so.bind(functions.nextFs, "mnt_table_next_fs", v2_19) &&
                             so.bind(functions.target, "mnt_fs_get_target", v2_19) &&
                             so.bind(functions.fstype, "mnt_fs_get_fstype", v2_19) &&
                             so.bind(functions.source, "mnt_fs_get_source", v2_19) &&
                             so.bind(functions.devno, "mnt_fs_get_devno", v2_19) &&
                             so.bind(functions.id, "mnt_fs_get_id", v2_19);
        if (!functions.complete)
            qWarning("vornel: the mount table cannot be read: %s", qUtf8Printable(so.error()));
        return functions;
    }();
    return library;
}

struct TableDeleter
{
    void operator()(libmnt_table *table) const { Libmount().unrefTable(table); }
};
struct IteratorDeleter
{
    void operator()(libmnt_iter *iterator) const { Libmount().freeIter(iterator); }
};
struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The whole mount table in one read. Empty when it cannot be read.
QList<Mount> ReadMountTable()
{
    QList<Mount> mounts;
    const MountLibrary &mnt = Libmount();
    if (!mnt.complete)
        return mounts;
    const std::unique_ptr<libmnt_table, TableDeleter> table(mnt.newTable());
    const std::unique_ptr<libmnt_iter, IteratorDeleter> iterator(mnt.newIter(MNT_ITER_FORWARD));
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(MountTable, "re"));
    if (!table || !iterator || !file)
        return mounts;
    // The kernel hands the table out in pieces of the size asked for: in one large piece a
    // table of thousands of mounts takes a few calls instead of hundreds.
    std::setvbuf(file.get(), nullptr, _IOFBF, std::size_t(1) << 20);
    if (mnt.parseStream(table.get(), file.get(), MountTable) != 0)
        return mounts;
    libmnt_fs *fs = nullptr;
    while (mnt.nextFs(table.get(), iterator.get(), &fs) == 0) {
        const char *target = mnt.target(fs);
        if (!target)
            continue;
        mounts.append({QFile::decodeName(target), QByteArray(mnt.fstype(fs)),
                       QByteArray(mnt.source(fs)), mnt.devno(fs), mnt.id(fs)});
    }
    return mounts;
}

// The labels of the devices that carry one, by device node: the links of /dev/disk/by-label.
QHash<QString, QString> ReadLabels()
{
    QHash<QString, QString> labels;
    QDirIterator links(u"/dev/disk/by-label"_s, QDir::NoDotAndDotDot);
    while (links.hasNext()) {
        const QFileInfo link = links.nextFileInfo();
        if (link.isSymLink() && !labels.contains(link.symLinkTarget()))
            labels.insert(link.symLinkTarget(), DecodeLabel(link.fileName()));
    }
    return labels;
}

// What one read of the mount table tells: every mount point, the mounts that may be volumes,
// and the devices' labels. Made on a worker, then only read, from any thread.
class TableReading
{
public:
    explicit TableReading(QList<Mount> mounts) : m_mounts(std::move(mounts))
    {
        for (qsizetype i = 0; i < m_mounts.size(); ++i) {
            const Mount &mount = m_mounts.at(i);
            if (!m_firstAt.contains(mount.target))
                m_firstAt.insert(mount.target, i);
            if (MayBeVolume(mount))
                m_candidates.append(mount);
        }
        if (!m_candidates.isEmpty())
            m_labels = ReadLabels();
    }

    // The mount point nearest above path, or path itself, by the text of the paths.
    QString mountHolding(const QString &path) const
    {
        if (!path.startsWith(u'/'))
            return u"/"_s;
        QString place = path;
        while (place.size() > 1 && !m_firstAt.contains(place))
            place = place.left(qMax(qsizetype(1), place.lastIndexOf(u'/')));
        return place;
    }

    // The mounts that may be volumes, in the table's order.
    const QList<Mount> &candidates() const { return m_candidates; }

    // The label of the device of the first mount at root, which is a mount point.
    QString labelAt(const QString &root) const
    {
        const QByteArray device = DeviceOf(m_mounts.at(m_firstAt.value(root)));
        // A source that is no path names no device node.
        if (!device.startsWith('/'))
            return {};
        const QString node = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
        return node.isEmpty() ? QString() : m_labels.value(node);
    }

private:
    QList<Mount> m_mounts;
    QHash<QString, qsizetype> m_firstAt; // the first mount at each mount point
    QList<Mount> m_candidates;
    QHash<QString, QString> m_labels; // device node -> label
};

// Looks at a mount that the table lets be a volume: the volume it is, if it is one. Stat calls
// on the mount itself, so it runs on a storage worker.
std::optional<Volume> LookAt(const Mount &mount, const TableReading &table)
{
    const QString canonical = QFileInfo(mount.target).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const QString root = table.mountHolding(canonical);
    if (root == u"/")
        return std::nullopt;
    // A real volume sits on a block device; removable media may be mounted by a helper (FUSE)
    // and still count when they sit where such media are mounted.
    const QByteArray device = DeviceOf(mount);
    const bool onDevice = device.startsWith("/dev/") && !device.startsWith("/dev/loop");
    if (!onDevice && !IsRemovableMediaPlace(root))
        return std::nullopt;
    // A file system of no size is a pseudo one by another name.
    struct statvfs sizes;
    if (statvfs(QFile::encodeName(root).constData(), &sizes) != 0 || sizes.f_blocks == 0)
        return std::nullopt;
    return Volume{root, table.labelAt(root)};
}

// Whether path is the root of a mount, by the kernel's own mark where it sets one (Linux 5.8
// on), else by the table as last read.
bool IsMountRoot(const QString &path, const TableReading *table)
{
    struct statx facts;
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_TYPE, &facts) != 0)
        return false;
    if (facts.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (facts.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return table && table->mountHolding(path) == path;
}

// Whether the volume at rootPath is there and can be read: after an unplug its place is an
// empty folder of the file system around it. Runs on a storage worker.
bool IsReady(const QString &rootPath, const TableReading *table)
{
    const QFileInfo folder(rootPath);
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
        return false;
    if (rootPath == u"/")
        return true;
    if (folder.canonicalFilePath() != rootPath || !IsMountRoot(rootPath, table))
        return false;
    struct statvfs sizes;
    return statvfs(QFile::encodeName(rootPath).constData(), &sizes) == 0;
}

// The table is read on a storage worker: at once when the source is made, and again each time
// the kernel marks the open table as changed (an exceptional condition for poll, which the
// window's thread watches without reading). Each mount that may be a volume is then looked at
// on a worker of its own, so one that never answers holds up no other and no frame; it is
// listed by its place alone after the bound.
class StorageVolumes final : public VolumeSource
{
public:
    explicit StorageVolumes(FirstReading first) : m_watch(open(MountTable, O_RDONLY | O_CLOEXEC))
    {
        if (m_watch >= 0) {
            m_notifier = new QSocketNotifier(m_watch, QSocketNotifier::Exception, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &StorageVolumes::readTable);
        }
        if (first == FirstReading::AtOnce)
            startReading();
    }
    ~StorageVolumes() override
    {
        delete m_notifier;
        if (m_watch >= 0)
            close(m_watch);
    }
    StorageVolumes(const StorageVolumes &) = delete;
    StorageVolumes &operator=(const StorageVolumes &) = delete;

    QList<Volume> volumes() const override { return m_volumes; }

    void startReading() override
    {
        if (std::exchange(m_started, true))
            return;
        readTable();
    }

    QString mountPointOf(const QString &path) const override
    {
        if (m_table)
            return m_table->mountHolding(path);
        // Before the first reading the path is its own place, so that work stuck there holds
        // up nothing else.
        return path.startsWith(u'/') ? path : u"/"_s;
    }

    void checkReady(const QString &rootPath, QObject *context,
                    std::function<void(Readiness)> answer) override
    {
        RunOnStorage<bool>(
            context, rootPath,
            [rootPath, table = m_table](const StorageTicket &) {
                return IsReady(rootPath, table.get());
            },
            [self = QPointer(this), rootPath, answer = std::move(answer)](StorageAnswer<bool> got) {
                const Readiness readiness =
                    got.outcome == StorageOutcome::NotAnswering ? Readiness::NotAnswering
                    : got.outcome == StorageOutcome::Answered && *got.value ? Readiness::Ready
                                                                            : Readiness::NotReady;
                if (self)
                    self->answeredWhenChosen(rootPath, readiness);
                answer(readiness);
            });
    }

    bool reading() const override
    {
        if (m_readingTable)
            return true;
        for (const Candidate &candidate : m_candidates) {
            if (candidate.looking)
                return true;
        }
        return false;
    }

private:
    // A mount of the latest reading that may be a volume.
    struct Candidate
    {
        Mount mount;
        // What the list shows for it: kept from the reading before until it is looked at.
        std::optional<Volume> shown;
        bool looking = false;
    };

    void readTable()
    {
        // A change during a reading may have come after the kernel wrote the table out.
        if (std::exchange(m_readingTable, true)) {
            m_readAgain = true;
            return;
        }
        RunOnStorage<std::shared_ptr<const TableReading>>(
            this, QString::fromLatin1(MountTable),
            [](const StorageTicket &) {
                return std::make_shared<const TableReading>(ReadMountTable());
            },
            [this](StorageAnswer<std::shared_ptr<const TableReading>> got) {
                m_readingTable = false;
                if (got.outcome == StorageOutcome::Answered)
                    takeTable(std::move(*got.value));
                if (std::exchange(m_readAgain, false))
                    readTable();
            },
            TableReadingBound);
    }

    void takeTable(std::shared_ptr<const TableReading> table)
    {
        QHash<int, std::optional<Volume>> before;
        for (const Candidate &candidate : std::as_const(m_candidates))
            before.insert(candidate.mount.id, candidate.shown);
        ++m_generation;
        m_table = std::move(table);
        m_candidates.clear();
        for (const Mount &mount : m_table->candidates())
            m_candidates.append({mount, before.value(mount.id), false});
        for (qsizetype i = 0; i < m_candidates.size(); ++i)
            lookAt(i);
        show();
    }

    void lookAt(qsizetype index)
    {
        Candidate &candidate = m_candidates[index];
        candidate.looking = true;
        RunOnStorage<std::optional<Volume>>(
            this, candidate.mount.target,
            [mount = candidate.mount, table = m_table](const StorageTicket &) {
                return LookAt(mount, *table);
            },
            [this, index, generation = m_generation](StorageAnswer<std::optional<Volume>> got) {
                // A reading made since has its own looks.
                if (generation != m_generation)
                    return;
                Candidate &looked = m_candidates[index];
                looked.looking = false;
                if (got.outcome == StorageOutcome::Answered)
                    looked.shown = *got.value;
                else if (got.outcome == StorageOutcome::NotAnswering)
                    looked.shown = Volume{looked.mount.target, {}, false};
                else
                    looked.shown.reset();
                show();
            });
    }

    // A volume chosen was looked at: one that did not answer before and does now is looked at
    // again for its label, and one that stops answering is listed by its place alone.
    void answeredWhenChosen(const QString &rootPath, Readiness readiness)
    {
        for (qsizetype i = 0; i < m_candidates.size(); ++i) {
            Candidate &candidate = m_candidates[i];
            if (!candidate.shown || candidate.shown->rootPath != rootPath || candidate.looking)
                continue;
            if (readiness == Readiness::Ready && !candidate.shown->answered) {
                lookAt(i);
            } else if (readiness == Readiness::NotAnswering && candidate.shown->answered) {
                candidate.shown = Volume{rootPath, {}, false};
                show();
            }
        }
    }

    void show()
    {
        QList<Volume> listed{{u"/"_s, {}}};
        for (const Candidate &candidate : std::as_const(m_candidates)) {
            if (candidate.shown)
                listed.append(*candidate.shown);
        }
        if (listed == m_volumes)
            return;
        m_volumes = std::move(listed);
        emit volumesChanged();
    }

    int m_watch; // the open table whose mark says it changed
    QSocketNotifier *m_notifier = nullptr;
    bool m_readingTable = false;
    bool m_readAgain = false;
    quint64 m_generation = 0; // of the latest reading
    std::shared_ptr<const TableReading> m_table;
    QList<Candidate> m_candidates;
    QList<Volume> m_volumes{{u"/"_s, {}}};
    bool m_started = false;
};

} // namespace

std::shared_ptr<VolumeSource> SystemVolumes(FirstReading first)
{
    return std::make_shared<StorageVolumes>(first);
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
