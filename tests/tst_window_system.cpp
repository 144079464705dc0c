// Both windows on the window system the test is started on: offscreen, X11 or Wayland, as
// tests/window_systems.sh runs it. A Wayland compositor places windows itself, so the positions
// the windows state are a wish there; the windows must come up all the same, at their size.
#include "app/program_setup.h"
#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "shared/app_info.h"
#include "shared/ui/placement.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace vornel;

namespace {

// A window comes up in well under a second; a compositor or X server on a machine loaded by
// the rest of the suite, under the sanitizers, may take several.
constexpr int ShowTimeout = 30000;

} // namespace

class TestWindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothWindowsShown();
};

void TestWindowSystem::initTestCase()
{
    const QByteArray expected = qgetenv("VORNEL_EXPECTED_PLATFORM");
    QVERIFY2(!expected.isEmpty(), "VORNEL_EXPECTED_PLATFORM names the window system to test");
    QCOMPARE(QGuiApplication::platformName(), QString::fromLatin1(expected));
    SetUpProgram();
    QCOMPARE(QGuiApplication::desktopFileName(), AppInfo::DesktopFileId());
}

void TestWindowSystem::bothWindowsShown()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Form1 main(folder.path());
    main.show();
    QVERIFY2(QTest::qWaitForWindowExposed(&main, ShowTimeout), "the main window was not exposed");
    QCOMPARE(main.size(), TwipsRect(7560, 3315, 3750, 4020).size());
    QVERIFY(main.windowHandle()->isExposed());

    // "Options", found by its name like any control of the window.
    auto *optionsButton = main.findChild<QPushButton *>(u"Command2"_s);
    QVERIFY(optionsButton);
    optionsButton->click();
    const auto findOptions = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *options = qobject_cast<frmOptions *>(window))
                return options;
        }
        return static_cast<frmOptions *>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(findOptions() != nullptr, ShowTimeout);
    frmOptions *options = findOptions();
    QVERIFY2(QTest::qWaitForWindowExposed(options, ShowTimeout),
             "the Options window was not exposed");
    QCOMPARE(options->size(), QSize(Twips(5535), Twips(3585)));
    // The main window is still there beside it.
    QVERIFY(main.isVisible());
    QVERIFY(main.windowHandle()->isExposed());
    options->close();
}

QTEST_MAIN(TestWindowSystem)
#include "tst_window_system.moc"
