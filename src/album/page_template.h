// The album page's fixed markup: the lines before the first entry, one entry, the lines after
// the last.
#pragma once

namespace vornel {

class AlbumDateFormat;
class AlbumLineWriter;
struct FolderEntry;

// The fixed markup of the page and one entry's table: the lines before the first entry, the
// entry of one JPEG file with its size and date, and the lines after the last entry.
void WritePageHeader(AlbumLineWriter &w);
void WritePageEntry(AlbumLineWriter &w, const FolderEntry &entry, AlbumDateFormat &dates);
void WritePageFooter(AlbumLineWriter &w);

} // namespace vornel
