// Makes the benchmark's inputs: a large folder of mixed entries, and real JPEG photos.
//
//   vornel_bench_fixtures folder DIR COUNT     DIR gets COUNT entries (files, hidden files,
//                                              subfolders), mostly NNNNNN.jpg
//   vornel_bench_fixtures camera DIR COUNT     the same entries named as cameras name them:
//                                              IMG_NNNNNN.JPG, DSCNNNNNN.jpg, PNNNNNNN.JPG,
//                                              imgNNNNNNN.jpg
//   vornel_bench_fixtures jpeg WIDTH HEIGHT FILE  a textured photo-like JPEG, its grain
//                                              drawn from the file's name
//   vornel_bench_fixtures jpeg WIDTH HEIGHT FILE TW TH
//                                              the same as a camera writes it: an Exif APP1
//                                              segment first, its IFD1 holding a TWxTH JPEG
//                                              thumbnail of the photo

#include <QBuffer>
#include <QByteArray>
#include <QFile>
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

enum class Naming
{
    Numbers,
    Camera
};

// The name before the extension. A camera's names share their first letters and differ only in
// the number: four makers' spellings in runs of a thousand, as photos copied from several
// cameras lie in one folder, in both cases, with the extension's case of each maker.
std::string Stem(int index, Naming naming, bool &upperExtension)
{
    char stem[24];
    upperExtension = false;
    if (naming == Naming::Numbers) {
        std::snprintf(stem, sizeof stem, "%06d", index);
        return stem;
    }
    switch ((index / 1000) % 4) {
    case 0:
        std::snprintf(stem, sizeof stem, "IMG_%06d", index);
        upperExtension = true;
        break;
    case 1:
        std::snprintf(stem, sizeof stem, "DSC%06d", index);
        break;
    case 2:
        std::snprintf(stem, sizeof stem, "P%07d", index);
        upperExtension = true;
        break;
    default:
        std::snprintf(stem, sizeof stem, "img%07d", index);
        break;
    }
    return stem;
}

// Out of every hundred entries: JPEG pictures in their spellings, then the other kinds, one
// hidden file and one subfolder (some of them named like pictures).
std::string EntryName(int index, Naming naming, bool &isFolder)
{
    bool upper = false;
    const std::string stem = Stem(index, naming, upper);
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
        return stem + (upper ? ".JPG" : ".jpg");
    }
}

int MakeFolder(const char *dir, int count, Naming naming)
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
        const std::string name = EntryName(i, naming, isFolder);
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

// Smooth light, a few soft bands and grain: compresses like a photo, not like a flat fill. The
// grain follows the seed, so two photos of one size are two pictures.
QImage PhotoLike(int width, int height, std::uint64_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    SplitMix random{seed};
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
    return image;
}

QByteArray JpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

void PutShort(QByteArray &out, int value)
{
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

void PutLong(QByteArray &out, std::uint32_t value)
{
    PutShort(out, int(value >> 16));
    PutShort(out, int(value & 0xFFFF));
}

void PutEntry(QByteArray &out, int tag, int type, std::uint32_t count, std::uint32_t value)
{
    PutShort(out, tag);
    PutShort(out, type);
    PutLong(out, count);
    if (type == 3) { // SHORT, left-aligned in the value field
        PutShort(out, int(value));
        PutShort(out, 0);
    } else {
        PutLong(out, value);
    }
}

// The Exif segment cameras put first: big-endian TIFF, IFD0 with the orientation, IFD1 with
// the JPEG thumbnail's offset and length, then the thumbnail's bytes.
QByteArray ExifSegment(const QByteArray &thumbnail)
{
    constexpr std::uint32_t ifd0 = 8;
    constexpr std::uint32_t ifd1 = ifd0 + 2 + 1 * 12 + 4;
    constexpr std::uint32_t data = ifd1 + 2 + 3 * 12 + 4;
    QByteArray tiff("MM\0\x2a", 4);
    PutLong(tiff, ifd0);
    PutShort(tiff, 1);
    PutEntry(tiff, 0x0112, 3, 1, 1); // orientation: upright
    PutLong(tiff, ifd1);
    PutShort(tiff, 3);
    PutEntry(tiff, 0x0103, 3, 1, 6); // compression: JPEG
    PutEntry(tiff, 0x0201, 4, 1, data);
    PutEntry(tiff, 0x0202, 4, 1, std::uint32_t(thumbnail.size()));
    PutLong(tiff, 0);
    tiff += thumbnail;
    QByteArray segment("\xFF\xE1", 2);
    PutShort(segment, int(tiff.size()) + 6 + 2);
    segment += QByteArray("Exif\0\0", 6);
    segment += tiff;
    return segment;
}

int MakeJpeg(int width, int height, const char *path, QSize thumbnailSize)
{
    // Seeded by the size and the file's name (FNV-1a): the same file every run.
    std::uint64_t seed = 0xCBF29CE484222325ull ^ (static_cast<std::uint64_t>(width) * 31 + height);
    const char *name = std::strrchr(path, '/');
    for (const char *c = name ? name + 1 : path; *c; ++c)
        seed = (seed ^ static_cast<unsigned char>(*c)) * 0x100000001B3ull;
    const QImage image = PhotoLike(width, height, seed);
    if (image.isNull()) {
        std::fprintf(stderr, "vornel_bench_fixtures: no memory for %dx%d\n", width, height);
        return 1;
    }
    QByteArray jpeg = JpegBytes(image, 88);
    if (jpeg.isEmpty()) {
        std::fprintf(stderr, "vornel_bench_fixtures: cannot encode %s\n", path);
        return 1;
    }
    if (!thumbnailSize.isEmpty()) {
        const QByteArray thumbnail = JpegBytes(
            image.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80);
        if (thumbnail.size() > 60000) {
            std::fprintf(stderr, "vornel_bench_fixtures: thumbnail too large\n");
            return 1;
        }
        // In place of the JFIF segment the encoder writes first, as a camera's file has.
        qsizetype rest = 2;
        if (static_cast<unsigned char>(jpeg[3]) == 0xE0)
            rest = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) |
                        static_cast<unsigned char>(jpeg[5]));
        jpeg = jpeg.left(2) + ExifSegment(thumbnail) + jpeg.mid(rest);
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "vornel_bench_fixtures: %s: %s\n", path,
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: vornel_bench_fixtures folder|camera DIR COUNT\n"
                         "       vornel_bench_fixtures jpeg WIDTH HEIGHT FILE [TW TH]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "folder") == 0)
        return MakeFolder(argv[2], std::atoi(argv[3]), Naming::Numbers);
    if (argc == 4 && std::strcmp(argv[1], "camera") == 0)
        return MakeFolder(argv[2], std::atoi(argv[3]), Naming::Camera);
    if ((argc == 5 || argc == 7) && std::strcmp(argv[1], "jpeg") == 0) {
        // The image plugins need a Gui application; no window is ever shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const QSize thumbnail = argc == 7 ? QSize(std::atoi(argv[5]), std::atoi(argv[6])) : QSize();
        return MakeJpeg(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], thumbnail);
    }
    return Usage();
}
