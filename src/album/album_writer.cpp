#include "album/album_writer.h"

#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/page_template.h"
#include "shared/folder_listing.h"
#include "shared/posix_files.h"

#include <QFile>

#include <optional>

namespace vornel {

namespace {

bool IsJpegName(QStringView name)
{
    return KindOf(name) == FileKind::JpegPicture;
}

// The files the writing pass noted, with the page among them, when the only changes to the
// folder since the watch began were the page's own: its new file made under a hidden name and
// renamed to the page's. Empty otherwise.
std::optional<FolderFiles> StillTheFolder(FolderFiles noted, FolderWatch &watch,
                                          const QByteArray &newFile,
                                          const std::function<bool(QStringView)> &wanted)
{
    QList<QByteArray> changed;
    if (!watch.changedNames(changed))
        return std::nullopt;
    const QString pageName = AlbumFileName.toString();
    const QByteArray page = QFile::encodeName(pageName);
    for (const QByteArray &name : std::as_const(changed)) {
        if (name != page && name != newFile)
            return std::nullopt;
    }
    if (wanted(pageName) && !noted.names.contains(pageName)) {
        FolderEntry entry;
        entry.name = pageName;
        entry.encodedName = page;
        noted.add(entry);
    }
    return noted;
}

int WriteAlbumNoting(const QString &folder, FilesSeenByAlbum *seen, ReplacementCalls &calls)
{
    int count = 0;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&count](const FolderEntry &) { ++count; }, IsJpegName);
    if (count == 0)
        return 0;

    // From before the new page's file is made, so every change but the page's own shows.
    std::optional<FolderWatch> watch;
    if (seen)
        watch.emplace(QFile::encodeName(folder));
    PageReplacement file(folder, AlbumFileName.toString(), calls);
    file.create();
    const QByteArray newFile = file.temporaryName();
    AlbumLineWriter writer(file, file.displayName());
    AlbumDateFormat dates;
    FolderFiles noted;
    WritePageHeader(writer);
    ForEachFolderFile(
        folder, EntryFacts::SizeAndTime,
        [&](const FolderEntry &entry) {
            if (IsJpegName(entry.name))
                WritePageEntry(writer, entry, dates);
            if (seen && seen->wanted(entry.name))
                noted.add(entry);
        },
        [seen](QStringView name) { return IsJpegName(name) || (seen && seen->wanted(name)); });
    WritePageFooter(writer);
    writer.finish();
    file.commit();
    if (seen)
        seen->files = StillTheFolder(std::move(noted), *watch, newFile, seen->wanted);
    return count;
}

} // namespace

int WriteAlbum(const QString &folder, ReplacementCalls &calls)
{
    return WriteAlbumNoting(folder, nullptr, calls);
}

int WriteAlbum(const QString &folder, FilesSeenByAlbum &seen, ReplacementCalls &calls)
{
    seen.files.reset();
    return WriteAlbumNoting(folder, &seen, calls);
}

} // namespace vornel
