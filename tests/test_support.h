#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace vornel::test {

// Creates path holding exactly bytes; returns false on failure.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline bool WriteSized(const QString &path, qint64 size)
{
    return WriteFile(path, QByteArray(size, 'x'));
}

inline bool SetModified(const QString &path, std::time_t secs)
{
    const struct timeval times[2] = {{secs, 0}, {secs, 0}};
    return lutimes(QFile::encodeName(path).constData(), times) == 0;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool RunningAsRoot()
{
    return geteuid() == 0;
}

} // namespace vornel::test
