#pragma once

#include "shared/ui/toolkit.h"
#include "shared/volumes.h"
#include "test_support.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace vornel::test {

// One message box the window asked for, caught through the message hook.
struct RecordedMessage
{
    QString text;
    MessageStyle style;
};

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

// A stand-in `xdg-open` first on PATH that appends every argument it is given, one per line,
// to a record file: what the windows hand to the desktop, seen at the process boundary.
class RecordingOpener
{
public:
    // Once per test program, before any window opens something.
    bool install()
    {
        if (!m_bin.isValid())
            return false;
        m_record = m_bin.filePath(QStringLiteral("opened.txt"));
        const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
        if (!WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                               "\"$VORNEL_OPENED\"; done\n") ||
            !QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        qputenv("VORNEL_OPENED", QFile::encodeName(m_record));
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        return true;
    }

    QString recordPath() const { return m_record; }
    void clear() const { QFile::remove(m_record); }

private:
    QTemporaryDir m_bin;
    QString m_record;
};

} // namespace vornel::test
