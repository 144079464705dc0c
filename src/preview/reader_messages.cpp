// Keeping what Qt's image readers and their libraries say while a preview reads a picture out of
// standard error: it goes to the preview's logging category instead.
#include "preview/reader_messages.h"

#include "preview/picture_loading.h"

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace vornel {

namespace {

// What this thread's open scopes have kept.
struct KeptMessages
{
    int depth = 0;
    QString path;
    QByteArray unfinished; // bytes written to stderr after its last newline
    QStringList lines;
};

thread_local KeptMessages kept;

std::atomic<QtMessageHandler> previousHandler = nullptr;

void KeepOrPass(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A fatal message ends the program and must be seen.
    if (kept.depth > 0 && type != QtFatalMsg) {
        kept.lines.append(message);
        return;
    }
    previousHandler.load()(type, context, message);
}

// The stderr stream's writes: kept inside a scope, otherwise written to the file descriptor
// whole, as the C library's own stream writes them.
ssize_t WriteStandardError(void *, const char *data, size_t size)
{
    if (kept.depth > 0) {
        kept.unfinished.append(data, qsizetype(size));
        qsizetype newline;
        while ((newline = kept.unfinished.indexOf('\n')) >= 0) {
            kept.lines.append(QString::fromLocal8Bit(kept.unfinished.left(newline)));
            kept.unfinished.remove(0, newline + 1);
        }
        return ssize_t(size);
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t count = write(STDERR_FILENO, data + written, size - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return written > 0 ? ssize_t(written) : -1;
        }
        written += size_t(count);
    }
    return ssize_t(size);
}

} // namespace

void RouteReaderMessages()
{
    [[maybe_unused]] static const bool routed = [] {
        previousHandler = qInstallMessageHandler(KeepOrPass);
        // Unbuffered, as stderr is, so that every write reaches WriteStandardError on the thread
        // that makes it, before the call returns.
        const cookie_io_functions_t functions{nullptr, WriteStandardError, nullptr, nullptr};
        if (std::FILE *stream = fopencookie(nullptr, "w", functions)) {
            std::setvbuf(stream, nullptr, _IONBF, 0);
            std::fflush(stderr);
            stderr = stream;
        }
        return true;
    }();
}

ReaderMessageScope::ReaderMessageScope(const QString &path) : m_outermost(kept.depth == 0)
{
    if (m_outermost)
        kept.path = path;
    ++kept.depth;
}

ReaderMessageScope::~ReaderMessageScope()
{
    if (!m_outermost) {
        --kept.depth;
        return;
    }
    if (!kept.unfinished.isEmpty())
        kept.lines.append(QString::fromLocal8Bit(kept.unfinished));
    const QStringList lines = std::move(kept.lines);
    const QString path = std::move(kept.path);
    kept = {};
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            qCWarning(lcPreview, "%s: %s", qUtf8Printable(path), qUtf8Printable(line));
    }
}

} // namespace vornel
