// The program's icon from the icon theme or the built-in renderings.
#include "shared/ui/program_icon.h"

#include "shared/app_info.h"
#include "shared/ui/first_frame.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <memory>

// The resource lives in a static library; naming it here keeps the linker from dropping it.
static void InitIconResource()
{
    Q_INIT_RESOURCE(icons);
}

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr std::array<int, 6> IconSides{16, 32, 48, 64, 128, 256};

// What the icon draws from, found when it is first drawn or measured and shared by the copies
// QIcon makes, so the theme is searched and each size decoded once per process.
struct IconSource
{
    bool searched = false;
    // The icon theme's, when the desktop's theme has the program's icon.
    QIcon themed;
    // Else the committed renderings, each decoded when first asked for.
    std::array<QPixmap, IconSides.size()> builtIn;
};

// The theme is searched only when the icon is first used, not when it is made: a window can be
// given its icon at once and show its first frame before anything of the icon is looked at.
// A built-in size is decoded only when it is asked for: a window that shows the 16 and 32
// pixel renderings never decodes the larger ones. Their format is named and not guessed, so no
// image plugin is loaded to ask whether it knows the file.
class ProgramIconEngine final : public QIconEngine
{
public:
    ProgramIconEngine() : m_source(std::make_shared<IconSource>()) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (const QIcon *themed = theme())
            return themed->pixmap(size, mode, state);
        const QSize fitted = actualSize(size, mode, QIcon::Off);
        if (fitted.isEmpty())
            return {};
        QPixmap pixmap = decoded(bestIndex(size));
        if (pixmap.size() != fitted)
            pixmap = pixmap.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (const QIcon *themed = theme()) {
            themed->paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        const QSize drawn = shown.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.center() - QPoint(drawn.width(), drawn.height()) / 2, drawn),
                            shown);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (const QIcon *themed = theme())
            return themed->actualSize(size, mode, state);
        const int side = IconSides[bestIndex(size)];
        return QSize(side, side).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (const QIcon *themed = theme())
            return themed->availableSizes(mode, state);
        QList<QSize> sizes;
        for (const int side : IconSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString iconName() override
    {
        const QIcon *themed = theme();
        return themed ? themed->name() : QString();
    }

    QString key() const override { return u"vornel-program-icon"_s; }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    // The smallest rendering at least as large as asked, else the largest.
    static qsizetype bestIndex(const QSize &size)
    {
        const int wanted = qMax(size.width(), size.height());
        for (qsizetype i = 0; i < qsizetype(IconSides.size()); ++i) {
            if (IconSides[i] >= wanted)
                return i;
        }
        return qsizetype(IconSides.size()) - 1;
    }

    // The theme's icon, searched for on first use by the desktop entry's id (so the windows
    // show what the launcher shows); null when the theme has none.
    const QIcon *theme()
    {
        if (!m_source->searched) {
            m_source->searched = true;
            m_source->themed = QIcon::fromTheme(AppInfo::DesktopFileId(), QIcon());
        }
        return m_source->themed.isNull() ? nullptr : &m_source->themed;
    }

    QPixmap decoded(qsizetype index)
    {
        QPixmap &pixmap = m_source->builtIn[index];
        if (pixmap.isNull()) {
            QImageReader reader(u":/icons/vornel-%1.png"_s.arg(IconSides[index]), "png");
            reader.setAutoDetectImageFormat(false);
            pixmap = QPixmap::fromImage(reader.read());
        }
        return pixmap;
    }

    std::shared_ptr<IconSource> m_source;
};

} // namespace

QIcon ProgramIcon()
{
    // Made once and shared by every window. It lives to the end of the process: its pixmaps
    // must not outlive the application object, and a static's destructor would run after it.
    static const QIcon *const icon = [] {
        InitIconResource();
        return new QIcon(new ProgramIconEngine);
    }();
    return *icon;
}

void ShowWithIconAfterFirstFrame(QWidget &window)
{
    // The window system is handed every size of a window's icon as the window is made, before
    // its first frame: both the window's own icon and the application's are held back until
    // that frame is painted, then given again.
    const bool own = window.testAttribute(Qt::WA_SetWindowIcon);
    const QIcon ownIcon = own ? window.windowIcon() : QIcon();
    const QIcon application = QApplication::windowIcon();
    if (own)
        window.setWindowIcon(QIcon());
    if (!application.isNull())
        QApplication::setWindowIcon(QIcon());
    AfterFirstFrame(&window, [&window, ownIcon, application] {
        // The window's own first, so that the application's reaches only the windows without.
        if (!ownIcon.isNull())
            window.setWindowIcon(ownIcon);
        if (!application.isNull() && QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(application);
    });
    window.show();
}

} // namespace vornel
