#pragma once

#include "album/page_replacement.h"

#include <QString>
#include <QStringView>

namespace vornel {

inline constexpr QStringView AlbumFileName = u"Album.html";

// Writes Album.html into folder, one entry per JPEG file, and returns how many JPEG files the
// counting pass found. With none, nothing is created or changed and 0 is returned. The page
// replaces the old one only once every byte of it is on the disk; a failure leaves the old page
// as it was. Throws PlatformError on failure.
int WriteAlbum(const QString &folder, ReplacementCalls &calls = SystemReplacementCalls());

} // namespace vornel
