// The folder list's open and closed folder marks.
#pragma once

#include <QIcon>

namespace vornel {

// The folder list's open and closed folder marks, drawn at whatever size they are shown. They
// are drawn rather than read from image files, so showing the first folder loads no image
// decoder.
QIcon FolderIcon(bool open);

} // namespace vornel
