#include "window_support.h"

#include "options/options_window.h"
#include "picture_fixtures.h"
#include "preview/testing_hooks.h"
#include "preview/ui/photo_preview.h"
#include "shared/open_folder.h"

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

namespace vornel::test {

QStringList Names(const FileList *list)
{
    QStringList names;
    for (int i = 0; i < list->listCount(); ++i)
        names.append(list->list(i));
    return names;
}

QStringList FolderEntries(const FolderList *list)
{
    QStringList entries;
    for (QTreeWidgetItemIterator it(const_cast<FolderList *>(list)); *it; ++it)
        entries.append((*it)->text(0));
    return entries;
}

void SortNamesForTest(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

bool MakeFiles(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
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

bool MakeFifo(const QString &path)
{
    return mkfifo(Encoded(path).constData(), 0600) == 0;
}

QString EntryType(const QByteArray &path)
{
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

bool WaitForFolder(const QWidget *window)
{
    const OpenFolder *folder = window->findChild<OpenFolder *>();
    return folder && QTest::qWaitFor([folder] { return folder->isIdle(); }, 60000);
}

bool WaitForCheck(const QWidget *options)
{
    const auto *window = qobject_cast<const frmOptions *>(options);
    return window && QTest::qWaitFor([window] { return window->isIdle(); }, 60000);
}

void MainWindowFixture::waitForFolder()
{
    QVERIFY(WaitForFolder(m_form.get()));
}

void MainWindowFixture::installOpener()
{
    QVERIFY(m_opener.install());
}

void MainWindowFixture::setUpWindowTest()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_volumes = std::make_shared<FakeVolumes>();
    m_volumes->list = {{QStringLiteral("/"), {}},
                       {path(QStringLiteral("stick")), QStringLiteral("STICK")},
                       {path(QStringLiteral("cdrom")), QStringLiteral("CD")}};
    m_volumes->unready = {path(QStringLiteral("cdrom"))};
    QVERIFY(QDir().mkpath(path(QStringLiteral("stick"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("cdrom"))));
    m_messages.clear();
    SetMessageHook([this](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
    });
    m_opener.clear();
}

void MainWindowFixture::tearDownWindowTest()
{
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageHook({});
    m_dir.reset();
}

Form1 *MainWindowFixture::open(const QString &folder, std::shared_ptr<VolumeSource> volumes)
{
    m_form = std::make_unique<Form1>(folder, volumes ? volumes : m_volumes);
    m_form->show();
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("main window did not become active");
    if (!WaitForWorkAfterFirstFrame(m_form.get()))
        qWarning("main window did not finish what comes after its first frame");
    if (!WaitForFolder(m_form.get()))
        qWarning("main window did not show its folder");
    return m_form.get();
}

void MainWindowFixture::clickFile(const QString &name)
{
    pressOnFile(name);
    waitForPreview();
}

void MainWindowFixture::waitForPreview()
{
    const PhotoPreview *preview = m_form->findChild<PhotoPreview *>();
    QVERIFY(preview);
    // Polls on the event loop, which delivers the decode's end; the bound only ends a hang.
    QTRY_VERIFY_WITH_TIMEOUT(PreviewTesting::previewIdle(*preview), 120000);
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
    tick.start(20);
    const QDeadlineTimer deadline(120000);
    while (PreviewTesting::previewOpening(*preview) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !PreviewTesting::previewOpening(*preview);
}

void MainWindowFixture::waitForHeader()
{
    QVERIFY(WaitForPictureHeader(m_form.get()));
}

void MainWindowFixture::pressKeyOnFiles(Qt::Key key)
{
    QTest::keyClick(Controls(m_form.get()).File1->view(), key);
    waitForHeader();
}

void MainWindowFixture::pressOnFile(const QString &name)
{
    QListView *view = Controls(m_form.get()).File1->view();
    const int row = int(Names(Controls(m_form.get()).File1).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    waitForHeader();
}

void MainWindowFixture::doubleClickFile(const QString &name)
{
    clickFile(name);
    QListView *view = Controls(m_form.get()).File1->view();
    const QModelIndex index =
        view->model()->index(int(Names(Controls(m_form.get()).File1).indexOf(name)), 0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

QWidget *MainWindowFixture::optionsWindow() const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"frmOptions" && window->isVisible())
            return window;
    }
    return nullptr;
}

void MainWindowFixture::pressOptionsCheck(const QString &quota)
{
    if (!optionsWindow())
        QTest::mouseClick(Controls(m_form.get()).Command2, Qt::LeftButton);
    QWidget *options = optionsWindow();
    QVERIFY(options);
    auto *text7 = options->findChild<QLineEdit *>(QStringLiteral("Text7"));
    auto *check = options->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(text7 && check);
    text7->setText(quota); // typing knows only ASCII keys
    QCOMPARE(text7->text(), quota);
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(WaitForCheck(options));
}

} // namespace vornel::test
