#include "shared/folder_listing.h"

#include "shared/ascii_text.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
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
    entry.name.resize(length);
    QChar *chars = entry.name.data();
    for (qsizetype i = 0; i < length; ++i)
        chars[i] = QChar(static_cast<char16_t>(fileSystemName[i]));
}

PlatformError EntryUnreadable(ErrorNumber number, const QString &path, int error)
{
    return PlatformError(number, u"ファイル「%1」の情報を読めません。(%2)"_s.arg(
                                     QDir::toNativeSeparators(path), SystemMessage(error)));
}

// The one readdir pass behind both listings: opens the folder, leaves out hidden entries ("."
// and ".." among them) and hands every other one to `take` with the open folder's descriptor.
template <typename Take> void ReadEntries(const QString &folder, Take &&take)
{
    const DirectoryHandle dir(QFile::encodeName(folder.isEmpty() ? u"."_s : folder));
    if (!dir.isOpen()) {
        const int error = errno;
        ThrowFolderUnreadable(folder, ErrorNumberFor(error, Sought::Folder), error);
    }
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

} // namespace

void ThrowFolderUnreadable(const QString &folder, ErrorNumber number, int error)
{
    throw PlatformError(number, u"フォルダー「%1」を読めません。(%2)"_s.arg(
                                    QDir::toNativeSeparators(folder), SystemMessage(error)));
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

void ForEachFolderFile(const QString &folder, EntryFacts facts,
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
            throw EntryUnreadable(ErrorNumber::PathFileAccess, JoinPath(folder, entry.name), error);
        }
        if (!S_ISREG(info.st_mode))
            return;
        entry.size = static_cast<qint64>(info.st_size);
        entry.modified = info.st_mtim.tv_sec;
        visit(entry);
    });
}

QStringList ListFolderFiles(const QString &folder)
{
    QStringList names;
    ForEachFolderFile(folder, EntryFacts::NamesOnly,
                      [&names](const FolderEntry &entry) { names.append(entry.name); });
    return names;
}

void FolderFiles::add(const FolderEntry &entry)
{
    names.append(entry.name);
    if (!IsAscii(entry.encodedName) && QFile::encodeName(entry.name) != entry.encodedName)
        inexact.insert(entry.name);
}

void ForEachFolderEntry(const QString &folder, FolderFiles &files,
                        const std::function<void(const QString &)> &visitFolder)
{
    FolderEntry entry;
    ReadEntries(folder, [&](int dirFd, const dirent &item) {
        const unsigned char type = item.d_type;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            return;
        SetEntryName(entry, item.d_name);
        if (type == DT_REG) {
            files.add(entry);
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
                files.unjudged.emplace_back(entry.name,
                                            EntryUnreadable(ErrorNumber::PathFileAccess,
                                                            JoinPath(folder, entry.name), error));
            return;
        }
        if (S_ISDIR(info.st_mode))
            visitFolder(entry.name);
        else if (S_ISREG(info.st_mode))
            files.add(entry);
    });
}

} // namespace vornel
