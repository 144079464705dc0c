// Reading the path the command line names, and why it cannot be read.
#include "shared/start_path.h"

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
    const QString absolute = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
    CheckFolderNameIsExact(absolute);
    const QByteArray encoded = QFile::encodeName(absolute);
    struct stat info;
    if (stat(encoded.constData(), &info) == 0)
        return {absolute, S_ISDIR(info.st_mode)};
    const int error = errno;
    if (lstat(encoded.constData(), &info) == 0)
        return {absolute, false};
    const ErrorNumber number = ErrorNumberFor(error, Sought::Folder);
    const QString text = number == ErrorNumber::PathNotFound ? u"「%1」が見つかりません。(%2)"_s
                                                             : u"「%1」を読めません。(%2)"_s;
    throw PlatformError(number, text.arg(QDir::toNativeSeparators(absolute), SystemMessage(error)));
}

QString FolderForStartPath(const QString &absolute)
{
    const QFileInfo info(absolute);
    if (info.exists() && !info.isDir())
        return info.absolutePath();
    return absolute;
}

} // namespace vornel
