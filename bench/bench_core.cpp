// Times one operation of the library per invocation and prints its wall time in seconds.
// Start-up of the process is left out, so the figure is what the user waits for.
//
//   vornel_bench_core album DIR     WriteAlbum, both passes, the page written into DIR
//   vornel_bench_core tally DIR     TallyFolder with the default quota

#include "album/album_writer.h"
#include "options/capacity_tally.h"
#include "shared/platform_error.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_core album|tally DIR\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return Usage();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    try {
        if (std::strcmp(argv[1], "album") == 0) {
            if (vornel::WriteAlbum(folder) == 0) {
                std::fprintf(stderr, "vornel_bench_core: no JPEG files in %s\n", argv[2]);
                return 1;
            }
        } else if (std::strcmp(argv[1], "tally") == 0) {
            if (vornel::TallyFolder(folder, QStringLiteral("5000000")).total.isEmpty())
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
