#include "album/album_writer.h"

#include "album/album_date_format.h"
#include "album/album_line_writer.h"
#include "album/page_template.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vornel {

namespace {

bool IsJpegName(QStringView name)
{
    return KindOf(name) == FileKind::JpegPicture;
}

} // namespace

int WriteAlbum(const QString &folder)
{
    int count = 0;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&count](const FolderEntry &) { ++count; }, IsJpegName);
    if (count == 0)
        return 0;

    const QString path = JoinPath(folder, AlbumFileName.toString());
    const QString displayName = QDir::toNativeSeparators(path);
    // A link in the page's place is replaced by the page, never written through: the file
    // it points to belongs to someone else.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        throw PlatformError(ErrorNumber::PathFileAccess,
                            QStringLiteral("「%1」を置き換えられません。").arg(displayName));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PlatformError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("「%1」を作成できません。(%2)").arg(displayName, file.errorString()));
    }

    AlbumLineWriter writer(file, displayName);
    AlbumDateFormat dates;
    WritePageHeader(writer);
    ForEachFolderFile(
        folder, EntryFacts::SizeAndTime,
        [&](const FolderEntry &entry) { WritePageEntry(writer, entry, dates); }, IsJpegName);
    WritePageFooter(writer);
    writer.finish();

    if (!file.commit()) {
        throw PlatformError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("「%1」を保存できません。(%2)").arg(displayName, file.errorString()));
    }
    return count;
}

} // namespace vornel
