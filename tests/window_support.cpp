// The window tests' helpers: lists read back, fixture folders and files, the waits and the
// main window fixture.

#include "window_support.h"
#include "folder/testing_hooks.h"
#include "options/ui/testing_hooks.h"

#include "folder/open_folder.h"
#include "options/ui/options_window.h"
#include "picture_fixtures.h"
#include "preview/testing_hooks.h"
#include "preview/ui/photo_preview.h"
#include "shared/ui/testing_hooks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vornel::test {

// Drives the main and options windows as a user would and waits for their background work to end,
// so that tests can check a settled state. A fixture is used in order: setUpWindowTest() prepares
// the folder, the fake drives and the message hook, open() shows the window, the press and click
// methods act on it, and tearDownWindowTest() undoes it all. Those methods work on the window held
// in m_form, so open() must come before them. The waits have time limits, and the bool results
// tell a test whether a step worked.
QStringList Names(const FileList *list)
{
    QStringList names;
    for (int i = 0; i < list->listCount(); ++i)
        names.append(list->list(i));
    return names;
}

// Lists the entries in tree order, a parent before its children, including those under collapsed
// parents.
QStringList FolderEntries(const FolderList *list)
{
    QStringList entries;
    // The iterator takes only a non-const tree; the cast is for reading, and nothing is changed
    // through it.
    for (QTreeWidgetItemIterator it(const_cast<FolderList *>(list)); *it; ++it)
        entries.append((*it)->text(0));
    return entries;
}

// Names that differ only in case, such as "a.jpg" and "A.JPG", compare equal, and std::sort
// promises no order between them.
void SortNamesForTest(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

// Missing parent folders are made too, and an existing folder is no failure. The first file that
// cannot be written ends the work, leaving the earlier ones in place.
bool MakeFiles(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        // JPEG names get a real picture, so that they can be decoded; every other name gets the
        // same short HTML text, whatever its extension.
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

QByteArray Encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Fails when the path already exists, since mkfifo replaces nothing.
bool MakeFifo(const QString &path)
{
    return mkfifo(Encoded(path).constData(), 0600) == 0;
}

// Takes the path as bytes, so that names which do not survive conversion to QString can be asked
// about as well.
QString EntryType(const QByteArray &path)
{
    // lstat looks at the entry itself: a link to a folder gives "link", and so does a link whose
    // target is gone.
    struct stat info;
    if (lstat(path.constData(), &info) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("socket");
    return QStringLiteral("other");
}

QByteArray RedGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                      "\xff\x00\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                      "\x02\x02\x44\x01\x00;",
                      32);
}

// Returns false at once when the window has no OpenFolder; otherwise events are handled until the
// folder is idle or 60 s have passed.
bool WaitForFolder(const QWidget *window)
{
    const OpenFolder *folder = window->findChild<OpenFolder *>();
    return folder &&
           QTest::qWaitFor([folder] { return OpenFolderTesting::isIdle(*folder); }, 60000);
}

bool WaitForCheck(const QWidget *options)
{
    // A null pointer or a window of another class gives null here, and the wait fails at once.
    const auto *window = qobject_cast<const frmOptions *>(options);
    return window && QTest::qWaitFor([window] { return OptionsTesting::isIdle(*window); }, 60000);
}

namespace {

// The row of the file list's entry `name`, or -1 after a warning when the list has none.
int RowOf(const FileList *list, const QString &name)
{
    // The comparison is exact, case included. Callers use the result as a row of the view's model,
    // so the list and the model must keep the same order.
    const int row = int(Names(list).indexOf(name));
    if (row < 0)
        Failed(
            u"the file list has no entry %1; it shows %2"_s.arg(name, Names(list).join(u", "_s)));
    return row;
}

} // namespace

bool MainWindowFixture::waitForFolder()
{
    return WaitForFolder(m_form.get()) ||
           Failed(u"the main window's folder did not end its work"_s);
}

bool MainWindowFixture::installOpener()
{
    return m_opener.install() || Failed(u"the recording opener could not be installed"_s);
}

bool MainWindowFixture::setUpWindowTest()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return Failed(u"no temporary folder: "_s + m_dir->errorString());
    m_volumes = std::make_shared<FakeVolumes>();
    // Three drives: the root without a label, a ready stick and a CD drive that is not ready.
    m_volumes->list = {{QStringLiteral("/"), {}},
                       {path(QStringLiteral("stick")), QStringLiteral("STICK")},
                       {path(QStringLiteral("cdrom")), QStringLiteral("CD")}};
    m_volumes->unready = {path(QStringLiteral("cdrom"))};
    // The CD drive's folder is made as well, so it is the unready list, not a missing folder, that
    // sets it apart.
    if (!QDir().mkpath(path(QStringLiteral("stick"))) ||
        !QDir().mkpath(path(QStringLiteral("cdrom"))))
        return Failed(u"the fake drives' folders could not be made in "_s + m_dir->path());
    m_messages.clear();
    // The hook keeps a pointer to this fixture, so it must be removed before the fixture goes
    // away.
    SetMessageHook([this](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
    });
    m_opener.clear();
    return true;
}
void MainWindowFixture::tearDownWindowTest()
{
    // The window goes first, while the hook and the folder it may still use are in place.
    m_form.reset();
    // Objects given to deleteLater() wait for an event loop; this deletes them now, before the
    // folder is removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageHook({});
    m_dir.reset();
}

Form1 *MainWindowFixture::open(const QString &folder, std::shared_ptr<VolumeSource> volumes)
{
    // Without a volume source of its own, the window gets the fake drives. On a second call the
    // new window is built before the old one is destroyed.
    m_form = std::make_unique<Form1>(folder, volumes ? volumes : m_volumes);
    m_form->show();
    m_form->activateWindow();
    // A failed wait only warns, here and below; the window is returned all the same and the test's
    // own checks decide.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("main window did not become active");
    if (!WaitForWorkAfterFirstFrame(m_form.get()))
        qWarning("main window did not finish what comes after its first frame");
    if (!WaitForFolder(m_form.get()))
        qWarning("main window did not show its folder");
    return m_form.get();
}

bool MainWindowFixture::clickFile(const QString &name)
{
    // Two stages: the press returns once the picture's header is read, then the decode is waited
    // for.
    return pressOnFile(name) && waitForPreview();
}

bool MainWindowFixture::waitForPreview()
{
    const PhotoPreview *preview = m_form->findChild<PhotoPreview *>();
    if (!preview)
        return Failed(u"the main window has no photo preview"_s);
    // Polls on the event loop, which delivers the decode's end; the bound only ends a hang.
    return QTest::qWaitFor([preview] { return PreviewTesting::previewIdle(*preview); }, 120000) ||
           Failed(u"the preview's decode did not end within 120 s"_s);
}

bool WaitForPictureHeader(const QWidget *window)
{
    const auto *preview = window->findChild<PhotoPreview *>();
    if (!preview)
        return false;
    // Each round handles what has come and waits for more, so the wait ends with the answer's
    // delivery, before the decode it starts can end too. No event loop is run: one that "Exit"
    // ended would not run again. The ticks and the deadline only end a hang.
    QTimer tick;
    // Waiting for more events blocks while none come; the tick wakes it every 20 ms so that the
    // deadline is looked at.
    tick.start(20);
    const QDeadlineTimer deadline(120000);
    while (PreviewTesting::previewOpening(*preview) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Asks once more, so an answer delivered in the last round counts even if the deadline has
    // passed.
    return !PreviewTesting::previewOpening(*preview);
}

bool MainWindowFixture::waitForHeader()
{
    return WaitForPictureHeader(m_form.get()) ||
           Failed(u"the selected picture's header was not read within 120 s"_s);
}

bool MainWindowFixture::pressKeyOnFiles(Qt::Key key)
{
    // A key that starts no new picture leaves nothing to wait for, and the result is then true at
    // once.
    QTest::keyClick(Controls(m_form.get()).File1->view(), key);
    return waitForHeader();
}

bool MainWindowFixture::pressOnFile(const QString &name)
{
    QListView *view = Controls(m_form.get()).File1->view();
    const int row = RowOf(Controls(m_form.get()).File1, name);
    if (row < 0)
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    // The click needs a point inside the viewport, and a row scrolled out of view has its
    // rectangle outside it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return waitForHeader();
}

bool MainWindowFixture::doubleClickFile(const QString &name)
{
    if (!clickFile(name))
        return false;
    QListView *view = Controls(m_form.get()).File1->view();
    // The row is looked up again because events were handled during the wait and the list may have
    // changed.
    const int row = RowOf(Controls(m_form.get()).File1, name);
    if (row < 0)
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    // Nothing is waited for after the double click; the caller waits for its effect.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
}

QWidget *MainWindowFixture::optionsWindow() const
{
    // A closed options window may still exist as a hidden widget, so only a visible one counts.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"frmOptions" && window->isVisible())
            return window;
    }
    return nullptr;
}

bool MainWindowFixture::pressOptionsCheck(const QString &quota)
{
    // A window already open is used again; otherwise the button is clicked and must show it before
    // the click returns.
    if (!optionsWindow())
        QTest::mouseClick(Controls(m_form.get()).Command2, Qt::LeftButton);
    QWidget *options = optionsWindow();
    if (!options)
        return Failed(u"no options window is shown"_s);
    auto *text7 = options->findChild<QLineEdit *>(QStringLiteral("Text7"));
    auto *check = options->findChild<QPushButton *>(QStringLiteral("Command1"));
    if (!text7 || !check)
        return Failed(u"the options window has no Text7 or no Command1"_s);
    text7->setText(quota); // typing knows only ASCII keys
    // A line edit may shorten the text it is given, for instance to its maximum length, and the
    // check would then run with another quota.
    if (text7->text() != quota)
        return Failed(u"the quota box holds \"%1\", not \"%2\""_s.arg(text7->text(), quota));
    QTest::mouseClick(check, Qt::LeftButton);
    return WaitForCheck(options) || Failed(u"the capacity check did not end within 60 s"_s);
}

} // namespace vornel::test
