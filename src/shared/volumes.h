// The volumes the drive list offers, their readiness, and the mount point that holds a path.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vornel {

// A volume the drive list offers: the root file system or a mounted real volume.
struct Volume
{
    QString rootPath; // where it is mounted, "/" for the root file system
    QString label;    // the volume's name, empty when it has none
    // False for a mount that gave no answer when it was looked at (an unplugged disk, a dead
    // share): it is listed by its place alone, as a drive without a disk.
    bool answered = true;

    bool operator==(const Volume &) const = default;
};

// What the look at a volume chosen found.
enum class Readiness
{
    Ready,       // there and readable
    NotReady,    // gone, or not a mount, or cannot be read
    NotAnswering // its storage gave no answer in time
};

// The mounted volumes, behind an interface so that tests can offer drives of their own. It
// lives on the window's thread and is asked there; nothing it answers at once makes a system
// call, and whatever looks at storage runs on a storage worker.
class VolumeSource : public QObject
{
    Q_OBJECT

public:
    // The volumes as last read, the root file system first.
    virtual QList<Volume> volumes() const = 0;

    // The mount point that holds path (absolute, clean), by the mount table as last read and by
    // the text of the paths alone: "/" when none is nearer, path itself before the table is
    // first read (at start-up, until the event loop runs). Work on the user's storage runs in
    // its place.
    virtual QString mountPointOf(const QString &path) const = 0;

    // Looks whether the volume mounted at rootPath is there and can be read now, and hands the
    // answer to `answer` on context's thread, always after this returns and exactly once
    // unless context is destroyed first.
    virtual void checkReady(const QString &rootPath, QObject *context,
                            std::function<void(Readiness)> answer) = 0;

    // True while the mount table is being read or a mount being looked at: volumes() may
    // still change without any mount changing.
    virtual bool reading() const { return false; }
    // Starts the first reading of a source made to wait for it; nothing otherwise.
    virtual void startReading() {}

signals:
    // volumes() tells something else now.
    void volumesChanged();
};

// The system's volumes: the mount table is read on a storage worker as soon as the source is
// made and again after each mount or unmount, and each mount that may be a volume is looked at
// on a worker of its own. Needs the application object.
// When the system's volumes are first read.
enum class FirstReading
{
    AtOnce,      // as soon as the source is made
    WhenAskedFor // at startReading(): the window asks for it after its first frame
};

std::shared_ptr<VolumeSource> SystemVolumes(FirstReading first = FirstReading::AtOnce);

// The volume of `volumes` that holds path: the one with the longest root that is path or one
// of its ancestors. "/" when none matches.
QString VolumeRootOf(const QList<Volume> &volumes, const QString &path);

} // namespace vornel
