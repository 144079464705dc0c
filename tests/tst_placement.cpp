// Tests of window placement: a window kept on its screen.

#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "shared/ui/fonts.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "shared/ui/testing_hooks.h"
#include "window_support.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

// Where the windows open: at their stated places, or moved the least that keeps them, frame
// included, on the screen. The program runs on a screen of 1280 x 1024 device pixels, at the
// usual density and, in a second run, at twice it.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitOnScreen_data();
    void fitOnScreen();
    void windowsOnTheScreen_data();
    void windowsOnTheScreen();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
};

void TestPlacement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetMessageHook([](QWidget *, const QString &text, MessageStyle) {
        QFAIL(qPrintable(u"unexpected message: "_s + text));
    });
}

void TestPlacement::cleanup()
{
    m_form.reset();
    SetMessageHook({});
    m_dir.reset();
}

void TestPlacement::fitOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 640, 512);
    QTest::newRow("inside") << QRect(100, 100, 250, 268) << screen << QPoint(100, 100);
    QTest::newRow("touching the right and bottom edges")
        << QRect(390, 244, 250, 268) << screen << QPoint(390, 244);
    QTest::newRow("past the right edge") << QRect(504, 221, 250, 268) << screen << QPoint(390, 221);
    QTest::newRow("past the bottom edge") << QRect(50, 400, 250, 268) << screen << QPoint(50, 244);
    QTest::newRow("past both") << QRect(600, 500, 250, 268) << screen << QPoint(390, 244);
    QTest::newRow("left of and above the screen")
        << QRect(-30, -5, 250, 268) << screen << QPoint(0, 0);
    QTest::newRow("panel at the top and left")
        << QRect(10, 10, 250, 268) << QRect(48, 32, 592, 480) << QPoint(48, 32);
    QTest::newRow("second screen to the right")
        << QRect(1900, 100, 250, 268) << QRect(1280, 0, 640, 512) << QPoint(1670, 100);
    QTest::newRow("wider than the screen") << QRect(100, 100, 800, 268) << screen << QPoint(0, 100);
    QTest::newRow("higher than the screen")
        << QRect(100, 100, 250, 600) << screen << QPoint(100, 0);
}

void TestPlacement::fitOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(FitOnScreen(frame, available), placed);
}

void TestPlacement::windowsOnTheScreen_data()
{
    QTest::addColumn<bool>("options");
    QTest::addColumn<QPoint>("stated");
    QTest::newRow("main window") << false << QPoint(504, 221);
    QTest::newRow("options window") << true << QPoint(106, 217);
}

void TestPlacement::windowsOnTheScreen()
{
    QFETCH(bool, options);
    QFETCH(QPoint, stated);
    m_form = std::make_unique<Form1>(m_dir->path(), std::make_shared<FakeVolumes>());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QWidget *window = m_form.get();
    if (options) {
        auto *press = m_form->findChild<QPushButton *>(u"Command2"_s);
        QVERIFY(press);
        QTest::mouseClick(press, Qt::LeftButton);
        window = m_form->findChild<frmOptions *>();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    const QScreen *screen = window->screen();
    QVERIFY(screen);
    const qreal scale = window->devicePixelRatioF();
    // The screen is 1280 x 1024 device pixels.
    QCOMPARE((screen->geometry().size() * scale), QSize(1280, 1024));
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    // Each direction keeps the stated coordinate where the window fits that way, and is at
    // the screen's edge where it does not: the least move.
    const bool fitsAcross = stated.x() + frame.width() <= available.x() + available.width();
    const bool fitsDown = stated.y() + frame.height() <= available.y() + available.height();
    QCOMPARE(frame.x(),
             fitsAcross ? stated.x() : available.x() + available.width() - frame.width());
    QCOMPARE(frame.y(),
             fitsDown ? stated.y() : available.y() + available.height() - frame.height());
    // At the usual density both windows open where they are meant to.
    if (scale == 1.0)
        QCOMPARE(frame.topLeft(), stated);
    // At twice the density the main window would reach past the right edge.
    if (scale == 2.0 && !options)
        QVERIFY(!fitsAcross && fitsDown);
}

int main(int argc, char *argv[])
{
    // A screen of 1280 x 1024 device pixels for the offscreen platform.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    const QString file = config.filePath(u"screens.json"_s);
    if (!WriteFile(file, R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280,
                          "height": 1024, "logicalDpi": 96, "dpr": 1}]})"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
