// What the main window does to a selected file, without a window: deleting a picture, and the
// page a double click opens.
#pragma once

#include "folder/held_folder.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vornel {

// Whether the delete command acts on a name whose last three characters are `tail`: JPEG and
// GIF pictures only.
bool IsDeletablePicture(QStringView tail);

// Deletes the file at once, for good: a regular file, or a link to one (the link goes, the
// file it leads to stays). Anything else, and a file without write permission, is left alone,
// as a read-only file is on a desktop; a file without any write permission bit is read-only
// for root as well. Throws PlatformError: FileNotFound when it is gone,
// PathFileAccess when it cannot or may not be deleted.
void DeleteFileNow(const QString &path);

// How deleting a listed picture ended: its failure, if any, and then whether the folder itself
// is gone.
struct DeletionOutcome
{
    std::optional<PlatformError> failure;
    bool folderGone = false;
};

// DeleteFileIn on the entry `name` of the folder held, its failure handed back; a path that no
// longer leads to the folder held fails as a folder that went, and nothing is deleted.
// Nothing is deleted once `stillWanted`, when given, says the asker stopped waiting.
DeletionOutcome DeleteFromFolder(const HeldFolder &folder, const QString &name,
                                 const std::function<bool()> &stillWanted = {});

// DeleteFileNow on the entry `name` of folder, through its descriptor when it is held.
void DeleteFileIn(const FolderAt &folder, const QString &name);

// The page a double click on `name` in `folder` opens: the full path when its last four
// characters read ".HTM" or "HTML" in any case, else an empty text.
QString HtmlPageToOpen(const QString &folder, const QString &name);

} // namespace vornel
