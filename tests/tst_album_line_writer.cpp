// Tests of the album page's line writer: pieces, line ends and large writes.

#include "album/album_line_writer.h"

#include <QBuffer>
#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

// Feeds AlbumLineWriter three lines per row through a QBuffer and compares every byte that comes
// out. The rows set the length of the middle piece relative to AlbumFlushBytes, so a line can be
// tiny or span several flushes.
class TestAlbumLineWriter : public QObject
{
    Q_OBJECT

private slots:
    void lineWriterKeepsEveryByte_data();
    void lineWriterKeepsEveryByte();
};

void TestAlbumLineWriter::lineWriterKeepsEveryByte_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("just under a flush") << int(AlbumFlushBytes) - 20;
    QTest::newRow("past the reserve") << int(AlbumFlushBytes) + 70000;
    QTest::newRow("several flushes") << 3 * int(AlbumFlushBytes) + 7;
}

void TestAlbumLineWriter::lineWriterKeepsEveryByte()
{
    QFETCH(int, pieceSize);
    QBuffer device;
    QVERIFY(device.open(QIODevice::WriteOnly));
    AlbumLineWriter writer(device, u"test"_s);
    QByteArray expected;
    for (char fill : {'a', 'b', 'c'}) {
        const QByteArray piece(pieceSize, fill);
        writer.indent().raw(piece).number(-5).number(42).text(u"海"_s).endLine();
        // A negative number takes its minus sign and a positive one a leading space, each with a
        // trailing space: "-5 " and " 42 ". The character 海 becomes two Shift-JIS bytes.
        expected += QByteArray(AlbumIndentWidth, ' ') + piece + "-5  42 \x8a\x43\r\n";
    }
    writer.finish();
    QCOMPARE(writer.lineCount(), 3);
    QCOMPARE(device.data(), expected);
}

QTEST_GUILESS_MAIN(TestAlbumLineWriter)

#include "tst_album_line_writer.moc"
