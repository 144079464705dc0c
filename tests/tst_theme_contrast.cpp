// Both windows' colours: the designed ones on a light palette, readable on any palette, and
// following a palette changed while open.

#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "shared/ui/fonts.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"
#include "window_support.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// Relative luminance and contrast ratio as WCAG 2.1 defines them (sRGB, 8-bit channels).
double Channel(int value)
{
    const double c = value / 255.0;
    // The curve starts with a straight segment: channel values up to 10 (10 / 255 = 0.039) take
    // it, 11 and above take the power. For example 0x77 gives 0.467 and comes out near 0.184.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb rgb)
{
    // The weights add up to 1, so white gives 1 and black 0, and a grey has the luminance of its
    // single channel value. Alpha is ignored.
    return 0.2126 * Channel(qRed(rgb)) + 0.7152 * Channel(qGreen(rgb)) +
           0.0722 * Channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. Black on white gives 1.05 / 0.05 = 21; black on #777777 gives about 0.234 /
    // 0.05 = 4.69.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A palette from its window, window text, base, text, button, button text, highlight and
// link colours.
QPalette MakePalette(const QStringList &colors)
{
    // This constructor takes the button colour first, then the window colour, and derives the
    // remaining roles from the two; the calls below then replace the roles the tests care about.
    // The list must hold eight colours, as the indexes are not checked.
    QPalette palette{QColor(colors[4]), QColor(colors[0])};
    palette.setColor(QPalette::WindowText, QColor(colors[1]));
    palette.setColor(QPalette::Base, QColor(colors[2]));
    palette.setColor(QPalette::Text, QColor(colors[3]));
    palette.setColor(QPalette::Button, QColor(colors[4]));
    palette.setColor(QPalette::ButtonText, QColor(colors[5]));
    palette.setColor(QPalette::Highlight, QColor(colors[6]));
    palette.setColor(QPalette::HighlightedText, QColor(u"#ffffff"_s));
    palette.setColor(QPalette::Link, QColor(colors[7]));
    // darker(130) divides the brightness by 1.3, so white becomes about #c4c4c4 while black stays
    // black.
    palette.setColor(QPalette::PlaceholderText, QColor(colors[1]).darker(130));
    return palette;
}

// One text on the screen: the colour it is drawn in and the colour behind it.
struct Shown
{
    QString where;
    QRgb text;
    QRgb behind;
    // For a label, a pixel of its rectangle outside its text, as the window drew it.
    std::optional<QRgb> drawnBehind = std::nullopt;
};

// The colour most pixels of a label have outside its text, in the window's picture.
QRgb DrawnBehind(const QImage &picture, const QLabel *label)
{
    // The text is measured as one line. Glyph pixels that fall outside this estimate do little
    // harm, since the most frequent colour wins.
    const QSize ink(label->fontMetrics().horizontalAdvance(label->text()),
                    label->fontMetrics().height());
    // Places the text as the label's alignment does: a 40 x 12 text, left and vertically centred
    // in a 100 x 20 label, covers x 0 to 39 and y 4 to 15.
    const QRect text =
        QStyle::alignedRect(label->layoutDirection(), label->alignment(), ink, label->rect());
    const qreal ratio = picture.devicePixelRatio();
    QHash<QRgb, int> counts;
    for (int y = 0; y < label->height(); ++y) {
        for (int x = 0; x < label->width(); ++x) {
            // The picture is in device pixels, the label in logical ones: at a ratio of 2 the
            // window position (3, 5) is read from pixel (6, 10). One pixel is sampled per logical
            // position.
            const QPoint at = label->mapTo(label->window(), QPoint(x, y)) * ratio;
            if (!text.contains(x, y) && picture.rect().contains(at))
                ++counts[picture.pixel(at)];
        }
    }
    // If no pixel was counted, because the text covers the whole label, this 0 is returned. Its
    // alpha is 0, so it equals no opaque colour and verifyReadable reports the label instead of
    // passing it unmeasured.
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return most;
}

// Every text the two windows show, with the colours of its palette, and checked against the
// pixels: the colour behind a label is the one its window is drawn in.
QList<Shown> TextsOf(QWidget *window)
{
    QList<Shown> shown;
    // Grabbed once, before the loop, so that the labels are all measured in the same state of the
    // window.
    const QImage picture = window->grab().toImage();
    const QRgb windowColor = window->palette().color(QPalette::Window).rgb();
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        // The search goes through all descendants, and the options window is itself a descendant
        // of the form. Without the window comparison its controls would be judged against the
        // form's colour and listed twice.
        if (control->window() != window || !control->isVisible())
            continue;
        const QString where = window->windowTitle() + u": "_s + control->objectName();
        const QPalette &palette = control->palette();
        if (auto *label = qobject_cast<QLabel *>(control); label && !label->text().isEmpty()) {
            // A label that does not fill its background shows what lies beneath, which is expected
            // to be the window's colour. The pixels from DrawnBehind expose a label for which that
            // does not hold.
            const QRgb behind =
                label->autoFillBackground() ? palette.color(QPalette::Window).rgb() : windowColor;
            shown.append({where, palette.color(QPalette::WindowText).rgb(), behind,
                          DrawnBehind(picture, label)});
        } else if (qobject_cast<QLineEdit *>(control)) {
            // Controls other than labels leave drawnBehind empty, so only their palette colours
            // are judged, not their pixels.
            shown.append(
                {where, palette.color(QPalette::Text).rgb(), palette.color(QPalette::Base).rgb()});
        } else if (qobject_cast<QPushButton *>(control) || qobject_cast<QComboBox *>(control)) {
            shown.append({where, palette.color(QPalette::ButtonText).rgb(),
                          palette.color(QPalette::Button).rgb()});
        } else if (qobject_cast<QCheckBox *>(control)) {
            shown.append({where, palette.color(QPalette::WindowText).rgb(), windowColor});
        } else if (qobject_cast<QAbstractItemView *>(control)) {
            shown.append(
                {where, palette.color(QPalette::Text).rgb(), palette.color(QPalette::Base).rgb()});
        } else if (qobject_cast<ImageBox *>(control)) {
            // Its notice is drawn with the window's text colour.
            shown.append({where, palette.color(QPalette::WindowText).rgb(), windowColor});
        }
    }
    return shown;
}

QString Describe(const Shown &shown, double ratio)
{
    // The first call fills %1 to %3 in one pass; the ratio then takes %4 with two decimals, so
    // black on white ends in "21.00:1".
    return QStringLiteral("%1: %2 on %3 is %4:1")
        .arg(shown.where, QColor(shown.text).name(), QColor(shown.behind).name())
        .arg(ratio, 0, 'f', 2);
}

} // namespace

// The windows' colours on the desktop's palette: exactly as designed on the usual light one,
// and readable on dark ones.
class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void designedColorsOnTheLightPalette();
    void readableOnEveryPalette_data();
    void readableOnEveryPalette();
    void followsAPaletteChangedWhileOpen();

private:
    [[nodiscard]] bool openWindows();
    // Each verify records the failures it sees with their colours; the test checks
    // QTest::currentTestFailed() after it before going on.
    void verifyReadable(const QString &paletteName);
    void verifyDesignedColors();

    QPalette m_light;
    // Declared before m_form so that the folder outlives the form when the members are destroyed
    // in reverse order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
    // Belongs to the form, among whose children it is found; it is invalid as soon as m_form is
    // reset.
    QWidget *m_options = nullptr;
};

void TestThemeContrast::initTestCase()
{
    // Has to be read before any case calls setPalette: it is both the state cleanup restores and
    // the reference for the designed colours.
    m_light = QApplication::palette();
}

void TestThemeContrast::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetMessageHook([](QWidget *, const QString &text, MessageStyle) {
        // QFAIL returns only from this lambda: the case is marked as failed, but its code runs on.
        QFAIL(qPrintable(u"unexpected message: "_s + text));
    });
}

void TestThemeContrast::cleanup()
{
    // The form goes first, while its folder still exists and the hook still catches messages, and
    // before the palette changes back, so that no window has to follow that change.
    m_form.reset();
    m_options = nullptr;
    QApplication::setPalette(m_light);
    SetMessageHook({});
    m_dir.reset();
}

bool TestThemeContrast::openWindows()
{
    m_form = std::make_unique<Form1>(m_dir->path(), std::make_shared<FakeVolumes>());
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        return Failed(u"the main window was not shown"_s);
    // The preview shows its notice, so that its colour is measured too.
    auto *preview = m_form->findChild<ImageBox *>(u"Image1"_s);
    if (!preview)
        return Failed(u"the main window has no Image1"_s);
    preview->setNotice(u"File Not Find"_s);
    QTest::mouseClick(m_form->findChild<QPushButton *>(u"Command2"_s), Qt::LeftButton);
    m_options = m_form->findChild<frmOptions *>();
    if (!m_options)
        return Failed(u"\"Options\" opened no options window"_s);
    return QTest::qWaitForWindowExposed(m_options) || Failed(u"the options window was not shown"_s);
}

void TestThemeContrast::verifyReadable(const QString &paletteName)
{
    // Shortfalls are collected rather than checked one by one, so a single run names every text
    // that fails under this palette.
    QStringList tooLow;
    for (QWidget *window : {static_cast<QWidget *>(m_form.get()), m_options}) {
        for (const Shown &shown : TextsOf(window)) {
            const double ratio = Contrast(shown.text, shown.behind);
            // The general bar is lower than the 4.5 asked of two labels below: red #ff0000 on
            // #efefef comes to about 3.48, which passes here and would fail there.
            if (ratio < 3.0)
                tooLow.append(Describe(shown, ratio));
            // An exact comparison: a background that is off by one step in one channel is reported
            // too.
            if (shown.drawnBehind && *shown.drawnBehind != shown.behind)
                tooLow.append(shown.where + u": drawn on "_s + QColor(*shown.drawnBehind).name() +
                              u", not "_s + QColor(shown.behind).name());
        }
    }
    QVERIFY2(tooLow.isEmpty(), qPrintable(paletteName + u"\n"_s + tooLow.join(u'\n')));

    // The contact and version lines take a colour of the desktop's; it must read well.
    for (const QString &name : {u"Label11"_s, u"Label12"_s}) {
        auto *line = m_options->findChild<QLabel *>(name);
        QVERIFY(line);
        const Shown shown{name, line->palette().color(QPalette::WindowText).rgb(),
                          m_options->palette().color(QPalette::Window).rgb()};
        const double ratio = Contrast(shown.text, shown.behind);
        QVERIFY2(ratio >= 4.5, qPrintable(Describe(shown, ratio)));
    }
}

void TestThemeContrast::verifyDesignedColors()
{
    // Valid only while m_light is the application's palette, since on others the windows may
    // depart from these colours to stay readable.
    const QList<std::tuple<QWidget *, QString, QRgb>> designed{
        {m_form.get(), u"lbl_タイトル"_s, qRgb(0x00, 0x00, 0xff)},
        {m_form.get(), u"Label2"_s, qRgb(0x00, 0x00, 0xc0)},
        {m_options, u"lblTitle"_s, qRgb(0x00, 0x00, 0x00)},
        {m_options, u"lblDisclaimer"_s, qRgb(0xff, 0x00, 0x00)},
        {m_options, u"Label6"_s, qRgb(0x00, 0x00, 0xff)},
        {m_options, u"Text6"_s, qRgb(0xff, 0x00, 0x00)},
    };
    for (const auto &[window, name, color] : designed) {
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        // foregroundRole gives the role a control writes with, which lets labels and line edits
        // share this loop. Comparing names makes a failure print as #rrggbb.
        QCOMPARE(QColor(control->palette().color(control->foregroundRole())).name(),
                 QColor(color).name());
    }
    // The remainder and the quota lie on the window's own colour.
    for (const QString &name : {u"Text6"_s, u"Text7"_s}) {
        auto *box = m_options->findChild<QLineEdit *>(name);
        QVERIFY(box);
        QCOMPARE(box->palette().color(QPalette::Base), m_light.color(QPalette::Window));
    }
}

void TestThemeContrast::designedColorsOnTheLightPalette()
{
    QVERIFY(openWindows());
    verifyDesignedColors();
    if (QTest::currentTestFailed())
        return;
    verifyReadable(u"light"_s);
}

void TestThemeContrast::readableOnEveryPalette_data()
{
    // In all five rows the link colour misses 4.5:1 on the window colour: about 4.14, 2.84, 1.31,
    // 1.92 and 1.88 in order. A line drawn in the unadjusted link colour would therefore fail the
    // last check of verifyReadable.
    QTest::addColumn<QStringList>("colors");
    // window, window text, base, text, button, button text, highlight, link
    QTest::newRow("qt6ct darker") << QStringList{u"#222020"_s, u"#ffffff"_s, u"#2d2d2d"_s,
                                                 u"#ffffff"_s, u"#424245"_s, u"#ffffff"_s,
                                                 u"#12608a"_s, u"#0986d3"_s};
    QTest::newRow("breeze dark") << QStringList{u"#31363b"_s, u"#eff0f1"_s, u"#232629"_s,
                                                u"#eff0f1"_s, u"#31363b"_s, u"#eff0f1"_s,
                                                u"#3daee9"_s, u"#2980b9"_s};
    QTest::newRow("black with a dark blue link")
        << QStringList{u"#000000"_s, u"#d0d0d0"_s, u"#101010"_s, u"#d0d0d0"_s,
                       u"#202020"_s, u"#d0d0d0"_s, u"#000080"_s, u"#000080"_s};
    QTest::newRow("mid grey") << QStringList{u"#777777"_s, u"#000000"_s, u"#888888"_s,
                                             u"#000000"_s, u"#777777"_s, u"#000000"_s,
                                             u"#3355aa"_s, u"#0000ff"_s};
    QTest::newRow("light with a pale link")
        << QStringList{u"#efefef"_s, u"#000000"_s, u"#ffffff"_s, u"#000000"_s,
                       u"#efefef"_s, u"#000000"_s, u"#308cc6"_s, u"#7fb2ff"_s};
}

void TestThemeContrast::readableOnEveryPalette()
{
    QFETCH(QStringList, colors);
    QApplication::setPalette(MakePalette(colors));
    QVERIFY(openWindows());
    verifyReadable(QString::fromLatin1(QTest::currentDataTag()));
}

void TestThemeContrast::followsAPaletteChangedWhileOpen()
{
    QVERIFY(openWindows());
    const QPalette darker = MakePalette({u"#222020"_s, u"#ffffff"_s, u"#2d2d2d"_s, u"#ffffff"_s,
                                         u"#424245"_s, u"#ffffff"_s, u"#12608a"_s, u"#0986d3"_s});
    QApplication::setPalette(darker);
    // The windows take a new palette from the event loop.
    QTRY_COMPARE(m_options->palette().color(QPalette::Window), darker.color(QPalette::Window));
    verifyReadable(u"darker, changed while open"_s);
    if (QTest::currentTestFailed())
        return;
    QApplication::setPalette(m_light);
    QTRY_COMPARE(m_options->palette().color(QPalette::Window), m_light.color(QPalette::Window));
    verifyDesignedColors();
    if (QTest::currentTestFailed())
        return;
    verifyReadable(u"light again"_s);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    // Made after the application and so destroyed before it, as the widgets it may still hold
    // require.
    TestThemeContrast test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme_contrast.moc"
