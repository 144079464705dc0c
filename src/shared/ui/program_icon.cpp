#include "shared/ui/program_icon.h"

#include "shared/app_info.h"
#include "shared/ui/fonts.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTranslator>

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

// Decodes a size only when it is first asked for: a window that shows the 16 and 32 pixel
// renderings never decodes the larger ones. The format is named and not guessed, so no image
// plugin is loaded to ask whether it knows the file.
class ProgramIconEngine final : public QIconEngine
{
public:
    ProgramIconEngine() : m_decoded(std::make_shared<std::array<QPixmap, IconSides.size()>>()) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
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
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        const QSize drawn = shown.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.center() - QPoint(drawn.width(), drawn.height()) / 2, drawn),
                            shown);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = IconSides[bestIndex(size)];
        return QSize(side, side).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : IconSides)
            sizes.append(QSize(side, side));
        return sizes;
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

    QPixmap decoded(qsizetype index)
    {
        QPixmap &pixmap = (*m_decoded)[index];
        if (pixmap.isNull()) {
            QImageReader reader(u":/icons/vornel-%1.png"_s.arg(IconSides[index]), "png");
            reader.setAutoDetectImageFormat(false);
            pixmap = QPixmap::fromImage(reader.read());
        }
        return pixmap;
    }

    // Shared by the copies QIcon makes, so a size is decoded once per process.
    std::shared_ptr<std::array<QPixmap, IconSides.size()>> m_decoded;
};

// The committed renderings, each decoded only when first shown.
QIcon BuiltInIcon()
{
    InitIconResource();
    return QIcon(new ProgramIconEngine);
}

} // namespace

QIcon ProgramIcon()
{
    // Made once and shared by every window. It lives to the end of the process: its pixmaps
    // must not outlive the application object, and a static's destructor would run after it.
    static const QIcon *const icon =
        new QIcon(QIcon::fromTheme(AppInfo::DesktopFileId(), BuiltInIcon()));
    return *icon;
}

bool InstallQtTranslation(const QLocale &locale)
{
    // Lives to the end of the process, like the application's other translators.
    static QTranslator *const translator = new QTranslator;
    QCoreApplication::removeTranslator(translator);
    if (!translator->load(locale, u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator);
}

void SetUpProgram()
{
    QApplication::setApplicationName(u"vornel"_s);
    // A Wayland compositor matches the windows to the desktop entry, and so to its name and
    // icon, by this id.
    QGuiApplication::setDesktopFileName(AppInfo::DesktopFileId());
    InstallQtTranslation(QLocale());
    QApplication::setWindowIcon(ProgramIcon());
    InstallFontSubstitutions();
}

} // namespace vornel
