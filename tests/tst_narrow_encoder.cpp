// Tests of the narrow code page of the album page: Windows-31J, with references for what it cannot
// hold.

#include "album/narrow_encoder.h"

#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

class TestNarrowEncoder : public QObject
{
    Q_OBJECT

private slots:
    void encoderRecoversAfterUnrepresentable();
    void swappedControlsWrittenAsAscii_data();
    void swappedControlsWrittenAsAscii();
};

void TestNarrowEncoder::encoderRecoversAfterUnrepresentable()
{
    NarrowEncoder encoder;
    QCOMPARE(encoder.encode(u"é海"), QByteArray("&#233;\x8a\x43"));
    QCOMPARE(encoder.encode(u"写真"), QByteArray("\x8e\xca\x90\x5e"));
    QCOMPARE(encoder.encode(u"\U0001F600"), QByteArray("&#128512;"));
    QCOMPARE(encoder.encode(u"①"), QByteArray("\x87\x40"));
}

void TestNarrowEncoder::swappedControlsWrittenAsAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // 海 is 8A 43. Text with and without Japanese must give the same control bytes.
    QTest::newRow("0x1A with japanese") << u"海\x1a"_s << QByteArray("\x8a\x43\x1a");
    QTest::newRow("0x1C with japanese") << u"海\x1c"_s << QByteArray("\x8a\x43\x1c");
    QTest::newRow("0x7F with japanese") << u"海\x7f"_s << QByteArray("\x8a\x43\x7f");
    QTest::newRow("0x7F alone") << u"\x7f"_s << QByteArray("\x7f");
    QTest::newRow("with unrepresentable") << u"\x1c\u00e9"_s << QByteArray("\x1c&#233;");
}

void TestNarrowEncoder::swappedControlsWrittenAsAscii()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    NarrowEncoder encoder;
    QCOMPARE(encoder.encode(text), bytes);
    // The encoder is still sound for plain Japanese afterwards.
    QCOMPARE(encoder.encode(u"写真"), QByteArray("\x8e\xca\x90\x5e"));
}

QTEST_GUILESS_MAIN(TestNarrowEncoder)

#include "tst_narrow_encoder.moc"
