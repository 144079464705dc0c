// Tests of the Options window: the about panel, the check of the main window's folder, its
// failures, storage that does not answer, and opening and closing it.

#include "main_window/ui/form1.h"
#include "options/capacity_tally.h"
#include "options/ui/options_window.h"
#include "shared/app_info.h"
#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/ui/message_box.h"
#include "shared/ui/program_icon.h"
#include "shared/ui/testing_hooks.h"
#include "stuck_storage.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

using FileSizes = QList<QPair<QString, qint64>>;

// Creates the folder with any missing parents and then writes the files in list order, stopping at
// the first failure with the earlier files left on disk. A folder that already exists is accepted,
// so tests may pass the temporary directory itself; an empty list just leaves the folder. The
// names are appended to the path as they stand.
bool MakeFolder(const QString &path, const FileSizes &files)
{
    if (!QDir().mkpath(path))
        return false;
    for (const auto &[name, size] : files) {
        if (!WriteSized(path + u'/' + name, size))
            return false;
    }
    return true;
}

// The sizes add up to 645, and the .jpg and .jpeg files share one JPG sum of 500. Many expected
// texts are worked out from this total, such as 5000000 - 645 = 4999355, so changing a size here
// means recalculating them.
const FileSizes ExampleFolder{
    {u"a.txt"_s, 100}, {u"b.jpg"_s, 200}, {u"c.jpeg"_s, 300}, {u"d.gif"_s, 40}, {u"e.htm"_s, 5}};

// The captions and texts a freshly loaded window shows in its capacity check.
const QList<QPair<QString, QString>> StartTexts{{u"Label2"_s, u"TXT data file size"_s},
                                                {u"Label3"_s, u"JPG data file size"_s},
                                                {u"Label4"_s, u"GIF data file size"_s},
                                                {u"Label5"_s, u"ETC data file size"_s},
                                                {u"Label6"_s, u"Total data file size"_s},
                                                {u"Text7"_s, u"5000000"_s},
                                                {u"Text6"_s, QString()}};

} // namespace

// QTest runs the private slots in declared order, with init() and cleanup() around each test and
// around each row of a _data slot. A test therefore starts with its own plain main widget, its own
// temporary directory and an empty message list. The usual path is to fill m_folder, open(),
// setQuota(), pressCheck(), and then read the captions by control name. A new test has to be
// declared as a private slot to be run at all.
class TestOptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aboutPanel();
    void programIcon();
    void controlsInsideWindow();
    void check_data();
    void check();
    void checkFollowsMainWindowFolder();
    void quotaTexts_data();
    void quotaTexts();
    void folderGone();
    void checkWhileOneRuns();
    void storageThatDoesNotAnswer();
    void reopenShowsStartState_data();
    void reopenShowsStartState();
    void secondShowKeepsOneWindow();
    void mailLinkOpensMailMessage();
    void exitEndsWithWindowOpen();
    void optionsTalliesTheListedFolder();

private:
    frmOptions *open();
    frmOptions *window() const;
    QString textOf(const QString &control) const;
    [[nodiscard]] bool setQuota(const QString &quota);
    [[nodiscard]] bool pressCheck();
    static void flushDeletes();

    std::unique_ptr<QWidget> m_main;
    // A QPointer turns null by itself once the window is destroyed, so no dangling pointer is
    // handed to the next ShowOptionsWindow call.
    QPointer<frmOptions> m_options;       // as the main window holds it
    std::unique_ptr<QTemporaryDir> m_dir; // fresh for every test
    // Read through the function that open() hands over, so assigning a new path also redirects a
    // window that is already open.
    QString m_folder;
    QList<RecordedMessage> m_messages;
};

// The function passed on reads m_folder when it is called, not when the window opens. The result
// comes from window() and not from m_options, so a second options window under the same parent
// would show up as null here.
frmOptions *TestOptionsWindow::open()
{
    ShowOptionsWindow(m_options, m_main.get(), [this] { return m_folder; });
    return window();
}

// Looks among the direct children of m_main and gives null for none as well as for more than one.
// The helpers below dereference the result unchecked, so a test has to verify open() before using
// them.
frmOptions *TestOptionsWindow::window() const
{
    const auto found = m_main->findChildren<frmOptions *>(QString(), Qt::FindDirectChildrenOnly);
    return found.size() == 1 ? found.front() : nullptr;
}

// A label is tried first, then an edit box. An unknown name yields a text naming the control
// instead of a null access, so the failing QCOMPARE prints which one was not found.
QString TestOptionsWindow::textOf(const QString &control) const
{
    if (const auto *label = window()->findChild<QLabel *>(control))
        return label->text();
    if (const auto *box = window()->findChild<QLineEdit *>(control))
        return box->text();
    return u"<no control %1>"_s.arg(control);
}

// Replaces the quota through key events, as a user would: select all, delete, type. An empty quota
// types nothing and leaves the box empty. The text is read back because keys the box did not take
// would otherwise let the test go on with another quota.
bool TestOptionsWindow::setQuota(const QString &quota)
{
    auto *text7 = window()->findChild<QLineEdit *>(u"Text7"_s);
    if (!text7)
        return Failed(u"the options window has no Text7"_s);
    QTest::keyClick(text7, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text7, Qt::Key_Backspace);
    QTest::keyClicks(text7, quota);
    return text7->text() == quota ||
           Failed(u"the quota box holds \"%1\", not \"%2\""_s.arg(text7->text(), quota));
}

// Clicks the button and waits until the check has ended. True says that it ended, not that it
// succeeded: folderGone() relies on a failed check returning true here as well.
bool TestOptionsWindow::pressCheck()
{
    auto *check = window()->findChild<QPushButton *>(u"Command1"_s);
    if (!check)
        return Failed(u"the options window has no Command1"_s);
    if (check->text() != u"Check")
        return Failed(u"Command1 says \"%1\", not \"Check\""_s.arg(check->text()));
    QTest::mouseClick(check, Qt::LeftButton);
    return WaitForCheck(window()) || Failed(u"the capacity check did not end within 60 s"_s);
}

// Objects released with deleteLater() are normally destroyed when control returns to the event
// loop. Sending the DeferredDelete events by hand, for all receivers, destroys them now, so a test
// can verify it and nothing is carried over to the next one.
void TestOptionsWindow::flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs before every test and data row; if a check in here fails, QTest skips the test body. The
// folder starts as the temporary directory itself, and some tests then point it at a subfolder.
void TestOptionsWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<QWidget>();
    m_main->show();
    m_folder = m_dir->path();
    m_messages.clear();
    // Messages are collected in the order they arrive, so a test can count them and compare text
    // and style. The hook captures this object and stays set until cleanup().
    SetMessageHook([this](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
    });
}

// Also runs after a failed test. The hook goes first, so nothing is recorded during teardown.
// Deleting m_main destroys an options window that is still its child, and the pending deletions
// are flushed before the temporary directory is removed from disk.
void TestOptionsWindow::cleanup()
{
    SetMessageHook({});
    m_main.reset();
    flushDeletes();
    m_dir.reset();
}

void TestOptionsWindow::aboutPanel()
{
    QVERIFY(open());
    QCOMPARE(window()->windowTitle(), u"Options"_s);
    QVERIFY(!(window()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window()->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(window()->isWindow());
    QVERIFY(window()->isVisible());
    // The window has to be non-modal because the main window stays usable beside it, which
    // checkFollowsMainWindowFolder() builds on.
    QVERIFY(!window()->isModal());

    QCOMPARE(textOf(u"lblTitle"_s), u"ヴォルネル/Vornel"_s);
    QCOMPARE(textOf(u"Label11"_s), u"for Windows95/98 Version 1. 4"_s);
    QCOMPARE(textOf(u"Label7"_s), AppInfo::RightsLine());
    // The trailing space is part of the caption and is compared too.
    QCOMPARE(textOf(u"Label12"_s), u"E-mail : "_s + AppInfo::ContactAddress() + u' ');
    QCOMPARE(textOf(u"lblDisclaimer"_s), Messages::Program::Disclaimer());
    QVERIFY(textOf(u"lblDisclaimer"_s).startsWith(u"警告:"_s));
    QCOMPARE(textOf(u"Label1"_s), u"Web Capacity Size Check"_s);
    QCOMPARE(textOf(u"Label10"_s), u"－)"_s);

    const auto *icon = window()->findChild<QLabel *>(u"picIcon"_s);
    QVERIFY(icon);
    QVERIFY(!icon->pixmap().isNull());
    // Compared in device-independent pixels, since on a scaled display the pixmap holds more
    // physical pixels than the label's size says.
    QCOMPARE(icon->size(), icon->pixmap().deviceIndependentSize().toSize());
    QVERIFY(icon->toolTip().contains(Messages::Program::Title()));
    QVERIFY(icon->toolTip().contains(AppInfo::RightsLine()));
}

void TestOptionsWindow::programIcon()
{
    const QIcon icon = ProgramIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        // QIcon::pixmap() may return a smaller picture than requested, so the exact size is
        // compared as well.
        QCOMPARE(icon.pixmap(side, side).size(), QSize(side, side));
    }
    QVERIFY(open());
    QVERIFY(!window()->windowIcon().isNull());
    // A non-null icon could also be one inherited from the application; equal size lists tie it to
    // the program's icon.
    QCOMPARE(window()->windowIcon().availableSizes(), sizes);
}

void TestOptionsWindow::controlsInsideWindow()
{
    QVERIFY(open());
    const QRect client = window()->rect();
    const auto controls = window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The lower bound keeps the loop below from passing because few or no controls were found.
    QVERIFY(controls.size() >= 19);
    for (const QWidget *control : controls) {
        QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
    }
}

// Each row gives the files, the typed quota and the six texts expected afterwards, in the order in
// which check() reads them.
void TestOptionsWindow::check_data()
{
    QTest::addColumn<FileSizes>("files");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QStringList>("expected"); // Label2..Label6, Text6

    QTest::newRow("example folder")
        << ExampleFolder << u"5000000"_s
        << QStringList{u"100 bite TXT"_s, u"500 bite JPG"_s, u"40 bite GIF"_s,
                       u"5 bite etc"_s,   u"645 bite"_s,     u"4999355 bite"_s};
    // A kind without files shows an empty caption, not "0 bite". The total keeps its unit with
    // nothing in front of it, and the whole quota remains.
    QTest::newRow("empty folder") << FileSizes{} << u"5000000"_s
                                  << QStringList{QString(), QString(),  QString(),
                                                 QString(), u" bite"_s, u"5000000 bite"_s};
    // The remaining space may go below zero: 525 - 645 = -120.
    QTest::newRow("total above quota")
        << ExampleFolder << u"525"_s
        << QStringList{u"100 bite TXT"_s, u"500 bite JPG"_s, u"40 bite GIF"_s,
                       u"5 bite etc"_s,   u"645 bite"_s,     u"-120 bite"_s};
    // The upper-case extension still counts as JPG, and the fraction survives the subtraction:
    // 500.5 - 100 = 400.5.
    QTest::newRow("quota with a fraction")
        << FileSizes{{u"photo.JPG"_s, 100}} << u"500.5"_s
        << QStringList{QString(), u"100 bite JPG"_s, QString(),
                       QString(), u"100 bite"_s,     u"400.5 bite"_s};
}

void TestOptionsWindow::check()
{
    QFETCH(FileSizes, files);
    QFETCH(QString, quota);
    QFETCH(QStringList, expected);

    // The Japanese folder name takes every row through a path outside ASCII.
    m_folder = m_dir->filePath(u"写真"_s);
    QVERIFY(MakeFolder(m_folder, files));
    QVERIFY(open());
    QVERIFY(setQuota(quota));
    QVERIFY(pressCheck());

    const QStringList shown{textOf(u"Label2"_s), textOf(u"Label3"_s), textOf(u"Label4"_s),
                            textOf(u"Label5"_s), textOf(u"Label6"_s), textOf(u"Text6"_s)};
    QCOMPARE(shown, expected);
    QVERIFY(m_messages.isEmpty());
}

void TestOptionsWindow::checkFollowsMainWindowFolder()
{
    const QString first = m_dir->filePath(u"first"_s);
    const QString second = m_dir->filePath(u"second"_s);
    QVERIFY(MakeFolder(first, ExampleFolder));
    QVERIFY(MakeFolder(second, {{u"only.gif"_s, 7}}));

    m_folder = first;
    QVERIFY(open());
    QVERIFY(pressCheck());
    QCOMPARE(textOf(u"Label6"_s), u"645 bite"_s);

    // The main window moves to another folder while the options window stays open.
    m_folder = second;
    QVERIFY(pressCheck());
    // Kinds that the second folder lacks must be emptied, not left with the sums of the first one.
    QCOMPARE(textOf(u"Label2"_s), QString());
    QCOMPARE(textOf(u"Label3"_s), QString());
    QCOMPARE(textOf(u"Label4"_s), u"7 bite GIF"_s);
    QCOMPARE(textOf(u"Label5"_s), QString());
    QCOMPARE(textOf(u"Label6"_s), u"7 bite"_s);
    QCOMPARE(textOf(u"Text6"_s), u"4999993 bite"_s);

    // A file added since the last press is counted at the next one.
    QVERIFY(WriteSized(second + u"/notes.txt"_s, 3));
    QVERIFY(pressCheck());
    QCOMPARE(textOf(u"Label2"_s), u"3 bite TXT"_s);
    QCOMPARE(textOf(u"Label6"_s), u"10 bite"_s);
    QVERIFY(m_messages.isEmpty());
}

// Rows pair a quota with the remaining space after subtracting 645. A null second column marks a
// refused quota, and quotaTexts() tells it apart with isNull(), so an accepted row needs a real
// text there.
void TestOptionsWindow::quotaTexts_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("remaining"); // null: the quota is said not to be a number
    // The example folder holds 645 bytes.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << u"abc"_s << QString();
    QTest::newRow("digits then letters") << u"12abc"_s << QString();
    QTest::newRow("spaces around") << u" 12 "_s << u"-633 bite"_s;
    QTest::newRow("negative") << u"-5"_s << u"-650 bite"_s;
    QTest::newRow("exponent beyond double") << u"1e999"_s << QString();
    QTest::newRow("full-width digits") << u"５０００"_s << u"4355 bite"_s;
    // Has more digits than a double can hold, so the answer is right only with exact arithmetic:
    // the last four digits go from 7890 to 7245.
    QTest::newRow("40 digits") << u"1234567890123456789012345678901234567890"_s
                               << u"1234567890123456789012345678901234567245 bite"_s;
    QTest::newRow("only a sign") << u"-"_s << QString();
    QTest::newRow("two points") << u"1.2.3"_s << QString();
    // The same value gives the same answer, written with an exponent or in full.
    const QString nines = QString(305, u'9') + u"355 bite"_s;
    // The largest double is about 1.8e308. The rows on both sides of it expect 1e308 to be
    // accepted and 2e308 refused, in either spelling.
    QTest::newRow("1e308") << u"1e308"_s << nines;
    QTest::newRow("1 and 308 zeros") << u"1"_s + QString(308, u'0') << nines;
    QTest::newRow("2e308") << u"2e308"_s << QString();
    QTest::newRow("2 and 308 zeros") << u"2"_s + QString(308, u'0') << QString();
    // The remaining space is shown whole, never cut; a quota finer than any double is refused.
    QTest::newRow("1e-1074") << u"1e-1074"_s << u"-644."_s + QString(1074, u'9') + u" bite"_s;
    QTest::newRow("1e-40000") << u"1e-40000"_s << QString();
    QTest::newRow("full-width grouping") << u"５，０００，０００"_s << u"4999355 bite"_s;
    QTest::newRow("full-width minus") << u"－１００"_s << u"-745 bite"_s;
    QTest::newRow("full-width point") << u"１０００．１"_s << u"355.1 bite"_s;
}

void TestOptionsWindow::quotaTexts()
{
    QFETCH(QString, quota);
    QFETCH(QString, remaining);
    QVERIFY(MakeFolder(m_folder, ExampleFolder));
    QVERIFY(open());
    // A first check with the default quota fills Text6. When a refused quota later leaves it
    // empty, that shows the old figure was cleared and not merely missing from the start.
    QVERIFY(pressCheck());
    QCOMPARE(textOf(u"Text6"_s), u"4999355 bite"_s);

    // Typed where the keyboard has the keys, set otherwise.
    const bool typable = std::all_of(quota.cbegin(), quota.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    // An empty quota counts as typable, because all_of is true for an empty range, so setQuota()
    // clears the box for it.
    if (typable) {
        QVERIFY(setQuota(quota));
    } else {
        auto *text7 = window()->findChild<QLineEdit *>(u"Text7"_s);
        QVERIFY(text7);
        text7->setText(quota);
        QCOMPARE(text7->text(), quota);
    }
    QVERIFY(pressCheck());
    // The sums are expected for refused quotas too: a bad quota costs only the remaining space,
    // not the tally.
    QCOMPARE(textOf(u"Label3"_s), u"500 bite JPG"_s);
    QCOMPARE(textOf(u"Label6"_s), u"645 bite"_s);
    if (remaining.isNull()) {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.front().style, MessageStyle::Exclamation);
        QVERIFY2(m_messages.front().text.contains(u"数値"_s), qPrintable(m_messages.front().text));
        QCOMPARE(textOf(u"Text6"_s), QString());
    } else {
        // value(0) yields a default record when the list is empty, where front() would be
        // undefined.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(textOf(u"Text6"_s), remaining);
    }
    QVERIFY(window()->isVisible());
}

// A "Check" pressed while one runs is run after it, on the quota then typed.
void TestOptionsWindow::checkWhileOneRuns()
{
    m_folder = m_dir->filePath(u"site"_s);
    QVERIFY(MakeFolder(m_folder, ExampleFolder));
    QVERIFY(open());
    // Created before the first click so that no signal is missed; two presses have to give two
    // signals.
    QSignalSpy checks(window(), &frmOptions::checked);
    auto *check = window()->findChild<QPushButton *>(u"Command1"_s);
    QVERIFY(check);
    QVERIFY(setQuota(u"1000"_s));
    // Clicked directly, because pressCheck() would wait for the end and the second press would no
    // longer fall into a running check.
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(setQuota(u"2000"_s));
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_COMPARE(checks.size(), 2);
    QVERIFY(WaitForCheck(window()));
    // 2000 - 645 = 1355. A second check that had kept the first quota would show 355.
    QCOMPARE(textOf(u"Text6"_s), u"1355 bite"_s);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
}

// The folder's storage has a worker left stuck: the check is refused at once and ends with the
// check's message, and the figures stay as they were.
void TestOptionsWindow::storageThatDoesNotAnswer()
{
    m_folder = m_dir->filePath(u"site"_s);
    QVERIFY(MakeFolder(m_folder, ExampleFolder));
    const QString place = m_dir->path();
    // A local object, so it stays in place through the check and is destroyed when the test
    // returns, before cleanup() removes the directory.
    StuckStorage stuck(m_main.get(), place);
    QVERIFY(stuck.stuck());

    // Bypasses open() because the folder function here has to return the folder together with the
    // place that is stuck.
    ShowOptionsWindow(m_options, m_main.get(),
                      [this, place] { return CheckedFolder(m_folder, place); });
    QVERIFY(window());
    QVERIFY(pressCheck());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.front().text,
             u"ファイルサイズを集計できませんでした。\n"_s + FolderNotAnswering(m_folder).reason());
    // Still the start caption, so the refused check wrote no figures.
    QCOMPARE(textOf(u"Label6"_s), u"Total data file size"_s);
}

// The folder is not created. TallyFolder() is called directly first to obtain the platform's own
// reason, which the window's message then has to contain, so the test hard-codes no system text.
void TestOptionsWindow::folderGone()
{
    m_folder = m_dir->filePath(u"消えたフォルダー"_s);
    QString reason;
    try {
        TallyFolder(m_folder, u"1"_s);
    } catch (const PlatformError &error) {
        reason = error.reason();
    }
    // Needed because contains() is true for an empty string, which would make the later comparison
    // pass with any message.
    QVERIFY(!reason.isEmpty());

    QVERIFY(open());
    QVERIFY(pressCheck());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.front().style, MessageStyle::Exclamation);
    QVERIFY2(m_messages.front().text.contains(reason), qPrintable(m_messages.front().text));
    QVERIFY(window()->isVisible());
    QCOMPARE(textOf(u"Label6"_s), u"Total data file size"_s);
}

// Both ways of closing must destroy the window, not just hide it, so the same steps run for each.
void TestOptionsWindow::reopenShowsStartState_data()
{
    QTest::addColumn<bool>("byOkButton");
    QTest::newRow("OK button") << true;
    QTest::newRow("close box") << false;
}

void TestOptionsWindow::reopenShowsStartState()
{
    QFETCH(bool, byOkButton);
    QVERIFY(MakeFolder(m_folder, ExampleFolder));
    // Held in a QPointer so that the test can see the window being destroyed after it closes.
    QPointer<frmOptions> first = open();
    QVERIFY(first);
    QVERIFY(setQuota(u"1234"_s));
    QVERIFY(pressCheck());
    // 1234 - 645 = 589, which leaves the window visibly changed before it is closed.
    QCOMPARE(textOf(u"Text6"_s), u"589 bite"_s);

    if (byOkButton) {
        auto *ok = first->findChild<QPushButton *>(u"Command2"_s);
        QVERIFY(ok);
        QCOMPARE(ok->text(), u"OK"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        QVERIFY(first->close());
    }
    // The deletion is expected to be pending after the close. Without the flush, the old window
    // could still be there when the next one opens.
    flushDeletes();
    QVERIFY(first.isNull());

    QVERIFY(open());
    for (const auto &[control, text] : StartTexts)
        QCOMPARE(textOf(control), text);
    QCOMPARE(textOf(u"Label11"_s), u"for Windows95/98 Version 1. 4"_s);
}

void TestOptionsWindow::secondShowKeepsOneWindow()
{
    frmOptions *first = open();
    QVERIFY(first);
    // A quota other than the default shows whether the second open() keeps the window's contents
    // or resets them.
    QVERIFY(setQuota(u"777"_s));

    QCOMPARE(open(), first);
    QCOMPARE(textOf(u"Text7"_s), u"777"_s);

    first->showMinimized();
    QVERIFY(first->isMinimized());
    // Opening again must also bring a minimized window back, not just return it.
    QCOMPARE(open(), first);
    QVERIFY(!first->isMinimized());
    QVERIFY(first->isVisible());

    // Counts over the whole application, since window() sees just the direct children of m_main
    // and would miss an options window with another parent.
    int optionsWindows = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        optionsWindows += qobject_cast<const frmOptions *>(widget) ? 1 : 0;
    QCOMPARE(optionsWindows, 1);
}

void TestOptionsWindow::mailLinkOpensMailMessage()
{
    // The offscreen platform has no desktop services, so the opener is started directly.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString record = bin.filePath(u"opened"_s);
    const QString script = bin.filePath(u"xdg-open"_s);
    // The script records its argument count and then each argument on its own line. It writes to a
    // .part file and renames it at the end, so the record appears under its final name complete
    // and the wait below cannot read half of it.
    QVERIFY(WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" +
                                  QFile::encodeName(record) + ".part\" && mv \"" +
                                  QFile::encodeName(record) + ".part\" \"" +
                                  QFile::encodeName(record) + "\"\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    // The temporary directory goes in front, so this script is found before an installed opener.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    // A failing QVERIFY returns from the function early; the guard restores the variable on that
    // path too, so later tests see the old value.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

    QVERIFY(open());
    auto *link = window()->findChild<QLabel *>(u"Label12"_s);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
    // The opener runs as a separate process, so its record is polled for, up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 20000);

    const QString subject = u"「ヴォルネル」バグ報告.意見等"_s;
    const QByteArray expectedUrl = "mailto:" + AppInfo::ContactAddress().toUtf8() +
                                   "?subject=" + subject.toUtf8().toPercentEncoding();
    // The leading 1 proves that the address arrived as a single argument; the subject is
    // percent-encoded UTF-8.
    QCOMPARE(ReadAll(record), "1\n" + expectedUrl + '\n');
    QCOMPARE(QUrl::fromPercentEncoding(expectedUrl), AppInfo::ContactMailTarget());
    QVERIFY(m_messages.isEmpty());
}

void TestOptionsWindow::exitEndsWithWindowOpen()
{
    QPointer<frmOptions> shown;
    bool visibleAtExit = false;
    // The zero timer fires once exec() below has started its loop, so the window is opened and the
    // exit requested from inside it.
    QTimer::singleShot(0, this, [&] {
        shown = open();
        visibleAtExit = shown && shown->isVisible();
        QCoreApplication::exit(3);
    });
    // The unusual code 3 shows that the loop ended through this exit call and not for some other
    // reason.
    QCOMPARE(QCoreApplication::exec(), 3);
    QVERIFY(visibleAtExit);
    // Either outcome is accepted once the loop has ended: the window destroyed, which nulls the
    // pointer, or merely hidden.
    QVERIFY(shown.isNull() || !shown->isVisible());
}

// The second folder lies inside the first, and the sizes differ, so each sum tells which folder
// was tallied. A tally that descended into subfolders would give 345 + 12 = 357 for the first.
void TestOptionsWindow::optionsTalliesTheListedFolder()
{
    const QString first = m_dir->filePath(u"first"_s);
    const QString second = m_dir->filePath(u"first/second"_s);
    QVERIFY(QDir().mkpath(second));
    QVERIFY(WriteSized(first + u"/a.jpg"_s, 345));
    QVERIFY(WriteSized(second + u"/b.jpg"_s, 12));
    // Through the real main window and its "Options" button.
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{u"/"_s, {}}};
    Form1 main(first, volumes);
    main.show();
    main.activateWindow();
    // Just a warning, because a platform may not grant activation and the test can still go on.
    if (!QTest::qWaitForWindowActive(&main))
        qWarning("main window did not become active");
    Form1 *form = &main;
    QVERIFY(WaitForFolder(form));

    // Searches the top-level widgets by object name, since this options window belongs to Form1
    // and not to m_main, where window() looks.
    const auto optionsWindows = [] {
        QList<QWidget *> found;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"frmOptions" && window->isVisible())
                found.append(window);
        }
        return found;
    };
    QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    // The second click must not create a second window.
    QTest::mouseClick(Controls(form).Command2, Qt::LeftButton);
    QCOMPARE(optionsWindows().size(), 1);
    QWidget *options = optionsWindows().first();
    auto *check = options->findChild<QPushButton *>(u"Command1"_s);
    auto *jpegSum = options->findChild<QLabel *>(u"Label3"_s);
    QVERIFY(check && jpegSum);

    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(WaitForCheck(options));
    QCOMPARE(jpegSum->text(), u"345 bite JPG"_s);
    // Each press asks the main window again, so a new folder is tallied.
    Controls(form).Dir1->setFocus();
    // Down moves from the current folder to its only subfolder, and Return opens it.
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(WaitForFolder(form));
    // Confirms that the main window has really moved before the next press, so a wrong sum
    // afterwards points to the options window.
    QCOMPARE(Controls(form).File1->path(), second);
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(WaitForCheck(options));
    QCOMPARE(jpegSum->text(), u"12 bite JPG"_s);
}

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because on Unix Qt takes the locale from the
    // environment at that point.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestOptionsWindow test;
    // The result is the number of failed tests, so zero as the exit code means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_options_window.moc"
