#pragma once

// A mount of the tests' stalling file system (stalling_fs.py) in a mount namespace of the
// test program's own, steered through its control folder.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vornel::test {

// Moves the calling process into a mount namespace of its own, whose mounts reach no other
// process; call it before any thread starts. Gives the reason when that cannot be done.
inline QString EnterPrivateMountNamespace()
{
    if (geteuid() != 0)
        return QStringLiteral("mounting a FUSE file system here needs root");
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace of its own: %1").arg(qt_error_string(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts cannot be made private: %1").arg(qt_error_string(errno));
    if (!QFile::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse");
    return {};
}

// Serves `backing` at `mountPoint` while the object lives; `control` is the server's control
// folder. Unmounted when the object goes, stalled or not.
class StallingMount
{
public:
    StallingMount(const QString &script, const QString &backing, const QString &mountPoint,
                  const QString &control)
        : m_mountPoint(mountPoint), m_control(control)
    {
        QDir().mkpath(mountPoint);
        QDir().mkpath(control);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/bin/python3"), {script, backing, mountPoint, control});
        m_up = m_server.waitForStarted() &&
               QTest::qWaitFor(
                   [this] { return QFile::exists(m_control + QStringLiteral("/ready")); }, 20000);
        if (m_up) {
            QFile ready(m_control + QStringLiteral("/ready"));
            if (ready.open(QIODevice::ReadOnly))
                m_serverPid = ready.readAll().trimmed().toLongLong();
        }
    }
    ~StallingMount()
    {
        answerAgain();
        m_server.kill();
        m_server.waitForFinished();
        umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }
    StallingMount(const StallingMount &) = delete;
    StallingMount &operator=(const StallingMount &) = delete;

    bool isUp() const { return m_up; }

    // Every call waits in the server, as on a disk whose driver waits for it.
    void stallInServer() { touch(QStringLiteral("stall"), {}); }
    // The server stops reading calls, as a dead share does; they wait in the kernel. Returns
    // once every thread of the server has stopped: until then a thread woken by the signal
    // can still take a call the test means to leave unread (a loaded machine runs it late).
    bool stopServer()
    {
        if (m_serverPid <= 0 || kill(pid_t(m_serverPid), SIGSTOP) != 0)
            return false;
        m_stopped = true;
        return QTest::qWaitFor([this] { return AllThreadsStopped(m_serverPid); }, 10000);
    }
    // Every read and folder read takes `seconds`.
    void delayReads(int seconds) { touch(QStringLiteral("delay"), QByteArray::number(seconds)); }
    // Answers as a healthy disk again; the calls that waited go on. Any thread may call it.
    void answerAgain()
    {
        QFile::remove(m_control + QStringLiteral("/stall"));
        QFile::remove(m_control + QStringLiteral("/delay"));
        if (m_stopped.exchange(false))
            kill(pid_t(m_serverPid), SIGCONT);
    }

private:
    static bool AllThreadsStopped(qint64 pid)
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString &thread : threads) {
            QFile stat(tasks + u'/' + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // The state follows the command's name, which is in parentheses and may hold any.
            const QByteArray line = stat.readAll();
            const qsizetype end = line.lastIndexOf(')');
            if (end < 0 || end + 2 >= line.size() || line.at(end + 2) != 'T')
                return false;
        }
        return true;
    }

    void touch(const QString &name, const QByteArray &text)
    {
        QFile file(m_control + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    QString m_mountPoint;
    QString m_control;
    QProcess m_server;
    qint64 m_serverPid = 0;
    bool m_up = false;
    std::atomic<bool> m_stopped{false};
};

} // namespace vornel::test
