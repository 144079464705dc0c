#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Window layouts are stated in twips; at 96 dots per inch a pixel is 15 twips. Qt's high-DPI
// scaling turns these logical pixels into device pixels.
inline constexpr int TwipsPerPixel = 15;

constexpr int Twips(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect TwipsRect(int left, int top, int width, int height);

// Where `frame` goes to lie wholly inside `available` with the least move: unchanged when it
// is inside already. A frame larger than the area keeps its top-left corner on the area.
QPoint FitOnScreen(const QRect &frame, const QRect &available);

// Puts a window, frame included, at its stated place, or as near it as keeps the whole window
// on the screen's available area. The window manager's frame is known only once the window
// is shown; the placement is checked again then and whenever the frame changes.
void PlaceWindow(QWidget *window, QPoint stated);

// A colour written as "&H00BBGGRR&" (blue, green, red) or a system colour "&H800000nn&".
// A system colour is a role of the widget's palette; a plain colour is a fixed QColor.
struct ToolkitColor
{
    QColor color;                                // valid for a plain colour
    QPalette::ColorRole role = QPalette::NoRole; // set for a system colour
};
ToolkitColor ParseToolkitColor(QStringView code);
QColor ResolveColor(const ToolkitColor &color, const QPalette &palette);
// The colours a control is drawn in. They follow the desktop's palette, also when it changes
// while the program runs: a fixed colour stays as it is while its text stands out from what
// is behind it by at least 3:1, and a system colour while it does by 4.5:1. Below that, the
// colour is mixed towards the palette's text colour just until it reaches 4.5:1, so a dark
// desktop keeps the hue of each text but not a text that cannot be read.
void SetForeground(QWidget *widget, QStringView code);
void SetBackground(QWidget *widget, QStringView code);

// Contrast of two colours as WCAG 2 measures it, from 1 (same) to 21 (black on white).
qreal ContrastRatio(const QColor &a, const QColor &b);
// `wanted` when it stands out from `background` by `least`; otherwise the least mix of it
// with `towards` that reaches `target` (or `towards` itself when no mix does).
QColor ReadableColor(const QColor &wanted, const QColor &background, const QColor &towards,
                     qreal least, qreal target);

// The fonts the windows name, mapped to fonts a Linux desktop has. Call once at start-up.
void InstallFontSubstitutions();
QFont ToolkitFont(const QString &face, qreal points, bool bold = false);

// Message boxes: modal, one OK button, captioned with the application title.
enum class MessageStyle
{
    Plain = 0,
    Exclamation = 48
};
void ShowMessage(QWidget *owner, const QString &text, MessageStyle style = MessageStyle::Plain);

// Tests replace the box with a recorder; an empty function restores the real box.
using MessageHook = std::function<void(QWidget *owner, const QString &text, MessageStyle style)>;
void SetMessageHook(MessageHook hook);

// Runs an event handler so that nothing it throws reaches the event loop, which allows no
// exception through: a PlatformError shows its reason, anything else a general application
// error, each in a box owned by `owner`.
void Run(QWidget *owner, const std::function<void()> &handler);
QString ApplicationErrorMessage();

template <typename Window> void Run(Window *window, void (Window::*handler)())
{
    Run(window, [window, handler] { (window->*handler)(); });
}

// The screen pointer: 13 (arrow with hourglass) while a BusyPointer lives, 0 otherwise.
inline constexpr int PointerDefault = 0;
inline constexpr int PointerBusy = 13;
int ScreenPointer();

class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace vornel
