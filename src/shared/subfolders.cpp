// Reading a folder for both lists, sorting names caselessly, and finding the nearest folder
// that can be listed.
#include "shared/subfolders.h"

#include "shared/caseless_order.h"
#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// By the effective rights, which are the ones opening the folder will meet.
bool CanSearch(const QByteArray &folder)
{
    return faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) == 0;
}

bool CanList(const QString &folder)
{
    if (!AmbiguousFolderIn(folder).isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(folder);
    return faccessat(AT_FDCWD, encoded.constData(), R_OK, AT_EACCESS) == 0 && CanSearch(encoded) &&
           QFileInfo(folder).isDir();
}

// Whether name, as shown, stands for exactly one entry of parent: its own bytes are there and
// no other entry reads the same.
bool NamesOneEntry(const QString &parent, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    const DirectoryHandle dir(QFile::encodeName(parent));
    if (!dir.isOpen())
        return false;
    bool found = false;
    while (const dirent *item = readdir(dir.stream())) {
        const QByteArray bytes(item->d_name);
        if (bytes == encoded)
            found = true;
        else if (QFile::decodeName(bytes) == name)
            return false;
    }
    return found;
}

// What the entries of parent that read as name are: folders (a link to one included), other
// entries, or both.
struct EntryKinds
{
    bool folders = false;
    bool others = false;
};

EntryKinds KindsReadingAs(const QString &parent, const QString &name)
{
    EntryKinds kinds;
    const DirectoryHandle dir(QFile::encodeName(parent));
    if (!dir.isOpen())
        return kinds;
    while (const dirent *item = readdir(dir.stream())) {
        if (QFile::decodeName(QByteArray(item->d_name)) != name)
            continue;
        struct stat info;
        if (fstatat(dir.descriptor(), item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
            kinds.folders = true;
        else
            kinds.others = true;
    }
    return kinds;
}

} // namespace

QString AmbiguousFolderIn(const QString &path)
{
    // Only a replacement character can stand for bytes that do not decode.
    if (!path.contains(QChar::ReplacementCharacter))
        return {};
    QString walked = path.startsWith(u'/') ? u"/"_s : QString();
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        const QString next = walked.isEmpty() ? part : JoinPath(walked, part);
        if (part.contains(QChar::ReplacementCharacter) &&
            !NamesOneEntry(walked.isEmpty() ? u"."_s : walked, part))
            return next;
        walked = next;
    }
    return {};
}

void CheckFolderNameIsExact(const QString &path)
{
    const QString ambiguous = AmbiguousFolderIn(path);
    if (ambiguous.isEmpty())
        return;
    // Named by what the entries that read so are, the last part of the path as well as a
    // folder on the way.
    const qsizetype slash = ambiguous.lastIndexOf(u'/');
    const EntryKinds kinds =
        KindsReadingAs(slash < 0 ? u"."_s : ParentFolder(ambiguous), ambiguous.mid(slash + 1));
    using Messages::Storage::NameOf;
    const NameOf named = kinds.folders && !kinds.others   ? NameOf::Folder
                         : kinds.others && !kinds.folders ? NameOf::File
                                                          : NameOf::Entry;
    throw PlatformError(ErrorNumber::BadFileName,
                        Messages::Storage::UnreadableName(ambiguous, named));
}

void SortNamesCaseless(QStringList &names)
{
    std::vector<quint64> order =
        CaselessOrder(names.size(), [&names](qsizetype i) { return QStringView(names.at(i)); });
    // Into that order in place, cycle by cycle; a done place is marked in its entry.
    constexpr quint64 done = quint64(1) << 63;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] & done)
            continue;
        QString held = std::move(names[qsizetype(start)]);
        size_t to = start;
        for (;;) {
            const size_t from = size_t(order[to]);
            order[to] |= done;
            if (from == start) {
                names[qsizetype(to)] = std::move(held);
                break;
            }
            names[qsizetype(to)] = std::move(names[qsizetype(from)]);
            to = from;
        }
    }
}

FolderContents ReadFolder(const FolderAt &folder, const std::function<bool(QStringView)> &keepFile,
                          const std::function<void()> &onSubfolder)
{
    // Names alone are no use: without search rights no file inside can be opened. A folder
    // that cannot even be opened reports why opening failed.
    const QByteArray encoded = folder.fd >= 0 ? QByteArray(".") : QFile::encodeName(folder.path);
    const int at = folder.fd >= 0 ? folder.fd : AT_FDCWD;
    if (faccessat(at, encoded.constData(), X_OK, AT_EACCESS) != 0) {
        const int searchError = errno;
        const DirectoryHandle dir(folder.fd, encoded);
        const int error = dir.isOpen() ? searchError : errno;
        ThrowFolderUnreadable(folder.path, ErrorNumberFor(error, Sought::Folder), error);
    }
    FolderContents contents;
    ForEachFolderEntry(
        folder, contents.files,
        [&contents, &onSubfolder](const QString &name) {
            if (onSubfolder)
                onSubfolder();
            contents.subfolders.append(ExactCopy(name));
        },
        keepFile);
    SortNamesCaseless(contents.subfolders);
    return contents;
}

QString ParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return u"/"_s;
    return path.left(slash);
}

QString NearestExistingFolder(const QString &path)
{
    QString folder = path;
    while (folder != u"/" && !folder.isEmpty()) {
        if (CanList(folder))
            return folder;
        folder = ParentFolder(folder);
    }
    return u"/"_s;
}

} // namespace vornel
