#pragma once

#include "shared/volumes.h"

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>

namespace vornel::test {

// Volumes chosen by the test; a root listed in `unready` answers like a drive without a disk.
class FakeVolumes final : public VolumeSource
{
public:
    QList<Volume> list;
    QSet<QString> unready;

    QList<Volume> volumes() const override { return list; }
    bool isReady(const QString &rootPath) const override
    {
        return !unready.contains(rootPath) && QFileInfo(rootPath).isDir();
    }
};

} // namespace vornel::test
