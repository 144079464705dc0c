// Reading the path the command line names, and why it cannot be read.
#include "shared/start_path.h"

#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/subfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vornel {

StartPath ReadStartPath(const QString &path, const QString &currentFolder)
{
    // The path is cleaned as text, without resolving links: "../b" from /home/a becomes /home/b.
    const QString absolute = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
    CheckFolderNameIsExact(absolute);
    const QByteArray encoded = QFile::encodeName(absolute);
    struct stat info;
    if (stat(encoded.constData(), &info) == 0)
        return {absolute, S_ISDIR(info.st_mode)};
    // Kept before lstat(), which may overwrite errno; the error reported is that of stat().
    const int error = errno;
    // The name itself exists though its target cannot be reached, so it counts as an entry, not a
    // folder.
    if (lstat(encoded.constData(), &info) == 0)
        return {absolute, false};
    const ErrorNumber number = ErrorNumberFor(error, Sought::Folder);
    const QString system = SystemMessage(error);
    throw PlatformError(number, number == ErrorNumber::PathNotFound
                                    ? Messages::Storage::PathNotFound(absolute, system)
                                    : Messages::Storage::PathUnreadable(absolute, system));
}

QString FolderForStartPath(const QString &absolute)
{
    const QFileInfo info(absolute);
    // exists() follows links, so a dangling link, like a missing path, comes back unchanged.
    if (info.exists() && !info.isDir())
        return info.absolutePath();
    return absolute;
}

} // namespace vornel
