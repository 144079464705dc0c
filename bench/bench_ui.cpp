// Times one operation of the windows per invocation and prints its wall time in seconds.
//
//   vornel_bench_ui file-list DIR   the file list showing DIR in JPEG mode: listed, sorted,
//                                   laid out and painted, ready to scroll

#include "shared/platform_error.h"
#include "shared/ui/file_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The main window's JPEG mode.
const QString JpegMode = QStringLiteral("*.jpg;*.jpe");

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_ui file-list DIR\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3 || std::strcmp(argv[1], "file-list") != 0)
        return Usage();
    const QString folder = QString::fromLocal8Bit(argv[2]);

    vornel::FileList list;
    list.resize(200, 300);
    list.setPattern(JpegMode);
    list.show();
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    try {
        list.setPath(folder);
    } catch (const vornel::PlatformError &error) {
        std::fprintf(stderr, "vornel_bench_ui: %s\n", qPrintable(error.reason()));
        return 1;
    }
    // Laid out and painted: the scroll bar knows the whole length.
    QApplication::processEvents();
    list.view()->repaint();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (list.listCount() == 0 || list.view()->verticalScrollBar()->maximum() <= 0)
        return 1;
    std::printf("%.6f\n", elapsed.count());
    return 0;
}
