// Reading the design's colour codes, and keeping the controls' colours readable on the
// desktop's palette.
#include "shared/ui/colors.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vornel {

namespace {

QPalette::ColorRole SystemColorRole(int index)
{
    switch (index) {
    case 0x00: // scroll bars
    case 0x0F: // button face
        return QPalette::Button;
    case 0x01: // desktop; the windows draw the contact and version lines in it, like links
        return QPalette::Link;
    case 0x02: // active title bar
    case 0x0D: // selected items
        return QPalette::Highlight;
    case 0x05: // window background
        return QPalette::Base;
    case 0x08: // window text
        return QPalette::Text;
    case 0x09: // title bar text
    case 0x0E: // selected item text
        return QPalette::HighlightedText;
    case 0x11: // grey text
        return QPalette::PlaceholderText;
    case 0x12: // button text
        return QPalette::ButtonText;
    case 0x04: // menu bar
    case 0x0A: // active border
    case 0x0B: // inactive border
    case 0x0C: // application workspace
    default:
        return QPalette::Window;
    }
}

constexpr qreal FixedColorContrast = 3.0;
constexpr qreal SystemColorContrast = 4.5;
const char *const ForegroundProperty = "vornelForeground";
const char *const BackgroundProperty = "vornelBackground";

qreal Linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal Luminance(const QColor &color)
{
    return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) +
           0.0722 * Linear(color.blueF());
}

QColor Mix(const QColor &from, const QColor &to, qreal share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Draws a control in the colours it was given, worked out against the application's palette
// as it is now, which the palette a control inherits may not show yet when it learns of a
// change.
void ApplyColors(QWidget *widget)
{
    const QString foreground = widget->property(ForegroundProperty).toString();
    const QString background = widget->property(BackgroundProperty).toString();
    const QPalette inherited = QApplication::palette(widget);
    QPalette palette = widget->palette();
    QColor behind = widget->parentWidget()
                        ? QApplication::palette(widget->parentWidget()).color(QPalette::Window)
                        : inherited.color(QPalette::Window);
    if (!background.isEmpty()) {
        behind = ResolveColor(ParseToolkitColor(background), inherited);
        palette.setColor(QPalette::Window, behind);
        palette.setColor(QPalette::Base, behind);
    }
    const ToolkitColor wanted = foreground.isEmpty() ? ToolkitColor{QColor(), QPalette::Text}
                                                     : ParseToolkitColor(foreground);
    if (!foreground.isEmpty() || !background.isEmpty()) {
        const qreal least =
            wanted.role == QPalette::NoRole ? FixedColorContrast : SystemColorContrast;
        const QColor resolved = ResolveColor(wanted, inherited);
        const QColor text = inherited.color(QPalette::WindowText);
        // Black or grey has no hue to keep: the desktop's own text colour stands in for it.
        const bool grey = resolved.red() == resolved.green() && resolved.green() == resolved.blue();
        const QColor color =
            grey && ContrastRatio(resolved, behind) < least
                ? text
                : ReadableColor(resolved, behind, text, least, SystemColorContrast);
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
    }
    // Setting the same colours again would only raise another palette change.
    if (palette != widget->palette() || palette.resolveMask() != widget->palette().resolveMask())
        widget->setPalette(palette);
}

// Works a control's colours out again when the desktop's palette changes. The change reaches
// a control as its window passes the new palette down; the control's own setting of its
// colours raises a change too, which finds nothing more to do.
class PaletteFollower : public QObject
{
public:
    explicit PaletteFollower(QWidget *widget) : QObject(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::PaletteChange) &&
            !m_applying) {
            const QScopedValueRollback applying(m_applying, true);
            ApplyColors(static_cast<QWidget *>(watched));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_applying = false;
};

void SetColorProperty(QWidget *widget, const char *name, QStringView code)
{
    // The first colour given to a control brings the one follower it needs.
    if (!widget->property(ForegroundProperty).isValid() &&
        !widget->property(BackgroundProperty).isValid())
        new PaletteFollower(widget);
    widget->setProperty(name, code.toString());
    ApplyColors(widget);
}

} // namespace

ToolkitColor ParseToolkitColor(QStringView code)
{
    QStringView digits = code;
    if (digits.startsWith(u"&H", Qt::CaseInsensitive))
        digits = digits.mid(2);
    if (digits.endsWith(u'&'))
        digits.chop(1);
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return {};
    ToolkitColor result;
    if (value & 0x80000000u) {
        result.role = SystemColorRole(int(value & 0xFF));
        return result;
    }
    result.color = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    return result;
}

QColor ResolveColor(const ToolkitColor &color, const QPalette &palette)
{
    if (color.role != QPalette::NoRole)
        return palette.color(color.role);
    return color.color;
}

void SetForeground(QWidget *widget, QStringView code)
{
    SetColorProperty(widget, ForegroundProperty, code);
}

void SetBackground(QWidget *widget, QStringView code)
{
    widget->setAutoFillBackground(true);
    SetColorProperty(widget, BackgroundProperty, code);
}

qreal ContrastRatio(const QColor &a, const QColor &b)
{
    const qreal first = Luminance(a);
    const qreal second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableColor(const QColor &wanted, const QColor &background, const QColor &towards,
                     qreal least, qreal target)
{
    if (ContrastRatio(wanted, background) >= least)
        return wanted;
    // Halving the share keeps one that reaches the target and ends within well under one
    // step of 8-bit colour of the least such share.
    if (ContrastRatio(towards, background) < target)
        return towards;
    qreal low = 0;
    qreal high = 1;
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (low + high) / 2;
        if (ContrastRatio(Mix(wanted, towards, middle), background) >= target)
            high = middle;
        else
            low = middle;
    }
    // Rounded to 8-bit channels, the colour must still reach the target.
    QColor mixed = Mix(wanted, towards, high);
    mixed = QColor(mixed.red(), mixed.green(), mixed.blue());
    while (ContrastRatio(mixed, background) < target && high < 1) {
        high = std::min<qreal>(1, high + 1.0 / 256);
        const QColor next = Mix(wanted, towards, high);
        mixed = QColor(next.red(), next.green(), next.blue());
    }
    return mixed;
}

} // namespace vornel
