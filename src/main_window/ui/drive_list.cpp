// The drive list's entries, the volumes as they come, with the open folder's drive chosen.
#include "main_window/ui/drive_list.h"

#include "folder/open_folder.h"
#include "shared/ui/accessibility.h"
#include "shared/ui/first_frame.h"

#include <QDir>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QString ItemText(const Volume &volume)
{
    const QString root = QDir::toNativeSeparators(volume.rootPath);
    // A mount that gave no answer is listed as a drive without a disk.
    if (volume.label.isEmpty() || !volume.answered)
        return root;
    return root + u" ["_s + volume.label + u']';
}

} // namespace

DriveList::DriveList(OpenFolder *folder, QWidget *parent) : QComboBox(parent), m_folder(folder)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DriveList::choose);
    connect(m_folder, &OpenFolder::driveChanged, this, &DriveList::refresh);
    connect(m_folder->volumes().get(), &VolumeSource::volumesChanged, this,
            &DriveList::followVolumes);
    refresh();
    // The list of entries is a popup of widgets of its own, made the first time it is asked
    // for; the window's first frame shows only the chosen entry, so it is made right after.
    AfterFirstFrame(window(), [list = QPointer(this)] {
        if (list)
            list->markCurrentEntry();
    });
}

QString DriveList::drive() const
{
    return m_folder->drive();
}

void DriveList::refresh()
{
    fill();
    selectCurrent(m_folder->drive());
}

void DriveList::followVolumes()
{
    fill();
    // A drive chosen whose readiness is still awaited stays shown while it is listed.
    selectCurrent(findData(m_shown) >= 0 ? m_shown : m_folder->drive());
}

void DriveList::fill()
{
    const QList<Volume> listed = m_folder->volumes()->volumes();
    // Filled again only when the volumes differ: a refill passes the list through other
    // current entries, and a screen reader hears each of them as a change of drive.
    bool same = count() == listed.size();
    for (qsizetype i = 0; same && i < listed.size(); ++i)
        same = itemText(int(i)) == ItemText(listed[i]) && itemData(int(i)) == listed[i].rootPath;
    if (!same) {
        const QSignalBlocker blocker(this);
        clear();
        for (const Volume &volume : listed)
            addItem(ItemText(volume), volume.rootPath);
    }
}

void DriveList::selectCurrent(const QString &root)
{
    const QSignalBlocker blocker(this);
    int index = findData(root);
    if (index < 0) {
        // A volume that went away stays shown while it is the current one.
        addItem(QDir::toNativeSeparators(root), root);
        index = count() - 1;
    }
    // The list tells screen readers of a new current entry itself.
    setCurrentIndex(index);
    m_shown = root;
    if (m_entriesMade)
        SelectCurrentEntry(this);
}

void DriveList::markCurrentEntry()
{
    m_entriesMade = true;
    SelectCurrentEntry(this);
}

void DriveList::showPopup()
{
    m_entriesMade = true;
    // The volumes as last read: the list follows their changes, so opening it waits for none.
    followVolumes();
    QComboBox::showPopup();
}

void DriveList::choose(int index)
{
    const QString root = itemData(index).toString();
    // The entry shown before is the open folder's drive, or one chosen whose answer is awaited:
    // going back to the folder's drive then counts as a choice too.
    if (root.isEmpty() || root == std::exchange(m_shown, root))
        return;
    // Chosen with the arrow keys, the entry is not selected in the list, which is closed.
    SelectCurrentEntry(this);
    emit chosen(root);
}

} // namespace vornel
