// The folder list's tree, built from the open folder's path and subfolders.
#include "main_window/ui/folder_list.h"

#include "folder/open_folder.h"
#include "main_window/ui/folder_icons.h"
#include "shared/folder_listing.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr int PathRole = Qt::UserRole;

} // namespace

// A subfolder's entry holds only its place among the open folder's subfolders; its name,
// tooltip, mark and path are made when asked for. Measured on a folder of ten thousand
// subfolders, entries holding all four made the process 3.5 MB larger.
class FolderList::SubfolderItem : public QTreeWidgetItem
{
public:
    SubfolderItem(QTreeWidgetItem *parent, qsizetype index)
        : QTreeWidgetItem(parent), m_index(index)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            const auto *list = static_cast<const FolderList *>(treeWidget());
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
            // A long name is cut where the list ends; its tooltip has it whole.
            case Qt::ToolTipRole:
                return list->m_subfolders.at(m_index);
            case Qt::DecorationRole:
                return list->m_closedIcon;
            case PathRole:
                return JoinPath(parent()->data(0, PathRole).toString(),
                                list->m_subfolders.at(m_index));
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    qsizetype m_index;
};

FolderList::FolderList(OpenFolder *folder, QWidget *parent)
    : QTreeWidget(parent), m_folder(folder), m_openIcon(FolderIcon(true)),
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
    connect(m_folder, &OpenFolder::folderChanged, this, &FolderList::rebuild);
    rebuild();
}

QString FolderList::path() const
{
    return m_folder->folder();
}

void FolderList::rebuild()
{
    clear();
    m_subfolders.clear();
    const QString folder = m_folder->folder();
    if (folder.isEmpty())
        return; // nothing shown yet
    const QString root = m_folder->folderRoot();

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
    // The open folder's own list, shared, not copied.
    m_subfolders = m_folder->subfolders();
    for (qsizetype i = 0; i < m_subfolders.size(); ++i)
        new SubfolderItem(parent, i);
    // Only the path is opened: expandAll() would also note every subfolder as expanded, one
    // persistent index each, though none has entries below it.
    for (QTreeWidgetItem *open = parent; open; open = open->parent())
        open->setExpanded(true);
    setCurrentItem(parent);
    scrollToItem(parent);
}

void FolderList::drawBranches(QPainter *, const QRect &, const QModelIndex &) const
{
    // Always open, like a path: no branch marks to click.
}

void FolderList::activate(QTreeWidgetItem *item)
{
    if (item)
        emit chosen(item->data(0, PathRole).toString());
}

} // namespace vornel
