#include "shared/folder_listing.h"

#include "shared/platform_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

// Closes the directory stream on every way out of the pass, exceptions included.
struct DirCloser
{
    DIR *dir;
    ~DirCloser() { closedir(dir); }
};

bool EntryVanished(int errorCode)
{
    // ENOENT: gone, or a dangling link. ELOOP: a link cycle. ENOTDIR: a component replaced.
    return errorCode == ENOENT || errorCode == ELOOP || errorCode == ENOTDIR;
}

} // namespace

QString SystemMessage(int errorCode)
{
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in buffer.
    const char *message = strerror_r(errorCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(message);
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(PathSeparator))
        return folder + name;
    return folder + PathSeparator + name;
}

FileKind KindOf(QStringView name)
{
    if (name.size() < 3)
        return FileKind::Other;
    const QString tail = name.right(3).trimmed().toString().toUpper();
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

void ForEachFolderFile(const QString &folder, EntryFacts facts,
                       const std::function<void(const FolderEntry &)> &visit,
                       const std::function<bool(QStringView)> &accept)
{
    const QByteArray encodedFolder =
        QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = opendir(encodedFolder.constData());
    if (!dir) {
        const int error = errno;
        throw PlatformError(error == ENOENT || error == ENOTDIR ? ErrorNumber::PathNotFound
                                                                : ErrorNumber::PathFileAccess,
                            QStringLiteral("フォルダー「%1」を読めません。(%2)")
                                .arg(QDir::toNativeSeparators(folder), SystemMessage(error)));
    }
    DirCloser closer{dir};
    const int dirFd = dirfd(dir);

    FolderEntry entry;
    for (;;) {
        errno = 0;
        const dirent *item = readdir(dir);
        if (!item) {
            if (errno != 0) {
                const int error = errno;
                throw PlatformError(
                    ErrorNumber::PathFileAccess,
                    QStringLiteral("フォルダー「%1」を読めません。(%2)")
                        .arg(QDir::toNativeSeparators(folder), SystemMessage(error)));
            }
            break;
        }
        // Hidden entries, "." and ".." included.
        if (item->d_name[0] == '.')
            continue;
        const unsigned char type = item->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            continue; // directories, FIFOs, sockets and devices never count

        entry.encodedName = QByteArray(item->d_name);
        entry.name = QFile::decodeName(entry.encodedName);
        if (accept && !accept(entry.name))
            continue;

        if (type == DT_REG && facts == EntryFacts::NamesOnly) {
            entry.size = -1;
            entry.modified = 0;
            visit(entry);
            continue;
        }

        struct stat info;
        if (fstatat(dirFd, item->d_name, &info, 0) != 0) {
            const int error = errno;
            if (EntryVanished(error))
                continue;
            throw PlatformError(ErrorNumber::PathFileAccess,
                                QStringLiteral("ファイル「%1」の情報を読めません。(%2)")
                                    .arg(QDir::toNativeSeparators(JoinPath(folder, entry.name)),
                                         SystemMessage(error)));
        }
        if (!S_ISREG(info.st_mode))
            continue;
        entry.size = static_cast<qint64>(info.st_size);
        entry.modified = info.st_mtim.tv_sec;
        visit(entry);
    }
}

QStringList ListFolderFiles(const QString &folder)
{
    QStringList names;
    ForEachFolderFile(folder, EntryFacts::NamesOnly,
                      [&names](const FolderEntry &entry) { names.append(entry.name); });
    return names;
}

namespace {

struct stat StatOrThrow(const QString &path)
{
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        throw PlatformError(ErrorNumber::FileNotFound,
                            QStringLiteral("ファイル「%1」の情報を読めません。(%2)")
                                .arg(QDir::toNativeSeparators(path), SystemMessage(error)));
    }
    return info;
}

} // namespace

qint64 FileSize(const QString &path)
{
    return static_cast<qint64>(StatOrThrow(path).st_size);
}

QDateTime FileTime(const QString &path)
{
    return QDateTime::fromSecsSinceEpoch(StatOrThrow(path).st_mtim.tv_sec);
}

} // namespace vornel
