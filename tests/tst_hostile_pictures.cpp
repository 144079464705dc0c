/*
 * Feeds the picture loader a tiny JPEG whose header claims an enormous size and checks that the
 * claim costs no matching memory. The header must still be read as claimed; the two loads, one
 * bounded and one natural, may then give a small or null image or throw InvalidPicture. The peak
 * resident size before and after frames both loads.
 */
#include "picture_fixtures.h"
#include "shared/picture_loading.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace vornel;
using namespace vornel::test;

namespace {

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls, so a buffer already
// freed still counts.
long PeakResidentKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    void decompressionBomb();
};

void TestHostilePictures::decompressionBomb()
{
    // A small file whose header claims 65000 x 65000 pixels: 16 GB once decoded.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bomb.jpg"_qs);
    const QByteArray bomb = WithClaimedSize(JpegBytes(HalvesPicture(64, 64)), 65000, 65000);
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(path, bomb));

    QCOMPARE(ReadPictureHeader(path).naturalSize, QSize(65000, 65000));
    const long before = PeakResidentKib();
    try {
        const QImage shown = LoadPicture(path, QSize(120, 105));
        QVERIFY(shown.width() <= 120 && shown.height() <= 105);
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::InvalidPicture);
    }
    try {
        const QImage natural = LoadPicture(path);
        QVERIFY2(natural.isNull(), "a 16 GB picture was decoded at its natural size");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), ErrorNumber::InvalidPicture);
    }
    // No decoding step may have taken gigabytes along the way.
    QVERIFY2(PeakResidentKib() - before < 1024 * 1024,
             qPrintable(u"peak grew by %1 KiB"_qs.arg(PeakResidentKib() - before)));
}

QTEST_GUILESS_MAIN(TestHostilePictures)
#include "tst_hostile_pictures.moc"
