// The listing passes over a folder: one readdir, at most one stat an entry, a large folder's
// stats on a few workers.
#include "shared/folder_listing.h"

#include "shared/ascii_text.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/storage_work.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Fills the entry's name in place, so a pass over many plain names makes no allocation once
// the buffers have grown; a visitor that kept a copy gets fresh buffers by detaching.
void SetEntryName(FolderEntry &entry, const char *fileSystemName)
{
    const qsizetype length = qsizetype(std::strlen(fileSystemName));
    entry.encodedName.resize(length);
    std::memcpy(entry.encodedName.data(), fileSystemName, size_t(length));
    if (!IsAscii(entry.encodedName)) {
        entry.name = QFile::decodeName(entry.encodedName);
        return;
    }
    // Widened in place, in the buffer it already has, by Qt's vectorised Latin-1 conversion.
    entry.name = QLatin1StringView(fileSystemName, length);
}

QByteArray EncodedFolder(const QString &folder)
{
    return QFile::encodeName(folder.isEmpty() ? u"."_s : folder);
}

// The name to open the folder by: itself relative to its descriptor when it is held.
QByteArray NameToOpen(const FolderAt &folder)
{
    return folder.fd >= 0 ? QByteArray(".") : EncodedFolder(folder.path);
}

// Right after opening, while errno still holds the cause.
void ThrowUnlessOpen(const DirectoryHandle &dir, const QString &folder)
{
    if (!dir.isOpen()) {
        const int error = errno;
        ThrowFolderUnreadable(folder, ErrorNumberFor(error, Sought::Folder), error);
    }
}

// The one readdir pass behind every listing: leaves out hidden entries ("." and ".." among
// them) and hands every other one to `take` with the open folder's descriptor.
template <typename Take>
void ReadOpenEntries(const DirectoryHandle &dir, const QString &folder, Take &&take)
{
    const int dirFd = dir.descriptor();
    for (;;) {
        errno = 0;
        const dirent *item = readdir(dir.stream());
        if (!item) {
            if (errno != 0) {
                const int error = errno;
                ThrowFolderUnreadable(folder, ErrorNumber::PathFileAccess, error);
            }
            break;
        }
        if (item->d_name[0] != '.')
            take(dirFd, *item);
    }
}

template <typename Take> void ReadEntries(const FolderAt &folder, Take &&take)
{
    const DirectoryHandle dir(folder.fd, NameToOpen(folder));
    ThrowUnlessOpen(dir, folder.path);
    ReadOpenEntries(dir, folder.path, take);
}

} // namespace

PlatformError FolderUnreadableError(const QString &folder, ErrorNumber number, int error)
{
    return PlatformError(number, Messages::Storage::FolderUnreadable(folder, SystemMessage(error)));
}

void ThrowFolderUnreadable(const QString &folder, ErrorNumber number, int error)
{
    throw FolderUnreadableError(folder, number, error);
}

PlatformError FolderNotAnswering(const QString &folder)
{
    // What a hard-mounted share that stopped answering says in the end.
    return FolderUnreadableError(folder, ErrorNumber::PathFileAccess, ETIMEDOUT);
}

PlatformError EntryUnreadable(ErrorNumber number, const QString &path, int error)
{
    return PlatformError(number, Messages::Storage::EntryUnreadable(path, SystemMessage(error)));
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(PathSeparator))
        return folder + name;
    return folder + PathSeparator + name;
}

namespace {

bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The kind that a name's last three characters, trimmed and in upper case, stand for.
FileKind KindOfTail(QStringView tail)
{
    if (tail == u"JPG" || tail == u"PEG")
        return FileKind::JpegPicture;
    if (tail == u"GIF")
        return FileKind::GifPicture;
    if (tail == u"TXT")
        return FileKind::Text;
    if (tail == u"HTM" || tail == u"TML")
        return FileKind::HtmlPage;
    return FileKind::Other;
}

} // namespace

FileKind KindOf(QStringView name)
{
    if (name.size() < 3)
        return FileKind::Other;
    // The usual tail is ASCII, read without building strings; anything else, whose upper case
    // or spaces need Unicode's rules, takes the general way.
    const QStringView last = name.right(3);
    if (!IsAscii(last))
        return KindOfTail(last.trimmed().toString().toUpper());
    qsizetype begin = 0;
    qsizetype end = 3;
    while (begin < end && IsAsciiSpace(last[begin].unicode()))
        ++begin;
    while (end > begin && IsAsciiSpace(last[end - 1].unicode()))
        --end;
    char16_t tail[3] = {};
    for (qsizetype i = begin; i < end; ++i)
        tail[i - begin] = AsciiUpper(last[i].unicode());
    return KindOfTail(QStringView(tail, end - begin));
}

void ForEachFolderFile(const FolderAt &folder, EntryFacts facts,
                       const std::function<void(const FolderEntry &)> &visit,
                       const std::function<bool(QStringView)> &accept)
{
    FolderEntry entry;
    ReadEntries(folder, [&](int dirFd, const dirent &item) {
        const unsigned char type = item.d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            return; // directories, FIFOs, sockets and devices never count

        SetEntryName(entry, item.d_name);
        if (accept && !accept(entry.name))
            return;

        if (type == DT_REG && facts == EntryFacts::NamesOnly) {
            entry.size = -1;
            entry.modified = 0;
            visit(entry);
            return;
        }

        struct stat info;
        if (fstatat(dirFd, item.d_name, &info, 0) != 0) {
            const int error = errno;
            if (EntryVanished(error))
                return;
            throw EntryUnreadable(ErrorNumber::PathFileAccess, JoinPath(folder.path, entry.name),
                                  error);
        }
        if (!S_ISREG(info.st_mode))
            return;
        entry.size = static_cast<qint64>(info.st_size);
        entry.modified = info.st_mtim.tv_sec;
        visit(entry);
    });
}

namespace {

// Names found by the pass whose stats a worker makes in one go; batches are visited in the
// order they were filled.
struct FactsBatch
{
    struct Item
    {
        qsizetype nameAt = 0; // into names, NUL-terminated
        bool plainByType = false;
        bool stat = false;
        quint8 tag = 0;
        bool regular = false;
        int error = 0;
        qint64 size = -1;
        std::time_t modified = 0;
    };

    QByteArray names;
    std::vector<Item> items;
    bool read = false;

    // `alive`, when given, hears every few dozen stats: storage that answers slowly still
    // answers.
    void readFacts(int dirFd, const std::function<void()> &alive)
    {
        int made = 0;
        for (Item &item : items) {
            if (!item.stat) {
                item.regular = true;
                continue;
            }
            if (alive && ++made % 64 == 0)
                alive();
            struct stat info;
            if (fstatat(dirFd, names.constData() + item.nameAt, &info, 0) != 0) {
                item.error = errno;
                continue;
            }
            item.regular = S_ISREG(info.st_mode);
            if (item.regular) {
                item.size = static_cast<qint64>(info.st_size);
                item.modified = info.st_mtim.tv_sec;
            }
        }
    }
};

// Enough names that handing them to a worker costs far less than their stats; few enough
// that the first entries reach the visitor while the pass is still reading the folder.
constexpr size_t FactsBatchSize = 512;
// Measured on a folder of a million pictures: four threads reading stats took the album to
// about three quarters of its time on one thread; more gave little on a shared machine.
constexpr int FactsWorkers = 4;
// Batches filled but not yet visited, at most: the folder is read faster than stats are made,
// and a pass that ran ahead unbounded held most of a million names' batches at once (20 MB
// and more in some runs of a window pressing "Album").
constexpr size_t FactsBatchesAhead = 4 * FactsWorkers;

// The workers of one pass, taken from the storage workers, and the batches in their order.
// The calling thread reads a batch itself when no worker has taken it yet, so a small folder
// never waits for a worker, and the pass still ends when no worker was free.
class FactsReaders
{
public:
    FactsReaders(int dirFd, const std::function<void()> &alive) : m_dirFd(dirFd), m_alive(alive) {}
    ~FactsReaders()
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_work.notify_all();
        m_ended.wait(lock, [this] { return m_running == 0; });
    }
    FactsReaders(const FactsReaders &) = delete;
    FactsReaders &operator=(const FactsReaders &) = delete;

    void submit(std::unique_ptr<FactsBatch> batch, bool more)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_unread.push_back(batch.get());
            m_inOrder.push_back(std::move(batch));
        }
        // A pass that fits one batch is read on the calling thread alone.
        if (more && !m_started)
            startWorkers();
        m_work.notify_one();
    }

    // How many batches are filled and not yet handed out.
    size_t pending()
    {
        const std::lock_guard lock(m_mutex);
        return m_inOrder.size();
    }

    // The next batch in order once its facts are read; with `wait` false, null when it is not
    // read yet. Null when every batch has been handed out.
    std::unique_ptr<FactsBatch> next(bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (m_inOrder.empty())
            return nullptr;
        FactsBatch *front = m_inOrder.front().get();
        if (!front->read) {
            if (!wait)
                return nullptr;
            const auto unread = std::find(m_unread.begin(), m_unread.end(), front);
            if (unread != m_unread.end()) {
                m_unread.erase(unread);
                lock.unlock();
                front->readFacts(m_dirFd, m_alive);
                lock.lock();
                front->read = true;
            }
            m_done.wait(lock, [front] { return front->read; });
        }
        std::unique_ptr<FactsBatch> batch = std::move(m_inOrder.front());
        m_inOrder.pop_front();
        return batch;
    }

private:
    void startWorkers()
    {
        m_started = true;
        // Only workers free now: one that would start later is no use to this pass. Fewer,
        // or none: the calling thread reads what they leave.
        for (int i = 0; i < FactsWorkers; ++i) {
            {
                const std::lock_guard lock(m_mutex);
                ++m_running;
            }
            if (!storage_detail::Workers()->tryStart([this] { work(); })) {
                const std::lock_guard lock(m_mutex);
                --m_running;
                break;
            }
        }
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stopping || !m_unread.empty(); });
            if (m_stopping) {
                if (--m_running == 0)
                    m_ended.notify_all();
                return;
            }
            FactsBatch *batch = m_unread.front();
            m_unread.pop_front();
            lock.unlock();
            batch->readFacts(m_dirFd, m_alive);
            lock.lock();
            batch->read = true;
            m_done.notify_all();
        }
    }

    const int m_dirFd;
    const std::function<void()> &m_alive;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<FactsBatch>> m_inOrder;
    std::deque<FactsBatch *> m_unread;
    std::condition_variable m_ended;
    int m_running = 0;
    bool m_started = false;
    bool m_stopping = false;
};

} // namespace

void ForEachFolderFileWithFacts(const FolderAt &folder,
                                const std::function<EntryWish(QStringView name)> &wish,
                                const std::function<void(const FactsEntry &)> &visit,
                                const std::function<void()> &alive)
{
    FactsEntry visited;
    const auto visitBatch = [&visited, &visit](const FactsBatch &batch) {
        for (const FactsBatch::Item &item : batch.items) {
            SetEntryName(visited.entry, batch.names.constData() + item.nameAt);
            visited.entry.size = item.size;
            visited.entry.modified = item.modified;
            visited.plainByType = item.plainByType;
            visited.regular = item.regular;
            visited.error = item.error;
            visited.tag = item.tag;
            visit(visited);
        }
    };

    const DirectoryHandle dir(folder.fd, NameToOpen(folder));
    ThrowUnlessOpen(dir, folder.path);
    // After the folder, so every worker has ended before it closes, exceptions included.
    FactsReaders readers(dir.descriptor(), alive);
    std::unique_ptr<FactsBatch> filling;
    FolderEntry entry;
    ReadOpenEntries(dir, folder.path, [&](int, const dirent &item) {
        const unsigned char type = item.d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            return;
        SetEntryName(entry, item.d_name);
        const EntryWish wanted = wish(entry.name);
        if (!wanted.take)
            return;
        if (!filling) {
            filling = std::make_unique<FactsBatch>();
            filling->items.reserve(FactsBatchSize);
        }
        FactsBatch::Item added;
        added.nameAt = filling->names.size();
        added.plainByType = type == DT_REG;
        added.stat = wanted.facts || type != DT_REG;
        added.tag = wanted.tag;
        filling->names.append(entry.encodedName).append('\0');
        filling->items.push_back(added);
        if (filling->items.size() < FactsBatchSize)
            return;
        readers.submit(std::move(filling), true);
        while (const std::unique_ptr<FactsBatch> ready =
                   readers.next(readers.pending() > FactsBatchesAhead))
            visitBatch(*ready);
    });
    if (filling)
        readers.submit(std::move(filling), false);
    while (const std::unique_ptr<FactsBatch> ready = readers.next(true))
        visitBatch(*ready);
}

QStringList ListFolderFiles(const QString &folder)
{
    QStringList names;
    ForEachFolderFile(folder, EntryFacts::NamesOnly,
                      [&names](const FolderEntry &entry) { names.append(entry.name); });
    return names;
}

QString ExactCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

void FolderFiles::add(const FolderEntry &entry)
{
    // An ASCII name is held as the bytes the file system gave, not narrowed again from its
    // wide copy.
    if (IsAscii(entry.encodedName)) {
        names.append(QLatin1StringView(entry.encodedName));
        return;
    }
    names.append(entry.name);
    if (QFile::encodeName(entry.name) != entry.encodedName)
        inexact.insert(entry.name);
}

void ForEachFolderEntry(const FolderAt &folder, FolderFiles &files,
                        const std::function<void(const QString &)> &visitFolder,
                        const std::function<bool(QStringView)> &keepFile)
{
    const auto keep = [&files, &keepFile](const FolderEntry &entry) {
        if (!keepFile || keepFile(entry.name))
            files.add(entry);
    };
    FolderEntry entry;
    ReadEntries(folder, [&](int dirFd, const dirent &item) {
        const unsigned char type = item.d_type;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            return;
        SetEntryName(entry, item.d_name);
        if (type == DT_REG) {
            keep(entry);
            return;
        }
        if (type == DT_DIR) {
            visitFolder(entry.name);
            return;
        }
        struct stat info;
        if (fstatat(dirFd, item.d_name, &info, 0) != 0) {
            const int error = errno;
            if (!EntryVanished(error))
                files.unjudged.emplace_back(
                    entry.name, EntryUnreadable(ErrorNumber::PathFileAccess,
                                                JoinPath(folder.path, entry.name), error));
            return;
        }
        if (S_ISDIR(info.st_mode))
            visitFolder(entry.name);
        else if (S_ISREG(info.st_mode))
            keep(entry);
    });
}

} // namespace vornel
