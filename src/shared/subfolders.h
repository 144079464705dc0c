// A folder's subfolders and files for both lists from one pass, and the folders a start path
// falls back to.
#pragma once

#include <QString>
#include <QStringList>

#include "shared/folder_listing.h"

#include <functional>

namespace vornel {

// Both lists' view of a folder from one pass: its subfolders that are not hidden, a link to a
// folder included, sorted by name with letter case ignored, and its ordinary files, unsorted:
// those `keepFile` accepts when it is given, so a list that shows only some never holds the
// others' names. The files that cannot be judged are all kept. Throws PlatformError
// (PathNotFound when the folder is gone, PathFileAccess when it cannot be read).
struct FolderContents
{
    QStringList subfolders;
    FolderFiles files;
};
// `onSubfolder`, when given, is called at each subfolder found.
FolderContents ReadFolder(const FolderAt &folder,
                          const std::function<bool(QStringView)> &keepFile = {},
                          const std::function<void()> &onSubfolder = {});

// A folder name whose bytes are not valid text reads with replacement characters, and so does
// any other name holding the same characters in their place; the text then no longer says
// which folder it is. Returns path cut after its first such part, that is a part holding a
// replacement character that is not exactly one folder's bytes or is read alike from another
// name of the same folder; an empty text when every part names one folder.
QString AmbiguousFolderIn(const QString &path);

// Throws PlatformError (BadFileName) naming the first ambiguous part of path, if any: a
// "フォルダー" or a "ファイル" when the entries that read as it are all folders or all other
// entries, neither when there are both or none.
void CheckFolderNameIsExact(const QString &path);

// path itself when it is a folder that can be listed and whose name says which folder it is,
// else its nearest such ancestor; "/" when none is.
QString NearestExistingFolder(const QString &path);

// The folder that holds path, "/" for "/" itself.
QString ParentFolder(const QString &path);

// Sorts names the way the lists show them: letter case ignored, ties by the exact name.
void SortNamesCaseless(QStringList &names);

} // namespace vornel
