// What the start-up leaves for after the first frame: the window icon, the theme's search for
// it, the controls that are never shown, the title's focus and the drive list's popup.
#include "folder/open_folder.h"
#include "folder/testing_hooks.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "main_window/ui/form1.h"
#include "shared/app_info.h"
#include "shared/ui/first_frame.h"
#include "shared/ui/fonts.h"
#include "shared/ui/program_icon.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vornel;

namespace {

const QColor ThemeIconColour(0x12, 0x9a, 0x3c);

// Made before the test's icon theme exists, as the program makes its icon before it draws it.
QIcon &IconMadeBeforeTheTheme()
{
    static QIcon icon;
    return icon;
}

// Notes the order in which widgets paint.
class PaintLog : public QObject
{
public:
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(watched->objectName());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void themeSearchedOnFirstUse();
    void actionAfterFirstFrame();
    void actionDroppedWithUnpaintedWindow();
    void iconAfterFirstFrame_data();
    void iconAfterFirstFrame();
    void hiddenTextsAndTitleFocusAfterFirstFrame();
    void driveEntriesAfterFirstFrame();
    void startAfterFirstFrame();
    void listsAfterFirstFrame();
};

void TestStartup::themeSearchedOnFirstUse()
{
    // The theme was set up after the icon was made: only a search at first use finds it.
    const QImage shown = IconMadeBeforeTheTheme().pixmap(48, 48).toImage();
    QCOMPARE(shown.pixelColor(24, 24), ThemeIconColour);
    QCOMPARE(ProgramIcon().pixmap(48, 48).toImage().pixelColor(24, 24), ThemeIconColour);
    QCOMPARE(ProgramIcon().name(), AppInfo::DesktopFileId());
}

void TestStartup::actionAfterFirstFrame()
{
    QWidget window;
    window.setObjectName(u"window"_s);
    window.resize(200, 100);
    auto *child = new QLabel(u"子"_s, &window);
    child->setObjectName(u"child"_s);
    PaintLog log;
    window.installEventFilter(&log);
    child->installEventFilter(&log);
    int runs = 0;
    QStringList paintedBefore;
    AfterFirstFrame(&window, [&] {
        ++runs;
        paintedBefore = log.painted;
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    // The whole frame, the child included, was painted before the action ran.
    QVERIFY(paintedBefore.contains(u"window"_s));
    QVERIFY(paintedBefore.contains(u"child"_s));

    // Later frames run nothing more.
    window.update();
    child->update();
    QTRY_VERIFY(log.painted.size() > paintedBefore.size());
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestStartup::actionDroppedWithUnpaintedWindow()
{
    int runs = 0;
    {
        QWidget window;
        AfterFirstFrame(&window, [&runs] { ++runs; });
    }
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

void TestStartup::iconAfterFirstFrame_data()
{
    QTest::addColumn<bool>("ownIcon");
    QTest::newRow("the window's own icon") << true;
    QTest::newRow("the application's icon") << false;
}

void TestStartup::iconAfterFirstFrame()
{
    QFETCH(bool, ownIcon);
    QApplication::setWindowIcon(ProgramIcon());
    QWidget window;
    window.resize(200, 100);
    if (ownIcon)
        window.setWindowIcon(ProgramIcon());

    ShowWithIconAfterFirstFrame(window);
    // The window system's window was made without an icon to draw.
    QVERIFY(window.windowHandle());
    QVERIFY(window.windowHandle()->icon().isNull());

    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.windowHandle()->icon().isNull());
    QCOMPARE(window.windowHandle()->icon().cacheKey(), ProgramIcon().cacheKey());
    QCOMPARE(window.testAttribute(Qt::WA_SetWindowIcon), ownIcon);
    QCOMPARE(window.windowIcon().cacheKey(), ProgramIcon().cacheKey());
    QCOMPARE(QApplication::windowIcon().cacheKey(), ProgramIcon().cacheKey());
}

void TestStartup::hiddenTextsAndTitleFocusAfterFirstFrame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Form1 window(folder.path());
    const auto *title = window.findChild<QLabel *>(u"lbl_タイトル"_s, Qt::FindDirectChildrenOnly);
    QVERIFY(title);
    // Neither a text box nor a label that takes the focus before the first frame: both lay
    // their text out in the application's font, which that frame does not use.
    QVERIFY(!window.findChild<QLineEdit *>());
    QCOMPARE(title->focusPolicy(), Qt::NoFocus);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.findChild<QLineEdit *>(u"Text4"_s, Qt::FindDirectChildrenOnly));
    const QFont design = ToolkitFont(u"ＭＳ Ｐゴシック"_s, 9);
    for (const QString &name : {u"Text3"_s, u"Text4"_s}) {
        const auto *text = window.findChild<QLineEdit *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(text);
        QCOMPARE(text->font(), design);
        QVERIFY(!text->isVisible());
    }
    QCOMPARE(window.findChild<QLineEdit *>(u"Text4"_s)->text(), u"*.jpg;"_s);
    QCOMPARE(window.findChild<QLineEdit *>(u"Text3"_s)->text(), QString());
    QCOMPARE(title->focusPolicy(), Qt::StrongFocus);
}

void TestStartup::driveEntriesAfterFirstFrame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Form1 window(folder.path());
    const auto *drives = window.findChild<QComboBox *>(u"Drive1"_s, Qt::FindDirectChildrenOnly);
    QVERIFY(drives);
    // The popup is a tree of widgets of its own, made when first asked for.
    QVERIFY(!drives->findChild<QAbstractItemView *>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Made right after the first frame, with the chosen drive the marked entry, where screen
    // readers look for it.
    QTRY_VERIFY(drives->findChild<QAbstractItemView *>());
    const auto *entries = drives->findChild<QAbstractItemView *>();
    const QModelIndex chosen = entries->model()->index(drives->currentIndex(), 0);
    QCOMPARE(entries->selectionModel()->currentIndex(), chosen);
    QVERIFY(entries->selectionModel()->isSelected(chosen));
}

// The program's window begins its start once its first frame is painted: nothing is read on
// storage before it, and a path the command line names is shown after the start folder, not
// replaced by it.
void TestStartup::startAfterFirstFrame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &name : {u"a.htm"_s, u"b.jpg"_s, u"c.htm"_s})
        QVERIFY(test::WriteFile(folder.filePath(name), "x"));
    Form1 window(folder.path(), SystemVolumes(), WindowStart::AfterFirstFrame);
    window.openPath(folder.filePath(u"c.htm"_s));
    const auto *open = window.findChild<OpenFolder *>();
    QVERIFY(open);
    QVERIFY(OpenFolderTesting::isIdle(*open));
    QCOMPARE(open->folder(), QString());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.findChild<FileList *>(u"File1"_s));
    const auto *files = window.findChild<FileList *>(u"File1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(files->fileName(), u"c.htm"_s, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(OpenFolderTesting::isIdle(*open), 20000);
    // The page stays shown: the list switched to pages, with it selected.
    QCOMPARE(files->fileName(), u"c.htm"_s);
}

// The program's window makes its folder and file lists right after its first frame, which
// shows them as the empty lists look, pixel for pixel; then the lists take their places, shown,
// working and in their turn for Tab.
void TestStartup::listsAfterFirstFrame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(test::WriteFile(folder.filePath(u"a.jpg"_s), "x"));
    Form1 window(folder.path(), SystemVolumes(), WindowStart::AfterFirstFrame);
    QVERIFY(!window.findChild<FolderList *>());
    QVERIFY(!window.findChild<FileList *>());
    // Grabbing paints the window: the first frame.
    const QImage firstFrame = window.grab().toImage();

    // Lists made at once, not filled yet: no answer from storage has come in.
    Form1 made(folder.path(), SystemVolumes(), WindowStart::WhenMade);
    const auto *emptyFolders = made.findChild<FolderList *>(u"Dir1"_s);
    const auto *emptyFiles = made.findChild<FileList *>(u"File1"_s);
    QVERIFY(emptyFolders && emptyFiles);
    QCOMPARE(emptyFolders->topLevelItemCount(), 0);
    QCOMPARE(emptyFiles->view()->model()->rowCount(), 0);
    const QImage withEmpty = made.grab().toImage();
    QCOMPARE(firstFrame.size(), withEmpty.size());
    const qreal ratio = firstFrame.devicePixelRatio();
    const QList<const QWidget *> empties{emptyFolders, emptyFiles};
    for (const QWidget *list : empties) {
        const QRect place = list->geometry();
        const QRect pixels(place.topLeft() * ratio, place.size() * ratio);
        QCOMPARE(firstFrame.copy(pixels), withEmpty.copy(pixels));
    }

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.findChild<FileList *>(u"File1"_s));
    const auto *folders = window.findChild<FolderList *>(u"Dir1"_s);
    const auto *files = window.findChild<FileList *>(u"File1"_s);
    QVERIFY(folders && files);
    const QList<const QWidget *> lists{folders, files};
    for (qsizetype i = 0; i < lists.size(); ++i) {
        QVERIFY(lists[i]->isVisible());
        QCOMPARE(lists[i]->geometry(), empties[i]->geometry());
        // Nothing is left in its place: what is under its middle is the list itself.
        const QWidget *under = window.childAt(lists[i]->geometry().center());
        QVERIFY(under == lists[i] || lists[i]->isAncestorOf(under));
    }
    // They show the start folder and its photo once storage has answered.
    QTRY_COMPARE_WITH_TIMEOUT(files->view()->model()->rowCount(), 1, 20000);
    QCOMPARE(folders->path(), QDir(folder.path()).canonicalPath());
    QVERIFY(folders->topLevelItemCount() > 0);

    // Tab takes the same round through both windows' controls.
    const auto tabRound = [](QWidget &shown) {
        QStringList names;
        shown.activateWindow();
        if (!QTest::qWaitForWindowActive(&shown))
            return names;
        shown.findChild<QWidget *>(u"lbl_タイトル"_s)->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget *focus = QApplication::focusWidget();
            // The file list's view has no name of its own; its list has.
            names.append(focus->objectName().isEmpty() ? focus->parentWidget()->objectName()
                                                       : focus->objectName());
        }
        return names;
    };
    made.show();
    QVERIFY(QTest::qWaitForWindowExposed(&made));
    QTRY_VERIFY(made.findChild<QLineEdit *>(u"Text3"_s));
    const QStringList round = tabRound(window);
    QCOMPARE(round.size(), 10);
    QCOMPARE(round.mid(0, 3), (QStringList{u"Drive1"_s, u"Dir1"_s, u"File1"_s}));
    QCOMPARE(round.mid(7), (QStringList{u"Check3"_s, u"lbl_タイトル"_s, u"Drive1"_s}));
    QCOMPARE(round, tabRound(made));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    IconMadeBeforeTheTheme() = ProgramIcon();

    // An icon theme holding the program's icon, as the package installs it into hicolor.
    QTemporaryDir themes;
    const QString theme = themes.filePath(u"vornel-startup-test"_s);
    QImage solid(48, 48, QImage::Format_ARGB32);
    solid.fill(ThemeIconColour);
    if (!QDir().mkpath(theme + u"/48x48/apps"_s) ||
        !test::WriteFile(theme + u"/index.theme"_s,
                         "[Icon Theme]\nName=vornel-startup-test\nDirectories=48x48/apps\n\n"
                         "[48x48/apps]\nSize=48\nType=Fixed\n") ||
        !solid.save(theme + u"/48x48/apps/"_s + AppInfo::DesktopFileId() + u".png"_s)) {
        qCritical("could not make the icon theme");
        return 1;
    }
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"vornel-startup-test"_s);

    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
