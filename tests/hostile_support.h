#pragma once

// Fault injection and privileged fixtures for the hostile-input tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vornel::test {

// Called, when set, before every fstatat the code under test makes, with the entry's name.
// Lets a test remove or rename files at the exact moment between reading a name and its facts.
// Defined in stat_hook.cpp, which interposes fstatat and is linked into each test program
// that includes this header.
std::function<void(const char *name)> &BeforeStat();

// Asked, when set, on every fstatat the code under test makes, with the entry's name: a result
// other than 0 makes the call fail with that errno without reaching the system, as a name the
// process may not look at would (root included). It may be asked from several threads at once.
std::function<int(const char *name)> &FailStat();

namespace detail {

// The capabilities every thread takes when signalled, and how many have taken them.
inline __user_cap_data_struct BroadcastCapabilities[2]{};
inline std::atomic<int> CapabilitiesTaken{0};

inline void TakeCapabilities(int)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &header, BroadcastCapabilities);
    CapabilitiesTaken.fetch_add(1);
}

// Capabilities belong to each thread: the storage workers, which make the calls the tests
// provoke, take the set too. Every other thread of the process is signalled to set it on
// itself, and waited for.
inline bool SetCapabilitiesOfEveryThread(const __user_cap_data_struct (&caps)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capset, &header, caps) != 0)
        return false;
    BroadcastCapabilities[0] = caps[0];
    BroadcastCapabilities[1] = caps[1];
    const int signal = SIGRTMIN + 5;
    struct sigaction action
    {
    };
    action.sa_handler = TakeCapabilities;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    CapabilitiesTaken.store(0);
    int signalled = 0;
    const pid_t self = pid_t(syscall(SYS_gettid));
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = pid_t(task.toInt());
        if (tid != self && syscall(SYS_tgkill, getpid(), tid, signal) == 0)
            ++signalled;
    }
    for (int waited = 0; CapabilitiesTaken.load() < signalled && waited < 2000; ++waited)
        usleep(1000);
    return true;
}

} // namespace detail

// Root reads and writes whatever the permission bits say. Dropping the two overriding
// capabilities from the effective set of every thread (the storage workers' among them) makes
// the bits bind root as well, so "unreadable" and "read-only" can be provoked; they come back
// when the object goes.
class PermissionBitsBind
{
public:
    PermissionBitsBind()
    {
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = detail::SetCapabilitiesOfEveryThread(reduced);
        m_active = m_dropped;
    }
    ~PermissionBitsBind()
    {
        if (m_dropped)
            detail::SetCapabilitiesOfEveryThread(m_saved);
    }
    PermissionBitsBind(const PermissionBitsBind &) = delete;
    PermissionBitsBind &operator=(const PermissionBitsBind &) = delete;

    // False when running as root without the right to change capabilities.
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
    bool m_active = false;
};

// A small tmpfs mounted at a fresh folder, unmounted when the object goes. Needs root.
class SmallVolume
{
public:
    SmallVolume(const QString &mountPoint, const QByteArray &options) : m_path(mountPoint)
    {
        if (geteuid() != 0 || !QDir().mkpath(mountPoint))
            return;
        m_mounted = mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                          options.constData()) == 0;
    }
    ~SmallVolume() { unmount(); }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }
    bool unmount()
    {
        if (!m_mounted)
            return true;
        m_mounted = umount2(QFile::encodeName(m_path).constData(), MNT_DETACH) != 0;
        return !m_mounted;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// Creates a file whose name is exactly the given bytes, which need not be valid UTF-8.
inline bool WriteRawNamed(const QString &folder, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    FILE *file = fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(bytes.constData(), 1, bytes.size(), file) == size_t(bytes.size());
    return fclose(file) == 0 && ok;
}

inline void RemoveRawNamed(const QString &folder, const QByteArray &name)
{
    unlink((QFile::encodeName(folder) + '/' + name).constData());
}

// Fills the volume until nothing more fits, then frees `leave` bytes again.
inline bool FillVolume(const QString &volume, qint64 leave = 0)
{
    const QByteArray path = QFile::encodeName(volume + QStringLiteral("/filler"));
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 total = 0;
    for (;;) {
        const ssize_t written = write(fd, block.constData(), size_t(block.size()));
        if (written <= 0)
            break;
        total += written;
    }
    const bool ok = errno == ENOSPC && ftruncate(fd, qMax<qint64>(0, total - leave)) == 0;
    return close(fd) == 0 && ok;
}

} // namespace vornel::test
