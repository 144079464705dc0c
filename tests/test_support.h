#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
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

// Binds a Unix socket at path and closes it again; the socket entry stays in the folder.
inline bool MakeSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    if (size_t(encoded.size()) >= sizeof address.sun_path) {
        close(fd);
        return false;
    }
    memcpy(address.sun_path, encoded.constData(), encoded.size());
    const bool ok = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

inline bool RunningAsRoot()
{
    return geteuid() == 0;
}

} // namespace vornel::test
