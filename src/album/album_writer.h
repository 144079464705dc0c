// Writing Album.html into a folder: one entry per JPEG, and the pages the pass noted on its way.
#pragma once

#include "album/page_replacement.h"
#include "shared/folder_listing.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vornel {

inline constexpr QStringView AlbumFileName = u"Album.html";

// What writing the album gives back: how many JPEG files the pass found, and the other files
// it was asked to note on its way, so that a list of the folder right after the page is
// written needs no pass of its own.
struct AlbumResult
{
    int count = 0;
    // The wanted files as a fresh listing would find them once the page is written, the page
    // included. Empty when none were asked for, when the folder changed in any other way
    // meanwhile, or when that cannot be known (an entry that could not be judged): then only a
    // fresh listing tells.
    std::optional<FolderFiles> pages;
};

// Told how many pictures the page counts so far, after each one, on the thread writing it.
using AlbumProgress = std::function<void(int pictures)>;

// Writes Album.html into folder, one entry per JPEG file in the folder's own order, noting
// the ordinary files whose names `wantedPages` accepts. With no JPEG file, nothing is created
// or changed and the count is 0. The page replaces the old one only once every byte of it is
// on the disk; a failure leaves the old page as it was. Only the pictures' facts are read, so
// a noted file that cannot be judged never stops the album. `progress`, when given, is called
// at each entry the pass takes, on the calling thread, with the pictures counted so far; what
// it throws ends the album, its page unmade. `alive`, when given, hears the facts' readers now
// and then, from their threads. Throws PlatformError on failure.
AlbumResult WriteAlbum(const FolderAt &folder, const std::function<bool(QStringView)> &wantedPages,
                       ReplacementCalls &calls = SystemReplacementCalls(),
                       const AlbumProgress &progress = {}, const std::function<void()> &alive = {});

// The same without noting anything; returns the count.
int WriteAlbum(const FolderAt &folder, ReplacementCalls &calls = SystemReplacementCalls());

} // namespace vornel
