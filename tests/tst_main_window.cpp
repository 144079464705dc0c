/*
 * Works the main window with mouse and key events and compares its controls, the files on disk and
 * the recorded messages with what each action should leave behind. For each test init() makes a
 * temporary folder, three fake volumes, one of them unready, and a hook that stores message texts
 * and styles. A test then lays out its files, calls open() and acts through the controls or
 * through clickFile() and doubleClickFile(). The drive, folder and file lists are checked
 * together, because a change in one has to carry over to the others. Requests to open a page go to
 * a recorder installed once for the run.
 */
#include "main_window/form1.h"
#include "picture_fixtures.h"
#include "shared/app_info.h"
#include "shared/ui/drive_list.h"
#include "shared/ui/file_list.h"
#include "shared/ui/folder_list.h"
#include "shared/ui/image_box.h"
#include "shared/ui/shell_open.h"
#include "shared/ui/toolkit.h"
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
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>

#include <memory>

using namespace vornel;
using namespace vornel::test;

namespace {

// Drives the tests choose: which exist and which are "without a medium".
QStringList Names(const FileList *list)
{
    // In the order shown; clickFile() uses a position in this list as the row in the view.
    QStringList names;
    for (int i = 0; i < list->listCount(); ++i)
        names.append(list->list(i));
    return names;
}

// Flattens the tree depth first: the drive's root, the folders down to the open one, then its
// subfolders.
QStringList FolderEntries(const FolderList *list)
{
    QStringList entries;
    // The iterator accepts only a tree that is not const; the walk itself just reads.
    for (QTreeWidgetItemIterator it(const_cast<FolderList *>(list)); *it; ++it)
        entries.append((*it)->text(0));
    return entries;
}

// Matches the file list's order for the plain ASCII names used here. Names that differ only in
// case would tie, so the tests avoid them.
void SortNamesForTest(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

// Makes the folder with its parents and adds the files, so a second call can add to a folder
// already shown. Stops with false at the first failure.
bool MakeFiles(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        // These names get a real 30 x 20 JPEG; the rest, text files included, get a scrap of HTML.
        // A test may therefore count on a .jpe file being a readable picture.
        const bool picture = name.endsWith(u".jpg", Qt::CaseInsensitive) ||
                             name.endsWith(u".jpeg", Qt::CaseInsensitive) ||
                             name.endsWith(u".jpe", Qt::CaseInsensitive);
        const bool written = picture ? WriteJpeg(folder + u'/' + name, 30, 20)
                                     : WriteFile(folder + u'/' + name, "<html></html>\n");
        if (!written)
            return false;
    }
    return true;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void listCoupling();
    void unreadyDrive();
    void listModes();
    void albumSwitchesToHtmlMode();
    void albumWithHtmlModeOn();
    void albumWithoutPictures();
    void albumFailure();
    void preview_data();
    void preview();
    void arrowKeysPreviewInTurn();
    void clickByKind();
    void leavingTheListClearsPreview();
    void fileGoneAfterListing();
    void notAPicture();
    void deletePicture_data();
    void deletePicture();
    void readOnlyPictureStays();
    void doubleClickAndTitleOpen();
    void folderVanishedWhileShown();
    void subfolderVanishedBeforeOpening();
    void optionsTalliesTheListedFolder();

private:
    Form1 *open(const QString &folder);
    void clickFile(const QString &name);
    void doubleClickFile(const QString &name);
    // Relative to the current test's folder, so usable only between init() and cleanup().
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The fake drives behind the form; init() makes a new set, so no test sees another's changes.
    std::shared_ptr<FakeVolumes> m_volumes;
    std::unique_ptr<Form1> m_form;
    // Text and style of each message in order. Tests check the count as well, so a message shown
    // twice fails.
    QList<RecordedMessage> m_messages;
    // Emptied before each test, so its record holds that test's requests alone.
    RecordingOpener m_opener;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_opener.install());
}

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_volumes = std::make_shared<FakeVolumes>();
    // The order matters to the key tests: from the root, Down reaches the stick and End reaches
    // the unready drive.
    m_volumes->list = {
        {u"/"_qs, {}}, {path(u"stick"_qs), u"STICK"_qs}, {path(u"cdrom"_qs), u"CD"_qs}};
    m_volumes->unready = {path(u"cdrom"_qs)};
    QVERIFY(QDir().mkpath(path(u"stick"_qs)));
    // The folder exists, so a refusal comes from the unready mark and not from a missing path.
    QVERIFY(QDir().mkpath(path(u"cdrom"_qs)));
    m_messages.clear();
    // The hook captures this object, so cleanup() takes it away again.
    SetMessageHook([this](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
    });
    m_opener.clear();
}

void TestMainWindow::cleanup()
{
    // The form goes before the hook and the folder it is showing.
    m_form.reset();
    SetMessageHook({});
    m_dir.reset();
}

// Shows a new form and waits until it is active; a timeout only warns. m_form owns the form, so
// the pointer holds until cleanup() or the next call.
Form1 *TestMainWindow::open(const QString &folder)
{
    m_form = std::make_unique<Form1>(folder, m_volumes);
    m_form->show();
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("main window did not become active");
    return m_form.get();
}

// Chooses a listed file the way a user does. A failed check marks the test as failed but returns
// from this helper alone, so the calling test runs on.
void TestMainWindow::clickFile(const QString &name)
{
    QListView *view = Controls(m_form.get()).File1->view();
    const int row = int(Names(Controls(m_form.get()).File1).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view around it.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Sends a plain click before the double click, as a real mouse does, so the file is already chosen
// when the second one arrives.
void TestMainWindow::doubleClickFile(const QString &name)
{
    QListView *view = Controls(m_form.get()).File1->view();
    const int row = int(Names(Controls(m_form.get()).File1).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void TestMainWindow::windowLayout()
{
    Form1 *form = open(m_dir->path());
    QCOMPARE(form->windowTitle(), u"ImageViewer Vornel"_qs);
    QCOMPARE(form->size(), QSize(250, 268));
    // Equal limits make the window's size fixed.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(Controls(form).File1->geometry(), QRect(0, 144, 121, 118));
    QCOMPARE(Controls(form).Image1->geometry(), QRect(128, 32, 121, 105));
    QCOMPARE(Controls(form).cmd_quit->text(), u"Exit"_qs);
    QCOMPARE(Controls(form).cmd_quit->geometry(), QRect(128, 208, 121, 25));
    QCOMPARE(Controls(form).Command7->toolTip(), u"選択されたJPG形式のファイルを削除します。"_qs);
    QCOMPARE(Controls(form).lbl_タイトル->text(), AppInfo::Title());
    QCOMPARE(Controls(form).lbl_タイトル->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Controls(form).Label2->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    QVERIFY(Controls(form).Label2->text().startsWith(u"(C) "));
    // Skips the four characters of the "(C) " prefix; what remains has to be the end of the full
    // rights line.
    QVERIFY(AppInfo::RightsLine().endsWith(Controls(form).Label2->text().mid(4)));
    QVERIFY(Controls(form).Label2->toolTip().contains(AppInfo::RightsLine()));
    // These three exist but stay hidden, even though the form itself is shown.
    QVERIFY(!Controls(form).Text3->isVisible() && !Controls(form).Text4->isVisible() &&
            !Controls(form).Image2->isVisible());
    // Differs from the pattern the list uses at the start. listModes() shows that switching modes
    // brings the two together.
    QCOMPARE(Controls(form).Text4->text(), u"*.jpg;"_qs);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_qs);
}

// Follows one folder through all three lists: into a subfolder, over to another drive and back.
void TestMainWindow::listCoupling()
{
    const QString photos = path(u"photos"_qs);
    QVERIFY(MakeFiles(photos, {u"a.jpg"_qs}));
    QVERIFY(MakeFiles(photos + u"/sub"_qs, {u"b.jpg"_qs}));
    QVERIFY(MakeFiles(photos + u"/.hidden"_qs, {u"h.jpg"_qs}));
    QVERIFY(MakeFiles(path(u"stick"_qs), {u"s.jpg"_qs}));
    Form1 *form = open(photos);

    QCOMPARE(Controls(form).Drive1->drive(), u"/"_qs);
    QCOMPARE(Controls(form).Dir1->path(), photos);
    QCOMPARE(Controls(form).File1->path(), photos);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_qs});
    const QStringList entries = FolderEntries(Controls(form).Dir1);
    QCOMPARE(entries.first(), u"/"_qs);
    // The entries between are the folders of the temporary path, which vary by machine, so only
    // the ends are compared. The hidden folder must not appear after sub.
    QCOMPARE(entries.mid(entries.size() - 2), (QStringList{u"photos"_qs, u"sub"_qs}));

    // Enter on the subfolder below the current folder opens it; the file list follows.
    Controls(form).Dir1->setFocus();
    // The open folder is the current entry, so a single Down lands on its subfolder.
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QCOMPARE(Controls(form).Dir1->path(), photos + u"/sub"_qs);
    QCOMPARE(Controls(form).File1->path(), photos + u"/sub"_qs);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"b.jpg"_qs});

    // Another drive starts at its root; coming back finds the folder left there.
    Controls(form).Drive1->setFocus();
    // Down on the closed drive list switches at once, without opening the popup.
    QTest::keyClick(Controls(form).Drive1, Qt::Key_Down);
    QCOMPARE(Controls(form).Drive1->drive(), path(u"stick"_qs));
    QCOMPARE(Controls(form).Dir1->path(), path(u"stick"_qs));
    QCOMPARE(Names(Controls(form).File1), QStringList{u"s.jpg"_qs});
    QTest::keyClick(Controls(form).Drive1, Qt::Key_Up);
    // The folder left on the root volume was the subfolder, so the return leads there and not to
    // photos or to the root itself.
    QCOMPARE(Controls(form).Dir1->path(), photos + u"/sub"_qs);
    QCOMPARE(Controls(form).File1->path(), photos + u"/sub"_qs);
    QVERIFY(m_messages.isEmpty());
}

// Choosing a drive that is not ready must give one message and leave all three lists where they
// were.
void TestMainWindow::unreadyDrive()
{
    const QString photos = path(u"photos"_qs);
    QVERIFY(MakeFiles(photos, {u"a.jpg"_qs}));
    Form1 *form = open(photos);

    Controls(form).Drive1->setFocus();
    // End jumps to the last volume, the one marked unready.
    QTest::keyClick(Controls(form).Drive1, Qt::Key_End);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_qs);
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(Controls(form).Drive1->drive(), u"/"_qs);
    // drive() is the drive in use and currentData() the entry displayed. Both are checked, so the
    // list cannot go on showing the refused drive.
    QCOMPARE(Controls(form).Drive1->currentData().toString(), u"/"_qs);
    QCOMPARE(Controls(form).Dir1->path(), photos);
    QCOMPARE(Controls(form).File1->path(), photos);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_qs});
}

void TestMainWindow::listModes()
{
    const QString folder = path(u"mixed"_qs);
    // Three-letter patterns also take longer extensions that begin with them: *.jpe lists b.JPEG
    // and *.htm lists index.html. The .bak file fits neither, and the dot file stays hidden.
    QVERIFY(MakeFiles(folder, {u"Zeta.jpg"_qs, u"a.jpg"_qs, u"alpha.jpg"_qs, u"b.JPEG"_qs,
                               u"x.jpe"_qs, u"index.html"_qs, u"page.htm"_qs, u"notes.txt"_qs,
                               u"photo.jpg.bak"_qs, u".hidden.jpg"_qs}));
    Form1 *form = open(folder);
    const QStringList jpegMode{u"a.jpg"_qs, u"alpha.jpg"_qs, u"b.JPEG"_qs, u"x.jpe"_qs,
                               u"Zeta.jpg"_qs};
    QCOMPARE(Names(Controls(form).File1), jpegMode);

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.htm"_qs);
    QCOMPARE(Controls(form).Text3->text(), u"*.htm"_qs);
    // In this mode both text boxes carry the pattern; back in picture mode Text3 is empty.
    QCOMPARE(Controls(form).Text4->text(), u"*.htm"_qs);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"index.html"_qs, u"page.htm"_qs}));

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_qs);
    QCOMPARE(Controls(form).Text3->text(), QString());
    QCOMPARE(Controls(form).Text4->text(), u"*.jpg;*.jpe"_qs);
    // Switching there and back must give the same list as before, order included.
    QCOMPARE(Names(Controls(form).File1), jpegMode);
}

// Making an album from the picture list turns the HTML mode on, which lists the new page.
void TestMainWindow::albumSwitchesToHtmlMode()
{
    const QString folder = path(u"trip"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"x.jpe"_qs, u"index.html"_qs}));
    Form1 *form = open(folder);
    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(folder + u"/Album.html"_qs));
    QVERIFY(ReadAll(folder + u"/Album.html"_qs).contains("a.jpg"));
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.htm"_qs);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"Album.html"_qs, u"index.html"_qs}));
    // The picture chosen before is no longer in the list, so its preview has to go.
    QVERIFY(!Controls(form).Image1->hasPicture());
    // A pointer changed during the work must be back to the default when it ends; the tests of the
    // other outcomes ask the same.
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

// Differs from albumSwitchesToHtmlMode() in that the box is already checked, so the album brings
// no change of mode.
void TestMainWindow::albumWithHtmlModeOn()
{
    const QString folder = path(u"trip"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"index.html"_qs}));
    Form1 *form = open(folder);
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"index.html"_qs});

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(folder + u"/Album.html"_qs));
    QVERIFY(Controls(form).Check3->isChecked());
    // Nothing refreshed the list, so the new page is not listed yet.
    QCOMPARE(Names(Controls(form).File1), QStringList{u"index.html"_qs});
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::albumWithoutPictures()
{
    const QString folder = path(u"texts"_qs);
    // The .jpe file is listed but does not count for the album, so the folder has nothing to put
    // on a page.
    QVERIFY(MakeFiles(folder, {u"x.jpe"_qs, u"notes.txt"_qs}));
    Form1 *form = open(folder);
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    // No page, no change of mode and no message: the press has no visible effect.
    QVERIFY(!QFileInfo::exists(folder + u"/Album.html"_qs));
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_qs);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"x.jpe"_qs});
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::albumFailure()
{
    // A folder in the page's place cannot be replaced, not even by root.
    const QString folder = path(u"blocked"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs}));
    QVERIFY(QDir(folder).mkdir(u"Album.html"_qs));
    Form1 *form = open(folder);

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    // One warning that names the folder. Mode, pattern and pointer stay as before the press, and
    // the obstacle is left in place.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(folder)),
             qPrintable(m_messages.first().text));
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_qs);
    QVERIFY(QFileInfo(folder + u"/Album.html"_qs).isDir());
}

// The box measures 121 x 105. A picture that fits keeps its size; a larger one is scaled down to
// the side that binds first, keeping its proportions.
void TestMainWindow::preview_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("stretch");
    QTest::newRow("smaller than the box") << QSize(50, 40) << 1 << QSize(50, 40) << false;
    QTest::newRow("just inside the box") << QSize(120, 104) << 1 << QSize(120, 104) << false;
    // The width binds: 200 * 121 / 400 is 60.5, expected as 60.
    QTest::newRow("twice as wide as high") << QSize(400, 200) << 1 << QSize(121, 60) << true;
    // The height binds: 60 * 105 / 210 is 30.
    QTest::newRow("tall and narrow") << QSize(60, 210) << 1 << QSize(30, 105) << true;
    // 4000 * 121 / 6000 is 80.67, expected as 81, so cutting off the fraction would not do.
    QTest::newRow("6000 x 4000 photo") << QSize(6000, 4000) << 1 << QSize(121, 81) << true;
    // Orientation 6 means a quarter turn, so the stored 600 x 400 counts as 400 x 600 and the
    // width becomes 400 * 105 / 600, which is 70.
    QTest::newRow("photo taken upright") << QSize(600, 400) << 6 << QSize(70, 105) << true;
}

void TestMainWindow::preview()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, shown);
    QFETCH(bool, stretch);
    const QString folder = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(folder));
    // The pixels are stored as given and only the Exif data carries the turn, so the size expected
    // above depends on that data being read.
    QVERIFY(WriteFile(folder + u"/p.jpg"_qs,
                      WithExifOrientation(JpegBytes(HalvesPicture(stored.width(), stored.height())),
                                          quint16(orientation))));
    Form1 *form = open(folder);

    clickFile(u"p.jpg"_qs);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(Controls(form).Image1->hasPicture());
    QCOMPARE(Controls(form).Image1->pos(), QPoint(128, 32));
    QCOMPARE(Controls(form).Image1->size(), shown);
    QCOMPARE(Controls(form).Image1->stretch(), stretch);
    // Decoded no larger than it is shown, and upright.
    const QImage pixels = Controls(form).Image1->pixels();
    // Counted in device pixels: at a ratio of 2, a 121 x 60 preview holds 242 x 120.
    QCOMPARE(pixels.size(), shown * Controls(form).Image1->devicePixelRatioF());
    // A corner pixel shows which way up the picture is. Near() leaves room for the small colour
    // changes that JPEG makes.
    QVERIFY(Near(pixels.pixel(1, 1), Qt::red));
}

// The three pictures need different box sizes, so each key press shows whether the box was worked
// out anew.
void TestMainWindow::arrowKeysPreviewInTurn()
{
    const QString folder = path(u"photos"_qs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/a.jpg"_qs, 50, 40));
    QVERIFY(WriteJpeg(folder + u"/b.jpg"_qs, 30, 20));
    QVERIFY(WriteJpeg(folder + u"/c.jpeg"_qs, 400, 200));
    Form1 *form = open(folder);

    clickFile(u"a.jpg"_qs);
    QCOMPARE(Controls(form).Image1->size(), QSize(50, 40));
    QTest::keyClick(Controls(form).File1->view(), Qt::Key_Down);
    QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_qs);
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));
    QTest::keyClick(Controls(form).File1->view(), Qt::Key_Down);
    QCOMPARE(Controls(form).File1->fileName(), u"c.jpeg"_qs);
    QCOMPARE(Controls(form).Image1->size(), QSize(121, 60));
    QVERIFY(Controls(form).Image1->stretch());
    QTest::keyClick(Controls(form).File1->view(), Qt::Key_Up);
    // Going back from a scaled picture to a small one must undo both the size and the stretching.
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));
    QVERIFY(!Controls(form).Image1->stretch());
}

// What a click previews depends on the file's name, even when the content would be readable.
void TestMainWindow::clickByKind()
{
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"x.jpe"_qs, u"index.html"_qs}));
    Form1 *form = open(folder);

    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());
    // A picture with a name the preview does not show empties the box.
    clickFile(u"x.jpe"_qs);
    QVERIFY(!Controls(form).Image1->hasPicture());

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    clickFile(u"index.html"_qs);
    QVERIFY(!Controls(form).Image1->hasPicture());
    // A page leaves the box with no picture and no notice, unlike a file that has gone.
    QVERIFY(Controls(form).Image1->notice().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::leavingTheListClearsPreview()
{
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs}));
    Form1 *form = open(folder);
    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());
    // Tab takes the focus to another control of the same window, which is what empties the
    // preview.
    QTest::keyClick(Controls(form).File1->view(), Qt::Key_Tab);
    QVERIFY(!Controls(form).File1->view()->hasFocus());
    QVERIFY(!Controls(form).Image1->hasPicture());
}

void TestMainWindow::fileGoneAfterListing()
{
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"b.jpg"_qs}));
    Form1 *form = open(folder);
    clickFile(u"a.jpg"_qs);
    QVERIFY(Controls(form).Image1->hasPicture());
    // The list is not read again, so it still offers the file and the click meets a missing one.
    QVERIFY(QFile::remove(folder + u"/b.jpg"_qs));

    clickFile(u"b.jpg"_qs);
    QVERIFY(!Controls(form).Image1->hasPicture());
    // A missing file is reported inside the box, with no message box.
    QCOMPARE(Controls(form).Image1->notice(), u"File Not Find"_qs);
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::notAPicture()
{
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs}));
    QVERIFY(WriteFile(folder + u"/bad.jpg"_qs, "this is text, not a picture\n"));
    // The first 40 bytes of a real JPEG: it begins like a picture but has no image to decode, so
    // it takes a different path from plain text.
    QVERIFY(WriteFile(folder + u"/cut.jpg"_qs, JpegBytes(HalvesPicture(40, 20)).left(40)));
    Form1 *form = open(folder);

    for (const QString &name : {u"bad.jpg"_qs, u"cut.jpg"_qs}) {
        // Shows a good picture before each bad one, so that an empty box afterwards is a change
        // and not a leftover.
        clickFile(u"a.jpg"_qs);
        QVERIFY(Controls(form).Image1->hasPicture());
        // Cleared in each round, so the count of 1 belongs to the bad file alone.
        m_messages.clear();
        clickFile(name);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().text, u"画像ファイルでは、ありません。"_qs);
        QCOMPARE(m_messages.first().style, MessageStyle::Plain);
        QVERIFY2(!Controls(form).Image1->hasPicture(), qPrintable(name));
    }
}

// The button removes .jpg and .jpeg files. For the other kinds, or with nothing chosen, the files
// stay and the list is still read again.
void TestMainWindow::deletePicture_data()
{
    QTest::addColumn<bool>("htmlMode");
    QTest::addColumn<QString>("selected"); // empty: nothing selected
    QTest::addColumn<bool>("deleted");
    QTest::newRow("a.jpg") << false << u"a.jpg"_qs << true;
    QTest::newRow("b.jpeg") << false << u"b.jpeg"_qs << true;
    QTest::newRow("x.jpe") << false << u"x.jpe"_qs << false;
    QTest::newRow("Album.html") << true << u"Album.html"_qs << false;
    QTest::newRow("nothing selected") << false << QString() << false;
}

void TestMainWindow::deletePicture()
{
    QFETCH(bool, htmlMode);
    QFETCH(QString, selected);
    QFETCH(bool, deleted);
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"b.jpeg"_qs, u"x.jpe"_qs, u"Album.html"_qs}));
    Form1 *form = open(folder);
    if (htmlMode)
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    // Taken after the mode switch, so it holds the names this row's mode lists.
    const QStringList before = Names(Controls(form).File1);
    if (!selected.isEmpty())
        clickFile(selected);
    // A file that appears meanwhile shows that the list was read again.
    QVERIFY(MakeFiles(folder, {u"new.jpg"_qs, u"new.htm"_qs}));

    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QStringList expected = before;
    // Two files were added, but only the one that fits the current pattern can appear.
    expected.append(htmlMode ? u"new.htm"_qs : u"new.jpg"_qs);
    if (deleted)
        expected.removeOne(selected);
    SortNamesForTest(expected);
    QCOMPARE(Names(Controls(form).File1), expected);
    // Looks at the disk and not just the list: the chosen file is gone only where the row says so,
    // and its neighbours remain.
    for (const QString &name : before)
        QCOMPARE(QFileInfo::exists(folder + u'/' + name), !(deleted && name == selected));
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::readOnlyPictureStays()
{
    // Permission checks succeed for root whatever the file's mode, so the test would prove nothing
    // there.
    if (RunningAsRoot())
        QSKIP("root may delete any file");
    const QString folder = path(u"photos"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs}));
    // On Unix the right to delete belongs to the folder, which stays writable here. The file
    // survives only if the program itself respects the missing write permission.
    QVERIFY(QFile::setPermissions(folder + u"/a.jpg"_qs, QFile::ReadOwner));
    Form1 *form = open(folder);
    clickFile(u"a.jpg"_qs);
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(folder + u"/a.jpg"_qs));
    // The file stays listed and the preview is emptied, with no message to say why.
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_qs});
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

// A double click hands on a page but not a picture, and the title hands on the download address.
void TestMainWindow::doubleClickAndTitleOpen()
{
    const QString folder = path(u"site"_qs);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_qs, u"index.html"_qs}));
    Form1 *form = open(folder);

    doubleClickFile(u"a.jpg"_qs);
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    doubleClickFile(u"index.html"_qs);
    // The encoded form of the URL, as it is expected in the record.
    const QByteArray page = QUrl::fromLocalFile(folder + u"/index.html"_qs).toEncoded();
    // The request may reach the record after the click has returned, so this polls.
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).contains(page));

    QTest::mouseClick(Controls(form).lbl_タイトル, Qt::LeftButton);
    const QByteArray download = AppInfo::DownloadPage().toUtf8();
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).contains(download));
    // The picture, double-clicked first, was never handed on.
    QCOMPARE(ReadAll(m_opener.recordPath()), page + '\n' + download + '\n');
}

// A folder deleted while it is shown is noticed at the next reading, and the window falls back to
// its parent.
void TestMainWindow::folderVanishedWhileShown()
{
    const QString shown = path(u"a/b"_qs);
    QVERIFY(MakeFiles(shown, {u"x.jpg"_qs}));
    QVERIFY(MakeFiles(path(u"a"_qs), {u"page.htm"_qs}));
    Form1 *form = open(shown);
    QVERIFY(QDir(shown).removeRecursively());

    // Switching the mode makes the list read its folder, which is how the loss comes to light.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(shown)),
             qPrintable(m_messages.first().text));
    // The parent still exists, so the folder list and the file list both move there.
    QCOMPARE(Controls(form).Dir1->path(), path(u"a"_qs));
    QCOMPARE(Controls(form).File1->path(), path(u"a"_qs));
    // The switch that uncovered the loss still takes effect, so the parent is listed in HTML mode.
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"page.htm"_qs});
}

void TestMainWindow::subfolderVanishedBeforeOpening()
{
    const QString shown = path(u"a"_qs);
    QVERIFY(MakeFiles(shown + u"/gone"_qs, {u"x.jpg"_qs}));
    QVERIFY(MakeFiles(shown, {u"y.jpg"_qs}));
    Form1 *form = open(shown);
    QVERIFY(FolderEntries(Controls(form).Dir1).contains(u"gone"_qs));
    // Removed after the tree was filled, so the entry can still be chosen although its folder is
    // gone.
    QVERIFY(QDir(shown + u"/gone"_qs).removeRecursively());

    Controls(form).Dir1->setFocus();
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QCOMPARE(m_messages.size(), 1);
    // The open folder stays where it was, and the tree drops the dead entry.
    QCOMPARE(Controls(form).Dir1->path(), shown);
    QCOMPARE(Controls(form).File1->path(), shown);
    QVERIFY(!FolderEntries(Controls(form).Dir1).contains(u"gone"_qs));
    QCOMPARE(Names(Controls(form).File1), QStringList{u"y.jpg"_qs});
}

void TestMainWindow::optionsTalliesTheListedFolder()
{
    const QString first = path(u"first"_qs);
    const QString second = path(u"first/second"_qs);
    QVERIFY(QDir().mkpath(second));
    QVERIFY(WriteSized(first + u"/a.jpg"_qs, 345));
    QVERIFY(WriteSized(second + u"/b.jpg"_qs, 12));
    Form1 *form = open(first);

    // Searches all top-level windows by object name. Hidden ones are skipped, so a window kept but
    // closed would not count.
    const auto optionsWindows = [] {
        QList<QWidget *> found;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"frmOptions" && window->isVisible())
                found.append(window);
        }
        return found;
    };
    QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    // A second press must not open a second window.
    QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    QCOMPARE(optionsWindows().size(), 1);
    QWidget *options = optionsWindows().first();
    auto *check = options->findChild<QPushButton *>(u"Command1"_qs);
    auto *jpegSum = options->findChild<QLabel *>(u"Label3"_qs);
    QVERIFY(check && jpegSum);

    QTest::mouseClick(check, Qt::LeftButton);
    // Only the listed folder counts: with the subfolder's 12 bytes the sum would be 357.
    QCOMPARE(jpegSum->text(), u"345 bite JPG"_qs);
    // Each press asks the main window again, so a new folder is tallied.
    Controls(form).Dir1->setFocus();
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QCOMPARE(Controls(form).File1->path(), second);
    // The same options window is still open from before, and its sum now covers the subfolder
    // alone.
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(jpegSum->text(), u"12 bite JPG"_qs);
}

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
