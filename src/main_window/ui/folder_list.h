// The main window's folder list, a view of the open folder's path and subfolders.
#pragma once

#include <QTreeWidget>

namespace vornel {

class OpenFolder;

// The folder list, a view of the open folder: its ancestors from its volume's root, then its
// subfolders, indented like a path. Activating an entry (double click or Enter) asks to move
// there.
class FolderList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FolderList(OpenFolder *folder, QWidget *parent = nullptr);

    // The folder shown.
    QString path() const;

signals:
    // The user activated the entry of `folder`.
    void chosen(const QString &folder);

protected:
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;

private:
    class SubfolderItem;

    void activate(QTreeWidgetItem *item);
    void rebuild();

    OpenFolder *m_folder;
    QStringList m_subfolders; // the subfolders' entries read their names here
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

} // namespace vornel
