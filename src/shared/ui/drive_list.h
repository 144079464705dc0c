#pragma once

#include "shared/volumes.h"

#include <QComboBox>

#include <memory>

namespace vornel {

// The drive list: the volumes of a VolumeSource, read afresh each time the list is opened so
// that a newly plugged volume appears.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(std::shared_ptr<VolumeSource> volumes, QWidget *parent = nullptr);

    // The root of the chosen volume.
    QString drive() const { return m_drive; }
    // Reads the volumes again and selects the one that holds path. Raises no Change.
    void setDrive(const QString &path);

    void refresh();
    // Reads the volumes again before the list opens.
    void showPopup() override;

signals:
    // The user chose another drive.
    void changed();

private:
    void choose(int index);
    void selectCurrent();

    std::shared_ptr<VolumeSource> m_volumes;
    QString m_drive;
};

} // namespace vornel
