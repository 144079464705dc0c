#pragma once

// JPEGs written by libjpeg itself, for the layouts Qt's own writer cannot make. Only the test
// programs that link libjpeg include this.

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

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

} // namespace vornel::test
