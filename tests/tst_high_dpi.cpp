// Both windows at a device pixel ratio above one: the layouts kept, the preview and its
// thumbnail drawn at device pixels.

#include "main_window/ui/file_list.h"
#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "picture_fixtures.h"
#include "preview/ui/photo_preview.h"
#include "shared/ui/fonts.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

// The windows on a screen scaled by two: the layout in logical pixels stays as it is at the
// usual density, and the preview is decoded for the device pixels it covers.
class TestHighDpi : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowKeepsItsLayout();
    void optionsWindowKeepsItsLayout();
    void previewDecodedForDevicePixels_data();
    void previewDecodedForDevicePixels();
    void thumbnailStandsInAtDevicePixels();
};

void TestHighDpi::init()
{
    QVERIFY(setUpWindowTest());
    // Nothing here may ask for a message box.
    SetMessageHook([](QWidget *, const QString &text, MessageStyle) {
        QFAIL(qPrintable(u"unexpected message: "_s + text));
    });
}

void TestHighDpi::cleanup()
{
    tearDownWindowTest();
}

void TestHighDpi::mainWindowKeepsItsLayout()
{
    Form1 *form = open(m_dir->path(), SystemVolumes());
    QCOMPARE(form->devicePixelRatioF(), 2.0);
    QCOMPARE(form->size(), QSize(250, 268));
    QCOMPARE(Controls(form).lbl_タイトル->geometry(), QRect(0, 8, 177, 25));
    QCOMPARE(Controls(form).File1->geometry(), QRect(0, 144, 121, 118));
    QCOMPARE(Controls(form).Image1->geometry(), QRect(128, 32, 121, 105));
    QCOMPARE(Controls(form).Command2->geometry(), QRect(192, 176, 57, 25));
    QCOMPARE(Controls(form).cmd_quit->geometry(), QRect(128, 208, 121, 25));
    QCOMPARE(Controls(form).Check3->geometry(), QRect(128, 240, 57, 12));
    // Drawn with twice the pixels, not enlarged.
    const QPixmap shot = form->grab();
    QCOMPARE(shot.size(), QSize(500, 536));
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    // Fonts grow with the scale, so the captions still fit their buttons.
    for (const QPushButton *button : {Controls(form).Command1, Controls(form).Command7,
                                      Controls(form).Command2, Controls(form).cmd_quit})
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                 qPrintable(button->text()));
}

void TestHighDpi::optionsWindowKeepsItsLayout()
{
    Form1 *form = open(m_dir->path(), SystemVolumes());
    QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    auto *options = form->findChild<frmOptions *>();
    QVERIFY(options);
    QVERIFY(QTest::qWaitForWindowExposed(options));
    QCOMPARE(options->devicePixelRatioF(), 2.0);
    QCOMPARE(options->size(), QSize(369, 239));
    auto *check = options->findChild<QPushButton *>(u"Command1"_s);
    QVERIFY(check);
    QCOMPARE(check->geometry(), QRect(296, 176, 73, 25));
    auto *disclaimer = options->findChild<QLabel *>(u"lblDisclaimer"_s);
    QVERIFY(disclaimer);
    QCOMPARE(disclaimer->geometry(), QRect(16, 72, 337, 79));
    // The program icon has at least as many pixels as it covers on the screen.
    auto *icon = options->findChild<QLabel *>(u"picIcon"_s);
    QVERIFY(icon);
    const QPixmap picture = icon->pixmap();
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(32, 32));
    QVERIFY2(picture.width() >= 64 && picture.height() >= 64,
             qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
}

void TestHighDpi::previewDecodedForDevicePixels_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("large photo") << QSize(1500, 1000) << 1 << QSize(121, 81) << QSize(242, 162)
                                 << 2.0;
    QTest::newRow("twice as wide as high")
        << QSize(400, 200) << 1 << QSize(121, 60) << QSize(242, 120) << 2.0;
    QTest::newRow("photo taken upright")
        << QSize(600, 400) << 6 << QSize(70, 105) << QSize(140, 210) << 2.0;
    // Fewer pixels than the screen shows: every one the file has.
    QTest::newRow("between box and device size")
        << QSize(150, 100) << 1 << QSize(121, 81) << QSize(150, 100) << 1.0;
    QTest::newRow("smaller than the box")
        << QSize(50, 40) << 1 << QSize(50, 40) << QSize(50, 40) << 1.0;
}

void TestHighDpi::previewDecodedForDevicePixels()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(QSize, decoded);
    QFETCH(qreal, ratio);
    const QString folder = m_dir->filePath(u"写真"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u"/p.jpg"_s,
                      WithExifOrientation(JpegBytes(HalvesPicture(stored.width(), stored.height())),
                                          quint16(orientation))));
    Form1 *form = open(folder, SystemVolumes());

    QVERIFY(clickFile(u"p.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->size(), shown);
    const QImage pixels = Controls(form).Image1->pixels();
    QCOMPARE(pixels.size(), decoded);
    QCOMPARE(pixels.devicePixelRatio(), ratio);
    QVERIFY(Near(pixels.pixel(1, 1), Qt::red)); // upright: the red half stays on the left

    // The box paints into all of its device pixels.
    const QImage painted = Controls(form).Image1->grab().toImage();
    QCOMPARE(painted.size(), shown * 2);
    QVERIFY(Near(painted.pixel(2, 2), Qt::red));
    QVERIFY(Near(painted.pixel(painted.width() - 3, painted.height() - 3), Qt::blue));
}

// The camera's thumbnail stands in at the device pixels too, until the photo's own decode
// replaces it at the same size.
void TestHighDpi::thumbnailStandsInAtDevicePixels()
{
    const QString folder = m_dir->filePath(u"写真"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u"/p.jpg"_s, WithExifThumbnail(JpegBytes(HalvesPicture(1500, 1000)),
                                                              GreenThumbnail(QSize(320, 214)))));
    Form1 *form = open(folder, SystemVolumes());
    ImageBox *box = Controls(form).Image1;
    QList<QImage> standIns;
    connect(form->findChild<PhotoPreview *>(), &PhotoPreview::standInShown, form,
            [&] { standIns.append(box->pixels()); });

    QVERIFY(clickFile(u"p.jpg"_s));
    QCOMPARE(standIns.size(), 1);
    QCOMPARE(standIns.first().size(), QSize(242, 162));
    QCOMPARE(standIns.first().devicePixelRatio(), 2.0);
    QVERIFY(Near(standIns.first().pixel(2, 2), Qt::green));
    QCOMPARE(box->size(), QSize(121, 81));
    QCOMPARE(box->pixels().size(), QSize(242, 162));
    QCOMPARE(box->pixels().devicePixelRatio(), 2.0);
    QVERIFY(Near(box->pixels().pixel(2, 2), Qt::red));
}

int main(int argc, char *argv[])
{
    // The scale must be known before the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_dpi.moc"
