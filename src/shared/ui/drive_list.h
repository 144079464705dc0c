#pragma once

#include <QComboBox>

namespace vornel {

class OpenFolder;

// The drive list, a view of the open folder's drive: the volumes, read afresh each time the
// list is opened so that a newly plugged volume appears, with the chosen one selected.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(OpenFolder *folder, QWidget *parent = nullptr);

    // The root of the chosen volume.
    QString drive() const;

    void refresh();
    // Reads the volumes again before the list opens.
    void showPopup() override;

signals:
    // The user chose the drive at root, another than the one chosen.
    void chosen(const QString &root);

private:
    void choose(int index);
    void selectCurrent();

    OpenFolder *m_folder;
};

} // namespace vornel
