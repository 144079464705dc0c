// The controls' colours: the design's colour codes read into colours or palette roles, and
// held readable against the desktop's palette as it changes.
#pragma once

#include <QColor>
#include <QPalette>
#include <QStringView>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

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

} // namespace vornel
