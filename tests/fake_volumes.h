// Volumes of a test's own choosing, answering as the system's do: later, on the asker's thread.
#pragma once

#include "shared/volumes.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace vornel::test {

// Volumes chosen by the test; a root listed in `unready` answers like a drive without a disk,
// and one listed in `held` answers only when the test releases it.
class FakeVolumes final : public VolumeSource
{
public:
    QList<Volume> list;
    QSet<QString> unready;
    QSet<QString> held;

    QList<Volume> volumes() const override { return list; }
    QString mountPointOf(const QString &path) const override { return VolumeRootOf(list, path); }
    void checkReady(const QString &rootPath, QObject *context,
                    std::function<void(Readiness)> answer) override
    {
        if (held.contains(rootPath)) {
            m_held.insert(rootPath, [context = QPointer(context), answer](Readiness readiness) {
                if (context)
                    answer(readiness);
            });
            return;
        }
        const Readiness readiness = unready.contains(rootPath) || !QFileInfo(rootPath).isDir()
                                        ? Readiness::NotReady
                                        : Readiness::Ready;
        QTimer::singleShot(0, context, [answer, readiness] { answer(readiness); });
    }

    // Offers other volumes, as a plug or an unplug would.
    void change(QList<Volume> volumes)
    {
        list = std::move(volumes);
        emit volumesChanged();
    }
    // Whether a question about rootPath waits for release().
    bool asked(const QString &rootPath) const { return m_held.contains(rootPath); }
    // Answers the question held for rootPath.
    void release(const QString &rootPath, Readiness readiness)
    {
        if (const std::function<void(Readiness)> answer = m_held.take(rootPath))
            answer(readiness);
    }

private:
    QHash<QString, std::function<void(Readiness)>> m_held;
};

} // namespace vornel::test
