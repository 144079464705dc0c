// Faults provoked through the main window as a user meets them: the album on a full volume,
// pictures whose decoding would take gigabytes, folders whose names do not decode beside
// folders that read the same, and read-only pictures when the program runs as root.

#include "hostile_support.h"
#include "main_window/form1.h"
#include "picture_fixtures.h"
#include "shared/posix_files.h"
#include "shared/ui/toolkit.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// Compared in full with the message shown, so a change of the program's wording must be repeated
// here.
const QString NotAPicture = u"画像ファイルでは、ありません。"_s;

// A line of /proc/self/status in KiB.
long StatusKib(const char *field)
{
    // The field is passed with its colon: for "VmRSS:" a line "VmRSS:   5120 kB" leaves "5120 kB"
    // after trimming, and 5120 is returned. A file that does not open or a field that is not there
    // gives -1.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool ResetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    // Writing 5 makes the kernel set the peak, VmHWM, back to the present resident size. The file
    // is flushed and closed on return, so the caller's next reading starts from there.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray ProgressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // A decoder has to keep the coefficients of the whole picture until the last scan of a
    // progressive file, so its memory grows with the size the header claims.
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

bool MakeRawFolder(const QString &parent, const QByteArray &name)
{
    // The name stays in bytes because a QString cannot carry one that does not decode. The parent
    // must exist, and a folder already there counts as a failure.
    return mkdir((Encoded(parent) + '/' + name).constData(), 0700) == 0;
}

bool WriteRawPath(const QByteArray &path, const QByteArray &bytes)
{
    FILE *file = fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(bytes.constData(), 1, bytes.size(), file) == size_t(bytes.size());
    // fclose comes first in the condition so that it runs even after a short write; it also
    // flushes, so a full disk may show only here.
    return fclose(file) == 0 && ok;
}

bool FillVolume(const QString &volume)
{
    const QByteArray path = Encoded(volume + u"/filler"_s);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    // Writes until the system refuses. A 128k volume holds at most 32 such blocks, less what its
    // other files occupy.
    while (write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Read before close, which may change errno. Any reason other than a full volume counts as
    // failure, since the test would then be provoking something else.
    const bool full = errno == ENOSPC;
    return close(fd) == 0 && full;
}

} // namespace

// The fixture supplies the temporary folder, the form and the recorded messages. QObject has to
// stay the first base class, as moc requires.
class TestWindowFaults : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { installOpener(); }
    void init() { setUpWindowTest(); }
    void cleanup() { tearDownWindowTest(); }

    void albumOnFullVolume();
    void progressivePictureBombs_data();
    void progressivePictureBombs();
    void largeProgressivePhotoPreviews();
    void undecodableStartFolder_data();
    void undecodableStartFolder();
    void undecodableFolderInTheList();
    void folderNamedWithTheReplacementCharacter();
    void readOnlyPictureStaysForRoot_data();
    void readOnlyPictureStaysForRoot();
};

// ---- Album ----------------------------------------------------------------------------------

void TestWindowFaults::albumOnFullVolume()
{
    if (!RunningAsRoot())
        QSKIP("a full disk is provoked with a small tmpfs, which only root can mount");
    SmallVolume volume(path(u"volume"_s), "size=128k,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused, so a full disk cannot be provoked");
    const QString p = volume.path();
    const QByteArray oldPage = "<html>old page</html>\r\n";
    QVERIFY(WriteFile(p + u"/Album.html"_s, oldPage));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_s, 30, 20));
    // Must come after the page and the picture are written, as nothing more fits afterwards.
    QVERIFY(FillVolume(p));
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(p + u"/Album.html"_s)), qPrintable(text));
    QVERIFY2(text.contains(SystemMessage(ENOSPC)), qPrintable(text));
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    // The failed save must leave the earlier page whole, neither emptied nor cut short.
    QCOMPARE(ReadAll(p + u"/Album.html"_s), oldPage);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});
    QCOMPARE(ScreenPointer(), PointerDefault);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show.
    // Sorting is by character code, which puts "Album.html" before "a.jpg".
    QCOMPARE(QDir(p).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{u"Album.html"_s, u"a.jpg"_s, u"filler"_s}));
    // The form is destroyed first so that nothing it may hold open in the folder keeps the volume
    // busy.
    m_form.reset();
    QVERIFY(volume.unmount());
}

// ---- Preview --------------------------------------------------------------------------------

void TestWindowFaults::progressivePictureBombs_data()
{
    QTest::addColumn<int>("side");
    // At four bytes a pixel these sizes would take 3.6 GB and 6.4 GB. Both sides fit the 16 bits
    // in which a JPEG header stores them.
    QTest::newRow("30000 x 30000") << 30000;
    QTest::newRow("40000 x 40000") << 40000;
}

void TestWindowFaults::progressivePictureBombs()
{
    QFETCH(int, side);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 30, 20));
    // The data is that of a 64 x 64 picture and only the claimed size is huge, so the file itself
    // stays small.
    const QByteArray bomb =
        WithClaimedSize(ProgressiveJpeg(HalvesPicture(64, 64)), quint16(side), quint16(side));
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(folder + u"/bomb.jpg"_s, bomb));
    Form1 *form = open(folder);
    // An ordinary picture goes first so that what the first decoding loads is not counted as
    // growth, and so that the last check shows the old preview being cleared.
    clickFile(u"a.jpg"_s);
    QVERIFY(Controls(form).Image1->hasPicture());

    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    const long before = StatusKib("VmRSS:");
    clickFile(u"bomb.jpg"_s);
    const long peak = StatusKib("VmHWM:");
    // Rules out the -1 of StatusKib, with which the difference below would mean nothing.
    QVERIFY(before > 0 && peak > 0);
    // The limit is 256 MiB in KiB, far below the gigabytes of a full decoding but with room for
    // ordinary variation.
    QVERIFY2(peak - before < 256 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, NotAPicture);
    QCOMPARE(m_messages.first().style, MessageStyle::Plain);
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestWindowFaults::largeProgressivePhotoPreviews()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    // The counterpart of the bombs: 24 million real pixels in the same progressive format must
    // still be previewed, so refusing large or progressive pictures outright would fail here.
    QVERIFY(WriteFile(folder + u"/big.jpg"_s, ProgressiveJpeg(HalvesPicture(6000, 4000))));
    Form1 *form = open(folder);
    clickFile(u"big.jpg"_s);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QVERIFY(Controls(form).Image1->hasPicture());
    // 6000 x 4000 reduced by 50 is 120 x 80, and the box is one pixel larger each way.
    QCOMPARE(Controls(form).Image1->size(), QSize(121, 81));
    const QImage pixels = Controls(form).Image1->pixels();
    // Samples the middle row close to both edges, so a picture that is cropped, mirrored or only
    // partly decoded fails. Near allows for the losses of JPEG and scaling.
    QVERIFY(Near(pixels.pixel(2, 40), Qt::red));
    QVERIFY(Near(pixels.pixel(pixels.width() - 3, 40), Qt::blue));
}

// ---- Folder names ---------------------------------------------------------------------------

void TestWindowFaults::undecodableStartFolder_data()
{
    QTest::addColumn<QByteArray>("raw");     // the folder started in
    QTest::addColumn<QByteArray>("sibling"); // a folder whose name reads the same, or none
    // The byte 0xFF never occurs in UTF-8 and decodes to U+FFFD, whose own encoding is EF BF BD.
    // Two different folders thus read the same once decoded.
    QTest::newRow("0xFF beside U+FFFD") << QByteArray("\xff") << QByteArray("\xef\xbf\xbd");
    QTest::newRow("latin-1 beside its look-alike")
        << QByteArray("caf\xe9") << QByteArray("caf\xef\xbf\xbd");
    QTest::newRow("0xFF alone") << QByteArray("\xff") << QByteArray();
}

void TestWindowFaults::undecodableStartFolder()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, sibling);
    const QString p = path(u"trip"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(MakeRawFolder(p, raw));
    const QByteArray rawPath = Encoded(p) + '/' + raw;
    // Decoding loses the original byte: encoding this string again gives the path of the
    // look-alike, not of the folder just made.
    const QString rawFolder = QFile::decodeName(rawPath);
    // Removes the folder by its bytes, since a decoded path would name the look-alike. It is set
    // up before the picture is written so that it also runs when a check returns early, and the
    // file goes first because rmdir needs an empty folder.
    const auto removeRaw = qScopeGuard([&] {
        unlink((rawPath + "/mine.jpg").constData());
        rmdir(rawPath.constData());
    });
    QVERIFY(WriteRawPath(rawPath + "/mine.jpg", JpegBytes(HalvesPicture(30, 20))));
    const QByteArray siblingPage = "<html>the sibling's page</html>";
    if (!sibling.isEmpty()) {
        QVERIFY(MakeRawFolder(p, sibling));
        const QString s = QFile::decodeName(Encoded(p) + '/' + sibling);
        QVERIFY(WriteJpeg(s + u"/sibling.jpg"_s, 30, 20));
        QVERIFY(WriteFile(s + u"/Album.html"_s, siblingPage));
    }
    QVERIFY(WriteJpeg(p + u"/parent.jpg"_s, 30, 20));

    // The folder as the process's current folder reads when decoded.
    Form1 *form = open(rawFolder);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(rawFolder)),
             qPrintable(m_messages.first().text));
    QVERIFY(!Names(Controls(form).File1).contains(u"sibling.jpg"_s));
    // With or without a look-alike the program falls back to the parent: in the "0xFF alone" row
    // the decoded path names no folder at all.
    QCOMPARE(Controls(form).Dir1->path(), p);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"parent.jpg"_s});

    // The album goes where the lists are, never into the look-alike.
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(p + u"/Album.html"_s));
    if (!sibling.isEmpty()) {
        const QString s = QFile::decodeName(Encoded(p) + '/' + sibling);
        QCOMPARE(ReadAll(s + u"/Album.html"_s), siblingPage);
    }
}

void TestWindowFaults::undecodableFolderInTheList()
{
    const QString p = path(u"trip"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(MakeRawFolder(p, "\xff"));
    const auto removeRaw = qScopeGuard([&] { rmdir((Encoded(p) + "/\xff").constData()); });
    QVERIFY(MakeRawFolder(p, "\xef\xbf\xbd"));
    const QString sibling = p + u"/\uFFFD"_s;
    QVERIFY(WriteJpeg(sibling + u"/sibling.jpg"_s, 30, 20));
    const QByteArray siblingPage = "<html>the sibling's page</html>";
    QVERIFY(WriteFile(sibling + u"/Album.html"_s, siblingPage));
    QVERIFY(WriteJpeg(p + u"/parent.jpg"_s, 30, 20));
    Form1 *form = open(p);
    QVERIFY(m_messages.isEmpty());

    // Both read "�"; whichever is activated, the lists never show the sibling's files as
    // those of the other, and the album never replaces the sibling's page.
    const auto lookAlike = [form](int n) -> QTreeWidgetItem * {
        int seen = 0;
        for (QTreeWidgetItemIterator it(Controls(form).Dir1); *it; ++it) {
            // The counter moves only on items whose text matches: for n = 1 the first match raises
            // it to 1 and the second is returned.
            if ((*it)->text(0) == u"\uFFFD" && seen++ == n)
                return *it;
        }
        return nullptr;
    };
    // Exactly two items read the same; with fewer or more the loop below would not cover what it
    // is meant to.
    QVERIFY(lookAlike(1) && !lookAlike(2));
    for (int n = 0; n < 2; ++n) {
        // Looked up again in each pass, since activating an item may rebuild the list and leave an
        // older pointer invalid.
        QTreeWidgetItem *item = lookAlike(n);
        QVERIFY(item);
        m_messages.clear();
        // Emitted directly, so the outcome does not depend on whether the desktop activates items
        // by single or double click.
        emit Controls(form).Dir1->itemActivated(item, 0);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(sibling)),
                 qPrintable(m_messages.first().text));
        QCOMPARE(Controls(form).Dir1->path(), p);
        QCOMPARE(Controls(form).File1->path(), p);
        QCOMPARE(Names(Controls(form).File1), QStringList{u"parent.jpg"_s});
    }
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QCOMPARE(ReadAll(sibling + u"/Album.html"_s), siblingPage);
    QVERIFY(QFileInfo::exists(p + u"/Album.html"_s));
}

void TestWindowFaults::folderNamedWithTheReplacementCharacter()
{
    // A name that really holds U+FFFD, with nothing else reading the same, is a folder like any.
    const QString p = path(u"trip"_s);
    const QString folder = p + u"/\uFFFD"_s;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/inside.jpg"_s, 30, 20));
    Form1 *form = open(folder);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(Controls(form).Dir1->path(), folder);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"inside.jpg"_s});
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
    // The page stands in the folder itself and names its picture, so opening and writing both
    // reached the right place.
    QVERIFY(ReadAll(folder + u"/Album.html"_s).contains("inside.jpg"));
}

// ---- Deletion -------------------------------------------------------------------------------

void TestWindowFaults::readOnlyPictureStaysForRoot_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("read-only for all") << 0444 << false;
    QTest::newRow("owner may only read") << 0400 << false;
    QTest::newRow("no permission at all") << 0000 << false;
    // The owner may not write here, yet the picture is deleted: one write bit anywhere is enough,
    // and a test of the owner's bit alone would fail this row.
    QTest::newRow("writable by the group only") << 0464 << true;
    QTest::newRow("writable by the owner") << 0644 << true;
}

void TestWindowFaults::readOnlyPictureStaysForRoot()
{
    // Runs as whoever runs the tests, root included: the permission bits alone decide.
    QFETCH(int, mode);
    QFETCH(bool, deleted);
    const QString p = path(u"photos"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(WriteJpeg(p + u"/keep.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(p + u"/ro.jpg"_s, 30, 20));
    QVERIFY(chmod(Encoded(p + u"/ro.jpg"_s).constData(), mode_t(mode)) == 0);
    // Gives the owner access again when the picture was kept; after a deletion the call finds no
    // file and changes nothing.
    const auto restore = qScopeGuard([&] { chmod(Encoded(p + u"/ro.jpg"_s).constData(), 0600); });
    Form1 *form = open(p);
    clickFile(u"ro.jpg"_s);
    // Selecting a picture that cannot be read may itself bring a message, which must not be taken
    // for one about the deletion.
    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    // Keeping a read-only picture is silent, so only the disk and the list tell the two outcomes
    // apart, and they must agree.
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(QFileInfo::exists(p + u"/ro.jpg"_s), !deleted);
    QCOMPARE(Names(Controls(form).File1).contains(u"ro.jpg"_s), !deleted);
    QVERIFY(Names(Controls(form).File1).contains(u"keep.jpg"_s));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestWindowFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_faults.moc"
