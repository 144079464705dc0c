// --album and --check: each folder's album or capacity check as the windows make it, told
// line by line on the standard streams, with a progress line on a terminal.
#include "app/batch_commands.h"

#include "app/help_text.h"

#include "album/album_writer.h"
#include "options/capacity_tally.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/subfolders.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

using Clock = std::chrono::steady_clock;

QString AbsoluteFolder(const QString &given, const QString &currentFolder)
{
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(given));
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The folders a command works on: those given, or the current one.
QStringList FoldersOf(const CommandLine &line, const QString &currentFolder)
{
    QStringList folders;
    for (const QString &given : line.folders)
        folders.append(AbsoluteFolder(given, currentFolder));
    if (folders.isEmpty())
        folders.append(QDir::cleanPath(currentFolder));
    return folders;
}

// Runs work; the reason it failed, as the windows show it, or none when it did not.
template <typename Work> std::optional<QString> FailureOf(Work &&work)
{
    try {
        work();
    } catch (const PlatformError &error) {
        return error.reason();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}

// A failure as the window tells it, its sentence and the reason on one line.
QString FailureLine(const QString &sentence, const QString &reason)
{
    return u"vornel: "_s + sentence + u' ' + reason + u'\n';
}

// A control character in a folder's name would break the line or move the cursor.
QString Printable(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return shown;
}

// The end of text that fits in `columns`, an ellipsis in place of what is cut.
QString TailWithin(const QString &text, int columns)
{
    if (DisplayWidth(text) <= columns)
        return text;
    if (columns <= 0)
        return {};
    qsizetype from = text.size();
    int used = 1; // the ellipsis
    while (from > 0) {
        qsizetype start = from - 1;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        const int width = DisplayWidth(QStringView(text).sliced(start, from - start));
        if (used + width > columns)
            break;
        used += width;
        from = start;
    }
    return u'…' + text.mid(from);
}

// The one line a terminal shows while a folder's album takes more than a second: how many
// pictures the page holds so far and how long it has taken. It is drawn from a thread of its
// own, so a folder that stalls (a slow disk, a long sync) still shows its time going on, and
// is wiped before anything else is printed.
class ProgressLine
{
public:
    ProgressLine(const CommandOutput &output, const QString &folder)
        : m_output(output), m_folder(Printable(Native(folder))), m_start(Clock::now())
    {
        if (m_output.progressColumns > 0)
            m_thread = std::thread([this] { run(); });
    }

    ~ProgressLine()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
        if (m_shown)
            m_output.err(u"\r\x1b[K"_s);
    }

    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void setCount(int pictures) { m_count.store(pictures, std::memory_order_relaxed); }

private:
    void run()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_until(lock, m_start + 1s, [this] { return m_done; }))
            return;
        do {
            draw();
        } while (!m_wake.wait_for(lock, 250ms, [this] { return m_done; }));
    }

    void draw()
    {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_start).count();
        const QString count = QString::number(m_count.load(std::memory_order_relaxed));
        const QString time = QString::number(seconds);
        // The last column stays free: a line that fills it wraps on some terminals.
        const int room = m_output.progressColumns - 1 -
                         DisplayWidth(Messages::Batch::ProgressLine({}, count, time));
        m_output.err(u'\r' +
                     Messages::Batch::ProgressLine(TailWithin(m_folder, room), count, time) +
                     u"\x1b[K"_s);
        m_shown = true;
    }

    const CommandOutput &m_output;
    const QString m_folder;
    const Clock::time_point m_start;
    std::atomic<int> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_shown = false; // drawn and read by the thread, read after it ends
    std::thread m_thread;
};

QString Seconds(Clock::duration elapsed)
{
    return QString::number(std::chrono::duration<double>(elapsed).count(), 'f', 2);
}

// Writes one folder's album; false when it failed, which has been told.
bool WriteOneAlbum(const QString &folder, bool verbose, const CommandOutput &output)
{
    const Clock::time_point start = Clock::now();
    int count = 0;
    const std::optional<QString> reason = FailureOf([&] {
        CheckFolderNameIsExact(folder);
        ProgressLine progress(output, folder);
        count = WriteAlbum(folder, {}, SystemReplacementCalls(), [&progress](int pictures) {
                    progress.setCount(pictures);
                }).count;
    });
    if (reason) {
        output.err(FailureLine(Messages::Batch::AlbumFailed(folder), *reason));
        return false;
    }
    if (verbose) {
        const QString time = Seconds(Clock::now() - start);
        output.out((count > 0 ? Messages::Batch::AlbumWritten(folder, QString::number(count), time)
                              : Messages::Batch::NothingWritten(folder, time)) +
                   u'\n');
    }
    return true;
}

} // namespace

int RunAlbumCommand(const CommandLine &line, const QString &currentFolder,
                    const CommandOutput &output)
{
    bool failed = false;
    for (const QString &folder : FoldersOf(line, currentFolder)) {
        if (!WriteOneAlbum(folder, line.verbose, output))
            failed = true;
    }
    return failed ? FolderFailedStatus : 0;
}

int RunCheckCommand(const CommandLine &line, const QString &currentFolder,
                    const CommandOutput &output)
{
    // Read before the folder, by the rules the tally reads it with.
    if (!ParseQuota(line.quota)) {
        output.err(u"vornel: "_s + Messages::Batch::QuotaNotNumber() + u'\n');
        return UsageErrorStatus;
    }
    const QString folder = FoldersOf(line, currentFolder).front();
    CapacityFigures figures;
    const std::optional<QString> reason = FailureOf([&] {
        CheckFolderNameIsExact(folder);
        figures = TallyFigures(folder, line.quota);
    });
    if (reason) {
        output.err(FailureLine(Messages::Batch::TallyFailed(), *reason));
        return FolderFailedStatus;
    }
    QString text;
    if (line.tabSeparated) {
        const auto row = [&text](const QString &kind, const QString &figure) {
            text += kind + u'\t' + figure + u'\n';
        };
        row(u"txt"_s, QString::fromLatin1(figures.text.digits));
        row(u"jpg"_s, QString::fromLatin1(figures.jpeg.digits));
        row(u"gif"_s, QString::fromLatin1(figures.gif.digits));
        row(u"etc"_s, QString::fromLatin1(figures.other.digits));
        row(u"total"_s, QString::fromLatin1(figures.total.digits));
        row(u"remaining"_s, figures.remaining->toString(u'.'));
    } else {
        const TallyResult shown = TallyTexts(figures);
        for (const QString *figure : {&shown.textSum, &shown.jpegSum, &shown.gifSum,
                                      &shown.otherSum, &shown.total, &shown.remaining})
            text += *figure + u'\n';
    }
    output.out(text);
    return 0;
}

int TerminalColumns(int fd)
{
    if (!isatty(fd))
        return 0;
    struct winsize size = {};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace vornel
