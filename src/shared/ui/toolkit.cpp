#include "shared/ui/toolkit.h"

#include "shared/app_info.h"
#include "shared/platform_error.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

MessageHook &Hook()
{
    static MessageHook hook;
    return hook;
}

int &BusyDepth()
{
    static int depth = 0;
    return depth;
}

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

// Keeps a window at its stated place, or as near it as the screen allows, as the window
// manager frames it.
class WindowPlacer : public QObject
{
public:
    WindowPlacer(QWidget *window, QPoint stated) : QObject(window), m_stated(stated)
    {
        window->installEventFilter(this);
        place(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            place(window);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (window->isVisible() && frameMargins(window) != m_margins)
                place(window);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QMargins frameMargins(const QWidget *window)
    {
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                        frame.right() - inside.right(), frame.bottom() - inside.bottom());
    }

    void place(QWidget *window)
    {
        // Until the user moves it, the window is measured from its stated place.
        const QPoint from = window->pos() == m_placed ? m_stated : window->pos();
        m_margins = frameMargins(window);
        const QRect frame(from, window->size().grownBy(m_margins));
        QScreen *screen = QGuiApplication::screenAt(from);
        if (!screen)
            screen = window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        m_placed = screen ? FitOnScreen(frame, screen->availableGeometry()) : from;
        if (window->pos() != m_placed)
            window->move(m_placed);
    }

    QPoint m_stated;
    QPoint m_placed;
    QMargins m_margins;
};

} // namespace

QPoint FitOnScreen(const QRect &frame, const QRect &available)
{
    // Right and bottom first, so that a frame larger than the area ends on its top-left.
    const int x = std::max(std::min(frame.x(), available.x() + available.width() - frame.width()),
                           available.x());
    const int y = std::max(std::min(frame.y(), available.y() + available.height() - frame.height()),
                           available.y());
    return QPoint(x, y);
}

void PlaceWindow(QWidget *window, QPoint stated)
{
    new WindowPlacer(window, stated);
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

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

namespace {

// The design's font names and the installed family that stands in for each, found once.
QHash<QString, QString> &ResolvedFaces()
{
    static QHash<QString, QString> faces;
    return faces;
}

} // namespace

void InstallFontSubstitutions()
{
    const QStringList gothic{u"IPAGothic"_s, u"IPAゴシック"_s, u"Noto Sans Mono CJK JP"_s,
                             u"VL Gothic"_s, u"Noto Sans CJK JP"_s};
    const QStringList proportional{u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"Noto Sans CJK JP"_s,
                                   u"VL PGothic"_s, u"IPAGothic"_s};
    const QList<std::pair<QString, QStringList>> substitutions{
        {u"ＭＳ ゴシック"_s, gothic},
        {u"ＭＳ Ｐゴシック"_s, proportional},
        {u"Small Fonts"_s, QStringList{u"DejaVu Sans"_s} + proportional},
        {u"Comic Sans MS"_s, QStringList{u"Comic Neue"_s, u"DejaVu Sans"_s} + proportional}};
    // Every font made afterwards names the installed family itself, so each text's font is
    // matched once instead of walking the substitutes that are not installed.
    const QStringList installed = QFontDatabase::families();
    for (const auto &[face, candidates] : substitutions) {
        QFont::insertSubstitutions(face, candidates);
        if (installed.contains(face))
            continue;
        for (const QString &candidate : candidates) {
            if (installed.contains(candidate)) {
                ResolvedFaces().insert(face, candidate);
                break;
            }
        }
    }
}

QFont ToolkitFont(const QString &face, qreal points, bool bold)
{
    QFont font(ResolvedFaces().value(face, face));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowMessage(QWidget *owner, const QString &text, MessageStyle style)
{
    if (Hook()) {
        Hook()(owner, text, style);
        return;
    }
    QMessageBox box(style == MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    AppInfo::Title(), text, QMessageBox::Ok, owner);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void Run(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const PlatformError &error) {
        ShowMessage(owner, error.reason(), MessageStyle::Exclamation);
    } catch (...) {
        ShowMessage(owner, ApplicationErrorMessage(), MessageStyle::Exclamation);
    }
}

QString ApplicationErrorMessage()
{
    return u"ｱﾌﾟﾘｹｰｼｮﾝ ｴﾗｰです。"_s;
}

int ScreenPointer()
{
    return BusyDepth() > 0 ? PointerBusy : PointerDefault;
}

BusyPointer::BusyPointer()
{
    ++BusyDepth();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyPointer::~BusyPointer()
{
    QApplication::restoreOverrideCursor();
    --BusyDepth();
}

} // namespace vornel
