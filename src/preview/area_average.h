// Shrinking decoded rows the rest of the way after libjpeg's scaling by eighths: each pixel of
// the picture takes the mean of the decoded pixels that fall on it.
#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <vector>

namespace vornel {

// Averages the decoded rows, each of `from` pixels (QRgb), into `image`: every pixel of the
// image takes the mean of the decoded pixels that fall on it. The rows come in order, top to
// bottom; flush() after the last.
class AreaAverage
{
public:
    AreaAverage(QSize from, QImage &image);

    void add(const uchar *row);
    void flush();

private:
    QSize m_from;
    QImage &m_image;
    std::vector<int> m_columns;
    std::vector<quint32> m_sums;
    std::vector<quint32> m_columnCounts;
    int m_row = 0;
    int m_rows = 0;
    int m_target = -1;
};

} // namespace vornel
