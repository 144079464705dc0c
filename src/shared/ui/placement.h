// Where the windows' controls and the windows themselves go: layouts stated in twips, and a
// window kept at its stated place, or as near it as keeps it whole on the screen.
#pragma once

#include <QPoint>
#include <QRect>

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

} // namespace vornel
