#include "shared/ui/image_box.h"

#include <QPainter>

namespace vornel {

ImageBox::ImageBox(QWidget *parent) : QWidget(parent) {}

void ImageBox::setPicture(const QImage &pixels, QSize naturalSize)
{
    m_pixels = pixels;
    m_naturalSize = naturalSize.isValid() ? naturalSize : pixels.size();
    m_notice.clear();
    if (!m_stretch && m_naturalSize.isValid())
        resize(m_naturalSize);
    update();
}

void ImageBox::clearPicture()
{
    m_pixels = QImage();
    m_naturalSize = QSize();
    m_notice.clear();
    update();
}

void ImageBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void ImageBox::setNotice(const QString &text)
{
    m_notice = text;
    update();
}

void ImageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_pixels.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect target = m_stretch ? rect() : QRect(QPoint(0, 0), m_naturalSize);
        painter.drawImage(target, m_pixels);
    }
    if (!m_notice.isEmpty())
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
}

} // namespace vornel
