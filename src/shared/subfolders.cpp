#include "shared/subfolders.h"

#include "shared/folder_listing.h"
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

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

[[noreturn]] void ThrowUnreadable(const QString &folder, int error)
{
    throw PlatformError(ErrorNumberFor(error, Sought::Folder),
                        QStringLiteral("フォルダー「%1」を読めません。(%2)")
                            .arg(QDir::toNativeSeparators(folder), SystemMessage(error)));
}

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
    throw PlatformError(
        ErrorNumber::BadFileName,
        QStringLiteral("フォルダー「%1」は名前に読み取れない文字を含むため、開けません。")
            .arg(QDir::toNativeSeparators(ambiguous)));
}

void SortNamesCaseless(QStringList &names)
{
    struct Keyed
    {
        QString key;
        QString name;
    };
    QList<Keyed> keyed;
    keyed.reserve(names.size());
    for (QString &name : names) {
        QString key = name.toCaseFolded();
        keyed.append({std::move(key), std::move(name)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.name < b.name;
    });
    names.clear();
    for (Keyed &item : keyed)
        names.append(std::move(item.name));
}

QStringList ListSubfolders(const QString &folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const DirectoryHandle dir(encoded);
    if (!dir.isOpen())
        ThrowUnreadable(folder, errno);
    // Names alone are no use: without search rights no file inside can be opened.
    if (!CanSearch(encoded))
        ThrowUnreadable(folder, errno);
    const int dirFd = dir.descriptor();

    QStringList names;
    for (;;) {
        errno = 0;
        const dirent *item = readdir(dir.stream());
        if (!item) {
            if (errno != 0)
                ThrowUnreadable(folder, errno);
            break;
        }
        if (item->d_name[0] == '.')
            continue;
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat info;
            isFolder = fstatat(dirFd, item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(item->d_name));
    }
    SortNamesCaseless(names);
    return names;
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
