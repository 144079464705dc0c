// Tests of fitting a picture into the preview box and of the size it is decoded at.

#include "preview/photo_fit.h"
#include "shared/platform_error.h"

#include <QTest>

using namespace vornel;

// Follows a photo's size from pixels to the size it is decoded at: pixels become twips, the twips
// are fitted into the preview box, and the fitted size is compared with the photo at the screen's
// ratio. Qt Test calls a slot ending in _data first and then the slot of the same name once for
// each row it added, which fetches the columns by name. Nothing is shared between rows, so a
// single one can be run alone.
class TestPhotoFit : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void naturalTwips_data();
    void naturalTwips();
    void naturalTwipsOverflow_data();
    void naturalTwipsOverflow();
    void previewDecodeSize_data();
    void previewDecodeSize();
};

void TestPhotoFit::fit_data()
{
    // Natural sizes in twips against the 1812 x 1572 box.
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("smaller both ways") << 1500 << 1200 << false << 0.0 << 0.0 << QSize();
    QTest::newRow("exactly the box") << 1812 << 1572 << false << 0.0 << 0.0 << QSize();
    // The width binds by one twip: 1572 * 1812 / 1813 is 1571.133. At 15 twips a pixel that is
    // 120.8 x 104.74, rounded to 121 x 105.
    QTest::newRow("one twip wider")
        << 1813 << 1572 << true << 1812.0 << 1571.133 << QSize(121, 105);
    QTest::newRow("one twip higher")
        << 1812 << 1573 << true << 1810.848 << 1572.0 << QSize(121, 105);
    QTest::newRow("twice as wide, higher than the box")
        << 3624 << 1812 << true << 1812.0 << 906.0 << QSize(121, 60);
    QTest::newRow("twice as wide, lower than the box")
        << 2000 << 1000 << true << 1812.0 << 906.0 << QSize(121, 60);
    QTest::newRow("twice the box's height, half as wide")
        << 906 << 3144 << true << 453.0 << 1572.0 << QSize(30, 105);
    // Both sides are too long. Scaling by the height alone (1572 / 1965 = 0.8) would leave the
    // width at 4348.8, still past 1812, so the width decides: 1965 * 1812 / 5436 = 655.
    QTest::newRow("high first, then width binds")
        << 5436 << 1965 << true << 1812.0 << 655.0 << QSize(121, 44);
    QTest::newRow("6000 x 4000 photo")
        << 90000 << 60000 << true << 1812.0 << 1208.0 << QSize(121, 81);
    QTest::newRow("4000 x 6000 photo")
        << 60000 << 90000 << true << 1048.0 << 1572.0 << QSize(70, 105);
    // The height shrinks to 15 * 1812 / 90000 = 0.302 twips, which would round to no pixels at
    // all. The pixel size must stay at least 1 on each side, or there would be nothing to decode.
    QTest::newRow("thin line") << 90000 << 15 << true << 1812.0 << 0.302 << QSize(121, 1);
}

void TestPhotoFit::fit()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(bool, scaled);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, pixels);

    const PhotoFit fit = FitPhoto(x1, y1, PreviewBoxWidth, PreviewBoxHeight);
    QCOMPARE(fit.scaled, scaled);
    // The rows that are not scaled carry placeholder sizes, so comparing them further would mean
    // nothing.
    if (!scaled)
        return;
    // The expected sizes are written to three decimals at most, hence a tolerance instead of an
    // exact comparison.
    QVERIFY2(qAbs(fit.width - width) < 0.01, qPrintable(QString::number(fit.width)));
    QVERIFY2(qAbs(fit.height - height) < 0.01, qPrintable(QString::number(fit.height)));
    QVERIFY(fit.width <= PreviewBoxWidth + 0.01 && fit.height <= PreviewBoxHeight + 0.01);
    QCOMPARE(fit.pixelSize(), pixels);
}

void TestPhotoFit::naturalTwips_data()
{
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<int>("twips");
    QTest::newRow("one pixel") << qint64(1) << 15;
    // 2185 * 15 = 32775 is just above 32767, the largest signed 16-bit value.
    QTest::newRow("past the old 16-bit limit") << qint64(2185) << 32775;
    QTest::newRow("6000 pixels") << qint64(6000) << 90000;
    // 143165576 * 15 = 2147483640 is 7 below the largest int, so one more pixel, another 15 twips,
    // no longer fits.
    QTest::newRow("largest that fits") << qint64(143165576) << 2147483640;
}

void TestPhotoFit::naturalTwips()
{
    QFETCH(qint64, pixels);
    QFETCH(int, twips);
    QCOMPARE(NaturalTwips(pixels), twips);
}

void TestPhotoFit::naturalTwipsOverflow_data()
{
    QTest::addColumn<qint64>("pixels");
    QTest::newRow("one past the limit") << qint64(143165577);
    QTest::newRow("negative") << qint64(-1);
}

void TestPhotoFit::naturalTwipsOverflow()
{
    QFETCH(qint64, pixels);
    try {
        NaturalTwips(pixels);
        // Reached when the call returned normally, which would mean a wrapped or negative size was
        // handed on.
        QFAIL("no overflow raised");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), ErrorNumber::Overflow);
    }
}

void TestPhotoFit::previewDecodeSize_data()
{
    // `shown` is the preview box's size in logical pixels; empty when the photo is shown at its
    // natural size. `natural` is the upright size the header gives.
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("decoded");
    // An empty result means that no decode size is asked for and the photo is decoded whole.
    QTest::newRow("natural size shown, decoded whole")
        << QSize() << 1.0 << QSize(100, 80) << QSize();
    QTest::newRow("natural size shown on a scaled screen")
        << QSize() << 2.0 << QSize(100, 80) << QSize();
    QTest::newRow("6000 x 4000 photo, unscaled screen")
        << QSize(121, 81) << 1.0 << QSize(6000, 4000) << QSize(121, 81);
    QTest::newRow("6000 x 4000 photo, doubled screen")
        << QSize(121, 81) << 2.0 << QSize(6000, 4000) << QSize(242, 162);
    // 121 * 1.25 = 151.25 and 81 * 1.25 = 101.25, each rounded on its own.
    QTest::newRow("fractional ratio rounds each side")
        << QSize(121, 81) << 1.25 << QSize(6000, 4000) << QSize(151, 101);
    QTest::newRow("device size exactly the photo's")
        << QSize(60, 40) << 2.0 << QSize(120, 80) << QSize(120, 80);
    // 121 * 2 = 242 exceeds the photo's 130 pixels although the height, 120 of 200, would fit. One
    // side too long is enough to decode the photo whole.
    QTest::newRow("device size wider than the photo")
        << QSize(121, 60) << 2.0 << QSize(130, 200) << QSize();
    QTest::newRow("device size higher than the photo")
        << QSize(30, 105) << 2.0 << QSize(100, 200) << QSize();
    // The header gives a turned photo's size upright (stored 400 x 100, shown 100 x 400), so
    // the box's upright size is compared with it and fits.
    QTest::newRow("turned photo compared upright")
        << QSize(30, 105) << 2.0 << QSize(100, 400) << QSize(60, 210);
}

void TestPhotoFit::previewDecodeSize()
{
    QFETCH(QSize, shown);
    QFETCH(double, ratio);
    QFETCH(QSize, natural);
    QFETCH(QSize, decoded);
    QCOMPARE(PreviewDecodeSize(shown, ratio, natural), decoded);
}

QTEST_GUILESS_MAIN(TestPhotoFit)
#include "tst_photo_fit.moc"
