// What a path the command line names leads to, and why it cannot be read.
#pragma once

#include <QString>

namespace vornel {

// What a path of the command line leads to: a folder, or an entry of a folder.
struct StartPath
{
    QString absolute;
    bool isFolder = false;
};

// Reads path, a relative one from currentFolder, with one stat. A link whose target cannot be
// reached is an entry all the same. Throws PlatformError with the system's own reason:
// BadFileName when a folder's name on the way could stand for another, PathNotFound
// ("「…」が見つかりません。") when the path or a folder on the way is not there, and otherwise
// the number ErrorNumberFor gives ("「…」を読めません。"), as for a folder without the right to
// search it or a name too long.
StartPath ReadStartPath(const QString &path, const QString &currentFolder);

// The folder to start in for an absolute, clean path: the file's folder when it names a file
// that is there, else the path itself. One stat, so it belongs on a storage worker.
QString FolderForStartPath(const QString &absolute);

} // namespace vornel
