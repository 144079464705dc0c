#include "shared/ui/folder_list.h"

#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/subfolders.h"
#include "shared/ui/folder_icons.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr int PathRole = Qt::UserRole;

bool IsWithin(const QString &root, const QString &path)
{
    return root == u"/" || path == root || path.startsWith(root + u'/');
}

} // namespace

FolderList::FolderList(std::shared_ptr<VolumeSource> volumes, QWidget *parent)
    : QTreeWidget(parent), m_volumes(std::move(volumes)), m_openIcon(FolderIcon(true)),
      m_closedIcon(FolderIcon(false))
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(8);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemActivated, this, &FolderList::activate);
}

void FolderList::setPath(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    CheckFolderNameIsExact(clean);
    FolderContents contents = ReadFolder(clean);
    const QString root = VolumeRootOf(m_volumes->volumes(), clean);
    m_lastFolderOfVolume.insert(root, clean);
    const bool differs = clean != m_path;
    m_path = clean;
    rebuild(root, clean, contents.subfolders);
    if (differs) {
        // Offered to the file list while the change is handled, then let go.
        m_passFiles = std::move(contents.files);
        emit changed();
        m_passFiles.reset();
    }
}

std::optional<FolderFiles> FolderList::takePassFiles()
{
    std::optional<FolderFiles> files = std::move(m_passFiles);
    m_passFiles.reset();
    return files;
}

void FolderList::setDrive(const QString &root)
{
    if (!m_volumes->isReady(root)) {
        throw PlatformError(
            ErrorNumber::DeviceUnavailable,
            u"ドライブ「%1」の準備ができていません。"_s.arg(QDir::toNativeSeparators(root)));
    }
    QString target = NearestExistingFolder(m_lastFolderOfVolume.value(root, root));
    if (!IsWithin(root, target))
        target = root;
    try {
        setPath(target);
    } catch (const PlatformError &error) {
        throw PlatformError(ErrorNumber::DeviceUnavailable, error.reason());
    }
}

void FolderList::rebuild(const QString &root, const QString &folder, const QStringList &subfolders)
{
    clear();

    auto *rootItem = new QTreeWidgetItem(this, {QDir::toNativeSeparators(root)});
    rootItem->setToolTip(0, QDir::toNativeSeparators(root));
    rootItem->setData(0, PathRole, root);
    rootItem->setIcon(0, m_openIcon);
    QTreeWidgetItem *parent = rootItem;
    QString walked = root;
    const QString below = folder.mid(root.size());
    for (const QString &part : below.split(u'/', Qt::SkipEmptyParts)) {
        walked = JoinPath(walked, part);
        auto *item = new QTreeWidgetItem(parent, {part});
        item->setToolTip(0, part);
        item->setData(0, PathRole, walked);
        item->setIcon(0, m_openIcon);
        parent = item;
    }
    for (const QString &name : subfolders) {
        auto *item = new QTreeWidgetItem(parent, {name});
        // A long name is cut where the list ends; its tooltip has it whole.
        item->setToolTip(0, name);
        item->setData(0, PathRole, JoinPath(folder, name));
        item->setIcon(0, m_closedIcon);
    }
    expandAll();
    setCurrentItem(parent);
    scrollToItem(parent);
}

void FolderList::drawBranches(QPainter *, const QRect &, const QModelIndex &) const
{
    // Always open, like a path: no branch marks to click.
}

void FolderList::activate(QTreeWidgetItem *item)
{
    if (!item)
        return;
    try {
        setPath(item->data(0, PathRole).toString());
    } catch (const PlatformError &error) {
        emit failed(error.number(), error.reason());
    }
}

} // namespace vornel
