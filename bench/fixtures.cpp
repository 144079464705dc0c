// Makes the benchmark's inputs: a large folder of mixed entries, and real JPEG photos.
//
//   vornel_bench_fixtures folder DIR COUNT     DIR gets COUNT entries (files, hidden files,
//                                              subfolders), mostly NNNNNN.jpg
//   vornel_bench_fixtures jpeg WIDTH HEIGHT FILE  a textured photo-like JPEG

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small fixed-seed generator, so every run builds the same folder.
struct SplitMix
{
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

int Fail(const std::string &what)
{
    std::fprintf(stderr, "vornel_bench_fixtures: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

// Out of every hundred entries: JPEG pictures in their spellings, then the other kinds, one
// hidden file and one subfolder (some of them named like pictures).
std::string EntryName(int index, bool &isFolder)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", index);
    const std::string stem = digits;
    isFolder = false;
    switch (index % 100) {
    case 85:
    case 86:
        return stem + ".JPG";
    case 87:
        return stem + ".jpeg";
    case 88:
    case 89:
    case 90:
        return stem + ".gif";
    case 91:
    case 92:
        return stem + ".txt";
    case 93:
        return stem + ".htm";
    case 94:
        return stem + ".html";
    case 95:
        return stem + ".png";
    case 96:
        return stem + ".mov";
    case 97:
        return stem + ".jpe";
    case 98:
        return "." + stem + ".jpg";
    case 99:
        isFolder = true;
        return index % 200 == 99 ? stem + ".jpg" : stem;
    default:
        return stem + ".jpg";
    }
}

int MakeFolder(const char *dir, int count)
{
    if (mkdir(dir, 0755) != 0 && errno != EEXIST)
        return Fail(dir);
    const int dirFd = open(dir, O_RDONLY | O_DIRECTORY);
    if (dirFd < 0)
        return Fail(dir);
    SplitMix random{20240501};
    // Two years of photos; one in fifty taken at exactly local midnight (whole days in UTC+9).
    const std::int64_t start = 1672498800; // 2023-01-01 00:00 at UTC+9
    for (int i = 0; i < count; ++i) {
        bool isFolder = false;
        const std::string name = EntryName(i, isFolder);
        if (isFolder) {
            if (mkdirat(dirFd, name.c_str(), 0755) != 0 && errno != EEXIST)
                return Fail(name);
            continue;
        }
        const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return Fail(name);
        // Sparse files: the sizes are real to stat and du, without writing the bytes.
        const off_t size = 20000 + static_cast<off_t>(random.below(12000000));
        std::int64_t when = start + static_cast<std::int64_t>(random.below(2 * 365 * 86400));
        if (random.below(50) == 0)
            when -= (when - start) % 86400;
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        if (ftruncate(fd, size) != 0 || futimens(fd, times) != 0)
            return Fail(name);
        close(fd);
    }
    close(dirFd);
    return 0;
}

// Smooth light, a few soft bands and grain: compresses like a photo, not like a flat fill.
int MakeJpeg(int width, int height, const char *path)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "vornel_bench_fixtures: no memory for %dx%d\n", width, height);
        return 1;
    }
    SplitMix random{static_cast<std::uint64_t>(width) * 31 + height};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int band = (y / 37) % 7;
        for (int x = 0; x < width; ++x) {
            std::uint64_t noise = random.next();
            const int grain = static_cast<int>(noise & 31) - 16;
            const int r = 60 + (x * 140) / width + band * 6 + grain;
            const int g = 40 + (y * 150) / height + ((x / 53) % 5) * 8 + grain;
            const int b =
                90 + ((x + y) * 80) / (width + height) + static_cast<int>((noise >> 8) & 15);
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    QImageWriter writer(QString::fromLocal8Bit(path), "jpeg");
    writer.setQuality(88);
    if (!writer.write(image)) {
        std::fprintf(stderr, "vornel_bench_fixtures: %s: %s\n", path,
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_fixtures folder DIR COUNT\n"
                         "       vornel_bench_fixtures jpeg WIDTH HEIGHT FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "folder") == 0)
        return MakeFolder(argv[2], std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "jpeg") == 0) {
        // The image plugins need a Gui application; no window is ever shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return MakeJpeg(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    return Usage();
}
