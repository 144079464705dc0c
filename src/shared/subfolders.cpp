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
    const QByteArray encoded = QFile::encodeName(folder);
    return faccessat(AT_FDCWD, encoded.constData(), R_OK, AT_EACCESS) == 0 && CanSearch(encoded) &&
           QFileInfo(folder).isDir();
}

} // namespace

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
