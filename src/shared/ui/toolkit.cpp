#include "shared/ui/toolkit.h"

#include "shared/app_info.h"
#include "shared/platform_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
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
    case 0x01: // desktop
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
    QPalette palette = widget->palette();
    const QColor color = ResolveColor(ParseToolkitColor(code), palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void SetBackground(QWidget *widget, QStringView code)
{
    QPalette palette = widget->palette();
    const QColor color = ResolveColor(ParseToolkitColor(code), palette);
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void InstallFontSubstitutions()
{
    const QStringList gothic{u"IPAGothic"_s, u"IPAゴシック"_s, u"Noto Sans Mono CJK JP"_s,
                             u"VL Gothic"_s, u"Noto Sans CJK JP"_s};
    const QStringList proportional{u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"Noto Sans CJK JP"_s,
                                   u"VL PGothic"_s, u"IPAGothic"_s};
    QFont::insertSubstitutions(u"ＭＳ ゴシック"_s, gothic);
    QFont::insertSubstitutions(u"ＭＳ Ｐゴシック"_s, proportional);
    QFont::insertSubstitutions(u"Small Fonts"_s, QStringList{u"DejaVu Sans"_s} + proportional);
    QFont::insertSubstitutions(u"Comic Sans MS"_s,
                               QStringList{u"Comic Neue"_s, u"DejaVu Sans"_s} + proportional);
}

QFont ToolkitFont(const QString &face, qreal points, bool bold)
{
    QFont font(face);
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
