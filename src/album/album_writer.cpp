#include "album/album_writer.h"

#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/page_template.h"
#include "shared/folder_listing.h"

namespace vornel {

namespace {

bool IsJpegName(QStringView name)
{
    return KindOf(name) == FileKind::JpegPicture;
}

} // namespace

int WriteAlbum(const QString &folder, ReplacementCalls &calls)
{
    int count = 0;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&count](const FolderEntry &) { ++count; }, IsJpegName);
    if (count == 0)
        return 0;

    PageReplacement file(folder, AlbumFileName.toString(), calls);
    file.create();
    AlbumLineWriter writer(file, file.displayName());
    AlbumDateFormat dates;
    WritePageHeader(writer);
    ForEachFolderFile(
        folder, EntryFacts::SizeAndTime,
        [&](const FolderEntry &entry) { WritePageEntry(writer, entry, dates); }, IsJpegName);
    WritePageFooter(writer);
    writer.finish();
    file.commit();
    return count;
}

} // namespace vornel
