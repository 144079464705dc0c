// The image box that shows a picture, or a short notice in its place.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace vornel {

// An image box: holds a picture or none. With Stretch off, a new picture resizes the box to
// the picture's natural size; with Stretch on, the picture is drawn scaled to the box's size.
// A short notice can be shown in place of a picture.
class ImageBox : public QWidget
{
    Q_OBJECT

public:
    explicit ImageBox(QWidget *parent = nullptr);

    // `naturalSize` is the size the picture has on its own, in pixels; the pixels given may be
    // fewer (decoded for the size they are shown at) or none at all (only measured). `name`
    // says in words what the picture is, for screen readers.
    void setPicture(const QImage &pixels, QSize naturalSize, const QString &name = QString());
    void clearPicture();
    bool hasPicture() const { return m_naturalSize.isValid(); }
    QImage pixels() const { return m_pixels; }
    QSize naturalSize() const { return m_naturalSize; }

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

    QString notice() const { return m_notice; }
    void setNotice(const QString &text);

    // What the box shows, in words: its notice, else the name of its picture, else nothing.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Tells screen readers when what the box shows has changed, once for all the changes made
    // before the event loop runs again.
    void shownChanged();

    QImage m_pixels;
    QString m_pictureName;
    QSize m_naturalSize;
    bool m_stretch = false;
    QString m_notice;
    // What screen readers were last told the box shows, and whether they are to be told again.
    QString m_announced;
    bool m_announcing = false;
};

} // namespace vornel
