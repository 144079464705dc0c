#pragma once

#include <QString>
#include <QStringView>

namespace vornel {

inline constexpr QStringView AlbumFileName = u"Album.html";

// Writes Album.html into folder, one entry per JPEG file, and returns how many JPEG files the
// counting pass found. With none, nothing is created or changed and 0 is returned. The page
// replaces the old one only once it is complete. Throws PlatformError on failure.
int WriteAlbum(const QString &folder);

} // namespace vornel
