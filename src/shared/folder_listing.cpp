#include "shared/folder_listing.h"

#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

// Fills the entry's name in place, so a pass over many plain names makes no allocation once
// the buffers have grown; a visitor that kept a copy gets fresh buffers by detaching.
void SetEntryName(FolderEntry &entry, const char *fileSystemName)
{
    const qsizetype length = qsizetype(std::strlen(fileSystemName));
    entry.encodedName.resize(length);
    std::memcpy(entry.encodedName.data(), fileSystemName, size_t(length));
    bool ascii = true;
    for (qsizetype i = 0; i < length; ++i)
        ascii = ascii && static_cast<unsigned char>(fileSystemName[i]) < 0x80;
    if (!ascii) {
        entry.name = QFile::decodeName(entry.encodedName);
        return;
    }
    entry.name.resize(length);
    QChar *chars = entry.name.data();
    for (qsizetype i = 0; i < length; ++i)
        chars[i] = QChar(static_cast<char16_t>(fileSystemName[i]));
}

} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(PathSeparator))
        return folder + name;
    return folder + PathSeparator + name;
}

namespace {

char AsciiUpper(char16_t c)
{
    return static_cast<char>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
}

bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

FileKind KindOf(QStringView name)
{
    if (name.size() < 3)
        return FileKind::Other;
    // The usual tail is ASCII, read without building strings; anything else, whose upper case
    // or spaces need Unicode's rules, takes the general way.
    const QStringView last = name.right(3);
    if (last[0].unicode() < 0x80 && last[1].unicode() < 0x80 && last[2].unicode() < 0x80) {
        qsizetype begin = 0;
        qsizetype end = 3;
        while (begin < end && IsAsciiSpace(last[begin].unicode()))
            ++begin;
        while (end > begin && IsAsciiSpace(last[end - 1].unicode()))
            --end;
        char tail[4] = {};
        for (qsizetype i = begin; i < end; ++i)
            tail[i - begin] = AsciiUpper(last[i].unicode());
        const std::string_view t(tail, size_t(end - begin));
        if (t == "JPG" || t == "PEG")
            return FileKind::JpegPicture;
        if (t == "GIF")
            return FileKind::GifPicture;
        if (t == "TXT")
            return FileKind::Text;
        if (t == "HTM" || t == "TML")
            return FileKind::HtmlPage;
        return FileKind::Other;
    }
    const QString tail = last.trimmed().toString().toUpper();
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
    const DirectoryHandle dir(encodedFolder);
    if (!dir.isOpen()) {
        const int error = errno;
        throw PlatformError(ErrorNumberFor(error, Sought::Folder),
                            QStringLiteral("フォルダー「%1」を読めません。(%2)")
                                .arg(QDir::toNativeSeparators(folder), SystemMessage(error)));
    }
    const int dirFd = dir.descriptor();

    FolderEntry entry;
    for (;;) {
        errno = 0;
        const dirent *item = readdir(dir.stream());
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

        SetEntryName(entry, item->d_name);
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

namespace vornel {

void FolderFiles::add(const FolderEntry &entry)
{
    names.append(entry.name);
    bool ascii = true;
    for (const char c : entry.encodedName)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii && QFile::encodeName(entry.name) != entry.encodedName)
        inexact.insert(entry.name);
}

void ForEachFolderEntry(const QString &folder, FolderFiles &files,
                        const std::function<void(const QString &)> &visitFolder)
{
    const QByteArray encodedFolder =
        QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const DirectoryHandle dir(encodedFolder);
    if (!dir.isOpen()) {
        const int error = errno;
        throw PlatformError(ErrorNumberFor(error, Sought::Folder),
                            QStringLiteral("フォルダー「%1」を読めません。(%2)")
                                .arg(QDir::toNativeSeparators(folder), SystemMessage(error)));
    }
    const int dirFd = dir.descriptor();

    FolderEntry entry;
    for (;;) {
        errno = 0;
        const dirent *item = readdir(dir.stream());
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
        if (item->d_name[0] == '.')
            continue;
        const unsigned char type = item->d_type;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        SetEntryName(entry, item->d_name);
        if (type == DT_REG) {
            files.add(entry);
            continue;
        }
        if (type == DT_DIR) {
            visitFolder(entry.name);
            continue;
        }
        struct stat info;
        if (fstatat(dirFd, item->d_name, &info, 0) != 0) {
            const int error = errno;
            if (!EntryVanished(error)) {
                files.unjudged.emplace_back(
                    entry.name,
                    PlatformError(ErrorNumber::PathFileAccess,
                                  QStringLiteral("ファイル「%1」の情報を読めません。(%2)")
                                      .arg(QDir::toNativeSeparators(JoinPath(folder, entry.name)),
                                           SystemMessage(error))));
            }
            continue;
        }
        if (S_ISDIR(info.st_mode))
            visitFolder(entry.name);
        else if (S_ISREG(info.st_mode))
            files.add(entry);
    }
}

} // namespace vornel
