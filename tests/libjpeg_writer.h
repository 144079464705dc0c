#pragma once

// JPEGs written by libjpeg itself, for the layouts Qt's own writer cannot make. Only the test
// programs that link libjpeg include this.

#include "picture_fixtures.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace vornel::test {

// Compresses the picture with `components` samples a pixel in `space`. `configure` is called
// once the defaults are set and before compressing starts, to choose the quality, sampling and
// scans (whatever it points the compressor at must outlive this call); `fillRow(y, row)` puts
// line y's samples into row.
template <typename Configure, typename FillRow>
QByteArray LibjpegCompressed(const QImage &image, int components, J_COLOR_SPACE space,
                             Configure configure, FillRow fillRow)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(image.width() * components, '\0');
    for (int y = 0; y < image.height(); ++y) {
        fillRow(y, row);
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE *>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    return bytes;
}

enum class Scans
{
    Baseline,      // one interleaved scan
    Progressive,   // libjpeg's usual progression
    OnePerChannel, // sequential, one component per scan
};

// A JPEG written by libjpeg with the chosen sampling (1 or 2 for the first component; the others
// are 1) and scans, so every layout a camera or editor writes can be made.
inline QByteArray LibjpegBytes(const QImage &image, int lumaSampling, Scans scans,
                               bool gray = false)
{
    jpeg_scan_info perChannel[3];
    const auto configure = [&](jpeg_compress_struct &info) {
        jpeg_set_quality(&info, 90, TRUE);
        info.comp_info[0].h_samp_factor = lumaSampling;
        info.comp_info[0].v_samp_factor = lumaSampling;
        if (scans == Scans::Progressive) {
            jpeg_simple_progression(&info);
        } else if (scans == Scans::OnePerChannel) {
            for (int c = 0; c < info.num_components; ++c)
                perChannel[c] = {1, {c, 0, 0, 0}, 0, 63, 0, 0};
            info.scan_info = perChannel;
            info.num_scans = info.num_components;
        }
    };
    const auto fillRow = [&](int y, QByteArray &row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (gray) {
                row[x] = char(qGray(line[x]));
            } else {
                row[x * 3] = char(qRed(line[x]));
                row[x * 3 + 1] = char(qGreen(line[x]));
                row[x * 3 + 2] = char(qBlue(line[x]));
            }
        }
    };
    return LibjpegCompressed(image, gray ? 1 : 3, gray ? JCS_GRAYSCALE : JCS_RGB, configure,
                             fillRow);
}

// A JPEG stored as CMYK, the inverted way Adobe's programs write it, which is what such files
// from the wild hold.
inline QByteArray CmykJpeg(const QImage &image)
{
    const auto configure = [](jpeg_compress_struct &info) {
        jpeg_set_colorspace(&info, JCS_CMYK);
        jpeg_set_quality(&info, 95, TRUE);
    };
    const auto fillRow = [&](int y, QByteArray &row) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            row[x * 4] = char(qRed(pixel)); // inverted cyan: 255 - (255 - red)
            row[x * 4 + 1] = char(qGreen(pixel));
            row[x * 4 + 2] = char(qBlue(pixel));
            row[x * 4 + 3] = char(255); // inverted black: no black
        }
    };
    return LibjpegCompressed(image, 4, JCS_CMYK, configure, fillRow);
}

// A grey progressive JPEG with the most scans libjpeg writes: the DC, then each coefficient on
// its own, refined bit by bit (eleven scans each), 694 in all. Stored at `size`, and claiming
// `claimed` when given, so that each scan walks every block of a picture far larger than the
// few the file holds.
inline QByteArray ManyScanJpeg(QSize size, QSize claimed = {})
{
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63; ++k) {
        script.push_back({1, {0, 0, 0, 0}, k, k, 0, 10});
        for (int bit = 10; bit > 0; --bit)
            script.push_back({1, {0, 0, 0, 0}, k, k, bit, bit - 1});
    }
    const QImage picture = HalvesPicture(size.width(), size.height());
    const auto configure = [&script](jpeg_compress_struct &info) {
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    };
    const auto fillRow = [&picture](int y, QByteArray &row) {
        for (int x = 0; x < picture.width(); ++x)
            row[x] = char(qGray(picture.pixel(x, y)));
    };
    const QByteArray bytes = LibjpegCompressed(picture, 1, JCS_GRAYSCALE, configure, fillRow);
    if (claimed.isEmpty())
        return bytes;
    return WithClaimedSize(bytes, quint16(claimed.width()), quint16(claimed.height()));
}

// A 64 x 64 progressive JPEG at the given sampling whose frame header claims `claimed`: a few
// kilobytes that a decoder holding the whole picture's coefficients would take gigabytes for.
inline QByteArray ProgressiveJpegClaiming(QSize claimed, int lumaSampling = 2)
{
    return WithClaimedSize(LibjpegBytes(HalvesPicture(64, 64), lumaSampling, Scans::Progressive),
                           quint16(claimed.width()), quint16(claimed.height()));
}

} // namespace vornel::test
