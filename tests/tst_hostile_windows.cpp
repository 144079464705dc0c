// Hostile and broken input through the real window code: pictures that are damaged, lie about
// their size or are something else, entries that are not files, names no one would choose,
// folders that go away while shown, and quota texts that are not plain numbers.

#include "hostile_support.h"
#include "main_window/form1.h"
#include "picture_fixtures.h"
#include "shared/ui/drive_list.h"
#include "shared/ui/file_list.h"
#include "shared/ui/folder_list.h"
#include "shared/ui/image_box.h"
#include "shared/ui/toolkit.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace vornel;
using namespace vornel::test;

namespace {

// Drives the tests choose; readiness is whether the folder is there.
// The system's volumes, and one more folder offered as a drive while something is mounted
// there, as a camera card would be; readiness is the system's own judgement.
class SystemPlusCard final : public VolumeSource
{
public:
    explicit SystemPlusCard(QString card) : m_card(std::move(card)) {}
    QList<Volume> volumes() const override
    {
        QList<Volume> list = m_system->volumes();
        // QStorageInfo reports the volume that holds a path, so rootPath() equals m_card only
        // while something is mounted exactly there. After an unmount it gives the root of the
        // enclosing volume, such as "/", and the card drops out of the list. The question is asked
        // anew on each call, so the next call already sees the change.
        if (QStorageInfo(m_card).rootPath() == m_card)
            list.append({m_card, u"CARD"_qs});
        return list;
    }
    bool isReady(const QString &rootPath) const override { return m_system->isReady(rootPath); }

private:
    QString m_card;
    // One system source is kept for the object's life, so volumes() and isReady() put their
    // questions to the same one.
    std::shared_ptr<VolumeSource> m_system = SystemVolumes();
};

// Rows are read in the order shown, so comparing the result checks order as well as content, and
// indexOf() on it gives the row that clickFile() needs. A name shown twice is in the result twice.
QStringList Names(const FileList *list)
{
    QStringList names;
    for (int i = 0; i < list->listCount(); ++i)
        names.append(list->list(i));
    return names;
}

// For handing a path to POSIX calls. The result is a temporary, so its constData() may be used
// inside the same expression but not stored. Names that are not valid text do not survive the way
// through QString, so tests of those build the path from raw bytes instead.
QByteArray Encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool MakeFifo(const QString &path)
{
    return mkfifo(Encoded(path).constData(), 0600) == 0;
}

// What an entry is, without following a link: "file", "link", "folder", "fifo", "socket" or
// "none".
QString EntryType(const QByteArray &path)
{
    struct stat info;
    // Any lstat failure counts as "none", not just a missing entry, so something inside a folder
    // that may not be searched reads the same way.
    if (lstat(path.constData(), &info) != 0)
        return u"none"_qs;
    if (S_ISLNK(info.st_mode))
        return u"link"_qs;
    if (S_ISREG(info.st_mode))
        return u"file"_qs;
    if (S_ISDIR(info.st_mode))
        return u"folder"_qs;
    if (S_ISFIFO(info.st_mode))
        return u"fifo"_qs;
    if (S_ISSOCK(info.st_mode))
        return u"socket"_qs;
    return u"other"_qs;
}

// Every entry of a folder, hidden ones included, by its raw name.
QList<QByteArray> RawEntries(const QString &folder)
{
    QList<QByteArray> names;
    // A folder that cannot be opened gives an empty list, just like an empty folder. Take the
    // snapshot to compare with while the folder is there and readable.
    if (DIR *dir = opendir(Encoded(folder).constData())) {
        while (const dirent *item = readdir(dir)) {
            const QByteArray name(item->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        closedir(dir);
    }
    // readdir promises no order. Sorting by bytes lets two snapshots be compared directly, and
    // fixes how expected lists must be written: "day1-done" comes before "top.jpg".
    std::sort(names.begin(), names.end());
    return names;
}

// Quarters of red, blue (top) and green, yellow (bottom), so every turn and mirror shows.
QImage QuartersPicture(int width, int height)
{
    // QImage does not clear its pixels, so the four rectangles must cover the whole picture. The
    // right and lower ones take what halving leaves: a width of 5 is split into 2 and 3.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::blue);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::green);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

QByteArray EncodedAs(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    // A failed write gives an empty array. In pictures() that becomes a zero-byte file, which
    // shows no picture, so the row fails instead of passing unnoticed.
    return writer.write(image) ? bytes : QByteArray();
}

// A JPEG stored as CMYK, the inverted way Adobe's programs write it, which is what such files
// from the wild hold.
QByteArray CmykJpeg(const QImage &image)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg wants the error manager in place before jpeg_create_compress. The standard one ends
    // the process on an error, so the calls below have no result to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, jpeg_mem_dest allocates one itself and may replace it as the data
    // grows. The final pointer and size are set by jpeg_finish_compress, so the bytes are copied
    // after that call, and the memory is then released with free().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults are chosen from in_color_space, so that has to be set before this call. The
    // quality comes after it, because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(image.width() * 4, '\0');
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A red pixel (255, 0, 0) is stored as 255, 0, 0, 255. Read as inverted ink that is no
            // cyan, full magenta, full yellow and no black, which is red again; read as plain ink,
            // full cyan and full black, it would come out black and fail the colour check.
            const QRgb pixel = image.pixel(x, y);
            row[x * 4] = char(qRed(pixel)); // inverted cyan: 255 - (255 - red)
            row[x * 4 + 1] = char(qGreen(pixel));
            row[x * 4 + 2] = char(qBlue(pixel));
            row[x * 4 + 3] = char(255); // inverted black: no black
        }
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE *>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    return bytes;
}

// A 1 x 1 red GIF, written out by hand: Qt reads GIF but cannot write it.
QByteArray RedGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                      "\xff\x00\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                      "\x02\x02\x44\x01\x00;",
                      32);
}

// A line of /proc/self/status in KiB.
long StatusKib(const char *field)
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // With field "VmRSS:" the line "VmRSS:    5120 kB" loses its label, is trimmed to "5120 kB",
    // and its first word gives 5120. The colon belongs in the argument, since it would otherwise
    // be left in front of the number. A missing field gives -1, as an unreadable file does.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the peak resident size afresh from what is resident now.
bool ResetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_qs);
    // Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. The file is
    // closed on return, so the byte has been written out before the caller takes its first
    // reading.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// QTest runs init() and cleanup() around each data row, so each row has its own folder, window and
// message list, while the opener is installed once and emptied between rows. A test builds entries
// under m_dir, opens a window on them with open(), drives it with mouse and key events, and then
// compares the widgets, the recorded messages and what is left on disk.
class TestHostileWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictures_data();
    void pictures();
    void orientation_data();
    void orientation();
    void decompressionBomb();
    void entriesThatAreNotFiles();
    void entryReplacedAfterListing_data();
    void entryReplacedAfterListing();
    void filesVanishingDuringCommands_data();
    void filesVanishingDuringCommands();
    void fileWithoutReadPermission();
    void hostileNames_data();
    void hostileNames();
    void undecodableNameNeverReachesAnotherFile_data();
    void undecodableNameNeverReachesAnotherFile();
    void folderGoneWhileShown_data();
    void folderGoneWhileShown();
    void hundredThousandFiles();
    void unreadableFolder_data();
    void unreadableFolder();
    void driveListAfterUnmount();
    void deletionRemovesOnlyTheSelectedFile_data();
    void deletionRemovesOnlyTheSelectedFile();
    void quotaTexts_data();
    void quotaTexts();

private:
    Form1 *open(const QString &folder, std::shared_ptr<VolumeSource> volumes = {});
    void clickFile(const QString &name);
    void doubleClickFile(const QString &name);
    QWidget *optionsWindow() const;
    void pressOptionsCheck(const QString &quota);
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Declared before m_form, so that even without cleanup() the window is destroyed before its
    // folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
    // Filled by the hook from init() in the order the messages are said. Tests clear it before a
    // command whose own messages they want to count.
    QList<RecordedMessage> m_messages;
    RecordingOpener m_opener;
};

void TestHostileWindows::initTestCase()
{
    // Tests that double-click a page read the address from the recorder, so without it they would
    // have nothing to check. A failure here keeps QTest from running the test functions at all.
    QVERIFY(m_opener.install());
}

void TestHostileWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages.clear();
    // Set before any window is opened, so messages said while opening are counted too. The lambda
    // holds this, which is why cleanup() takes it out again.
    SetMessageHook([this](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
    });
    m_opener.clear();
}

void TestHostileWindows::cleanup()
{
    // The hook set by filesVanishingDuringCommands() refers to local variables of that function.
    // It has to go first, before the window's destruction could ask about a file and run it.
    BeforeStat() = nullptr;
    m_form.reset();
    // Destroying the window leaves objects released with deleteLater() waiting for an event loop.
    // They are deleted here, while the message hook and the folder still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageHook({});
    m_dir.reset();
}

Form1 *TestHostileWindows::open(const QString &folder, std::shared_ptr<VolumeSource> volumes)
{
    if (!volumes) {
        auto fake = std::make_shared<FakeVolumes>();
        // By default one drive, "/", is offered. The test folders lie under it, and the drive list
        // does not depend on what the machine has mounted.
        fake->list = {{u"/"_qs, {}}};
        volumes = fake;
    }
    m_form = std::make_unique<Form1>(folder, volumes);
    m_form->show();
    m_form->activateWindow();
    // Key presses and focus need an active window. It is only a warning because QVERIFY returns
    // without a value and so cannot stand in a function that returns a pointer.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("main window did not become active");
    return m_form.get();
}

// Clicks the first row with that name, even if another row reads the same. A failed check leaves
// just this helper: the failure is recorded, but the calling test goes on with its next line.
void TestHostileWindows::clickFile(const QString &name)
{
    QListView *view = Controls(m_form.get()).File1->view();
    const int row = int(Names(Controls(m_form.get()).File1).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling must come before visualRect(): the rectangle of a row out of sight lies outside
    // the viewport, and a click at its centre would miss.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void TestHostileWindows::doubleClickFile(const QString &name)
{
    clickFile(name);
    QListView *view = Controls(m_form.get()).File1->view();
    // The first click may have scrolled the list, so the rectangle for the second one is worked
    // out afresh.
    const QModelIndex index =
        view->model()->index(int(Names(Controls(m_form.get()).File1).indexOf(name)), 0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

QWidget *TestHostileWindows::optionsWindow() const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A closed but still existing options window is hidden and counts as none, so
        // pressOptionsCheck() then opens it through the main window's button.
        if (window->objectName() == u"frmOptions" && window->isVisible())
            return window;
    }
    return nullptr;
}

void TestHostileWindows::pressOptionsCheck(const QString &quota)
{
    // A window left open by an earlier press is used again, because a second click on Command2 is
    // needed only when none is showing.
    if (!optionsWindow())
        QTest::mouseClick(Controls(m_form.get()).Command2, Qt::LeftButton);
    QWidget *options = optionsWindow();
    QVERIFY(options);
    auto *text7 = options->findChild<QLineEdit *>(u"Text7"_qs);
    auto *check = options->findChild<QPushButton *>(u"Command1"_qs);
    QVERIFY(text7 && check);
    text7->setText(quota); // typing knows only ASCII keys
    // Confirms that the field took the text unchanged. A length limit that cut the 40-digit quota,
    // for instance, would otherwise make the test judge a different number.
    QCOMPARE(text7->text(), quota);
    QTest::mouseClick(check, Qt::LeftButton);
}

// ---- Pictures -------------------------------------------------------------------------------

void TestHostileWindows::pictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // invalid: "not a picture" is said instead
    QTest::addColumn<QColor>("topLeft");

    const QByteArray jpeg = JpegBytes(HalvesPicture(40, 20));
    const QByteArray noisy = JpegBytes(BandAndNoisePicture(100, 80));
    const QImage halves = HalvesPicture(40, 20);
    // A default QSize is -1 x -1, which isValid() rejects. That is how a row says that the preview
    // has to refuse the file.
    const QSize none;
    QTest::newRow("zero bytes") << QByteArray("") << none << QColor();
    QTest::newRow("cut inside the header") << jpeg.left(40) << none << QColor();
    QTest::newRow("only the start marker") << jpeg.left(2) << none << QColor();
    QTest::newRow("text named .jpg")
        << QByteArray("<html>not a picture</html>\n") << none << QColor();
    QTest::newRow("4000 letters named .jpg") << QByteArray(4000, 'x') << none << QColor();
    // What the name says does not matter: a picture Qt can read is shown.
    QTest::newRow("cut inside the picture data")
        << noisy.left(noisy.size() * 6 / 10) << QSize(100, 80) << QColor(Qt::red);
    QTest::newRow("PNG named .jpg") << EncodedAs(halves, "png") << QSize(40, 20) << QColor(Qt::red);
    QTest::newRow("GIF named .jpg") << RedGif() << QSize(1, 1) << QColor(Qt::red);
    QTest::newRow("progressive JPEG")
        << EncodedAs(halves, "jpeg", true) << QSize(40, 20) << QColor(Qt::red);
    QTest::newRow("CMYK JPEG") << CmykJpeg(halves) << QSize(40, 20) << QColor(Qt::red);
    // Pictures that fit the preview are expected at their stored size, such as 40 x 20. This one
    // has to shrink, and 121 x 60 keeps its ratio of 2 to 1 to within a pixel.
    QTest::newRow("large progressive JPEG")
        << EncodedAs(HalvesPicture(2400, 1200), "jpeg", true) << QSize(121, 60) << QColor(Qt::red);
}

void TestHostileWindows::pictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QColor, topLeft);
    const QString folder = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_qs, 30, 20));
    QVERIFY(WriteFile(folder + u"/p.jpg"_qs, bytes));
    Form1 *form = open(folder);
    // A good picture is shown first. Without it the box would be empty from the start, and the
    // check that a refused file clears it would prove nothing.
    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());

    clickFile(u"p.jpg"_qs);
    if (!shown.isValid()) {
        // Exactly one message: a second one would mean that the same failure was reported twice.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_qs);
        QCOMPARE(m_messages.first().style, MessageStyle::Plain);
        QVERIFY(!Controls(form).Image1->hasPicture());
    } else {
        // value(0) gives an empty text when the list is empty, where first() must not be called.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QVERIFY(Controls(form).Image1->hasPicture());
        QCOMPARE(Controls(form).Image1->size(), shown);
        const QImage pixels = Controls(form).Image1->pixels();
        QVERIFY(!pixels.isNull());
        // JPEG is lossy, so pure red comes back slightly changed and an exact comparison would
        // fail.
        QVERIFY2(Near(pixels.pixel(0, 0), topLeft), qPrintable(QColor(pixels.pixel(0, 0)).name()));
    }
    // Looking at a file must not alter it: it is still a plain file with the same bytes, whether
    // it was shown or refused.
    QCOMPARE(EntryType(Encoded(folder + u"/p.jpg"_qs)), u"file"_qs);
    QCOMPARE(ReadAll(folder + u"/p.jpg"_qs), bytes);
}

void TestHostileWindows::orientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("topRight");
    const QSize wide(60, 40);
    const QSize tall(40, 60);
    // The picture as stored has red and blue on top, green and yellow below. Turned right, as in
    // row 6, the lower left green moves to the upper left and the red to the upper right, and 60 x
    // 40 becomes 40 x 60. The two upper corners form a different pair in each of the eight rows,
    // so they are enough to tell the orientations apart.
    QTest::newRow("1 as stored") << 1 << wide << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("2 mirrored") << 2 << wide << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("3 upside down") << 3 << wide << QColor(Qt::yellow) << QColor(Qt::green);
    QTest::newRow("4 mirrored upside down") << 4 << wide << QColor(Qt::green) << QColor(Qt::yellow);
    QTest::newRow("5 transposed") << 5 << tall << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("6 turned right") << 6 << tall << QColor(Qt::green) << QColor(Qt::red);
    QTest::newRow("7 transversed") << 7 << tall << QColor(Qt::yellow) << QColor(Qt::blue);
    QTest::newRow("8 turned left") << 8 << tall << QColor(Qt::blue) << QColor(Qt::yellow);
}

void TestHostileWindows::orientation()
{
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    const QString folder = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(folder));
    // The pixels are stored as 60 x 40 in each row, and only the tag differs. The expected turn
    // can therefore come from nothing but the tag.
    QVERIFY(WriteFile(folder + u"/p.jpg"_qs, WithExifOrientation(JpegBytes(QuartersPicture(60, 40)),
                                                                 quint16(orientation))));
    Form1 *form = open(folder);
    clickFile(u"p.jpg"_qs);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(Controls(form).Image1->size(), shown);
    const QImage pixels = Controls(form).Image1->pixels();
    QCOMPARE(pixels.size(), shown);
    // Sampled two pixels in from the edges, well inside a quarter at least 20 pixels wide, so that
    // blurring where two colours meet does not reach the sample.
    QVERIFY2(Near(pixels.pixel(2, 2), topLeft), qPrintable(QColor(pixels.pixel(2, 2)).name()));
    QVERIFY2(Near(pixels.pixel(pixels.width() - 3, 2), topRight),
             qPrintable(QColor(pixels.pixel(pixels.width() - 3, 2)).name()));
}

void TestHostileWindows::decompressionBomb()
{
    // A 1 KB file whose header claims 65000 x 65000 pixels: 16 GB once decoded.
    const QString folder = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray bomb = WithClaimedSize(JpegBytes(HalvesPicture(64, 64)), 65000, 65000);
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(folder + u"/bomb.jpg"_qs, bomb));
    Form1 *form = open(folder);

    // Reset after the window is up, so that the memory taken by starting the program and drawing
    // the window is not charged to the picture.
    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    const long before = StatusKib("VmRSS:");
    clickFile(u"bomb.jpg"_qs);
    const long peak = StatusKib("VmHWM:");
    // StatusKib() gives -1 when a figure cannot be read, and two such values would make the growth
    // look like 0. As for the limit, an eighth of 65000 is 8125, and 8125 x 8125 pixels of 4 bytes
    // are about 264 MB, roughly four times the 64 MiB allowed below.
    QVERIFY(before > 0 && peak > 0);
    // The whole preview box at most needs well under a megabyte; a decoder that allocates
    // the claimed size, even at an eighth of it, takes hundreds.
    QVERIFY2(peak - before < 64 * 1024, qPrintable(u"peak grew by %1 KiB"_qs.arg(peak - before)));
    // A clear outcome: shown scaled into the box, or said to be no picture it can show.
    if (Controls(form).Image1->hasPicture()) {
        QVERIFY(m_messages.isEmpty());
        // The claimed size is square, so the result has to be square as well.
        QCOMPARE(Controls(form).Image1->size(), QSize(105, 105));
        QVERIFY(Controls(form).Image1->stretch());
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!m_messages.first().text.isEmpty());
    }
}

// ---- Entries --------------------------------------------------------------------------------

void TestHostileWindows::entriesThatAreNotFiles()
{
    const QString p = path(u"mixed"_qs);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(WriteJpeg(p + u"/good.jpg"_qs, 30, 20));
    QVERIFY(QFile::link(p + u"/good.jpg"_qs, p + u"/alias.jpg"_qs));
    QVERIFY(MakeFifo(p + u"/fifo.jpg"_qs));
    QVERIFY(MakeFifo(p + u"/fifo.htm"_qs));
    QVERIFY(QFile::link(p + u"/fifo.jpg"_qs, p + u"/to-fifo.jpg"_qs));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_qs));
    QVERIFY(QDir(p).mkdir(u"folder.jpg"_qs));
    QVERIFY(QDir(p).mkdir(u"folder.html"_qs));
    QVERIFY(QFile::link(p + u"/folder.jpg"_qs, p + u"/to-folder.jpeg"_qs));
    // A symbolic link can be made before its target exists, so the first half of the loop may
    // point at a name that the next line creates. These links, like the self link and the broken
    // one, never resolve to a file.
    QVERIFY(QFile::link(p + u"/loop-b.jpg"_qs, p + u"/loop-a.jpg"_qs));
    QVERIFY(QFile::link(p + u"/loop-a.jpg"_qs, p + u"/loop-b.jpg"_qs));
    QVERIFY(QFile::link(p + u"/self.jpg"_qs, p + u"/self.jpg"_qs));
    QVERIFY(QFile::link(p + u"/nowhere.jpg"_qs, p + u"/broken.jpg"_qs));
    QVERIFY(WriteFile(p + u"/page.htm"_qs, "<html></html>"));
    // Taken before the window opens, so that the comparison at the end covers listing, previewing
    // and switching the list.
    const QList<QByteArray> before = RawEntries(p);

    // Were a FIFO opened, the window would wait here for a writer that never comes.
    Form1 *form = open(p);
    // Only entries that resolve to a regular file are expected. alias.jpg leads to good.jpg and
    // stays, while to-fifo.jpg and to-folder.jpeg lead to other things and are left out despite
    // their names.
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"alias.jpg"_qs, u"good.jpg"_qs}));
    clickFile(u"alias.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());
    // Check3 switches the list to HTML pages. fifo.htm and folder.html match by name but are not
    // files, so page.htm stands alone.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"page.htm"_qs});
    // The folder named like a page is a subfolder, and only there.
    bool inFolderList = false;
    // The tree is walked item by item, because a subfolder sits below its parents and not at the
    // top level.
    for (QTreeWidgetItemIterator it(Controls(form).Dir1); *it; ++it)
        inFolderList = inFolderList || (*it)->text(0) == u"folder.html";
    QVERIFY(inFolderList);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(RawEntries(p), before);
}

void TestHostileWindows::entryReplacedAfterListing_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("notice"); // what the preview says instead of a picture
    QTest::addColumn<QString>("message");
    const QString notPicture = u"画像ファイルでは、ありません。"_qs;
    // There are two ways to fail. A FIFO or a socket exists but is no picture, so a message is
    // said and the box has no notice; a folder or a link that leads to no file counts as missing,
    // so the box shows the notice and nothing is said.
    QTest::newRow("FIFO") << u"fifo"_qs << QString() << notPicture;
    QTest::newRow("link to a FIFO") << u"link to fifo"_qs << QString() << notPicture;
    QTest::newRow("socket") << u"socket"_qs << QString() << notPicture;
    QTest::newRow("folder") << u"folder"_qs << u"File Not Find"_qs << QString();
    QTest::newRow("link to a folder") << u"link to folder"_qs << u"File Not Find"_qs << QString();
    QTest::newRow("link loop") << u"loop"_qs << u"File Not Find"_qs << QString();
    QTest::newRow("broken link") << u"broken"_qs << u"File Not Find"_qs << QString();
}

void TestHostileWindows::entryReplacedAfterListing()
{
    QFETCH(QString, replacement);
    QFETCH(QString, notice);
    QFETCH(QString, message);
    const QString p = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(p + u"/elsewhere"_qs));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(p + u"/b.jpg"_qs, 30, 20));
    QVERIFY(MakeFifo(p + u"/elsewhere/pipe"_qs));
    QVERIFY(WriteFile(p + u"/elsewhere/keep.txt"_qs, "keep"));
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_qs, u"b.jpg"_qs}));

    // Another program puts something else in b.jpg's place after the list was read.
    const QString b = p + u"/b.jpg"_qs;
    // The list is not read again, so it still offers b.jpg as a picture while the disk holds
    // something else under that name.
    QVERIFY(QFile::remove(b));
    if (replacement == u"fifo")
        QVERIFY(MakeFifo(b));
    else if (replacement == u"link to fifo")
        QVERIFY(QFile::link(p + u"/elsewhere/pipe"_qs, b));
    else if (replacement == u"socket")
        QVERIFY(MakeSocket(b));
    else if (replacement == u"folder")
        QVERIFY(QDir(p).mkdir(u"b.jpg"_qs));
    else if (replacement == u"link to folder")
        QVERIFY(QFile::link(p + u"/elsewhere"_qs, b));
    else if (replacement == u"loop")
        QVERIFY(QFile::link(b, b));
    else
        QVERIFY(QFile::link(p + u"/nowhere.jpg"_qs, b));
    // EntryType() does not follow links, so the later comparison tells a link that is still there
    // from one that was replaced or removed.
    const QString typeBefore = EntryType(Encoded(b));

    clickFile(u"b.jpg"_qs);
    QVERIFY(!Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->notice(), notice);
    // The failure is told in one place: by a message when the notice is empty, otherwise by the
    // notice alone.
    QCOMPARE(m_messages.size(), notice.isEmpty() ? 1 : 0);
    // A null text marks the rows where nothing is said. There the list is empty, and first() must
    // not be called on it.
    if (!message.isNull())
        QCOMPARE(m_messages.first().text, message);

    // The delete command leaves whatever is not a plain picture file alone.
    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QCOMPARE(EntryType(Encoded(b)), typeBefore);
    // Deleting through a link would reach into this folder, so the pipe and the text file show
    // that neither a link nor its target was acted on.
    QCOMPARE(EntryType(Encoded(p + u"/elsewhere/pipe"_qs)), u"fifo"_qs);
    QCOMPARE(ReadAll(p + u"/elsewhere/keep.txt"_qs), QByteArray("keep"));
    QVERIFY(QFileInfo::exists(p + u"/a.jpg"_qs));
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestHostileWindows::filesVanishingDuringCommands_data()
{
    QTest::addColumn<bool>("album"); // else the options window's Check
    QTest::newRow("between the album's passes") << true;
    QTest::newRow("during the tally") << false;
}

void TestHostileWindows::filesVanishingDuringCommands()
{
    QFETCH(bool, album);
    const QString p = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(p));
    const QStringList names{u"a.jpg"_qs, u"b.jpg"_qs, u"c.jpg"_qs, u"d.jpg"_qs};
    for (const QString &name : names)
        QVERIFY(WriteSized(p + u'/' + name, 5));
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), names);

    // The first fact read about one of the pictures removes the other three, as another
    // program might.
    QString kept;
    // Whichever picture is asked about first is the one that stays, so the test does not depend on
    // the order in which the program goes through the folder. Questions about other names, such as
    // the folder itself, leave the files alone.
    BeforeStat() = [&](const char *name) {
        const QString entry = QString::fromUtf8(name);
        if (!names.contains(entry))
            return;
        BeforeStat() = nullptr;
        kept = entry;
        for (const QString &other : names) {
            if (other != kept)
                QFile::remove(p + u'/' + other);
        }
    };
    if (album) {
        QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
        // kept stays empty unless the hook ran, so this also proves that the files really vanished
        // during the command and not at some later time.
        QVERIFY(names.contains(kept));
        QVERIFY(m_messages.isEmpty());
        const QByteArray page = ReadAll(p + u"/Album.html"_qs);
        // The three lost pictures must leave no trace: one image entry, a link to the picture that
        // remained, and a page that is complete to its closing tag.
        QCOMPARE(page.count("<!-- IMAGE -->"), 1);
        QVERIFY(page.contains("<a href=\"" + kept.toUtf8() + "\">"));
        QVERIFY(page.endsWith("</html>\r\n"));
        // After the album is written the window is in HTML mode and lists the new page, the one
        // page in this folder.
        QVERIFY(Controls(form).Check3->isChecked());
        QCOMPARE(Names(Controls(form).File1), QStringList{u"Album.html"_qs});
        // The pointer has to be back to normal even though files went missing while the command
        // was working.
        QCOMPARE(ScreenPointer(), PointerDefault);
    } else {
        pressOptionsCheck(u"100"_qs);
        QVERIFY(names.contains(kept));
        QVERIFY(m_messages.isEmpty());
        QWidget *options = optionsWindow();
        // One file of 5 bytes is left to count, so both sums are 5, and of the quota of 100 there
        // remain 95.
        QCOMPARE(options->findChild<QLabel *>(u"Label3"_qs)->text(), u"5 bite JPG"_qs);
        QCOMPARE(options->findChild<QLabel *>(u"Label6"_qs)->text(), u"5 bite"_qs);
        QCOMPARE(options->findChild<QLineEdit *>(u"Text6"_qs)->text(), u"95 bite"_qs);
    }
}

void TestHostileWindows::fileWithoutReadPermission()
{
    const QString p = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(p + u"/secret.jpg"_qs, 30, 20));
    // Mode 0200 leaves the owner the right to write but not to read, so the file exists and can be
    // listed, yet cannot be opened for its contents.
    QVERIFY(chmod(Encoded(p + u"/secret.jpg"_qs).constData(), 0200) == 0);
    Form1 *form = open(p);
    // Root reads files whatever their mode bits say, so the test means something only while those
    // bits apply to this process.
    PermissionBitsBind bind;
    if (!bind.active())
        QSKIP("running as root without the right to drop capabilities: root reads every file");
    // Listing a name needs rights on the folder, not on the file, so the unreadable picture is
    // offered like the other one.
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_qs, u"secret.jpg"_qs}));
    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());

    // The preview's trap says nothing for a failure other than a missing file or a file that
    // is no picture: an empty box, and the old picture gone.
    clickFile(u"secret.jpg"_qs);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QString());
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(Controls(form).Image1->notice().isEmpty());
}

// ---- Names ----------------------------------------------------------------------------------

void TestHostileWindows::hostileNames_data()
{
    QTest::addColumn<QString>("stem"); // the name before ".jpg" or ".html"
    QTest::newRow("quote") << u"say \"cheese\""_qs;
    QTest::newRow("angle brackets") << u"<b>bold<b>"_qs;
    QTest::newRow("colon") << u"12:30"_qs;
    // Holds both a bare ampersand and a ready-made entity, so a name that is escaped or unescaped
    // on the way no longer matches its file.
    QTest::newRow("ampersand") << u"Tom & Jerry &amp;"_qs;
    QTest::newRow("newline") << u"two\nlines"_qs;
    QTest::newRow("carriage return") << u"back\rwards"_qs;
    QTest::newRow("tab, bell and escape") << u"\t\a\x1b[31m"_qs;
    QTest::newRow("delete character") << u"del\x7f"_qs;
    QTest::newRow("backslash") << u"C:\\PHOTOS\\x"_qs;
    QTest::newRow("percent and hash") << u"100% #1 ?q=2"_qs;
    QTest::newRow("emoji") << u"😀🎉👨‍👩‍👧"_qs;
    QTest::newRow("Japanese") << u"写真・ｶﾒﾗ"_qs;
    // With ".jpg" this makes 254 bytes, one below the usual Linux limit of 255 for a name.
    QTest::newRow("250 bytes before the extension") << QString(250, u'n');
    QTest::newRow("leading spaces") << u"   spaced   "_qs;
    // Undoing the percent signs would turn this into "x../../etc", which leads out of the folder.
    // It has to stay one name.
    QTest::newRow("looks like a path") << u"x..%2F..%2Fetc"_qs;
}

void TestHostileWindows::hostileNames()
{
    QFETCH(QString, stem);
    const QString p = path(u"names"_qs);
    QVERIFY(QDir().mkpath(p));
    const QString picture = stem + u".jpg"_qs;
    const QString page = stem.left(250) + u".htm"_qs;
    // The limit counts bytes, not characters: the six characters of the Japanese row take 18 bytes
    // in UTF-8. A longer name could not be created, and the test would fail for a reason of its
    // own.
    QVERIFY(Encoded(picture).size() <= 255);
    QVERIFY(WriteJpeg(p + u'/' + picture, 30, 20));
    QVERIFY(WriteFile(p + u'/' + page, "<html></html>"));
    QVERIFY(WriteJpeg(p + u"/other.jpg"_qs, 30, 20));
    Form1 *form = open(p);

    QVERIFY2(Names(Controls(form).File1).contains(picture),
             qPrintable(Names(Controls(form).File1).join(u'|')));
    clickFile(picture);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QVERIFY(Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));

    // The picture selected by the click above goes, and other.jpg shows that an odd name was not
    // taken for a pattern or for another file.
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(p + u'/' + picture));
    QVERIFY(QFileInfo::exists(p + u"/other.jpg"_qs));
    QVERIFY(!Names(Controls(form).File1).contains(picture));

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    doubleClickFile(page);
    // The address reaches the test through a file that is written outside this function, so the
    // test waits for it. The line feed at the end marks a finished record; without that check half
    // an address might be read.
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).endsWith('\n'));
    // The opener is handed a URL that leads to this page and no other.
    const QByteArray recorded = ReadAll(m_opener.recordPath()).trimmed();
    // Decoding the URL must give back the exact path. A percent sign, hash or question mark left
    // unescaped would cut the path short or change it.
    QCOMPARE(QUrl::fromEncoded(recorded).toLocalFile(), p + u'/' + page);
    QVERIFY(m_messages.isEmpty());
}

void TestHostileWindows::undecodableNameNeverReachesAnotherFile_data()
{
    QTest::addColumn<QByteArray>("raw"); // not valid UTF-8
    QTest::addColumn<bool>("decoy");     // a file whose valid name reads the same is there too
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << true;
    QTest::newRow("Shift_JIS bytes") << QByteArray("\x8e\xca\x90\x5e.jpg") << false;
    QTest::newRow("lone continuation byte") << QByteArray("\x80.jpg") << true;
}

void TestHostileWindows::undecodableNameNeverReachesAnotherFile()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, decoy);
    const QString p = path(u"names"_qs);
    QVERIFY(QDir().mkpath(p));
    const QByteArray picture = JpegBytes(HalvesPicture(30, 20));
    QVERIFY(WriteRawNamed(p, raw, picture));
    const QString shownName = QFile::decodeName(raw);
    // Makes sure the row tests what it is meant to. Bytes that are not UTF-8 decode to a
    // replacement character, which encodes to other bytes, so the way back from the shown name
    // does not lead to this file.
    QVERIFY(QFile::encodeName(shownName) != raw);
    // The file that the name as shown would lead to, if it were taken for the real one.
    const QString decoyPath = p + u'/' + shownName;
    if (decoy)
        QVERIFY(WriteJpeg(decoyPath, 60, 50));
    // Takes off the four bytes of ".jpg" and gives the page the same undecodable stem, so
    // previewing, deleting and opening are tried on the same kind of name.
    const QByteArray rawPage = raw.chopped(4) + ".html";
    QVERIFY(WriteRawNamed(p, rawPage, "<html></html>"));
    const QString shownPage = QFile::decodeName(rawPage);
    if (decoy)
        QVERIFY(WriteFile(p + u'/' + shownPage, "<html>decoy</html>"));
    const QList<QByteArray> before = RawEntries(p);
    Form1 *form = open(p);

    const QStringList names = Names(Controls(form).File1);
    // Both names read alike once decoded, so with a decoy the list has two rows with the same
    // text, and clickFile() takes the first.
    QCOMPARE(names.count(shownName), decoy ? 2 : 1);
    clickFile(shownName);
    // Either the real picture or a clear message; never the other file's 60 x 50 picture.
    if (Controls(form).Image1->hasPicture()) {
        // The sizes tell the files apart: the real picture is 30 x 20, the decoy 60 x 50.
        QCOMPARE(Controls(form).Image1->naturalSize(), QSize(30, 20));
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownName), qPrintable(m_messages.first().text));
    }

    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    const QList<QByteArray> after = RawEntries(p);
    // Two outcomes are accepted. If the number of entries is unchanged, nothing may differ and one
    // message must name the file; if one went, it must be the raw name. The names are compared as
    // bytes, since as text the decoy and the real file would look the same.
    if (after.size() == before.size()) {
        QCOMPARE(after, before);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownName), qPrintable(m_messages.first().text));
    } else {
        // Deleted: then it was the real file that went.
        QList<QByteArray> expected = before;
        expected.removeOne(raw);
        QCOMPARE(after, expected);
    }
    if (decoy)
        QCOMPARE(EntryType(Encoded(decoyPath)), u"file"_qs);

    m_messages.clear();
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    // The same holds for the page list: two rows that read alike when there is a decoy, otherwise
    // one.
    QCOMPARE(Names(Controls(form).File1).count(shownPage), decoy ? 2 : 1);
    doubleClickFile(shownPage);
    if (m_messages.isEmpty()) {
        // Opened: the URL leads to the real page's bytes.
        QTRY_VERIFY(ReadAll(m_opener.recordPath()).endsWith('\n'));
        // The path is taken from the URL in its encoded form and decoded straight to bytes.
        // toLocalFile(), which serves in hostileNames(), would go through QString and lose the
        // very byte that tells the real page from the decoy.
        const QUrl url = QUrl::fromEncoded(ReadAll(m_opener.recordPath()).trimmed());
        QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                 Encoded(p) + '/' + rawPage);
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownPage), qPrintable(m_messages.first().text));
    }
    // These names are removed by their raw bytes, because a removal that goes through QString
    // names could not find them.
    RemoveRawNamed(p, raw);
    RemoveRawNamed(p, rawPage);
}

// ---- Folders --------------------------------------------------------------------------------

void TestHostileWindows::folderGoneWhileShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("renamed"); // else deleted
    // Six commands, each tried on a deleted and on a renamed folder, give twelve rows. A deleted
    // folder is gone for good, while a renamed one still has contents that could be harmed.
    for (const bool renamed : {false, true}) {
        const char *how = renamed ? "renamed" : "deleted";
        for (const char *command : {"Album", "JpgDel", "Options Check", "HTML toggle",
                                    "click in the file list", "folder list activation"}) {
            QTest::addRow("%s, %s", how, command) << QString::fromLatin1(command) << renamed;
        }
    }
}

void TestHostileWindows::folderGoneWhileShown()
{
    QFETCH(QString, command);
    QFETCH(bool, renamed);
    const QString parent = path(u"trip"_qs);
    const QString shown = parent + u"/day1"_qs;
    const QString moved = parent + u"/day1-done"_qs;
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteJpeg(shown + u"/a.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(shown + u"/b.jpg"_qs, 30, 20));
    QVERIFY(WriteFile(shown + u"/index.htm"_qs, "<html></html>"));
    QVERIFY(WriteJpeg(parent + u"/top.jpg"_qs, 30, 20));
    Form1 *form = open(shown);
    // Deleting works on the selected picture, and the selection has to be made while the file can
    // still be found.
    if (command == u"JpgDel")
        clickFile(u"a.jpg"_qs);
    // Taken just before the folder goes, so that the renamed folder can be compared with exactly
    // what it held.
    const QList<QByteArray> before = RawEntries(shown);
    m_messages.clear();

    if (renamed)
        QVERIFY(QDir(parent).rename(u"day1"_qs, u"day1-done"_qs));
    else
        QVERIFY(QDir(shown).removeRecursively());

    if (command == u"Album") {
        QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
        QCOMPARE(ScreenPointer(), PointerDefault);
    } else if (command == u"JpgDel") {
        QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    } else if (command == u"Options Check") {
        // The quota is a plain number, so a complaint about the text cannot be mistaken for the
        // message about the folder.
        pressOptionsCheck(u"5000000"_qs);
        QVERIFY(optionsWindow());
    } else if (command == u"HTML toggle") {
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    } else if (command == u"click in the file list") {
        // The row is still in the list, which was read before the folder went. The click has to
        // end in a message and an empty box.
        clickFile(u"b.jpg"_qs);
        QVERIFY(!Controls(form).Image1->hasPicture());
    } else {
        // The key goes to the tree only if it has the focus, and Return there opens the current
        // folder, which no longer exists.
        Controls(form).Dir1->setFocus();
        QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    }

    // A clear message that names the folder.
    QVERIFY2(!m_messages.isEmpty(), "nothing was said");
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(shown)),
             qPrintable(m_messages.first().text));
    // Nothing lost: the moved folder holds all it held, and nothing was written beside it.
    if (renamed)
        QCOMPARE(RawEntries(moved), before);
    // The parent's entries are compared in full, so a day1 created again, or an album written one
    // level up, would show here.
    QCOMPARE(RawEntries(parent),
             renamed ? (QList<QByteArray>{"day1-done", "top.jpg"}) : QList<QByteArray>{"top.jpg"});
    // The window goes on, on a folder that is there. The options window leaves the main
    // window alone, which finds out at its own next command.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(QFileInfo(Controls(form).Dir1->path()).isDir());
    // The file list and the folder list must name the same folder, otherwise the next command
    // would act on files other than the ones shown.
    QCOMPARE(Controls(form).File1->path(), Controls(form).Dir1->path());
    m_messages.clear();
    // By now the window has settled on a folder that exists, so switching the list back has
    // nothing to report.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
}

void TestHostileWindows::hundredThousandFiles()
{
    const QString p = path(u"many"_qs);
    QVERIFY(QDir().mkpath(p));
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i) {
        // Even numbers end in ".JPG" and odd ones in ".jpg": p000000.JPG, p000001.jpg and so on.
        // Filling up to six digits makes the order of the names the order of the numbers.
        const QByteArray name = Encoded(p) + "/p" + QByteArray::number(i).rightJustified(6, '0') +
                                (i % 2 ? ".jpg" : ".JPG");
        // The global open() has to be named with ::, because inside this class the plain name
        // means the member that opens a window. O_EXCL makes a repeated name fail, so the number
        // of files is certain.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        // Closed at once, since a process may not hold a hundred thousand descriptors open.
        close(fd);
    }
    QVERIFY(WriteJpeg(p + u"/p050000b.jpg"_qs, 30, 20));
    QVERIFY(WriteFile(p + u"/zz.txt"_qs, "not listed"));
    Form1 *form = open(p);

    FileList *list = Controls(form).File1;
    // The numbered files and p050000b.jpg are listed, zz.txt is not. The last index therefore
    // equals Count, and since 99999 is odd that row ends in ".jpg".
    QCOMPARE(list->listCount(), Count + 1);
    QCOMPARE(list->list(0), u"p000000.JPG"_qs);
    QCOMPARE(list->list(Count), u"p099999.jpg"_qs);

    // Keyboard and scroll bar reach the end; the selection follows.
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(list->fileName(), u"p099999.jpg"_qs);
    QScrollBar *bar = list->view()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(list->fileName(), u"p000000.JPG"_qs);
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum() / 2);

    // The one real picture among them, found by name in the middle, shows.
    m_messages.clear();
    clickFile(u"p050000b.jpg"_qs);
    // It sorts right after p050000.JPG, so it stands at index 50001 and pressing Down leads to
    // p050001.jpg at 50002.
    QCOMPARE(list->fileName(), u"p050000b.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->fileName(), u"p050001.jpg"_qs);
    QCOMPARE(m_messages.size(), 1); // an empty file is no picture

    // Deleting one of them takes exactly that one out of the list.
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    // Count + 1 rows less one leaves Count. p050002.JPG moves up from index 50003 to 50002, which
    // shows that the right row went and the order held.
    QCOMPARE(list->listCount(), Count);
    QVERIFY(!QFileInfo::exists(p + u"/p050001.jpg"_qs));
    QCOMPARE(list->list(50002), u"p050002.JPG"_qs);
}

void TestHostileWindows::unreadableFolder_data()
{
    QTest::addColumn<int>("mode");
    // The modes are octal and concern the owner: 0300 allows entering and writing but not listing,
    // 0600 allows listing the names but not reaching what they stand for.
    QTest::newRow("no access at all") << 0000;
    QTest::newRow("search and write, no read") << 0300;
    QTest::newRow("read, no search") << 0600;
}

void TestHostileWindows::unreadableFolder()
{
    QFETCH(int, mode);
    const QString parent = path(u"shared"_qs);
    const QString locked = parent + u"/locked"_qs;
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(WriteJpeg(parent + u"/open.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(locked + u"/inside.jpg"_qs, 30, 20));
    QVERIFY(chmod(Encoded(locked).constData(), mode_t(mode)) == 0);
    // Without its rights back, the folder could not be emptied when the temporary folder is
    // removed. The guard also runs when a check fails or the row is skipped, as both return early.
    const auto restore = qScopeGuard([&] { chmod(Encoded(locked).constData(), 0700); });
    // In force before the window opens, because the choice of the first folder is part of what is
    // tested.
    PermissionBitsBind bind;
    if (!bind.active())
        QSKIP("running as root without the right to drop capabilities: root reads every folder");

    // Started inside it, the window shows the nearest folder it can read.
    Form1 *form = open(locked);
    // The nearest folder above that can be read is the parent, so its picture is listed and
    // inside.jpg is not.
    QCOMPARE(Controls(form).Dir1->path(), parent);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"open.jpg"_qs});

    // Opened from the folder list: a message naming it, and the lists stay where they were.
    m_messages.clear();
    Controls(form).Dir1->setFocus();
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    // Confirms that Down reached the locked folder. Otherwise Return would open something else,
    // and the checks below would judge the wrong folder.
    QCOMPARE(Controls(form).Dir1->currentItem()->text(0), u"locked"_qs);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(locked)),
             qPrintable(m_messages.first().text));
    // A refused folder must not leave the window half changed: both lists still name the parent
    // and show its file.
    QCOMPARE(Controls(form).Dir1->path(), parent);
    QCOMPARE(Controls(form).File1->path(), parent);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"open.jpg"_qs});
}

void TestHostileWindows::driveListAfterUnmount()
{
    if (!RunningAsRoot())
        QSKIP("mounting a tmpfs needs root");
    const QString card = path(u"card"_qs);
    // The tmpfs lies over the card folder, so DCIM and its picture exist only while it is mounted.
    // After the unmount the card folder is still there, but empty.
    SmallVolume volume(card, "size=1m,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused");
    QVERIFY(QDir().mkpath(card + u"/DCIM"_qs));
    QVERIFY(WriteJpeg(card + u"/DCIM/a.jpg"_qs, 30, 20));
    QVERIFY(QDir().mkpath(path(u"home"_qs)));
    QVERIFY(WriteFile(path(u"home/h.htm"_qs), "<html></html>"));

    Form1 *form = open(card + u"/DCIM"_qs, std::make_shared<SystemPlusCard>(card));
    // Both "/" and the card contain the folder shown; the drive selected has to be the card, the
    // closer of the two.
    QCOMPARE(Controls(form).Drive1->drive(), card);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_qs});

    // The card is pulled while its folder is shown.
    QVERIFY(volume.unmount());
    // The window learns of the loss only when it is asked to read the folder again, which
    // switching the list does.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QDir::toNativeSeparators(card + u"/DCIM"_qs)));
    QVERIFY(QFileInfo(Controls(form).Dir1->path()).isDir());
    QCOMPARE(Controls(form).File1->path(), Controls(form).Dir1->path());

    // The drive list no longer offers the card, and shows the drive of the folder shown.
    for (int i = 0; i < Controls(form).Drive1->count(); ++i)
        QVERIFY(Controls(form).Drive1->itemData(i).toString() != card);
    // The expected drive is worked out from the system's own volumes, which do not depend on
    // SystemPlusCard, and from whatever folder the window has fallen back to.
    QCOMPARE(Controls(form).Drive1->drive(),
             VolumeRootOf(SystemVolumes()->volumes(), Controls(form).Dir1->path()));
    // Moving on to a folder that is there works as ever; the list is in HTML mode now.
    m_messages.clear();
    Controls(form).Dir1->setPath(path(u"home"_qs));
    QCOMPARE(Names(Controls(form).File1), QStringList{u"h.htm"_qs});
    QVERIFY(m_messages.isEmpty());
}

// ---- Deletion -------------------------------------------------------------------------------

void TestHostileWindows::deletionRemovesOnlyTheSelectedFile_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<QByteArray>>("removed"); // raw names that go
    QTest::newRow("plain picture") << u"a.jpg"_qs << QList<QByteArray>{"a.jpg"};
    // The link and its target b.jpg stand in the same folder, so deleting the target instead would
    // show as the wrong name missing.
    QTest::newRow("link to a picture") << u"alias.jpg"_qs << QList<QByteArray>{"alias.jpg"};
    QTest::newRow("link to a picture elsewhere") << u"far.jpg"_qs << QList<QByteArray>{"far.jpg"};
    // An empty list means that nothing may go. On Unix, removing a file depends on the rights of
    // its folder, so the system itself would let a read-only picture be deleted; this row expects
    // the program to leave it.
    QTest::newRow("read-only picture") << u"ro.jpg"_qs << QList<QByteArray>{};
    QTest::newRow("page") << u"index.htm"_qs << QList<QByteArray>{};
}

void TestHostileWindows::deletionRemovesOnlyTheSelectedFile()
{
    QFETCH(QString, selected);
    QFETCH(QList<QByteArray>, removed);
    const QString p = path(u"photos"_qs);
    const QString elsewhere = path(u"elsewhere"_qs);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(QDir().mkpath(elsewhere + u"/folder.jpg"_qs));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(p + u"/b.jpg"_qs, 30, 20));
    QVERIFY(WriteFile(p + u"/d.gif"_qs, RedGif()));
    QVERIFY(WriteJpeg(p + u"/ro.jpg"_qs, 30, 20));
    QVERIFY(QFile::setPermissions(p + u"/ro.jpg"_qs, QFile::ReadOwner));
    QVERIFY(WriteFile(p + u"/index.htm"_qs, "<html></html>"));
    QVERIFY(QFile::link(p + u"/b.jpg"_qs, p + u"/alias.jpg"_qs));
    QVERIFY(WriteJpeg(elsewhere + u"/target.jpg"_qs, 30, 20));
    QVERIFY(QFile::link(elsewhere + u"/target.jpg"_qs, p + u"/far.jpg"_qs));
    QVERIFY(QFile::link(elsewhere + u"/folder.jpg"_qs, p + u"/to-folder.jpg"_qs));
    QVERIFY(MakeFifo(p + u"/fifo.jpg"_qs));
    const QList<QByteArray> before = RawEntries(p);
    const QList<QByteArray> elsewhereBefore = RawEntries(elsewhere);
    // Makes ro.jpg writable again however the test ends, whether by a failed check, a skip or
    // normally.
    const auto restore = qScopeGuard(
        [&] { QFile::setPermissions(p + u"/ro.jpg"_qs, QFile::ReadOwner | QFile::WriteOwner); });

    Form1 *form = open(p);
    PermissionBitsBind bind;
    // Only the read-only row depends on the mode bits, so the other rows also run where they
    // cannot be made to apply.
    if (selected == u"ro.jpg" && !bind.active())
        QSKIP("running as root without the right to drop capabilities: root deletes any file");
    // The page can be selected only in HTML mode. The delete command is then pressed with a page
    // selected, and nothing may go.
    if (selected.endsWith(u".htm"))
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QCOMPARE(Names(Controls(form).File1).contains(u"to-folder.jpg"_qs), false);
    QCOMPARE(Names(Controls(form).File1).contains(u"fifo.jpg"_qs), false);
    clickFile(selected);
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);

    QList<QByteArray> expected = before;
    for (const QByteArray &name : removed)
        expected.removeOne(name);
    // The whole folder is compared, so one file too many removed shows as well as one too few.
    QCOMPARE(RawEntries(p), expected);
    QCOMPARE(RawEntries(elsewhere), elsewhereBefore);
    // A link goes as a link: what it led to is untouched.
    QVERIFY(QFileInfo(p + u"/b.jpg"_qs).isFile());
    QVERIFY(QImage(elsewhere + u"/target.jpg"_qs).size() == QSize(30, 20));
    // The list has to agree with the disk: the name is gone if the file was deleted and still
    // there if it was left alone.
    QCOMPARE(Names(Controls(form).File1).contains(selected), removed.isEmpty());
    QVERIFY(m_messages.isEmpty());
}

// ---- Quota texts ----------------------------------------------------------------------------

void TestHostileWindows::quotaTexts_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("remaining"); // null: the quota is said not to be a number
    // The folder holds 645 bytes.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << u"abc"_qs << QString();
    // The spaces are ignored and 12 - 645 gives -633. Going below zero is a valid answer, as it is
    // for -5, which gives -650.
    QTest::newRow("spaces around") << u" 12 "_qs << u"-633 bite"_qs;
    QTest::newRow("negative") << u"-5"_qs << u"-650 bite"_qs;
    QTest::newRow("exponent beyond double") << u"1e999"_qs << QString();
    // Digits of the full-width kind count as numbers: 5000 - 645 = 4355.
    QTest::newRow("full-width digits") << u"５０００"_qs << u"4355 bite"_qs;
    // Forty digits are more than a 64-bit integer can hold and more than a double keeps exactly.
    // The expected text is exact to the last digit, ending in 7245 where the quota ends in 7890.
    QTest::newRow("40 digits") << u"1234567890123456789012345678901234567890"_qs
                               << u"1234567890123456789012345678901234567245 bite"_qs;
    QTest::newRow("only a sign") << u"-"_qs << QString();
    QTest::newRow("two points") << u"1.2.3"_qs << QString();
}

void TestHostileWindows::quotaTexts()
{
    QFETCH(QString, quota);
    QFETCH(QString, remaining);
    const QString p = path(u"site"_qs);
    QVERIFY(QDir().mkpath(p));
    // 100 + 200 + 300 + 40 + 5 = 645. The text file and the GIF count towards this sum as well as
    // the JPEG pictures and the page.
    for (const auto &[name, size] : QList<QPair<QString, qint64>>{{u"a.txt"_qs, 100},
                                                                  {u"b.jpg"_qs, 200},
                                                                  {u"c.jpeg"_qs, 300},
                                                                  {u"d.gif"_qs, 40},
                                                                  {u"e.htm"_qs, 5}})
        QVERIFY(WriteSized(p + u'/' + name, size));
    open(p);
    pressOptionsCheck(quota);
    QWidget *options = optionsWindow();
    QVERIFY(options);
    // The sum is expected in each row, so a quota that is no number must not keep the folder from
    // being counted.
    QCOMPARE(options->findChild<QLabel *>(u"Label6"_qs)->text(), u"645 bite"_qs);
    const QString shown = options->findChild<QLineEdit *>(u"Text6"_qs)->text();
    // Null, not merely empty, marks the rows where the quota is refused. There one message speaks
    // of a number and the field for the rest stays blank.
    if (remaining.isNull()) {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(u"数値"_qs), qPrintable(m_messages.first().text));
        QCOMPARE(shown, QString());
    } else {
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(shown, remaining);
    }
}

int main(int argc, char **argv)
{
    // Set before QApplication is built, because Qt takes its locale from the environment at that
    // point. QTEST_MAIN would build the application itself and leave no room for this line.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestHostileWindows test;
    // The result is the number of failed tests, so the process ends with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_windows.moc"
