// The keys in both windows: where the focus starts, Enter and Escape, the arrows in the lists,
// and a held key that acts once.

#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "picture_fixtures.h"
#include "shared/app_info.h"
#include "shared/ui/fonts.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// Takes the addresses the windows hand to the desktop's web browser, as they are asked for.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    // In the order asked for, repeats included. Tests compare the whole list, so an address opened
    // twice or too early shows up as a failure.
    QList<QUrl> opened;

public slots:
    // Called by its name, given as a string in initTestCase, so it has to stay a slot taking one
    // QUrl; the compiler won't notice a renaming.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// The windows worked from the keyboard alone: where the focus starts, what Enter and Escape
// do, and the first arrow key in the file list.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mainWindowOpensOnTheDriveList();
    void firstKeyOpensNothing_data();
    void firstKeyOpensNothing();
    void optionsWindowOpensOnTheQuota();
    void enterInTheQuotaChecks_data();
    void enterInTheQuotaChecks();
    void escapeLeavesLikeOk();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void firstArrowChoosesTheMarkedEntry_data();
    void firstArrowChoosesTheMarkedEntry();
    void remainderIsOutputOnly();
    void heldEnterOpensOnce_data();
    void heldEnterOpensOnce();

private:
    Form1 *open(const QString &folder);
    frmOptions *openOptions();
    QPushButton *button(QWidget *window, const QString &caption) const;
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // A new folder for every test function and data row, removed with its files when the pointer
    // is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the window, which gets it in its constructor.
    std::shared_ptr<FakeVolumes> m_volumes;
    // Owns the main window; open() and openOptions() hand out plain pointers that hold only as
    // long as it does.
    std::unique_ptr<Form1> m_form;
    // Texts of the message boxes the windows asked for, caught by the hook instead of being shown.
    QStringList m_messages;
    BrowserRecorder m_browser;
};

void TestKeyboard::initTestCase()
{
    // While a handler is set, QDesktopServices passes the address to it and starts no program. The
    // file scheme is needed for the local page in heldEnterOpensOnce, which is opened by a file
    // address.
    for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s})
        QDesktopServices::setUrlHandler(scheme, &m_browser, "open");
}

void TestKeyboard::cleanupTestCase()
{
    // The handlers point at a member of this object, so they are taken back before it goes.
    for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s})
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestKeyboard::init()
{
    // Runs before each data row too, so no row sees files or settings of the window left by
    // another row.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_volumes = std::make_shared<FakeVolumes>();
    // One volume, the root; firstKeyOpensNothing expects it to be still chosen after the key.
    m_volumes->list = {{u"/"_s, {}}};
    QVERIFY(QDir().mkpath(path(u"写真"_s)));
    // Only this picture is larger than the others; the names give the order a, b, c that the arrow
    // test walks through.
    QVERIFY(WriteJpeg(path(u"写真/a.jpg"_s), 400, 200));
    QVERIFY(WriteJpeg(path(u"写真/b.jpg"_s), 30, 20));
    QVERIFY(WriteJpeg(path(u"写真/c.jpg"_s), 30, 20));
    // Not a picture: the file list passes it by, as the arrow test shows by ending at c.jpg, but
    // its 1000 bytes count in the options window's total.
    QVERIFY(WriteSized(path(u"写真/memo.txt"_s), 1000));
    m_messages.clear();
    m_browser.opened.clear();
    // The hook holds this object's address, so cleanup has to clear it.
    SetMessageHook(
        [this](QWidget *, const QString &text, MessageStyle) { m_messages.append(text); });
}

void TestKeyboard::cleanup()
{
    // The window goes first, while its folder and the message hook are still there. Removing the
    // folder first would pull it from under a live window.
    m_form.reset();
    SetMessageHook({});
    m_dir.reset();
}

// Shows a new main window on the folder and returns once it is active, has done its work after the
// first frame and lists the folder. A wait that runs out only warns, because QVERIFY returns
// without a value and can't be used in a function that returns one; the caller's own checks then
// fail.
Form1 *TestKeyboard::open(const QString &folder)
{
    m_form = std::make_unique<Form1>(folder, m_volumes);
    m_form->show();
    m_form->activateWindow();
    // The focus widget belongs to the active window, so focus checks made before this mean
    // nothing.
    if (!QTest::qWaitFor([this] { return m_form->isActiveWindow(); }))
        qWarning("main window did not become active");
    if (!WaitForWorkAfterFirstFrame(m_form.get()))
        qWarning("main window did not finish what comes after its first frame");
    if (!WaitForFolder(m_form.get()))
        qWarning("main window did not show its folder");
    return m_form.get();
}

// Goes through the button as a user would, so the main window must be open. Returns null when no
// options window appeared; callers check it before use.
frmOptions *TestKeyboard::openOptions()
{
    QTest::mouseClick(button(m_form.get(), u"Options"_s), Qt::LeftButton);
    // The options window is a child of the main window and is found by its type.
    auto *options = m_form->findChild<frmOptions *>();
    if (options && !QTest::qWaitFor([options] { return options->isActiveWindow(); }))
        qWarning("options window did not become active");
    return options;
}

// Finds a button by its exact caption, or returns null.
QPushButton *TestKeyboard::button(QWidget *window, const QString &caption) const
{
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        // The search also reaches into child windows. Comparing window() keeps a button of the
        // open options window from being taken for one of the main window.
        if (candidate->text() == caption && candidate->window() == window)
            return candidate;
    }
    return nullptr;
}

void TestKeyboard::mainWindowOpensOnTheDriveList()
{
    Form1 *form = open(path(u"写真"_s));
    auto *drives = form->findChild<DriveList *>(u"Drive1"_s);
    auto *title = form->findChild<QLabel *>(u"lbl_タイトル"_s);
    QVERIFY(drives && title);
    // No key or click came before this: it is the focus the window chose itself.
    QCOMPARE(QApplication::focusWidget(), drives);
    // The title is still one stop back, and opens the download page from there.
    QTest::keyClick(drives, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), title);
    QTest::keyClick(title, Qt::Key_Return);
    // The list holds exactly one address, so opening the window and moving the focus asked for
    // none.
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(AppInfo::DownloadPage())});
    QTest::keyClick(title, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), drives);
}

void TestKeyboard::firstKeyOpensNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // The keypad's key has its own code and modifier; a handler that knows only Key_Return would
    // miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void TestKeyboard::firstKeyOpensNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Form1 *form = open(path(u"写真"_s));
    auto *drives = form->findChild<DriveList *>(u"Drive1"_s);
    auto *fileList = form->findChild<FileList *>(u"File1"_s);
    QVERIFY(drives && fileList);
    // The key goes to whatever has the focus, not to a control picked by the test, as it would for
    // a user.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(key), modifiers);
    // Space opens the drive list's entries; nothing is chosen until the user picks one.
    drives->hidePopup();
    QCOMPARE(m_browser.opened, QList<QUrl>());
    // The drive and the folder are as they were at the start, so the key changed no choice either.
    QCOMPARE(drives->drive(), u"/"_s);
    QCOMPARE(fileList->path(), path(u"写真"_s));
    QVERIFY(m_messages.isEmpty());
}

void TestKeyboard::optionsWindowOpensOnTheQuota()
{
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    auto *quota = options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quota);
    QCOMPARE(QApplication::focusWidget(), quota);
    // Typing goes straight into the quota.
    quota->selectAll();
    // Typed into the focus widget rather than into the quota by name, so the text arrives only if
    // the focus is right.
    QTest::keyClicks(QApplication::focusWidget(), u"123"_s);
    QCOMPARE(quota->text(), u"123"_s);
}

void TestKeyboard::enterInTheQuotaChecks_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestKeyboard::enterInTheQuotaChecks()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    auto *quota = options->findChild<QLineEdit *>(u"Text7"_s);
    auto *total = options->findChild<QLabel *>(u"Label6"_s);
    auto *remaining = options->findChild<QLineEdit *>(u"Text6"_s);
    QVERIFY(quota && total && remaining);
    quota->selectAll();
    QTest::keyClicks(quota, u"100000"_s);
    QTest::keyClick(quota, Qt::Key(key), modifiers);
    // The figures are read only after the check has finished; before that the labels need not hold
    // them.
    QVERIFY(WaitForCheck(options));
    // The sizes of the pictures come from the disk, as they depend on the JPEG encoder; only the
    // text file has a fixed size.
    const qint64 used = QFileInfo(path(u"写真/a.jpg"_s)).size() +
                        QFileInfo(path(u"写真/b.jpg"_s)).size() +
                        QFileInfo(path(u"写真/c.jpg"_s)).size() + 1000;
    QCOMPARE(total->text(), QString::number(used) + u" bite"_s);
    // What is left is the quota less the files: with 4000 bytes used it would read "96000 bite".
    QCOMPARE(remaining->text(), QString::number(100000 - used) + u" bite"_s);
    // The quota keeps the focus for the next figure.
    QCOMPARE(QApplication::focusWidget(), quota);
    QVERIFY(m_messages.isEmpty());
}

void TestKeyboard::escapeLeavesLikeOk()
{
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    // Turns null when the window is destroyed, so the test tells a deleted window from one merely
    // hidden.
    const QPointer<frmOptions> guard(options);
    auto *quota = options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quota);
    quota->setText(u"42"_s);
    QTest::keyClick(quota, Qt::Key_Escape);
    // Retried while events are processed, since the window may be deleted only after the key has
    // been handled.
    QTRY_VERIFY(guard.isNull());
    // Opened afresh: the quota typed is gone, as after "OK".
    options = openOptions();
    QVERIFY(options);
    // The starting figure, not the 42 typed before Escape.
    QCOMPARE(options->findChild<QLineEdit *>(u"Text7"_s)->text(), u"5000000"_s);
    // Escape from a button leaves too.
    QPushButton *check = button(options, u"Check"_s);
    QVERIFY(check);
    check->setFocus(Qt::TabFocusReason);
    const QPointer<frmOptions> second(options);
    QTest::keyClick(check, Qt::Key_Escape);
    QTRY_VERIFY(second.isNull());
    QVERIFY(m_form->isVisible()); // the main window stays
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<bool>("inOptions");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The flag says which window holds the button. Six buttons with two keys each give twelve
    // rows.
    const QList<std::pair<bool, QString>> buttons{
        {false, u"Album"_s}, {false, u"JpgDel"_s}, {false, u"Options"_s},
        {false, u"Exit"_s},  {true, u"Check"_s},   {true, u"OK"_s},
    };
    for (const auto &[inOptions, caption] : buttons) {
        QTest::addRow("%s, Return", qPrintable(caption))
            << inOptions << caption << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::addRow("%s, keypad Enter", qPrintable(caption))
            << inOptions << caption << int(Qt::Key_Enter)
            << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(bool, inOptions);
    QFETCH(QString, caption);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    open(path(u"写真"_s));
    QWidget *window = m_form.get();
    // The options window has to be open before its buttons can be looked up.
    if (inOptions) {
        window = openOptions();
        QVERIFY(window);
    }
    QPushButton *pressed = button(window, caption);
    QVERIFY(pressed);
    // Counts from before the key, so a button that answers both the press and the release would
    // show 2.
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    pressed->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pressed);
    QTest::keyClick(pressed, Qt::Key(key), modifiers);
    // Only the click is checked. What the button then does, a message included, is left to other
    // tests; the hook keeps a message box from blocking the run.
    QCOMPARE(clicks.count(), 1);
}

void TestKeyboard::firstArrowChoosesTheMarkedEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("chosen");
    // The first Down chooses the entry already marked, a.jpg, instead of moving on to b.jpg. The
    // fourth has nowhere to go and stays on c.jpg.
    QTest::newRow("Down") << int(Qt::Key_Down)
                          << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"c.jpg"_s};
    // Up chooses the marked first entry as well and then stays there.
    QTest::newRow("Up") << int(Qt::Key_Up)
                        << QStringList{u"a.jpg"_s, u"a.jpg"_s, u"a.jpg"_s, u"a.jpg"_s};
}

void TestKeyboard::firstArrowChoosesTheMarkedEntry()
{
    QFETCH(int, key);
    QFETCH(QStringList, chosen);
    Form1 *form = open(path(u"写真"_s));
    auto *folders = form->findChild<QWidget *>(u"Dir1"_s);
    auto *fileList = form->findChild<FileList *>(u"File1"_s);
    auto *preview = form->findChild<ImageBox *>(u"Image1"_s);
    QVERIFY(folders && fileList && preview);
    // Starts one stop earlier and comes in with Tab, because a click in the list would already
    // choose an entry.
    folders->setFocus(Qt::TabFocusReason);
    QTest::keyClick(folders, Qt::Key_Tab);
    QListView *files = fileList->view();
    // The focus sits on the view inside the file list, so the keys are sent there.
    QCOMPARE(QApplication::focusWidget(), files);
    // Arriving with Tab marks an entry but chooses none: the name is still empty.
    QCOMPARE(fileList->fileName(), QString());
    for (const QString &name : std::as_const(chosen)) {
        QTest::keyClick(files, Qt::Key(key));
        QCOMPARE(fileList->fileName(), name);
        // The preview is filled after the choice, so the picture's header is waited for first.
        QVERIFY(WaitForPictureHeader(form));
        QVERIFY(preview->hasPicture()); // each choice is previewed
    }
    QVERIFY(m_messages.isEmpty());
}

void TestKeyboard::heldEnterOpensOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("marked"); // the repeats marked as such, or a release and a press each
    QTest::newRow("a page in the file list, Return") << u"File1"_s << int(Qt::Key_Return) << true;
    QTest::newRow("a page in the file list, keypad Enter")
        << u"File1"_s << int(Qt::Key_Enter) << true;
    QTest::newRow("a page in the file list, repeats read as releases and presses")
        << u"File1"_s << int(Qt::Key_Return) << false;
    QTest::newRow("the title, Return") << u"lbl_タイトル"_s << int(Qt::Key_Return) << true;
    QTest::newRow("the title, Space") << u"lbl_タイトル"_s << int(Qt::Key_Space) << true;
    QTest::newRow("the title, repeats read as releases and presses")
        << u"lbl_タイトル"_s << int(Qt::Key_Return) << false;
}

// A key held down comes as one press and then the presses the window system repeats until it
// is let go, marked as repeats or, when Qt reads X's pairs apart, as a release and a press of
// one moment: what it opens is opened once. The next press opens it again.
void TestKeyboard::heldEnterOpensOnce()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(bool, marked);
    // Written before the window opens, and only here, as the shared folder has no page.
    QVERIFY(WriteFile(path(u"写真/index.html"_s), "<html></html>"));
    Form1 *form = open(path(u"写真"_s));
    QUrl expected = QUrl(AppInfo::DownloadPage());
    if (control == u"File1") {
        auto *list = form->findChild<FileList *>(u"File1"_s);
        QVERIFY(list);
        // "HTML" lists the pages.
        form->findChild<QWidget *>(u"Check3"_s)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space on the check box makes the list read the folder again; the count is right only
        // once that is done.
        QVERIFY(WaitForFolder(form));
        QCOMPARE(list->listCount(), 1);
        list->setFocus();
        // Chosen from code, so the first key the list receives is the Enter under test.
        list->setListIndex(0);
        QCOMPARE(list->fileName(), u"index.html"_s);
        expected = QUrl::fromLocalFile(path(u"写真/index.html"_s));
    } else {
        form->findChild<QWidget *>(control)->setFocus();
    }
    // Taken after the focus has moved, as a control may pass its focus to a widget inside it.
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    // Builds the events by hand, since QTest::keyClick sends a press with its release and can't
    // mark a repeat.
    const auto send = [&](QEvent::Type type, quint64 time, bool repeat) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::KeyPress, 1000, false);
    // Seven repeats, at 1500, 1533 and so on up to 1698 ms.
    for (quint64 time = 1500; time < 1700; time += 33) {
        // The release carries the same time as the press after it. With no repeat mark, that gap
        // of 0 ms is what tells a held key from two strokes.
        if (!marked)
            send(QEvent::KeyRelease, time, false);
        send(QEvent::KeyPress, time, marked);
    }
    send(QEvent::KeyRelease, 1800, false);
    // Eight presses so far, one opening.
    QCOMPARE(m_browser.opened, QList<QUrl>{expected});
    // Comes 600 ms after the last release, so it is a stroke of its own and opens the address a
    // second time.
    send(QEvent::KeyPress, 2400, false);
    send(QEvent::KeyRelease, 2500, false);
    QCOMPARE(m_browser.opened, (QList<QUrl>{expected, expected}));
    QCOMPARE(m_messages, QStringList());
}

void TestKeyboard::remainderIsOutputOnly()
{
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    auto *quota = options->findChild<QLineEdit *>(u"Text7"_s);
    auto *remaining = options->findChild<QLineEdit *>(u"Text6"_s);
    QVERIFY(quota && remaining);
    // Enter starts the check, which puts a figure in the field; without one the editing keys below
    // would prove little.
    QTest::keyClick(quota, Qt::Key_Return);
    QVERIFY(WaitForCheck(options));
    const QString figure = remaining->text();
    QVERIFY(figure.endsWith(u" bite"_s));
    QVERIFY(remaining->isReadOnly());

    // Reached with Tab after OK, like the other controls, and its figure can be selected.
    QPushButton *ok = button(options, u"OK"_s);
    QVERIFY(ok);
    // Tab is pressed from OK to test the order of the stops; setting the focus directly would hide
    // a field left out of it.
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), remaining);
    // Typing and both deleting keys must leave the figure as it was.
    QTest::keyClicks(remaining, u"99"_s);
    QTest::keyClick(remaining, Qt::Key_Backspace);
    QTest::keyClick(remaining, Qt::Key_Delete);
    QCOMPARE(remaining->text(), figure);
    QTest::keyClick(remaining, Qt::Key_A, Qt::ControlModifier);
    // Read-only but not disabled: a disabled field could be neither reached with Tab nor selected
    // from the keyboard.
    QCOMPARE(remaining->selectedText(), figure);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    // Declared after the application and so destroyed before it, as widgets must not outlive the
    // QApplication.
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"
