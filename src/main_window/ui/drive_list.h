// The main window's drive list, a view of the open folder's drive.
#pragma once

#include <QComboBox>

namespace vornel {

class OpenFolder;

// The drive list, a view of the open folder's drive: the volumes as they are read, filled again
// as they change so that a newly plugged volume appears, with the chosen one selected. A mount
// that gave no answer is listed by its place alone.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(OpenFolder *folder, QWidget *parent = nullptr);

    // The root of the chosen volume.
    QString drive() const;

    // Shows the volumes with the open folder's drive chosen.
    void refresh();
    // Opens on the volumes as last read.
    void showPopup() override;

signals:
    // The user chose the drive at root, another than the one shown.
    void chosen(const QString &root);

private:
    void choose(int index);
    // The volumes changed: shown with the entry shown before, when it is still there.
    void followVolumes();
    // Fills the list with the volumes, unless it holds them already.
    void fill();
    // Makes the entry of root the current one, adding it when it is not listed.
    void selectCurrent(const QString &root);
    // Marks the chosen entry in the list of entries, which is made for it if it is not yet.
    void markCurrentEntry();

    OpenFolder *m_folder;
    // The root of the entry shown, chosen by the user or by the open folder.
    QString m_shown;
    // Whether the list of entries has been made; until then nothing in it is marked.
    bool m_entriesMade = false;
};

} // namespace vornel
