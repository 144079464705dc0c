#pragma once

#include <QString>
#include <QStringList>

namespace vornel {

// The folder's subfolders that are not hidden, a link to a folder included, sorted by name
// with letter case ignored. Throws PlatformError (PathNotFound when the folder is gone,
// PathFileAccess when it cannot be read).
QStringList ListSubfolders(const QString &folder);

// path itself when it is a folder that can be listed, else its nearest such ancestor; "/"
// when none is.
QString NearestExistingFolder(const QString &path);

// The folder that holds path, "/" for "/" itself.
QString ParentFolder(const QString &path);

// Sorts names the way the lists show them: letter case ignored, ties by the exact name.
void SortNamesCaseless(QStringList &names);

} // namespace vornel
