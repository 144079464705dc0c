// The area average that takes a decoded picture from libjpeg's nearest eighth to the size asked.
#include "preview/area_average.h"

#include <QColor>

#include <algorithm>

namespace vornel {

// Works out once which image column each decoded column falls on and how many share it, so add()
// only sums and flush() has its divisors. From 5 columns to 2, x * 2 / 5 gives 0, 0, 0, 1, 1:
// counts of 3 and 2. The image must be no wider than `from`, or a count stays 0.
AreaAverage::AreaAverage(QSize from, QImage &image)
    : m_from(from), m_image(image), m_columns(size_t(from.width())),
      m_sums(size_t(image.width()) * 3), m_columnCounts(size_t(image.width()))
{
    for (int x = 0; x < from.width(); ++x) {
        m_columns[size_t(x)] = int(qint64(x) * image.width() / from.width());
        ++m_columnCounts[size_t(m_columns[size_t(x)])];
    }
}

void AreaAverage::add(const uchar *row)
{
    const int target = int(qint64(m_row) * m_image.height() / m_from.height());
    // Only one image row's sums are held, so they are written out before another row's begin. At
    // the first row flush() returns at once.
    if (target != m_target)
        flush();
    m_target = target;
    ++m_rows;
    const auto *pixels = reinterpret_cast<const QRgb *>(row);
    for (int x = 0; x < m_from.width(); ++x) {
        const QRgb pixel = pixels[x];
        quint32 *sum = &m_sums[size_t(m_columns[size_t(x)]) * 3];
        sum[0] += quint32(qRed(pixel));
        sum[1] += quint32(qGreen(pixel));
        sum[2] += quint32(qBlue(pixel));
    }
    ++m_row;
}

void AreaAverage::flush()
{
    if (m_rows == 0 || m_target < 0)
        return;
    auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(m_target));
    for (int x = 0; x < m_image.width(); ++x) {
        // Half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
        const quint32 count = m_columnCounts[size_t(x)] * quint32(m_rows);
        const quint32 *sum = &m_sums[size_t(x) * 3];
        out[x] = qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                      int((sum[2] + count / 2) / count));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rows = 0;
}

} // namespace vornel
