// The album's pass over the folder, the page written through its replacement, and the noted
// files handed back while nothing else changed in the folder.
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

// The marks a name of the pass carries.
enum : quint8
{
    Picture = 1,
    NotedPage = 2
};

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

// The page being written: made only once the pass has found its first picture.
class AlbumPage
{
public:
    AlbumPage(const FolderAt &folder, ReplacementCalls &calls)
        : m_file(folder, AlbumFileName.toString(), calls)
    {
        m_file.create();
        m_writer.emplace(m_file, m_file.displayName());
        WritePageHeader(*m_writer);
    }

    void add(const FolderEntry &entry) { WritePageEntry(*m_writer, entry, m_dates); }

    QByteArray finish()
    {
        const QByteArray newFile = m_file.temporaryName();
        WritePageFooter(*m_writer);
        m_writer->finish();
        m_file.commit();
        return newFile;
    }

private:
    PageReplacement m_file;
    std::optional<AlbumLineWriter> m_writer;
    AlbumDateFormat m_dates;
};

} // namespace

AlbumResult WriteAlbum(const FolderAt &folder, const std::function<bool(QStringView)> &wantedPages,
                       ReplacementCalls &calls, const AlbumProgress &progress,
                       const std::function<void()> &alive)
{
    // From before the pass, so every change but the page's own shows.
    std::optional<FolderWatch> watch;
    if (wantedPages)
        watch.emplace(folder.fd >= 0 ? "/proc/self/fd/" + QByteArray::number(folder.fd)
                                     : QFile::encodeName(folder.path));
    AlbumResult result;
    std::optional<AlbumPage> page;
    FolderFiles noted;
    bool pagesKnown = true;
    ForEachFolderFileWithFacts(
        folder,
        [&wantedPages, &progress, &result](QStringView name) {
            if (progress)
                progress(result.count);
            EntryWish wish;
            if (KindOf(name) == FileKind::JpegPicture)
                wish.tag |= Picture;
            if (wantedPages && wantedPages(name))
                wish.tag |= NotedPage;
            wish.take = wish.tag != 0;
            wish.facts = (wish.tag & Picture) != 0;
            return wish;
        },
        [&](const FactsEntry &found) {
            if (progress)
                progress(result.count);
            if (found.error != 0 && !EntryVanished(found.error)) {
                if (found.tag & Picture)
                    throw EntryUnreadable(ErrorNumber::PathFileAccess,
                                          JoinPath(folder.path, found.entry.name), found.error);
                // A fresh listing reports it as it reports any entry it cannot judge.
                pagesKnown = false;
                return;
            }
            const bool regular = found.error == 0 && found.regular;
            if ((found.tag & NotedPage) && regular)
                noted.add(found.entry);
            if (!(found.tag & Picture))
                return;
            // A plain file that is gone by the time its facts are read still counts, and
            // the page is made for it.
            if (found.plainByType || regular) {
                ++result.count;
                if (!page)
                    page.emplace(folder, calls);
            }
            if (regular)
                page->add(found.entry);
        },
        alive);
    if (!page)
        return result;
    const QByteArray newFile = page->finish();
    if (watch && pagesKnown)
        result.pages = StillTheFolder(std::move(noted), *watch, newFile, wantedPages);
    return result;
}

int WriteAlbum(const FolderAt &folder, ReplacementCalls &calls)
{
    return WriteAlbum(folder, {}, calls).count;
}

} // namespace vornel
