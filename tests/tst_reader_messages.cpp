// What Qt's image readers say while a picture is previewed: logged in vornel.preview, never on
// standard error, and only on the thread that reads the picture.
#include "preview/picture_loading.h"
#include "preview/reader_messages.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// Standard error's file descriptor sent to a file for the object's life; what reached it is
// read afterwards.
class CapturedStandardError
{
public:
    CapturedStandardError()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }

    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

QByteArray PngBytes(int width, int height)
{
    // Noise, so that the file is long and its rows take many reads.
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestReaderMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readersComplaints_data();
    void readersComplaints();
    void otherThreadsSpeakAsBefore();

private:
    QTemporaryDir m_dir;
};

void TestReaderMessages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RouteReaderMessages();
    // Enabled, so that what the preview logs reaches the test's handler, where it is checked.
    QLoggingCategory::setFilterRules(u"vornel.preview=true"_s);
}

void TestReaderMessages::readersComplaints_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readsWanted"); // -1: the whole picture is wanted

    const QByteArray png = PngBytes(600, 400);
    QTest::newRow("PNG named .jpg whose header is cut") << png.left(30) << -1;
    QTest::newRow("PNG named .jpg cut in half") << png.left(png.size() / 2) << -1;
    QTest::newRow("PNG named .jpg whose decode is given up") << png << 20;
}

// libpng writes its errors to the stderr stream itself; each is logged once, with the file's
// path, and nothing reaches standard error.
void TestReaderMessages::readersComplaints()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, readsWanted);
    const QString path =
        m_dir.filePath(u"%1.jpg"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY(WriteFile(path, bytes));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^"_s + QRegularExpression::escape(path) +
                                            u": libpng error: Read Error$"_s));
    CapturedStandardError captured;
    int reads = 0;
    const std::function<bool()> wanted = [&] { return readsWanted < 0 || reads++ < readsWanted; };
    bool refused = false;
    try {
        QVERIFY(LoadPicture(path, QSize(60, 40), wanted).isNull());
    } catch (const PlatformError &error) {
        refused = true;
        QCOMPARE(error.number(), ErrorNumber::InvalidPicture);
    }
    // A decode given up is no fault of the picture's.
    QCOMPARE(refused, readsWanted < 0);
    const QByteArray text = captured.text();
    QVERIFY2(text.isEmpty(), text.constData());
}

// While one thread reads a picture, another one's warnings and its writes to stderr go where
// they always went; the reading thread's own are the preview's.
void TestReaderMessages::otherThreadsSpeakAsBefore()
{
    QTest::ignoreMessage(QtWarningMsg, "a warning elsewhere");
    QTest::ignoreMessage(QtWarningMsg, "picture.png: a warning while reading");
    QTest::ignoreMessage(QtWarningMsg, "picture.png: written while reading");
    CapturedStandardError captured;
    {
        const ReaderMessageScope scope(u"picture.png"_s);
        qWarning("a warning while reading");
        std::fprintf(stderr, "written ");
        std::fprintf(stderr, "while reading\n");
        std::thread elsewhere([] {
            qWarning("a warning elsewhere");
            std::fprintf(stderr, "written elsewhere\n");
        });
        elsewhere.join();
    }
    std::fprintf(stderr, "written after reading\n");
    QCOMPARE(captured.text(), QByteArray("written elsewhere\nwritten after reading\n"));
}

QTEST_GUILESS_MAIN(TestReaderMessages)
#include "tst_reader_messages.moc"
