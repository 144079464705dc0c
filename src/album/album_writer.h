#pragma once

#include "album/page_replacement.h"
#include "shared/folder_listing.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vornel {

inline constexpr QStringView AlbumFileName = u"Album.html";

// Writes Album.html into folder, one entry per JPEG file, and returns how many JPEG files the
// counting pass found. With none, nothing is created or changed and 0 is returned. The page
// replaces the old one only once every byte of it is on the disk; a failure leaves the old page
// as it was. Throws PlatformError on failure.
int WriteAlbum(const QString &folder, ReplacementCalls &calls = SystemReplacementCalls());

// Other files the writing pass notes for the caller on its way, so that a list of the folder
// right after the page is written needs no pass of its own.
struct FilesSeenByAlbum
{
    // Which ordinary files to note, by name.
    std::function<bool(QStringView)> wanted;
    // The wanted files as a fresh listing would find them once the page is written, the page
    // included. Left empty when the folder changed in any other way meanwhile, or when that
    // cannot be known: then only a fresh listing tells.
    std::optional<FolderFiles> files;
};

// The same, noting the files `seen` asks for.
int WriteAlbum(const QString &folder, FilesSeenByAlbum &seen,
               ReplacementCalls &calls = SystemReplacementCalls());

} // namespace vornel
