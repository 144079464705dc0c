// The preview of the selected picture: ordinary photos of every shape and orientation beside
// pictures that are damaged, lie about their size or are something else, entries that are not
// files, and files replaced or unreadable after listing.

#include "hostile_support.h"
#include "libjpeg_writer.h"
#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "preview/picture_loading.h"
#include "preview/testing_hooks.h"
#include "preview/ui/photo_preview.h"
#include "shared/app_info.h"
#include "shared/ui/message_box.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Makes the file `size` bytes long without writing them: a file of zeros, as preallocated or
// recovered files are.
bool ExtendSparse(const QString &path, qint64 size)
{
    // truncate also lengthens a file, and the added part reads as zeros. False means that the file
    // system refused the size, on which the callers skip their test.
    return truncate(QFile::encodeName(path).constData(), off_t(size)) == 0;
}

// Widened to 64 bits before the shift, since shifting a 32-bit int by 40 is undefined.
constexpr qint64 Terabyte = qint64(1) << 40;

// The descriptor of this process that has `path` open, -1 for none; a deleted file counts.
int DescriptorOf(const QString &path)
{
    // The comparison below is by text, and absoluteFilePath does not resolve links, while the
    // kernel reports resolved paths. A path that leads through a symbolic link would therefore not
    // be found.
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir fds(u"/proc/self/fd"_s);
    // The entries are links. System is needed so that links leading nowhere are listed too, as the
    // link of an open but deleted file does.
    for (const QString &name : fds.entryList(QDir::Files | QDir::System)) {
        const QString link = QFile::symLinkTarget(fds.filePath(name));
        // The kernel adds this ending once the file is unlinked. Without it a file deleted while
        // still open would look closed.
        if (link == target || link == target + u" (deleted)"_s)
            return name.toInt();
    }
    return -1;
}

// How far the descriptor has read.
qint64 ReadOffset(int fd)
{
    // The kernel gives the offset of a descriptor as a line such as "pos:" followed by a tab and
    // 4096. Reading it here does not move that offset, so a decode under way is not disturbed.
    QFile info(u"/proc/self/fdinfo/%1"_s.arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    // Dropping the four characters of "pos:" and trimming the tab leaves the number alone.
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("pos:"))
            return line.mid(4).trimmed().toLongLong();
    }
    return -1;
}

// What this process writes to its standard error while the object lives, libjpeg's own
// printing among it.
class StandardErrorCapture
{
public:
    // Works on the descriptor and not on the stream, so output that bypasses stdio is caught as
    // well. The flush comes first, so text buffered earlier still goes to the old place. If dup or
    // tmpfile fails, nothing is redirected and active() is false.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::tmpfile();
        if (m_saved >= 0 && m_file)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    // A failed QVERIFY returns from the test early; ending the capture here puts standard error
    // back in that case too.
    ~StandardErrorCapture() { text(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    bool active() const { return m_saved >= 0 && m_file; }

    // Ends the capture and gives what was written.
    QByteArray text()
    {
        // m_saved doubles as the mark of a running capture. A second call, such as the
        // destructor's, finds -1 and gives the text already read.
        if (m_saved < 0)
            return m_text;
        // Flushed while the descriptor still leads to the file. After the dup2 below, buffered
        // text would go to the real standard error and be missing from the result.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        if (m_file) {
            // The redirected descriptor shares its offset with m_file, so after the writes the
            // file stands at its end and must be rewound before reading.
            std::rewind(m_file);
            char chunk[4096];
            size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, m_file)) > 0)
                m_text.append(chunk, qsizetype(got));
            // Closing a file made by tmpfile also deletes it.
            std::fclose(m_file);
            m_file = nullptr;
        }
        return m_text;
    }

private:
    // The duplicate of the original standard error, owned by this object until text() restores it;
    // -1 when there is no capture.
    int m_saved = -1;
    std::FILE *m_file = nullptr;
    QByteArray m_text;
};

// Holds the thumbnails' decodes while closed, and notes on which threads they ran.
class ThumbnailGate
{
public:
    // Starts a fresh count along with the hold, so the numbers a test reads cover the decodes
    // since its own close().
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
        m_entered = 0;
        m_onWindowThread = 0;
    }

    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Notified after the lock is released, so a woken decoder does not at once block on the
        // mutex again.
        m_changed.notify_all();
    }

    // Called by the decoder. The bound only ends a hang of a decoder that holds the window.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        // Counted before the wait, so entered() shows a decode while it is still held. The tests
        // rely on this to know that the decoder has reached the gate.
        ++m_entered;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_onWindowThread;
        // The wait gives up the mutex, so the window's thread can read the counts or open the gate
        // meanwhile. The predicate lets a decode through at once when the gate is open and ignores
        // wakeups without cause.
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

    int entered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

    int onWindowThread() const
    {
        const std::lock_guard lock(m_mutex);
        return m_onWindowThread;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Open from the start, so tests that do not close the gate run their thumbnail decodes
    // unhindered.
    bool m_open = true;
    int m_entered = 0;
    int m_onWindowThread = 0;
};

} // namespace

// Drives the main window as a user would: a test writes its files into a temporary folder, opens
// the window on it, selects a file, and then looks at the picture box, its notice and the recorded
// messages. Tests that examine the time before the pixels arrive use pressOnFile and later
// waitForPreview; those interested in the outcome mostly use clickFile. Decodes run on other
// threads, so states that depend on them, such as a closed file, are polled with QTRY macros.
class TestPreview : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(installOpener());
        // Installed once for the whole run. The lambda holds a pointer to this object, which is
        // why cleanupTestCase takes the hook out again.
        SetThumbnailDecodeHook([this] { m_thumbnails.pass(); });
    }
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup()
    {
        // Opened before the teardown. A test that failed with the gate closed would otherwise
        // leave a decode held, and the teardown would wait for it until the gate's ten seconds
        // were over.
        m_thumbnails.open();
        // Waits for the decodes, so the hook is not in use when the next test sets it.
        tearDownWindowTest();
    }
    void cleanupTestCase() { SetThumbnailDecodeHook({}); }

    void preview_data();
    void preview();
    void arrowKeysPreviewInTurn();
    void thumbnailStandsIn_data();
    void thumbnailStandsIn();
    void newerSelectionKeepsItsPicture();
    void resultsComeWithTheirRequest();
    void thumbnailDecodedOffTheWindow_data();
    void thumbnailDecodedOffTheWindow();
    void invalidPhotoWithThumbnail();
    void clickByKind();
    void leavingTheListClearsPreview();
    void fileGoneAfterListing();
    void notAPicture();
    void pictures_data();
    void pictures();
    void orientation_data();
    void orientation();
    void decompressionBomb();
    void entriesThatAreNotFiles();
    void entryReplacedAfterListing_data();
    void entryReplacedAfterListing();
    void fileWithoutReadPermission();
    void progressivePictureBombs_data();
    void progressivePictureBombs();
    void largeProgressivePhotoPreviews();
    void hostilePicturesLeaveTheWindowFree_data();
    void hostilePicturesLeaveTheWindowFree();
    void manyScanThumbnailIsRefused();
    void cancelledDecodeClosesItsFile_data();
    void cancelledDecodeClosesItsFile();
    void browsingPrintsNothing();

private:
    PhotoPreview *photoPreview() const { return m_form->findChild<PhotoPreview *>(); }
    // The box's pixels each time the preview shows a thumbnail.
    std::shared_ptr<QList<QImage>> recordStandIns() const
    {
        // Shared between the lambda and the test, so the list outlives whichever of the two goes
        // first.
        auto shown = std::make_shared<QList<QImage>>();
        // The form is the context object, so the connection ends with it and the lambda does not
        // look up controls in a destroyed window.
        connect(photoPreview(), &PhotoPreview::standInShown, m_form.get(),
                [this, shown] { shown->append(Controls(m_form.get()).Image1->pixels()); });
        return shown;
    }

    ThumbnailGate m_thumbnails;
};

void TestPreview::preview_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("smaller than the box") << QSize(50, 40) << 1 << QSize(50, 40) << false;
    // One pixel less each way than the 121 x 105 that the scaled rows fill, so it is shown whole.
    QTest::newRow("just inside the box") << QSize(120, 104) << 1 << QSize(120, 104) << false;
    // The tighter side decides the scale. Here the width becomes 121 and the height 200 * 121 /
    // 400 = 60.5, shown as 60; for 6000 x 4000 the height is 80.67, shown as 81. The tall picture
    // is bound by its height instead: 60 * 105 / 210 = 30 wide.
    QTest::newRow("twice as wide as high") << QSize(400, 200) << 1 << QSize(121, 60) << true;
    QTest::newRow("tall and narrow") << QSize(60, 210) << 1 << QSize(30, 105) << true;
    QTest::newRow("6000 x 4000 photo") << QSize(6000, 4000) << 1 << QSize(121, 81) << true;
    // Orientation 6 swaps the sides before the fit: 600 x 400 counts as 400 x 600, and 400 * 105 /
    // 600 gives a width of 70.
    QTest::newRow("photo taken upright") << QSize(600, 400) << 6 << QSize(70, 105) << true;
}

void TestPreview::preview()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(bool, stretch);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u"/p.jpg"_s,
                      WithExifOrientation(JpegBytes(HalvesPicture(stored.width(), stored.height())),
                                          quint16(orientation))));
    Form1 *form = open(folder);

    QVERIFY(clickFile(u"p.jpg"_s));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->pos(), QPoint(128, 32));
    QCOMPARE(Controls(form).Image1->size(), shown);
    QCOMPARE(Controls(form).Image1->stretch(), stretch);
    // Decoded no larger than it is shown, and upright.
    const QImage pixels = Controls(form).Image1->pixels();
    // Compared in device pixels: a picture shown at 121 x 81 has 242 x 162 pixels at a ratio of 2.
    // Keeping the 6000 x 4000 original would fail here.
    QCOMPARE(pixels.size(), shown * Controls(form).Image1->devicePixelRatioF());
    // The left half is red. Under orientation 6 the left side becomes the top, so this corner is
    // red for the turned row as well.
    QVERIFY(Near(pixels.pixel(1, 1), Qt::red));
}

void TestPreview::thumbnailStandsIn_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("thumbnail"); // as stored, green so that it shows
    QTest::addColumn<bool>("standsIn");
    // A thumbnail qualifies when its proportions are the photo's and it is no smaller than the
    // preview. 160 / 107 is 1.495 against 1.5, close enough after rounding to whole pixels; 160 x
    // 120 gives 1.33 and 160 x 90 gives 1.78, and both are turned down.
    QTest::newRow("3:2 photo, 3:2 thumbnail") << QSize(600, 400) << 1 << QSize(160, 107) << true;
    QTest::newRow("turned photo, thumbnail stored alike")
        << QSize(600, 400) << 6 << QSize(160, 107) << true;
    QTest::newRow("letterboxed thumbnail") << QSize(600, 400) << 1 << QSize(160, 120) << false;
    QTest::newRow("cropped thumbnail") << QSize(600, 400) << 1 << QSize(160, 90) << false;
    // The proportions are right, but the photo is shown at 121 x 81, and 90 x 60 would have to be
    // enlarged.
    QTest::newRow("thumbnail smaller than shown") << QSize(600, 400) << 1 << QSize(90, 60) << false;
    // A photo that fits the box is not scaled, so its thumbnail is not used even at the very same
    // size.
    QTest::newRow("photo shown whole") << QSize(100, 80) << 1 << QSize(100, 80) << false;
}

// The thumbnail shows first when it can stand in for the photo; in the end the preview is
// always the photo's own decode, which here differs from its stale thumbnail.
void TestPreview::thumbnailStandsIn()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, thumbnail);
    QFETCH(bool, standsIn);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString photo = folder + u"/p.jpg"_s;
    QVERIFY(WriteFile(photo,
                      WithExifThumbnail(JpegBytes(HalvesPicture(stored.width(), stored.height())),
                                        GreenThumbnail(thumbnail), quint16(orientation))));
    Form1 *form = open(folder);
    const PictureHeader header = ReadPictureHeader(photo);
    // Connected before the file is selected, so the signal cannot be missed.
    const auto standIns = recordStandIns();

    QVERIFY(pressOnFile(u"p.jpg"_s));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(Controls(form).Image1->hasPicture());
    // The size comes from the photo's header and not from the thumbnail, so it is right before any
    // pixels have arrived.
    QCOMPARE(Controls(form).Image1->naturalSize(), header.naturalSize);
    // Checked only where no thumbnail is due. In the other rows the box may or may not have its
    // pixels by now, depending on the decoder's thread.
    if (!standsIn)
        QVERIFY(Controls(form).Image1->pixels().isNull());
    const qreal ratio = Controls(form).Image1->devicePixelRatioF();
    // The preview asks for device pixels when it scales. For a photo shown whole the size is left
    // empty, and LoadPicture is called here in the same way to get an image to compare with.
    const QSize shown =
        Controls(form).Image1->stretch() ? Controls(form).Image1->size() * ratio : QSize();
    QImage own = LoadPicture(photo, shown);
    // Set by hand because LoadPicture is given a size and no ratio, and the thumbnail's ratio is
    // compared with this one below.
    if (!shown.isEmpty())
        own.setDevicePixelRatio(ratio);
    // Until the photo's own decode arrives, the box shows the thumbnail or only takes the
    // photo's size.
    QVERIFY(waitForPreview());
    QCOMPARE(standIns->size(), standsIn ? 1 : 0);
    if (standsIn) {
        const QImage first = standIns->first();
        // The thumbnail must already have the size of the final picture, so nothing jumps when the
        // photo's own pixels replace it.
        QCOMPARE(first.size(), own.size());
        QCOMPARE(first.devicePixelRatio(), own.devicePixelRatio());
        QVERIFY(Near(first.pixel(2, 2), Qt::green));
    }
    // The final pixels must equal a separate decode of the file exactly, so no trace of the green
    // thumbnail may remain.
    QCOMPARE(Controls(form).Image1->pixels(), own);
    QVERIFY(Near(Controls(form).Image1->pixels().pixel(2, 2), Qt::red));
    QCOMPARE(Controls(form).Image1->naturalSize(), header.naturalSize);
    QVERIFY(m_messages.isEmpty());
}

void TestPreview::newerSelectionKeepsItsPicture()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u"/a.jpg"_s,
                      WithExifThumbnail(JpegBytes(HalvesPicture(600, 400)), GreenThumbnail())));
    QVERIFY(WriteJpeg(folder + u"/b.jpg"_s, 50, 40));
    Form1 *form = open(folder);
    const auto standIns = recordStandIns();

    // Before the first photo's own decode arrives, another is chosen, then the list is left.
    QVERIFY(pressOnFile(u"a.jpg"_s));
    // Waits until a.jpg's thumbnail has been shown, so the key press below falls between it and
    // the photo's own decode.
    QTRY_COMPARE(standIns->size(), 1);
    QVERIFY(Near(standIns->first().pixel(2, 2), Qt::green));
    QVERIFY(pressKeyOnFiles(Qt::Key_Down));
    QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_s);
    // The new photo's size is taken over during the key press, before its pixels exist.
    QCOMPARE(Controls(form).Image1->size(), QSize(50, 40));
    QVERIFY(waitForPreview());
    const QImage b = Controls(form).Image1->pixels();
    QCOMPARE(b.size(), QSize(50, 40));
    QCOMPARE(Controls(form).Image1->pixels(), b);
    QCOMPARE(Controls(form).Image1->size(), QSize(50, 40));

    // The second part goes back to a.jpg and leaves the list with its decode still pending. The
    // box must be empty at once, and must still be empty after the wait, when a late result would
    // have shown itself.
    QVERIFY(pressKeyOnFiles(Qt::Key_Up));
    QCOMPARE(Controls(form).File1->fileName(), u"a.jpg"_s);
    Controls(form).Command1->setFocus();
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(waitForPreview());
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

// The preview keeps nothing of a photo between asking and showing: the opening hands back the
// request it answers, and each decode's pixels come with theirs. A photo shown while the one
// before it still has its thumbnail in decode leaves the box with its own pixels, size and
// name, and the late thumbnail is never shown.
void TestPreview::resultsComeWithTheirRequest()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString a = folder + u"/a.jpg"_s;
    const QString b = folder + u"/b.jpg"_s;
    QVERIFY(WriteFile(a, WithExifThumbnail(JpegBytes(HalvesPicture(600, 400)),
                                           JpegBytes(Filled(160, 107, Qt::green)))));
    QVERIFY(WriteJpeg(b, 50, 40));
    // A box and a preview of its own, without the main window, so that the test decides when open
    // and show are called and can hold on to what each opening returns.
    ImageBox box;
    box.setStretch(true); // scaled, so the large photo's thumbnail may stand in
    // Smaller than the 160 x 107 thumbnail and of nearly the same proportions, so a.jpg is a case
    // where the thumbnail would stand in.
    box.resize(120, 80);
    PhotoPreview preview(&box);
    // Holding the shared pointers keeps the files open. The list has to be cleared before a.jpg
    // can be seen to close.
    QList<std::pair<std::shared_ptr<PictureFile>, PhotoRequest>> opened;
    connect(&preview, &PhotoPreview::opened, &box,
            [&opened](const std::shared_ptr<PictureFile> &file, const PhotoRequest &photo) {
                opened.append({file, photo});
            });
    QSignalSpy standIns(&preview, &PhotoPreview::standInShown);
    QSignalSpy failures(&preview, &PhotoPreview::failed);

    // Closed before a.jpg is opened, so its thumbnail is certain to be still in decode when b.jpg
    // arrives.
    m_thumbnails.close();
    preview.open(a, u"/"_s);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).second.path, a);
    QCOMPARE(opened.at(0).second.place, u"/"_s);
    preview.show(opened.at(0).first, opened.at(0).second, u"a.jpg"_s);
    // Size and name belong to the box as soon as show returns; they do not wait for a decode.
    QCOMPARE(box.naturalSize(), QSize(600, 400));
    QCOMPARE(box.shownText(), u"a.jpg"_s);
    QTRY_COMPARE(m_thumbnails.entered(), 1);

    // The second opening must finish while the decoder is still held by the first photo.
    preview.open(b, u"/"_s);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).second.path, b);
    box.setStretch(false); // shown whole, as the window shows a photo smaller than the box
    preview.show(opened.at(1).first, opened.at(1).second, u"b.jpg"_s);
    opened.clear(); // the files close once the decodes let go of them
    m_thumbnails.open();
    QTRY_VERIFY(PreviewTesting::previewIdle(preview));
    QTRY_COMPARE(DescriptorOf(a), -1);

    QCOMPARE(standIns.size(), 0);
    QCOMPARE(failures.size(), 0);
    QCOMPARE(box.naturalSize(), QSize(50, 40));
    QCOMPARE(box.shownText(), u"b.jpg"_s);
    QCOMPARE(box.pixels().size(), QSize(50, 40));
    // A photo shown whole has a ratio of 1, so a value left over from the scaled photo before it
    // would be noticed here.
    QCOMPARE(box.pixels().devicePixelRatio(), 1.0);
    QVERIFY(Near(box.pixels().pixel(2, 2), Qt::red));
}

void TestPreview::thumbnailDecodedOffTheWindow_data()
{
    QTest::addColumn<QString>("event"); // while the thumbnail's decode is held
    QTest::newRow("nothing") << QString();
    QTest::newRow("another selection") << u"select"_s;
    QTest::newRow("the list loses the focus") << u"focus"_s;
}

// The click only reads the header; the thumbnail is decoded on the decoder's thread, where it
// may take as long as it takes while the window answers, and the photo's own decode waits for
// it. A newer selection or a cancel supersedes both.
void TestPreview::thumbnailDecodedOffTheWindow()
{
    QFETCH(QString, event);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString a = folder + u"/a.jpg"_s;
    QVERIFY(WriteFile(a, WithExifThumbnail(JpegBytes(HalvesPicture(600, 400)), GreenThumbnail())));
    QVERIFY(WriteJpeg(folder + u"/b.jpg"_s, 50, 40));
    Form1 *form = open(folder);
    ImageBox *box = Controls(form).Image1;
    const auto standIns = recordStandIns();

    // Closed before the press, since the decode may start as soon as the file is selected.
    m_thumbnails.close();
    QVERIFY(pressOnFile(u"a.jpg"_s));
    // Size and name are there while the pixels are missing: they need the header alone, which is
    // read within the press.
    QCOMPARE(box->naturalSize(), QSize(600, 400));
    QCOMPARE(box->shownText(), u"a.jpg"_s);
    QVERIFY(box->pixels().isNull());
    QTRY_COMPARE(m_thumbnails.entered(), 1);
    QCOMPARE(m_thumbnails.onWindowThread(), 0);
    bool answered = false;
    // A timer of zero fires only when the event loop turns, so the flag proves that the window's
    // thread is not waiting for the held decode.
    QTimer::singleShot(0, form, [&] { answered = true; });
    QTRY_VERIFY(answered);
    // Held still, and the photo's own decode waits behind it.
    QCOMPARE(m_thumbnails.entered(), 1);
    // Not idle although nothing has been shown: the thumbnail is held and the photo's own decode
    // is queued behind it.
    QVERIFY(!PreviewTesting::previewIdle(*photoPreview()));
    QVERIFY(box->pixels().isNull());
    QVERIFY(standIns->isEmpty());

    // Both events happen while the thumbnail is held, so its result can come only after it has
    // been superseded.
    if (event == u"select") {
        QVERIFY(pressKeyOnFiles(Qt::Key_Down));
        QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_s);
    } else if (event == u"focus") {
        Controls(form).Command1->setFocus();
        QVERIFY(!box->hasPicture());
    }
    m_thumbnails.open();
    QVERIFY(waitForPreview());
    // Closed on a worker once the last decode lets go of it.
    QTRY_COMPARE(DescriptorOf(a), -1);
    QVERIFY(m_messages.isEmpty());
    if (event.isEmpty()) {
        QCOMPARE(standIns->size(), 1);
        QVERIFY(Near(standIns->first().pixel(2, 2), Qt::green));
        QVERIFY(Near(box->pixels().pixel(2, 2), Qt::red));
        QCOMPARE(box->shownText(), u"a.jpg"_s);
    } else {
        // The decode did finish once the gate opened, but its result belongs to an abandoned
        // request and must not reach the box.
        QVERIFY(standIns->isEmpty());
        if (event == u"select") {
            QCOMPARE(box->naturalSize(), QSize(50, 40));
            QCOMPARE(box->pixels().size(), QSize(50, 40));
        } else {
            QVERIFY(!box->hasPicture());
        }
    }
    // Asked again at the end, to cover decodes that started after the first check.
    QCOMPARE(m_thumbnails.onWindowThread(), 0);
}

void TestPreview::invalidPhotoWithThumbnail()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    // A good thumbnail in front of bytes that are no picture.
    QVERIFY(WriteFile(
        folder + u"/bad.jpg"_s,
        WithExifThumbnail(QByteArray("\xFF\xD8 not a picture, only text"), GreenThumbnail())));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"bad.jpg"_s));
    // The message comes although the thumbnail could be decoded: a good thumbnail must not pass a
    // broken photo off as a picture.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_s);
    QVERIFY(!Controls(form).Image1->hasPicture());
    // After the wait a thumbnail arriving late would have filled the box, and a second failure
    // would have added a second message.
    QVERIFY(waitForPreview());
    QVERIFY(!Controls(form).Image1->hasPicture());
    QCOMPARE(m_messages.size(), 1);
}

void TestPreview::arrowKeysPreviewInTurn()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 50, 40));
    QVERIFY(WriteJpeg(folder + u"/b.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(folder + u"/c.jpeg"_s, 400, 200));
    Form1 *form = open(folder);

    QVERIFY(clickFile(u"a.jpg"_s));
    QCOMPARE(Controls(form).Image1->size(), QSize(50, 40));
    QVERIFY(pressKeyOnFiles(Qt::Key_Down));
    QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_s);
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));
    QVERIFY(pressKeyOnFiles(Qt::Key_Down));
    QCOMPARE(Controls(form).File1->fileName(), u"c.jpeg"_s);
    QCOMPARE(Controls(form).Image1->size(), QSize(121, 60));
    QVERIFY(Controls(form).Image1->stretch());
    // Going back from a scaled picture to one that fits must also turn scaling off again, or the
    // 30 x 20 picture would keep the state of the one before.
    QVERIFY(pressKeyOnFiles(Qt::Key_Up));
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));
    QVERIFY(!Controls(form).Image1->stretch());
}

void TestPreview::clickByKind()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"x.jpe"_s, u"index.html"_s}));
    Form1 *form = open(folder);

    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    // A picture with a name the preview does not show empties the box.
    QVERIFY(clickFile(u"x.jpe"_s));
    QVERIFY(!Controls(form).Image1->hasPicture());

    // The check box changes which kind of file is listed and the folder is read again, so the test
    // waits before it looks for the page.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(clickFile(u"index.html"_s));
    QVERIFY(!Controls(form).Image1->hasPicture());
    // The page exists, so the box must be empty without the notice that is used for a missing
    // file.
    QVERIFY(Controls(form).Image1->notice().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void TestPreview::leavingTheListClearsPreview()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s}));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    // Leaves through the keyboard, the way a user would; losing the focus is what empties the box.
    QTest::keyClick(Controls(form).File1->view(), Qt::Key_Tab);
    QVERIFY(!Controls(form).File1->view()->hasFocus());
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestPreview::fileGoneAfterListing()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"b.jpg"_s}));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    // Removed behind the window's back, so the list still offers b.jpg and can be clicked.
    QVERIFY(QFile::remove(folder + u"/b.jpg"_s));

    QVERIFY(clickFile(u"b.jpg"_s));
    QVERIFY(!Controls(form).Image1->hasPicture());
    // A missing file is told inside the box and not through a message, unlike a file that is no
    // picture.
    QCOMPARE(Controls(form).Image1->notice(), u"File Not Find"_s);
    QVERIFY(m_messages.isEmpty());
}

void TestPreview::notAPicture()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s}));
    QVERIFY(WriteFile(folder + u"/bad.jpg"_s, "this is text, not a picture\n"));
    // Forty bytes end inside the header, so not even the size of the picture can be read.
    QVERIFY(WriteFile(folder + u"/cut.jpg"_s, JpegBytes(HalvesPicture(40, 20)).left(40)));
    Form1 *form = open(folder);

    for (const QString &name : {u"bad.jpg"_s, u"cut.jpg"_s}) {
        // A good picture is shown first in each round, so the check below proves that the failure
        // removed it and not that the box was empty anyway.
        QVERIFY(clickFile(u"a.jpg"_s));
        QVERIFY(Controls(form).Image1->hasPicture());
        m_messages.clear();
        QVERIFY(clickFile(name));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_s);
        QCOMPARE(m_messages.first().style, MessageStyle::Plain);
        QVERIFY2(!Controls(form).Image1->hasPicture(), qPrintable(name));
    }
}

void TestPreview::pictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown"); // invalid: "not a picture" is said instead
    QTest::addColumn<QColor>("topLeft");

    const QByteArray jpeg = JpegBytes(HalvesPicture(40, 20));
    const QByteArray noisy = JpegBytes(BandAndNoisePicture(100, 80));
    const QImage halves = HalvesPicture(40, 20);
    // A default QSize is invalid, which marks the rows that must be refused; pictures() branches
    // on it.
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
    // Progressive data takes another path through the decoder than baseline data. 2400 x 1200 has
    // the proportions of 400 x 200 and so the same 121 x 60.
    QTest::newRow("large progressive JPEG")
        << EncodedAs(HalvesPicture(2400, 1200), "jpeg", true) << QSize(121, 60) << QColor(Qt::red);
}

void TestPreview::pictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QColor, topLeft);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 30, 20));
    QVERIFY(WriteFile(folder + u"/p.jpg"_s, bytes));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());

    QVERIFY(clickFile(u"p.jpg"_s));
    if (!shown.isValid()) {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_s);
        QCOMPARE(m_messages.first().style, MessageStyle::Plain);
        QVERIFY(!Controls(form).Image1->hasPicture());
    } else {
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QVERIFY(Controls(form).Image1->hasPicture());
        QCOMPARE(Controls(form).Image1->size(), shown);
        const QImage pixels = Controls(form).Image1->pixels();
        QVERIFY(!pixels.isNull());
        // The corner itself is read, with no margin, because the GIF has a single pixel.
        QVERIFY2(Near(pixels.pixel(0, 0), topLeft), qPrintable(QColor(pixels.pixel(0, 0)).name()));
    }
    // The preview must leave the file as it found it, even when it is damaged or its name does not
    // fit its contents.
    QCOMPARE(EntryType(Encoded(folder + u"/p.jpg"_s)), u"file"_s);
    QCOMPARE(ReadAll(folder + u"/p.jpg"_s), bytes);
}

void TestPreview::orientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("topRight");
    const QSize wide(60, 40);
    const QSize tall(40, 60);
    // As stored, the quarters are red and blue above green and yellow. Orientation 6 turns them
    // right, so the stored lower left, green, becomes the top left and red the top right. Two
    // corners are enough, since the eight rows have eight different pairs.
    QTest::newRow("1 as stored") << 1 << wide << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("2 mirrored") << 2 << wide << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("3 upside down") << 3 << wide << QColor(Qt::yellow) << QColor(Qt::green);
    QTest::newRow("4 mirrored upside down") << 4 << wide << QColor(Qt::green) << QColor(Qt::yellow);
    // From 5 on the sides are swapped, so the stored 60 x 40 is shown as 40 x 60.
    QTest::newRow("5 transposed") << 5 << tall << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("6 turned right") << 6 << tall << QColor(Qt::green) << QColor(Qt::red);
    QTest::newRow("7 transversed") << 7 << tall << QColor(Qt::yellow) << QColor(Qt::blue);
    QTest::newRow("8 turned left") << 8 << tall << QColor(Qt::blue) << QColor(Qt::yellow);
}

void TestPreview::orientation()
{
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + u"/p.jpg"_s, WithExifOrientation(JpegBytes(QuartersPicture(60, 40)),
                                                                quint16(orientation))));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"p.jpg"_s));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(Controls(form).Image1->size(), shown);
    const QImage pixels = Controls(form).Image1->pixels();
    QCOMPARE(pixels.size(), shown);
    // Two pixels in from each edge, and width - 3 is the same distance from the right. JPEG is
    // lossy, so the colour is compared with Near and not exactly.
    QVERIFY2(Near(pixels.pixel(2, 2), topLeft), qPrintable(QColor(pixels.pixel(2, 2)).name()));
    QVERIFY2(Near(pixels.pixel(pixels.width() - 3, 2), topRight),
             qPrintable(QColor(pixels.pixel(pixels.width() - 3, 2)).name()));
}

void TestPreview::decompressionBomb()
{
    // A 1 KB file whose header claims 65000 x 65000 pixels: 16 GB once decoded.
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray bomb = JpegClaiming(QSize(65000, 65000));
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(folder + u"/bomb.jpg"_s, bomb));
    Form1 *form = open(folder);

    // The peak covers the whole life of the process. Without the reset, earlier tests with large
    // pictures would hide the growth or be mistaken for it.
    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    const long before = StatusKib("VmRSS:");
    QVERIFY(clickFile(u"bomb.jpg"_s));
    const long peak = StatusKib("VmHWM:");
    QVERIFY(before > 0 && peak > 0);
    // The whole preview box at most needs well under a megabyte; a decoder that allocates
    // the claimed size, even at an eighth of it, takes hundreds.
    QVERIFY2(peak - before < 64 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
    // A clear outcome: shown scaled into the box, or said to be no picture it can show.
    if (Controls(form).Image1->hasPicture()) {
        QVERIFY(m_messages.isEmpty());
        // A square is bound by the height of the box, 105, and not by its width of 121.
        QCOMPARE(Controls(form).Image1->size(), QSize(105, 105));
        QVERIFY(Controls(form).Image1->stretch());
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!m_messages.first().text.isEmpty());
    }
}

void TestPreview::entriesThatAreNotFiles()
{
    const QString p = path(u"mixed"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(WriteJpeg(p + u"/good.jpg"_s, 30, 20));
    QVERIFY(QFile::link(p + u"/good.jpg"_s, p + u"/alias.jpg"_s));
    QVERIFY(MakeFifo(p + u"/fifo.jpg"_s));
    QVERIFY(MakeFifo(p + u"/fifo.htm"_s));
    // The links repeat the cases at one remove: what counts is what a link leads to, so this one
    // must be left out while alias.jpg is listed.
    QVERIFY(QFile::link(p + u"/fifo.jpg"_s, p + u"/to-fifo.jpg"_s));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_s));
    QVERIFY(QDir(p).mkdir(u"folder.jpg"_s));
    QVERIFY(QDir(p).mkdir(u"folder.html"_s));
    QVERIFY(QFile::link(p + u"/folder.jpg"_s, p + u"/to-folder.jpeg"_s));
    // Two links that lead to each other, then one that leads to itself; resolving any of them
    // fails.
    QVERIFY(QFile::link(p + u"/loop-b.jpg"_s, p + u"/loop-a.jpg"_s));
    QVERIFY(QFile::link(p + u"/loop-a.jpg"_s, p + u"/loop-b.jpg"_s));
    QVERIFY(QFile::link(p + u"/self.jpg"_s, p + u"/self.jpg"_s));
    QVERIFY(QFile::link(p + u"/nowhere.jpg"_s, p + u"/broken.jpg"_s));
    QVERIFY(WriteFile(p + u"/page.htm"_s, "<html></html>"));
    // Compared again at the end, to show that listing and previewing changed nothing in the
    // folder.
    const QList<QByteArray> before = RawEntries(p);

    // Were a FIFO opened, the window would wait here for a writer that never comes.
    Form1 *form = open(p);
    // The plain picture and the link to it are left. Everything else with a picture's name is a
    // FIFO, a socket, a folder, or a link to something that is no file.
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"alias.jpg"_s, u"good.jpg"_s}));
    QVERIFY(clickFile(u"alias.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"page.htm"_s});
    // The folder named like a page is a subfolder, and only there.
    bool inFolderList = false;
    for (QTreeWidgetItemIterator it(Controls(form).Dir1); *it; ++it)
        inFolderList = inFolderList || (*it)->text(0) == u"folder.html";
    QVERIFY(inFolderList);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(RawEntries(p), before);
}

void TestPreview::entryReplacedAfterListing_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("notice"); // what the preview says instead of a picture
    QTest::addColumn<QString>("message");
    const QString notPicture = u"画像ファイルでは、ありません。"_s;
    // A FIFO or a socket is there but is no picture, hence the message. A folder, a loop and a
    // broken link count as a file not found, as ErrorNumberFor treats EISDIR and ELOOP for a file
    // to open.
    QTest::newRow("FIFO") << u"fifo"_s << QString() << notPicture;
    QTest::newRow("link to a FIFO") << u"link to fifo"_s << QString() << notPicture;
    QTest::newRow("socket") << u"socket"_s << QString() << notPicture;
    QTest::newRow("folder") << u"folder"_s << u"File Not Find"_s << QString();
    QTest::newRow("link to a folder") << u"link to folder"_s << u"File Not Find"_s << QString();
    QTest::newRow("link loop") << u"loop"_s << u"File Not Find"_s << QString();
    QTest::newRow("broken link") << u"broken"_s << u"File Not Find"_s << QString();
}

void TestPreview::entryReplacedAfterListing()
{
    QFETCH(QString, replacement);
    QFETCH(QString, notice);
    QFETCH(QString, message);
    const QString p = path(u"photos"_s);
    QVERIFY(QDir().mkpath(p + u"/elsewhere"_s));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(p + u"/b.jpg"_s, 30, 20));
    QVERIFY(MakeFifo(p + u"/elsewhere/pipe"_s));
    QVERIFY(WriteFile(p + u"/elsewhere/keep.txt"_s, "keep"));
    // Opened before the replacement, so the list still holds b.jpg as the photo it was.
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));

    // Another program puts something else in b.jpg's place after the list was read.
    const QString b = p + u"/b.jpg"_s;
    QVERIFY(QFile::remove(b));
    if (replacement == u"fifo")
        QVERIFY(MakeFifo(b));
    else if (replacement == u"link to fifo")
        QVERIFY(QFile::link(p + u"/elsewhere/pipe"_s, b));
    else if (replacement == u"socket")
        QVERIFY(MakeSocket(b));
    else if (replacement == u"folder")
        QVERIFY(QDir(p).mkdir(u"b.jpg"_s));
    else if (replacement == u"link to folder")
        QVERIFY(QFile::link(p + u"/elsewhere"_s, b));
    else if (replacement == u"loop")
        QVERIFY(QFile::link(b, b));
    else
        QVERIFY(QFile::link(p + u"/nowhere.jpg"_s, b));
    // Taken before the delete command, which may remove neither the replacement nor anything it
    // leads to.
    const QString typeBefore = EntryType(Encoded(b));

    QVERIFY(clickFile(u"b.jpg"_s));
    QVERIFY(!Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->notice(), notice);
    // The notice and the message exclude each other: a row has one or the other.
    QCOMPARE(m_messages.size(), notice.isEmpty() ? 1 : 0);
    // Guarded because first() on an empty list is not allowed, and the rows with a notice record
    // no message.
    if (!message.isNull())
        QCOMPARE(m_messages.first().text, message);

    // The delete command leaves whatever is not a plain picture file alone.
    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(EntryType(Encoded(b)), typeBefore);
    // The link rows lead to this FIFO and to the folder around it, so a delete that followed the
    // link would show here and in keep.txt.
    QCOMPARE(EntryType(Encoded(p + u"/elsewhere/pipe"_s)), u"fifo"_s);
    QCOMPARE(ReadAll(p + u"/elsewhere/keep.txt"_s), QByteArray("keep"));
    QVERIFY(QFileInfo::exists(p + u"/a.jpg"_s));
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestPreview::fileWithoutReadPermission()
{
    const QString p = path(u"photos"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(p + u"/secret.jpg"_s, 30, 20));
    // Write permission for the owner and nothing else, so opening the file for reading fails with
    // EACCES while the entry stays visible.
    QVERIFY(chmod(Encoded(p + u"/secret.jpg"_s).constData(), 0200) == 0);
    // Opened by a storage worker, so the bits must bind every thread, and root becomes another
    // user, whom the folders and the readable photo let in.
    for (const QString &open : {m_dir->path(), p})
        QVERIFY(chmod(Encoded(open).constData(), 0755) == 0);
    QVERIFY(chmod(Encoded(p + u"/a.jpg"_s).constData(), 0644) == 0);
    Form1 *form = open(p);
    // Created after the window has opened, and held to the end of the test so that the clicks
    // below run under the changed rights.
    EveryThreadBoundByPermissions bind;
    if (!bind.active())
        QSKIP("running as root without the right to become another user: root reads every file");
    // Reading a folder needs no right to the files in it, so the unreadable photo is still listed.
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_s, u"secret.jpg"_s}));
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());

    // The preview's trap says nothing for a failure other than a missing file or a file that
    // is no picture: an empty box, and the old picture gone.
    QVERIFY(clickFile(u"secret.jpg"_s));
    // A message is raised, but its text is empty; the count tells this apart from no message at
    // all.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QString());
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(Controls(form).Image1->notice().isEmpty());
}

void TestPreview::progressivePictureBombs_data()
{
    QTest::addColumn<int>("side");
    // libjpeg keeps the coefficients of a whole progressive picture in memory, even for a scaled
    // decode. At two bytes each, 30000 x 30000 needs 1.8 GB for one component of full size.
    QTest::newRow("30000 x 30000") << 30000;
    QTest::newRow("40000 x 40000") << 40000;
}

void TestPreview::progressivePictureBombs()
{
    QFETCH(int, side);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 30, 20));
    const QByteArray bomb = ProgressiveJpegClaiming(QSize(side, side));
    QVERIFY(!bomb.isEmpty());
    QVERIFY(WriteFile(folder + u"/bomb.jpg"_s, bomb));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());

    if (!ResetPeakResident())
        QSKIP("the peak resident size cannot be reset here, so the growth cannot be measured");
    const long before = StatusKib("VmRSS:");
    QVERIFY(clickFile(u"bomb.jpg"_s));
    const long peak = StatusKib("VmHWM:");
    QVERIFY(before > 0 && peak > 0);
    // A bound of 256 MiB, far below what the claimed size would need.
    QVERIFY2(peak - before < 256 * 1024, qPrintable(u"peak grew by %1 KiB"_s.arg(peak - before)));
    // Stricter than for the baseline bomb, which may also be shown scaled: here refusal is the one
    // accepted outcome.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_s);
    QCOMPARE(m_messages.first().style, MessageStyle::Plain);
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestPreview::largeProgressivePhotoPreviews()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    // The counterpart of the bombs: the limits that refuse those must still let a progressive
    // photo of 24 million pixels through.
    QVERIFY(WriteFile(folder + u"/big.jpg"_s, EncodedAs(HalvesPicture(6000, 4000), "jpeg", true)));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"big.jpg"_s));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QVERIFY(Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->size(), QSize(121, 81));
    const QImage pixels = Controls(form).Image1->pixels();
    // Row 40 is the middle of 81. Checking both ends shows that the whole width was decoded and
    // not just its start.
    QVERIFY(Near(pixels.pixel(2, 40), Qt::red));
    QVERIFY(Near(pixels.pixel(pixels.width() - 3, 40), Qt::blue));
}

void TestPreview::hostilePicturesLeaveTheWindowFree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refusedAtOnce"); // by the header, read on the window's thread
    // The header of the first kind reads well, so it is refused only by the decode in the
    // background. The second has no header to find, and the search must give up early and not read
    // through the terabyte.
    QTest::newRow("8000 x 8000 progressive of 694 empty scans") << u"scans"_s << false;
    QTest::newRow("zeros after the start marker, 1 TiB") << u"zeros"_s << true;
}

// Each ends in the usual message, and the window goes on answering meanwhile.
void TestPreview::hostilePicturesLeaveTheWindowFree()
{
    QFETCH(QString, kind);
    QFETCH(bool, refusedAtOnce);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 30, 20));
    const QString hostile = folder + u"/hostile.jpg"_s;
    if (kind == u"scans") {
        QVERIFY(WriteFile(hostile, ManyScanJpeg(QSize(64, 64), QSize(8000, 8000))));
    } else {
        // The start marker alone makes it look like a JPEG; extending the file puts zeros where
        // the next marker should be.
        QVERIFY(WriteFile(hostile, QByteArray("\xFF\xD8")));
        if (!ExtendSparse(hostile, Terabyte))
            QSKIP("this file system holds no sparse file of a terabyte");
    }
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    // Starts after the good picture was shown, so what it collects comes from the hostile file.
    StandardErrorCapture standardError;
    QVERIFY(standardError.active());

    QVERIFY(pressOnFile(u"hostile.jpg"_s));
    // Looked at before the event loop turns again, so a message here can come only from the press
    // itself.
    QCOMPARE(m_messages.size(), refusedAtOnce ? 1 : 0);
    bool answered = false;
    bool decoding = false;
    QTimer::singleShot(0, form, [&] {
        answered = true;
        // Sampled within the timer's callback. By the time the test goes on, the decode might have
        // ended, and the check would prove nothing about the moment when the window answered.
        decoding = !PreviewTesting::previewIdle(*photoPreview());
    });
    QTRY_VERIFY(answered);
    QCOMPARE(decoding, !refusedAtOnce);
    QVERIFY(waitForPreview());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_s);
    QCOMPARE(m_messages.first().style, MessageStyle::Plain);
    QVERIFY(!Controls(form).Image1->hasPicture());
    // Polled, because the file may be let go on a worker shortly after the preview is idle.
    QTRY_COMPARE(DescriptorOf(hostile), -1);
    // Ends the capture too, so the rest of the test writes to the real standard error again.
    QCOMPARE(standardError.text(), QByteArray());

    // The window goes on as before.
    m_messages.clear();
    QVERIFY(clickFile(u"a.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

// A thumbnail of too many scans is not decoded at all; the photo's own pixels follow.
void TestPreview::manyScanThumbnailIsRefused()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    // Has the 3:2 shape of the photo and is larger than the preview, so its size gives no reason
    // to refuse it and the number of scans has to decide.
    const QByteArray thumbnail = ManyScanJpeg(QSize(1020, 680));
    // An Exif segment gives its length in 16 bits, so the thumbnail and the data around it must
    // stay below 64 KiB.
    QVERIFY(thumbnail.size() < 60000);
    QVERIFY(WriteFile(folder + u"/p.jpg"_s,
                      WithExifThumbnail(JpegBytes(HalvesPicture(600, 400)), thumbnail)));
    Form1 *form = open(folder);

    QVERIFY(pressOnFile(u"p.jpg"_s));
    QVERIFY(Controls(form).Image1->hasPicture());
    // The box has the photo's size but no pixels yet.
    QVERIFY(Controls(form).Image1->pixels().isNull());
    QVERIFY(waitForPreview());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(Near(Controls(form).Image1->pixels().pixel(2, 2), Qt::red));
}

void TestPreview::cancelledDecodeClosesItsFile_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("another selection") << u"select"_s;
    QTest::newRow("JpgDel") << u"delete"_s;
    QTest::newRow("the list loses the focus") << u"focus"_s;
    QTest::newRow("another folder") << u"folder"_s;
    QTest::newRow("another drive") << u"drive"_s;
    QTest::newRow("Exit") << u"exit"_s;
    QTest::newRow("the window destroyed") << u"destroy"_s;
}

// The decode of a progressive picture followed by a terabyte of zeros would read them all in
// search of its next scan: only a cancel ends it, and the file is closed then.
void TestPreview::cancelledDecodeClosesItsFile()
{
    QFETCH(QString, event);
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder + u"/other"_s));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_s, 30, 20));
    const QString endless = folder + u"/endless.jpg"_s;
    QByteArray progressive = EncodedAs(HalvesPicture(600, 400), "jpeg", true);
    // The next line cuts off two bytes on the strength of this check. They are the end marker, and
    // with it in place the decoder would stop there and not read on into the zeros.
    QVERIFY(progressive.endsWith("\xFF\xD9"));
    progressive.chop(2);
    QVERIFY(WriteFile(endless, progressive));
    if (!ExtendSparse(endless, Terabyte))
        QSKIP("this file system holds no sparse file of a terabyte");
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    StandardErrorCapture standardError;
    QVERIFY(standardError.active());

    QVERIFY(pressOnFile(u"endless.jpg"_s));
    // The file is already open when the press returns. The number is kept to follow how far the
    // decode has read.
    const int fd = DescriptorOf(endless);
    QVERIFY(fd >= 0);
    // Reading the zeros, well past the picture, while the window answers.
    QTRY_VERIFY_WITH_TIMEOUT(ReadOffset(fd) > progressive.size() + 4 * 1024 * 1024, 60000);
    // Makes sure that there is still a decode to cancel; had it ended by itself, the events below
    // would prove nothing.
    QVERIFY(!PreviewTesting::previewIdle(*photoPreview()));
    // The list must have the focus for the focus event to take it away and for the key press to
    // arrive.
    QVERIFY(Controls(form).File1->view()->hasFocus());

    if (event == u"select") {
        QTest::keyClick(Controls(form).File1->view(), Qt::Key_Up);
        QCOMPARE(Controls(form).File1->fileName(), u"a.jpg"_s);
    } else if (event == u"delete") {
        // Deleting removes the name while the decode may still have the file open. DescriptorOf
        // also matches deleted files, so the check at the end remains meaningful.
        Controls(form).Command7->click();
        QVERIFY(waitForFolder());
        QVERIFY(!QFileInfo::exists(endless));
    } else if (event == u"focus") {
        Controls(form).Command1->setFocus();
    } else if (event == u"folder") {
        // Sends the control's own signal, which spares the test from opening tree branches or
        // working a drop-down list.
        emit Controls(form).Dir1->chosen(folder + u"/other"_s);
        QVERIFY(waitForFolder());
        QCOMPARE(Controls(form).File1->path(), folder + u"/other"_s);
    } else if (event == u"drive") {
        emit Controls(form).Drive1->chosen(path(u"stick"_s));
        QVERIFY(waitForFolder());
        QTRY_COMPARE(Controls(form).File1->path(), path(u"stick"_s));
    } else if (event == u"exit") {
        Controls(form).cmd_quit->click();
    }
    // Once the window is gone there is no preview to wait for; the closed file is then the sign
    // that the decode has ended.
    if (event == u"destroy")
        m_form.reset();
    else
        QVERIFY(waitForPreview());
    // The file is a terabyte long, so its closing within the usual wait shows that the decode was
    // cancelled and did not run to the end.
    QTRY_COMPARE(DescriptorOf(endless), -1);
    // A cancel is no failure: none of the events may bring up the message about a file that is no
    // picture.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QCOMPARE(standardError.text(), QByteArray());
}

// Photos passed over while browsing are cancelled without a word on standard error.
void TestPreview::browsingPrintsNothing()
{
    const QString folder = path(u"photos"_s);
    QVERIFY(QDir().mkpath(folder));
    // Large and noisy, so that a decode takes long enough to be interrupted.
    const QByteArray photo =
        WithExifThumbnail(JpegBytes(BandAndNoisePicture(2400, 1600)), GreenThumbnail());
    const QByteArray bare = JpegBytes(BandAndNoisePicture(2400, 1600));
    // Odd numbers carry a thumbnail and even ones do not, so the cancels meet both kinds of
    // decode.
    for (int i = 0; i < 6; ++i)
        QVERIFY(WriteFile(folder + u"/%1.jpg"_s.arg(i), i % 2 ? photo : bare));
    Form1 *form = open(folder);
    StandardErrorCapture standardError;
    QVERIFY(standardError.active());

    QVERIFY(clickFile(u"0.jpg"_s));
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(Controls(form).File1->view(), Qt::Key_Down);
        // Lets the decode start, so the next key press cancels it under way.
        QCoreApplication::processEvents();
    }
    // A single wait after the last key press: the five photos before it are not waited for one by
    // one.
    QVERIFY(waitForPreview());
    QCOMPARE(Controls(form).File1->fileName(), u"5.jpg"_s);
    // The photo on which the browsing stopped must still get its pixels; cancelling the others
    // must not take it along.
    QVERIFY(!Controls(form).Image1->pixels().isNull());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(standardError.text(), QByteArray());
}

int main(int argc, char **argv)
{
    // Set before the application object exists, because its constructor takes the locale from the
    // environment.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while the application still
    // exists.
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
