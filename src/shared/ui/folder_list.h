#pragma once

#include "shared/folder_listing.h"
#include "shared/volumes.h"

#include <QHash>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace vornel {

// The folder list: the current folder's ancestors from its volume's root, then its subfolders,
// indented like a path. Activating an entry (double click or Enter) moves there.
class FolderList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FolderList(std::shared_ptr<VolumeSource> volumes, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // Shows folder and raises Change when it differs from the folder shown. Throws
    // PlatformError when folder cannot be listed, or (BadFileName) when its name could stand
    // for another folder; the list is then as it was.
    void setPath(const QString &folder);
    // Moves to the folder last shown on the volume at root (its root at first). Throws
    // PlatformError (DeviceUnavailable) when the volume is not ready.
    void setDrive(const QString &root);
    // While changed() is handled: the ordinary files the pass behind the change found, taken
    // once, so the file list needs no pass of its own.
    std::optional<FolderFiles> takePassFiles();

signals:
    void changed();
    // Activating an entry failed; the list shows what it showed before.
    void failed(int number, const QString &reason);

protected:
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;

private:
    void activate(QTreeWidgetItem *item);
    void rebuild(const QString &root, const QString &folder, const QStringList &subfolders);

    std::shared_ptr<VolumeSource> m_volumes;
    QString m_path;
    QHash<QString, QString> m_lastFolderOfVolume;
    std::optional<FolderFiles> m_passFiles;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

} // namespace vornel
