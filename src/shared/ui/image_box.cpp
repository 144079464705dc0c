// The image box's drawing, size and what it tells screen readers.
#include "shared/ui/image_box.h"

#include "shared/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <QPainter>

namespace vornel {

namespace {

// The box as a screen reader sees it: a picture named by its label and what it shows.
class ImageBoxAccessible : public QAccessibleWidget
{
public:
    explicit ImageBoxAccessible(ImageBox *box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        const QString plain = QAccessibleWidget::text(t);
        if (t != QAccessible::Name)
            return plain;
        return NameWithContent(plain, static_cast<ImageBox *>(widget())->shownText());
    }
};

QAccessibleInterface *ImageBoxFactory(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<ImageBox *>(object))
        return new ImageBoxAccessible(box);
    return nullptr;
}

} // namespace

ImageBox::ImageBox(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(ImageBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ImageBox::setPicture(const QImage &pixels, QSize naturalSize, const QString &name)
{
    m_pixels = pixels;
    m_naturalSize = naturalSize.isValid() ? naturalSize : pixels.size();
    m_pictureName = name;
    m_notice.clear();
    if (!m_stretch && m_naturalSize.isValid())
        resize(m_naturalSize);
    update();
    shownChanged();
}

void ImageBox::clearPicture()
{
    m_pixels = QImage();
    m_naturalSize = QSize();
    m_pictureName.clear();
    m_notice.clear();
    update();
    shownChanged();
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
    shownChanged();
}

QString ImageBox::shownText() const
{
    if (!m_notice.isEmpty())
        return m_notice;
    return hasPicture() ? m_pictureName : QString();
}

void ImageBox::shownChanged()
{
    // A handler that empties the box and then puts a notice in it has made one change: a
    // screen reader that hears of each asks for the name afterwards and says the notice twice.
    if (m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            if (shownText() == m_announced)
                return;
            m_announced = shownText();
            AnnounceNameChange(this);
        },
        Qt::QueuedConnection);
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
