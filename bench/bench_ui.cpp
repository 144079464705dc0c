// Times what the user waits for in the main window, inside one process, and prints seconds.
//
//   vornel_bench_ui click DIR NAME        the window shows DIR; from the selection of NAME in
//                                         the file list to the first paint of the preview
//                                         showing a picture
//   vornel_bench_ui click-final DIR NAME  the same, to the first paint showing the photo's own
//                                         decode
//   vornel_bench_ui browse DIR            DIR holds 101 photos; with the first selected, 100
//                                         Down key presses arrive at 30 a second, queued as a
//                                         window system queues key repeats; from the last
//                                         press to the first paint of the last photo's own
//                                         decode, with the list on it
//   vornel_bench_ui browse-one DIR        the same folder, with the last but one photo shown
//                                         whole: from one Down press to the first paint of the
//                                         last photo's own decode
//
// Every run waits for the photo's own pixels, however long the decode takes, up to a bound
// that only a preview that never arrives reaches. Once they are shown, the processor time the
// process takes in the next half second, with nothing more asked of it, goes to standard error.

#include "app/program_setup.h"
#include "folder/open_folder.h"
#include "folder/testing_hooks.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/form1.h"
#include "preview_reference.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/ui/image_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>

namespace {

// The window's controls, reached by name as a test reaches them.
template <typename Control> Control *Find(const QWidget &window, const char *name)
{
    return window.findChild<Control *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

vornel::FileList *Files(const vornel::Form1 &window)
{
    return Find<vornel::FileList>(window, "File1");
}

vornel::ImageBox *Preview(const vornel::Form1 &window)
{
    return Find<vornel::ImageBox>(window, "Image1");
}

using Clock = std::chrono::steady_clock;

// The longest wait for a preview: far beyond any decode of the benchmark's photos, even on a
// loaded machine, so reaching it means the pixels never came.
constexpr std::chrono::seconds PreviewBound(120);

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_ui click|click-final DIR NAME\n"
                         "       vornel_bench_ui browse|browse-one DIR\n");
    return 2;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

bool SamePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Notes when the preview paints a picture, and when it first paints the expected pixels; the
// loop it is given ends then. Each new picture is compared once, as it is painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(vornel::ImageBox *box) : m_box(box) { box->installEventFilter(this); }

    bool painted() const { return m_painted; }
    Clock::time_point first() const { return m_first; }
    bool shown() const { return m_shownAt.has_value(); }
    Clock::time_point shownAt() const { return *m_shownAt; }

    // Starts watching for `expected` anew; `loop` is ended when it is painted.
    void expect(const QImage &expected, QEventLoop *loop)
    {
        m_expected = expected;
        m_loop = loop;
        m_painted = false;
        m_shownAt.reset();
        m_comparedKey = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::Paint || m_box->pixels().isNull())
            return QObject::eventFilter(watched, event);
        const auto now = Clock::now();
        if (!m_painted) {
            m_painted = true;
            m_first = now;
        }
        const QImage shown = m_box->pixels();
        if (!m_shownAt && shown.cacheKey() != m_comparedKey) {
            m_comparedKey = shown.cacheKey();
            if (SamePixels(shown, m_expected)) {
                m_shownAt = now;
                if (m_loop)
                    m_loop->quit();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vornel::ImageBox *m_box;
    QImage m_expected;
    QEventLoop *m_loop = nullptr;
    bool m_painted = false;
    Clock::time_point m_first;
    std::optional<Clock::time_point> m_shownAt;
    qint64 m_comparedKey = 0;
};

// Runs the event loop until the watch sees the expected pixels painted, at most PreviewBound.
bool WaitUntilShown(PaintWatch &watch, QEventLoop &loop)
{
    if (watch.shown())
        return true;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(PreviewBound);
    loop.exec();
    return watch.shown();
}

// The processor time of the whole process, every thread, in the half second after the final
// picture, the event loop idle unless the window still has work of its own.
void ReportIdleProcessorTime()
{
    QEventLoop idle;
    QTimer::singleShot(std::chrono::milliseconds(500), &idle, &QEventLoop::quit);
    const double cpu0 = CpuSeconds();
    idle.exec();
    std::fprintf(stderr, "processor time in the half second after the final picture: %.1f ms\n",
                 (CpuSeconds() - cpu0) * 1e3);
}

int NotShown(const QString &path)
{
    std::fprintf(stderr,
                 "vornel_bench_ui: the preview did not show the own decode of %s within %lld s\n",
                 qPrintable(path), static_cast<long long>(PreviewBound.count()));
    return 1;
}

// Shows the window and lets it settle, its lists showing the folder they read on a worker.
void Settle(vornel::Form1 &window)
{
    window.show();
    const auto *folder = window.findChild<vornel::OpenFolder *>();
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < until || !window.isVisible() ||
           (folder && !vornel::OpenFolderTesting::isIdle(*folder))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

int Click(const QString &folder, const QString &name, bool final)
{
    vornel::Form1 window(folder);
    Settle(window);
    PaintWatch watch(Preview(window));
    int row = -1;
    for (int i = 0; i < Files(window)->listCount(); ++i) {
        if (Files(window)->list(i) == name)
            row = i;
    }
    if (row < 0) {
        std::fprintf(stderr, "vornel_bench_ui: %s not listed\n", qPrintable(name));
        return 1;
    }
    const QString path = vornel::JoinPath(folder, name);
    QEventLoop loop;
    watch.expect(PreviewReference(path, Preview(window)->devicePixelRatioF()), &loop);
    Files(window)->view()->setFocus();
    const auto start = Clock::now();
    Files(window)->setListIndex(row);
    if (!WaitUntilShown(watch, loop))
        return NotShown(path);
    ReportIdleProcessorTime();
    const std::chrono::duration<double> elapsed = (final ? watch.shownAt() : watch.first()) - start;
    std::printf("%.6f\n", elapsed.count());
    return 0;
}

// `presses` Down presses at the repeat rate onto the last of 101 photos.
int Browse(const QString &folder, int presses)
{
    constexpr int last = 100;
    vornel::Form1 window(folder);
    Settle(window);
    if (Files(window)->listCount() != last + 1) {
        std::fprintf(stderr, "vornel_bench_ui: %s must hold %d photos\n", qPrintable(folder),
                     last + 1);
        return 1;
    }
    PaintWatch watch(Preview(window));
    QListView *view = Files(window)->view();
    view->setFocus();
    const qreal ratio = Preview(window)->devicePixelRatioF();
    // The first photo shown whole before the presses start, as a user would have it.
    const int firstRow = last - presses;
    {
        QEventLoop loop;
        const QString path = vornel::JoinPath(folder, Files(window)->list(firstRow));
        watch.expect(PreviewReference(path, ratio), &loop);
        Files(window)->setListIndex(firstRow);
        if (!WaitUntilShown(watch, loop))
            return NotShown(path);
    }
    // The last photo is a picture of its own, so its pixels show only once the list is on it.
    const QString lastPath = vornel::JoinPath(folder, Files(window)->list(last));
    QEventLoop loop;
    watch.expect(PreviewReference(lastPath, ratio), &loop);
    // Made here: the first key event sets up the keyboard device, which belongs to this thread.
    {
        const QKeyEvent first(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    }

    // Posted from another thread at the repeat rate, whatever the window is doing, as key
    // repeats wait in the window system's queue while a program is busy.
    std::atomic<bool> sent{false};
    Clock::time_point lastPress;
    std::thread keyboard([&] {
        const auto start = Clock::now();
        for (int i = 0; i < presses; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(33333) * i);
            QCoreApplication::postEvent(
                view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
            QCoreApplication::postEvent(
                view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
            lastPress = Clock::now();
        }
        sent = true;
    });
    const bool shown = WaitUntilShown(watch, loop);
    keyboard.join();
    if (!shown)
        return NotShown(lastPath);
    ReportIdleProcessorTime();
    if (Files(window)->listIndex() != last || Files(window)->fileName().isEmpty()) {
        std::fprintf(stderr, "vornel_bench_ui: the list ended on row %d\n",
                     Files(window)->listIndex());
        return 1;
    }
    const std::chrono::duration<double> lag = watch.shownAt() - lastPress;
    std::printf("%.6f\n", lag.count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vornel::SetUpProgram();
    try {
        if (argc == 4 && std::strcmp(argv[1], "click") == 0)
            return Click(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), false);
        if (argc == 4 && std::strcmp(argv[1], "click-final") == 0)
            return Click(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), true);
        if (argc == 3 && std::strcmp(argv[1], "browse") == 0)
            return Browse(QString::fromLocal8Bit(argv[2]), 100);
        if (argc == 3 && std::strcmp(argv[1], "browse-one") == 0)
            return Browse(QString::fromLocal8Bit(argv[2]), 1);
    } catch (const vornel::PlatformError &error) {
        std::fprintf(stderr, "vornel_bench_ui: %s\n", qPrintable(error.reason()));
        return 1;
    }
    return Usage();
}
