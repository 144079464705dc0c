#include "shared/ui/drive_list.h"

#include "shared/ui/accessibility.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QString ItemText(const Volume &volume)
{
    const QString root = QDir::toNativeSeparators(volume.rootPath);
    if (volume.label.isEmpty())
        return root;
    return root + u" ["_s + volume.label + u']';
}

} // namespace

DriveList::DriveList(std::shared_ptr<VolumeSource> volumes, QWidget *parent)
    : QComboBox(parent), m_volumes(std::move(volumes)), m_drive(u"/"_s)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DriveList::choose);
    refresh();
}

void DriveList::refresh()
{
    const QList<Volume> listed = m_volumes->volumes();
    const QSignalBlocker blocker(this);
    clear();
    for (const Volume &volume : listed)
        addItem(ItemText(volume), volume.rootPath);
    selectCurrent();
}

void DriveList::selectCurrent()
{
    const QSignalBlocker blocker(this);
    int index = findData(m_drive);
    if (index < 0) {
        // A volume that went away stays shown while it is the current one.
        addItem(QDir::toNativeSeparators(m_drive), m_drive);
        index = count() - 1;
    }
    // The list tells screen readers of a new current entry itself.
    setCurrentIndex(index);
    SelectCurrentEntry(this);
}

void DriveList::setDrive(const QString &path)
{
    // By the volumes there now: the one that held the folder shown before may have gone.
    m_drive = VolumeRootOf(m_volumes->volumes(), path);
    refresh();
}

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

void DriveList::choose(int index)
{
    const QString root = itemData(index).toString();
    if (root.isEmpty() || root == m_drive)
        return;
    m_drive = root;
    // Chosen with the arrow keys, the entry is not selected in the list, which is closed.
    SelectCurrentEntry(this);
    emit changed();
}

} // namespace vornel
