// Times one operation of the library per invocation and prints its wall time in seconds.
// Start-up of the process is left out, so the figure is what the user waits for.
//
//   vornel_bench_core album DIR     WriteAlbum, its one pass, the page written into DIR
//   vornel_bench_core tally DIR     TallyFolder with the default quota
//   vornel_bench_core list DIR      the open folder's work on DIR without the window: both
//                                   lists read in one pass, the pictures' names sorted
//   vornel_bench_core sort DIR      the same pass untimed, then only the pictures' sort
//                                   timed, for a profiler to look at alone
//   vornel_bench_core preview FILE  what a click on a photo costs: header read, fit into the
//                                   preview box, decode at the size shown
//   vornel_bench_core preview-memory FILE
//                                   the same, printing instead how many KiB the process's
//                                   peak memory rose above its resting memory

#include "album/album_writer.h"
#include "options/capacity_tally.h"
#include "preview_reference.h"
#include "shared/platform_error.h"
#include "shared/subfolders.h"
#include "shared/wildcard.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_core album|tally|list|sort DIR\n"
                         "       vornel_bench_core preview|preview-memory FILE\n");
    return 2;
}

// A figure of /proc/self/status, in KiB.
long StatusKib(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

int PreviewMemory(const QString &path)
{
    // Resting: everything loaded that the process needs before the click. Writing 5 to
    // clear_refs resets the peak to what is resident now.
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long resting = StatusKib("VmRSS");
    const QImage image = PreviewReference(path);
    const long peak = StatusKib("VmHWM");
    if (image.isNull() || resting < 0 || peak < 0)
        return 1;
    std::printf("%ld\n", peak - resting);
    return 0;
}

// The pictures' names of folder, as the file list holds them before it sorts them.
vornel::FileNames PictureNames(const QString &folder)
{
    const vornel::FilePattern pictures(QStringLiteral("*.jpg;*.jpe"));
    vornel::FolderContents contents = vornel::ReadFolder(
        folder, [&pictures](QStringView name) { return pictures.matches(name); });
    return std::move(contents.files.names);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return Usage();
    const QString argument = QString::fromLocal8Bit(argv[2]);
    vornel::FileNames unsorted;
    try {
        if (std::strcmp(argv[1], "sort") == 0)
            unsorted = PictureNames(argument);
    } catch (const vornel::PlatformError &error) {
        std::fprintf(stderr, "vornel_bench_core: %s\n", qPrintable(error.reason()));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        if (std::strcmp(argv[1], "album") == 0) {
            if (vornel::WriteAlbum(argument) == 0) {
                std::fprintf(stderr, "vornel_bench_core: no JPEG files in %s\n", argv[2]);
                return 1;
            }
        } else if (std::strcmp(argv[1], "preview") == 0) {
            if (PreviewReference(argument).isNull())
                return 1;
        } else if (std::strcmp(argv[1], "preview-memory") == 0) {
            return PreviewMemory(argument);
        } else if (std::strcmp(argv[1], "list") == 0) {
            vornel::FileNames names = PictureNames(argument);
            names.sortCaseless();
            if (names.isEmpty())
                return 1;
        } else if (std::strcmp(argv[1], "sort") == 0) {
            unsorted.sortCaseless();
            if (unsorted.isEmpty())
                return 1;
        } else if (std::strcmp(argv[1], "tally") == 0) {
            if (vornel::TallyFolder(argument, QStringLiteral("5000000")).total.isEmpty())
                return 1;
        } else {
            return Usage();
        }
    } catch (const vornel::PlatformError &error) {
        std::fprintf(stderr, "vornel_bench_core: %s\n", qPrintable(error.reason()));
        return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", elapsed.count());
    return 0;
}
