// Small helpers for the tests: writing and reading fixture files, sockets, raw folder entries
// and the process's memory figures.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace vornel::test {

// A test helper's step that could not be done: says why and gives false for the test to check
// (QVERIFY(helper(...))). A QVERIFY inside the helper would end only the helper, and the test
// would go on after the failure.
inline bool Failed(const QString &why)
{
    qWarning("%s", qUtf8Printable(why));
    return false;
}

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

// Every entry of a folder, hidden ones included, by its raw name, sorted.
inline QList<QByteArray> RawEntries(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *item = readdir(dir)) {
            const QByteArray name(item->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A line of /proc/self/status in KiB, or -1 when it cannot be read.
inline long StatusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the peak resident size afresh from what is resident now.
inline bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace vornel::test
