// Times what the user waits for in the main window, inside one process, and prints seconds.
//
//   vornel_bench_ui click DIR NAME        the window shows DIR; from the selection of NAME in
//                                         the file list to the first paint of the preview
//                                         showing a picture
//   vornel_bench_ui click-final DIR NAME  the same, to the last paint of the preview, once
//                                         nothing more comes; its pixels must be the photo's
//                                         own decode
//   vornel_bench_ui browse DIR            DIR holds 101 photos; with the first selected, 100
//                                         Down key presses arrive at 30 a second, queued as a
//                                         window system queues key repeats; from the last
//                                         press to the last paint of the preview, which must
//                                         show the last photo's own decode with the list on it
//
// The last paint is the one after which the window stays idle for half a second; the
// processor time the window used in that half second goes to standard error.

#include "main_window/form1.h"
#include "preview/photo_fit.h"
#include "preview/picture_loading.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/ui/file_list.h"
#include "shared/ui/image_box.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_ui click|click-final DIR NAME\n"
                         "       vornel_bench_ui browse DIR\n");
    return 2;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Notes when the preview paints a picture.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(vornel::ImageBox *box) : m_box(box) { box->installEventFilter(this); }

    bool painted() const { return m_count > 0; }
    Clock::time_point first() const { return m_first; }
    Clock::time_point last() const { return m_last; }
    void reset() { m_count = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::Paint && !m_box->pixels().isNull()) {
            m_last = Clock::now();
            if (m_count++ == 0)
                m_first = m_last;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vornel::ImageBox *m_box;
    int m_count = 0;
    Clock::time_point m_first;
    Clock::time_point m_last;
};

// Runs the event loop until `done` holds and nothing has happened for the quiet time since.
template <typename Done> void RunUntilQuiet(const PaintWatch &watch, Done done)
{
    constexpr auto quiet = std::chrono::milliseconds(500);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto now = Clock::now();
        if (done() && (!watch.painted() || now - watch.last() > quiet))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// What a click shows once it is final: the photo decoded as the window decodes it.
bool ShowsOwnDecode(const vornel::Form1 &window, const QString &path)
{
    const QImage shown = Preview(window)->pixels();
    const vornel::PictureHeader header = vornel::ReadPictureHeader(path);
    const QSize decoded =
        vornel::PreviewDecodeSize(Preview(window)->stretch() ? Preview(window)->size() : QSize(),
                                  Preview(window)->devicePixelRatioF(), header.naturalSize);
    const QImage own = vornel::LoadPicture(path, decoded);
    return shown.convertToFormat(QImage::Format_RGB32) == own.convertToFormat(QImage::Format_RGB32);
}

void Settle(vornel::Form1 &window)
{
    window.show();
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < until || !window.isVisible()) {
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
    Files(window)->view()->setFocus();
    const auto start = Clock::now();
    Files(window)->setListIndex(row);
    RunUntilQuiet(watch, [&] { return watch.painted(); });
    const double cpu0 = CpuSeconds();
    RunUntilQuiet(watch, [] { return true; });
    std::fprintf(stderr, "processor time in the quiet half second: %.1f ms\n",
                 (CpuSeconds() - cpu0) * 1e3);
    if (!ShowsOwnDecode(window, vornel::JoinPath(folder, name))) {
        std::fprintf(stderr, "vornel_bench_ui: the preview is not the photo's own decode\n");
        return 1;
    }
    const std::chrono::duration<double> elapsed = (final ? watch.last() : watch.first()) - start;
    std::printf("%.6f\n", elapsed.count());
    return 0;
}

int Browse(const QString &folder)
{
    constexpr int presses = 100;
    vornel::Form1 window(folder);
    if (Files(window)->listCount() != presses + 1) {
        std::fprintf(stderr, "vornel_bench_ui: %s must hold %d photos\n", qPrintable(folder),
                     presses + 1);
        return 1;
    }
    Settle(window);
    PaintWatch watch(Preview(window));
    QListView *view = Files(window)->view();
    view->setFocus();
    Files(window)->setListIndex(0);
    RunUntilQuiet(watch, [&] { return watch.painted(); });
    watch.reset();
    bool reached = false;
    Clock::time_point reachedAt;
    QObject::connect(Files(window), &vornel::FileList::clicked, &window, [&] {
        if (Files(window)->listIndex() == presses && !reached) {
            reached = true;
            reachedAt = Clock::now();
        }
    });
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
    RunUntilQuiet(watch, [&] {
        return sent.load() && reached && watch.painted() && watch.last() >= reachedAt;
    });
    keyboard.join();
    const double cpu0 = CpuSeconds();
    RunUntilQuiet(watch, [] { return true; });
    std::fprintf(stderr, "processor time in the quiet half second: %.1f ms\n",
                 (CpuSeconds() - cpu0) * 1e3);
    if (Files(window)->listIndex() != presses || Files(window)->fileName().isEmpty()) {
        std::fprintf(stderr, "vornel_bench_ui: the list ended on row %d\n",
                     Files(window)->listIndex());
        return 1;
    }
    if (!ShowsOwnDecode(window, vornel::JoinPath(folder, Files(window)->fileName()))) {
        std::fprintf(stderr, "vornel_bench_ui: the preview is not the last photo's own decode\n");
        return 1;
    }
    const std::chrono::duration<double> lag = watch.last() - lastPress;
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
            return Browse(QString::fromLocal8Bit(argv[2]));
    } catch (const vornel::PlatformError &error) {
        std::fprintf(stderr, "vornel_bench_ui: %s\n", qPrintable(error.reason()));
        return 1;
    }
    return Usage();
}
