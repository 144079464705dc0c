// The folder list's tree, built from the open folder's path and subfolders.
#include "shared/ui/folder_list.h"

#include "shared/folder_listing.h"
#include "shared/open_folder.h"
#include "shared/ui/folder_icons.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Holds an entry's full path, since its text is just one name; activate() reads it back.
constexpr int PathRole = Qt::UserRole;

} // namespace

// A subfolder's entry holds its name alone; its tooltip, mark and path are made from the name
// when asked for. Measured on a folder of ten thousand subfolders, entries holding all four
// took 9 MB; a folder of a million files has that many.
class FolderList::SubfolderItem : public QTreeWidgetItem
{
public:
    SubfolderItem(QTreeWidgetItem *parent, const QString &name) : QTreeWidgetItem(parent)
    {
        setText(0, name);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::ToolTipRole:
                // A long name is cut where the list ends; its tooltip has it whole.
                return text(0);
            case Qt::DecorationRole:
                return static_cast<const FolderList *>(treeWidget())->m_closedIcon;
            case PathRole:
                return JoinPath(parent()->data(0, PathRole).toString(), text(0));
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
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
    // The folder may have been set before the connection was made, so the first tree is built
    // here.
    rebuild();
}

QString FolderList::path() const
{
    return m_folder->folder();
}

void FolderList::rebuild()
{
    clear();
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
    for (const QString &name : m_folder->subfolders())
        new SubfolderItem(parent, name);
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
    // The path is copied out before the signal goes, as a receiver that changes the folder brings
    // on rebuild(), which deletes the item.
    if (item)
        emit chosen(item->data(0, PathRole).toString());
}

} // namespace vornel
