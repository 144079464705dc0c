#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace vornel {

// A volume the drive list offers: the root file system or a mounted real volume.
struct Volume
{
    QString rootPath; // where it is mounted, "/" for the root file system
    QString label;    // the volume's name, empty when it has none
};

// The mounted volumes, behind an interface so that tests can offer drives of their own.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;

    // The volumes to list, the root file system first.
    virtual QList<Volume> volumes() const = 0;

    // Whether the volume mounted at rootPath is there and can be read now.
    virtual bool isReady(const QString &rootPath) const = 0;
};

// The system's volumes, read from the mount table on a thread of their own as soon as they are
// made and again right after any mount or unmount.
std::shared_ptr<VolumeSource> SystemVolumes();

// The volume of `volumes` that holds path: the one with the longest root that is path or one
// of its ancestors. "/" when none matches.
QString VolumeRootOf(const QList<Volume> &volumes, const QString &path);

} // namespace vornel
