// Moving between drives, folders and files: the window as it opens, the three lists following
// one another and the list modes, beside names no one would choose, folders that go away or
// cannot be read, a folder of 100,000 files and a card unmounted while shown.

#include "hostile_support.h"
#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "shared/app_info.h"
#include "shared/messages.h"
#include "shared/ui/busy_pointer.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"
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
#include <QScrollBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// The system's volumes, and one more folder offered as a drive while something is mounted
// there, as a camera card would be; readiness is the system's own judgement.
class SystemPlusCard final : public VolumeSource
{
public:
    // The card path is compared as plain text with a mount point, so it has to be given exactly as
    // the system spells it: absolute and without a trailing slash.
    explicit SystemPlusCard(QString card) : m_card(std::move(card))
    {
        // Passes the system's signal on as this object's own, so a listener here hears of system
        // changes. The system source is already there, because its member initializer runs before
        // this body. No signal is raised here for the card's own coming and going.
        connect(m_system.get(), &VolumeSource::volumesChanged, this, &VolumeSource::volumesChanged);
    }
    QList<Volume> volumes() const override
    {
        QList<Volume> list = m_system->volumes();
        // QStorageInfo gives the mount point of whatever volume holds the path. That equals the
        // card's folder only while something is mounted right there; after an unmount it is a
        // folder further up, such as "/", and the card drops out. It is asked anew on each call,
        // so nothing here can go stale.
        if (QStorageInfo(m_card).rootPath() == m_card)
            list.append({m_card, u"CARD"_s});
        return list;
    }
    QString mountPointOf(const QString &path) const override
    {
        // The card is a real mount, so the system's answer holds for paths on it as well and needs
        // no special case.
        return m_system->mountPointOf(path);
    }
    void checkReady(const QString &rootPath, QObject *context,
                    std::function<void(Readiness)> answer) override
    {
        m_system->checkReady(rootPath, context, std::move(answer));
    }

private:
    QString m_card;
    std::shared_ptr<VolumeSource> m_system = SystemVolumes();
};

// A folder, or a file, whose name is exactly the given bytes, which need not be valid UTF-8.
bool MakeRawFolder(const QString &parent, const QByteArray &name)
{
    // The name is joined on as bytes and never passes through QString: decoding 0xFF gives U+FFFD,
    // which encodes back as EF BF BD, another name. The result is also false when the folder is
    // already there.
    return mkdir((Encoded(parent) + '/' + name).constData(), 0700) == 0;
}

// Takes the whole path as bytes, for files below a folder whose own name does not decode, and
// replaces what the file held before.
bool WriteRawPath(const QByteArray &path, const QByteArray &bytes)
{
    FILE *file = fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(bytes.constData(), 1, bytes.size(), file) == size_t(bytes.size());
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its own result counts too, since buffered bytes may fail to reach the disk only at this
    // point.
    return fclose(file) == 0 && ok;
}

} // namespace

// QObject has to be the first base, as moc requires. The fixture supplies the temporary folder,
// the volumes, the recorded messages and the opener that the tests read as members, and init and
// cleanup renew the window's surroundings around each test and each data row.
class TestNavigation : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test; when the opener cannot be installed, Qt Test runs none
    // of the tests.
    void initTestCase() { QVERIFY(installOpener()); }
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void windowLayout();
    void listCoupling();
    void unreadyDrive();
    void driveAnswersLateOrNever();
    void listModes();
    void doubleClickAndTitleOpen();
    void folderVanishedWhileShown();
    void failureWhileItsMessageIsOpen();
    void subfolderVanishedBeforeOpening();
    // A slot ending in _data fills a table, and the slot of the same name without the ending runs
    // once for each row, fetching its columns by name. The two names and the column names must
    // stay in step.
    void hostileNames_data();
    void hostileNames();
    void undecodableNameNeverReachesAnotherFile_data();
    void undecodableNameNeverReachesAnotherFile();
    void folderGoneWhileShown_data();
    void folderGoneWhileShown();
    void hundredThousandFiles();
    void unreadableFolder_data();
    void unreadableFolder();
    void unjudgedEntryOfAnotherKind_data();
    void unjudgedEntryOfAnotherKind();
    void driveListAfterUnmount();
    void undecodableStartFolder_data();
    void undecodableStartFolder();
    void undecodableFolderInTheList();
    void folderNamedWithTheReplacementCharacter();
};

// Pins the window as it opens, before any input: fixed size, control places, texts, colours and
// which controls are hidden. A changed layout has to be changed here too.
void TestNavigation::windowLayout()
{
    Form1 *form = open(m_dir->path());
    QCOMPARE(form->windowTitle(), u"ImageViewer Vornel"_s);
    QCOMPARE(form->size(), QSize(250, 268));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(Controls(form).File1->geometry(), QRect(0, 144, 121, 118));
    QCOMPARE(Controls(form).Image1->geometry(), QRect(128, 32, 121, 105));
    QCOMPARE(Controls(form).cmd_quit->text(), u"Exit"_s);
    QCOMPARE(Controls(form).cmd_quit->geometry(), QRect(128, 208, 121, 25));
    QCOMPARE(Controls(form).Command7->toolTip(), u"選択されたJPG形式のファイルを削除します。"_s);
    QCOMPARE(Controls(form).lbl_タイトル->text(), Messages::Program::Title());
    QCOMPARE(Controls(form).lbl_タイトル->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Controls(form).Label2->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    QVERIFY(Controls(form).Label2->text().startsWith(u"(C) "));
    // mid(4) drops the four characters of "(C) " checked on the line above, so the rest of the
    // label must be the tail of the full rights line, which the tooltip holds whole.
    QVERIFY(AppInfo::RightsLine().endsWith(Controls(form).Label2->text().mid(4)));
    QVERIFY(Controls(form).Label2->toolTip().contains(AppInfo::RightsLine()));
    QVERIFY(!Controls(form).Text3->isVisible() && !Controls(form).Text4->isVisible() &&
            !Controls(form).Image2->isVisible());
    // This hidden field holds a pattern of its own, "*.jpg;", which differs from the one the file
    // list starts with, "*.jpg;*.jpe".
    QCOMPARE(Controls(form).Text4->text(), u"*.jpg;"_s);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);
}

// Walks the chain from drive to folder to file list with the keyboard: a change in one list has to
// reach those after it, and each drive has to remember the folder it was left in.
void TestNavigation::listCoupling()
{
    const QString photos = path(u"photos"_s);
    QVERIFY(MakeFiles(photos, {u"a.jpg"_s}));
    QVERIFY(MakeFiles(photos + u"/sub"_s, {u"b.jpg"_s}));
    QVERIFY(MakeFiles(photos + u"/.hidden"_s, {u"h.jpg"_s}));
    QVERIFY(MakeFiles(path(u"stick"_s), {u"s.jpg"_s}));
    Form1 *form = open(photos);

    QCOMPARE(Controls(form).Drive1->drive(), u"/"_s);
    QCOMPARE(Controls(form).Dir1->path(), photos);
    QCOMPARE(Controls(form).File1->path(), photos);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});
    const QStringList entries = FolderEntries(Controls(form).Dir1);
    QCOMPARE(entries.first(), u"/"_s);
    // Only the first and the last two entries are fixed, because the folders between them depend
    // on where the temporary folder lies. Were ".hidden" listed, it would stand below "photos"
    // next to "sub", and the last two would no longer be these.
    QCOMPARE(entries.mid(entries.size() - 2), (QStringList{u"photos"_s, u"sub"_s}));

    // Enter on the subfolder below the current folder opens it; the file list follows.
    Controls(form).Dir1->setFocus();
    // The current entry is the folder shown, so one step down lands on its first subfolder, "sub".
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(waitForFolder());
    QCOMPARE(Controls(form).Dir1->path(), photos + u"/sub"_s);
    QCOMPARE(Controls(form).File1->path(), photos + u"/sub"_s);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"b.jpg"_s});

    // Another drive starts at its root; coming back finds the folder left there.
    Controls(form).Drive1->setFocus();
    QTest::keyClick(Controls(form).Drive1, Qt::Key_Down);
    // Polled, since the drive moves only once its readiness has been answered, which may be after
    // the key press returns.
    QTRY_COMPARE(Controls(form).Drive1->drive(), path(u"stick"_s));
    QCOMPARE(Controls(form).Dir1->path(), path(u"stick"_s));
    QCOMPARE(Names(Controls(form).File1), QStringList{u"s.jpg"_s});
    QTest::keyClick(Controls(form).Drive1, Qt::Key_Up);
    // The drive "/" was left in photos/sub, so going back must lead there and not to "/" itself,
    // where a drive starts the first time it is chosen.
    QTRY_COMPARE(Controls(form).Dir1->path(), photos + u"/sub"_s);
    QCOMPARE(Controls(form).File1->path(), photos + u"/sub"_s);
    QVERIFY(m_messages.isEmpty());
}

// A choice of a drive that is not ready must be undone completely: one message, and then all three
// lists as they were.
void TestNavigation::unreadyDrive()
{
    const QString photos = path(u"photos"_s);
    QVERIFY(MakeFiles(photos, {u"a.jpg"_s}));
    Form1 *form = open(photos);

    Controls(form).Drive1->setFocus();
    // End picks the last drive in the list, which the fixture's volumes have as one that is not
    // ready.
    QTest::keyClick(Controls(form).Drive1, Qt::Key_End);
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_s);
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(Controls(form).Drive1->drive(), u"/"_s);
    // The drive in force and the row the box displays are checked apart: the key press has already
    // moved the row, so it has to be set back as well.
    QCOMPARE(Controls(form).Drive1->currentData().toString(), u"/"_s);
    QCOMPARE(Controls(form).Dir1->path(), photos);
    QCOMPARE(Controls(form).File1->path(), photos);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});
}

// A drive whose storage takes its time: nothing moves until it answers, an answer to a choice
// the user has since replaced is dropped, and one that never comes is a drive not ready.
void TestNavigation::driveAnswersLateOrNever()
{
    const QString photos = path(u"photos"_s);
    const QString silent = path(u"silent"_s);
    QVERIFY(MakeFiles(photos, {u"a.jpg"_s}));
    QVERIFY(MakeFiles(silent, {u"s.jpg"_s}));
    // Appended last, so that the End key reaches it. Being in "held" keeps its readiness answer
    // back until the test releases it, which lets the test decide what happens in between.
    m_volumes->list.append({silent, {}, false});
    m_volumes->held = {silent};
    Form1 *form = open(photos);
    DriveList *drives = Controls(form).Drive1;
    // QCOMPARE returns from this lambda only, not from the test. A mismatch is still recorded as a
    // failure, but the steps after the call run on.
    const auto unchanged = [&] {
        QCOMPARE(drives->drive(), u"/"_s);
        QCOMPARE(Controls(form).Dir1->path(), photos);
        QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});
    };

    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_End);
    // Waits until the question has really been put; the events handled next then give a move made
    // too early the chance to show itself.
    QTRY_VERIFY(m_volumes->asked(silent));
    QCoreApplication::processEvents();
    unchanged();
    QVERIFY(m_messages.isEmpty());
    // A volume plugged in meanwhile is listed; the choice awaiting its answer stays shown.
    QList<Volume> plugged = m_volumes->list;
    // Goes in at row 1, ahead of the silent drive, which moves down by one row. The pending choice
    // therefore has to be kept by its path, as a kept row number would now point at another drive.
    plugged.insert(1, {path(u"card"_s), u"CARD"_s});
    m_volumes->change(plugged);
    QCOMPARE(drives->findData(path(u"card"_s)), 1);
    QCOMPARE(drives->currentData().toString(), silent);

    // Back to the folder's own drive before the answer: that choice counts, the late "ready"
    // of the other does not.
    QTest::keyClick(drives, Qt::Key_Home);
    QTRY_COMPARE(drives->currentData().toString(), u"/"_s);
    // The answer is "ready", the one that would move the lists if it were still heeded, so
    // ignoring it is really put to the test.
    m_volumes->release(silent, Readiness::Ready);
    QCoreApplication::processEvents();
    unchanged();
    QVERIFY(m_messages.isEmpty());

    // No answer within the bound: the drive is not ready, and the list shows the folder's.
    QTest::keyClick(drives, Qt::Key_End);
    QTRY_VERIFY(m_volumes->asked(silent));
    // A drive that does not answer gets the same message and style as one that is not ready, and
    // the box goes back to "/".
    m_volumes->release(silent, Readiness::NotAnswering);
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_s);
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(drives->currentData().toString(), u"/"_s);
    unchanged();
}

// The check box switches the file list between photos and pages. Both modes are checked for what
// they list, for their order and for the pattern shown, and the mode has to survive a change of
// folder.
void TestNavigation::listModes()
{
    const QString folder = path(u"mixed"_s);
    // Besides files for both modes there are names neither may list: "photo.jpg.bak" has ".jpg"
    // only in its middle, and ".hidden.jpg" begins with a dot.
    QVERIFY(MakeFiles(folder, {u"Zeta.jpg"_s, u"a.jpg"_s, u"alpha.jpg"_s, u"b.JPEG"_s, u"x.jpe"_s,
                               u"index.html"_s, u"page.htm"_s, u"notes.txt"_s, u"photo.jpg.bak"_s,
                               u".hidden.jpg"_s}));
    Form1 *form = open(folder);
    // The order ignores case: by plain character codes "Zeta.jpg" would come first, as "Z" is
    // below "a". "a.jpg" precedes "alpha.jpg" because "." is below "l".
    const QStringList jpegMode{u"a.jpg"_s, u"alpha.jpg"_s, u"b.JPEG"_s, u"x.jpe"_s, u"Zeta.jpg"_s};
    QCOMPARE(Names(Controls(form).File1), jpegMode);

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.htm"_s);
    // The pattern shown is narrower than what is listed: "index.html" appears under "*.htm", just
    // as "b.JPEG" does under "*.jpg;*.jpe".
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"index.html"_s, u"page.htm"_s}));
    // The mode outlives the folder: the next folder lists its pages.
    QVERIFY(MakeFiles(folder + u"/sub"_s, {u"s.jpg"_s, u"s.htm"_s}));
    // Raising the signal stands for activating an entry in the folder list, with no need to reach
    // it by keyboard. Switching folders is asynchronous, hence the wait after it.
    emit Controls(form).Dir1->chosen(folder + u"/sub"_s);
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"s.htm"_s});
    emit Controls(form).Dir1->chosen(folder);
    QVERIFY(waitForFolder());

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);
    QCOMPARE(Names(Controls(form).File1), jpegMode);
}

// Three things are tried in turn and the opener's record tells which were handed on: a picture is
// not, while a page and the title's download address are.
void TestNavigation::doubleClickAndTitleOpen()
{
    const QString folder = path(u"site"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"index.html"_s}));
    Form1 *form = open(folder);

    QVERIFY(doubleClickFile(u"a.jpg"_s));
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(doubleClickFile(u"index.html"_s));
    const QByteArray page = QUrl::fromLocalFile(folder + u"/index.html"_s).toEncoded();
    // Polled, as the record may be written some time after the double click returns. Waiting for
    // the page before clicking the title also fixes the order of the two entries.
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).contains(page));

    QTest::mouseClick(Controls(form).lbl_タイトル, Qt::LeftButton);
    const QByteArray download = AppInfo::DownloadPage().toUtf8();
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).contains(download));
    // The picture, double-clicked first, was never handed on.
    QCOMPARE(ReadAll(m_opener.recordPath()), page + '\n' + download + '\n');
}

// The window does not notice the loss by itself here; the next relisting, brought on by the mode
// check box, finds the folder gone and moves the lists to its parent.
void TestNavigation::folderVanishedWhileShown()
{
    const QString shown = path(u"a/b"_s);
    QVERIFY(MakeFiles(shown, {u"x.jpg"_s}));
    // A page in the parent lets the final list prove two things at once: that the lists moved up
    // and that the new mode was applied there.
    QVERIFY(MakeFiles(path(u"a"_s), {u"page.htm"_s}));
    Form1 *form = open(shown);
    QVERIFY(QDir(shown).removeRecursively());

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(shown)),
             qPrintable(m_messages.first().text));
    QCOMPARE(Controls(form).Dir1->path(), path(u"a"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"a"_s));
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"page.htm"_s});
}

// A message box runs its own event loop, so the user (or a queued event) can make the gone
// folder fail again while the first message is open: that adds no second message, and the
// lists end in the folder the first one names.
void TestNavigation::failureWhileItsMessageIsOpen()
{
    const QString shown = path(u"a/b"_s);
    QVERIFY(MakeFiles(shown, {u"x.jpg"_s}));
    // One file for each mode, so that the names listed at the end tell which mode the list is
    // really in.
    QVERIFY(MakeFiles(path(u"a"_s), {u"page.htm"_s, u"y.jpg"_s}));
    Form1 *form = open(shown);
    QVERIFY(QDir(shown).removeRecursively());

    QCheckBox *check = Controls(form).Check3;
    // This hook takes the place of the fixture's, so it has to record the messages itself for the
    // checks below.
    SetMessageHook([this, check](QWidget *, const QString &text, MessageStyle style) {
        m_messages.append({text, style});
        // Only the first message triggers the nested click. Without the condition a second message
        // would click again, and each further one after it, in place of a plain failed count.
        if (m_messages.size() == 1)
            QTest::mouseClick(check, Qt::LeftButton); // while the box is open
    });
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(path(u"a"_s))),
             qPrintable(m_messages.first().text));
    QCOMPARE(Controls(form).Dir1->path(), path(u"a"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"a"_s));
    // Clicked twice: back in the photos' mode, which the list shows.
    QVERIFY(!check->isChecked());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"y.jpg"_s});
}

// The folder list still offers a subfolder that has since been deleted. Opening it must give one
// message, leave the window in the folder shown and drop the stale entry.
void TestNavigation::subfolderVanishedBeforeOpening()
{
    const QString shown = path(u"a"_s);
    QVERIFY(MakeFiles(shown + u"/gone"_s, {u"x.jpg"_s}));
    QVERIFY(MakeFiles(shown, {u"y.jpg"_s}));
    Form1 *form = open(shown);
    QVERIFY(FolderEntries(Controls(form).Dir1).contains(u"gone"_s));
    QVERIFY(QDir(shown + u"/gone"_s).removeRecursively());

    Controls(form).Dir1->setFocus();
    // "gone" is the only subfolder, so one step down from the folder shown reaches it.
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(Controls(form).Dir1->path(), shown);
    QCOMPARE(Controls(form).File1->path(), shown);
    QVERIFY(!FolderEntries(Controls(form).Dir1).contains(u"gone"_s));
    QCOMPARE(Names(Controls(form).File1), QStringList{u"y.jpg"_s});
}

// These names are all valid UTF-8 and allowed on the file system, but carry characters with a
// meaning in messages, markup, terminals, URLs or paths. Each must survive listing, showing,
// deleting and opening unchanged.
void TestNavigation::hostileNames_data()
{
    QTest::addColumn<QString>("stem"); // the name before ".jpg" or ".html"
    QTest::newRow("quote") << u"say \"cheese\""_s;
    QTest::newRow("angle brackets") << u"<b>bold<b>"_s;
    QTest::newRow("colon") << u"12:30"_s;
    QTest::newRow("ampersand") << u"Tom & Jerry &amp;"_s;
    QTest::newRow("newline") << u"two\nlines"_s;
    QTest::newRow("carriage return") << u"back\rwards"_s;
    QTest::newRow("tab, bell and escape") << u"\t\a\x1b[31m"_s;
    QTest::newRow("delete character") << u"del\x7f"_s;
    QTest::newRow("backslash") << u"C:\\PHOTOS\\x"_s;
    // Unencoded in a URL, "#" would begin a fragment and "?" a query, cutting the file name short;
    // "%" has to become "%25" to be read back as itself.
    QTest::newRow("percent and hash") << u"100% #1 ?q=2"_s;
    QTest::newRow("emoji") << u"😀🎉👨‍👩‍👧"_s;
    QTest::newRow("Japanese") << u"写真・ｶﾒﾗ"_s;
    // With ".jpg" or ".htm" added this makes 254 bytes, one below the usual limit of 255 bytes for
    // a name.
    QTest::newRow("250 bytes before the extension") << QString(250, u'n');
    QTest::newRow("leading spaces") << u"   spaced   "_s;
    // Decoded once too often, "%2F" turns into "/" and the name into "x../../etc", a path that
    // leaves the folder.
    QTest::newRow("looks like a path") << u"x..%2F..%2Fetc"_s;
}

void TestNavigation::hostileNames()
{
    QFETCH(QString, stem);
    const QString p = path(u"names"_s);
    QVERIFY(QDir().mkpath(p));
    const QString picture = stem + u".jpg"_s;
    const QString page = stem.left(250) + u".htm"_s;
    QVERIFY(Encoded(picture).size() <= 255);
    QVERIFY(WriteJpeg(p + u'/' + picture, 30, 20));
    QVERIFY(WriteFile(p + u'/' + page, "<html></html>"));
    // A second picture, so that the deletion below can be seen to take the chosen file and leave
    // its neighbour.
    QVERIFY(WriteJpeg(p + u"/other.jpg"_s, 30, 20));
    Form1 *form = open(p);

    QVERIFY2(Names(Controls(form).File1).contains(picture),
             qPrintable(Names(Controls(form).File1).join(u'|')));
    QVERIFY(clickFile(picture));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QVERIFY(Controls(form).Image1->hasPicture());
    // The control opens at 121 x 105 and is expected to take on the size of a picture smaller than
    // that, not to stretch it.
    QCOMPARE(Controls(form).Image1->size(), QSize(30, 20));

    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(!QFileInfo::exists(p + u'/' + picture));
    QVERIFY(QFileInfo::exists(p + u"/other.jpg"_s));
    QVERIFY(!Names(Controls(form).File1).contains(picture));

    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(doubleClickFile(page));
    // Each record ends in a newline, so waiting for one keeps a half-written URL from being read.
    QTRY_VERIFY(ReadAll(m_opener.recordPath()).endsWith('\n'));
    // The opener is handed a URL that leads to this page and no other.
    const QByteArray recorded = ReadAll(m_opener.recordPath()).trimmed();
    // Decoding the URL back to a path must give exactly the page's name. Trimming the record
    // cannot harm names with spaces or newlines at their ends, as those are percent-encoded in the
    // URL.
    QCOMPARE(QUrl::fromEncoded(recorded).toLocalFile(), p + u'/' + page);
    QVERIFY(m_messages.isEmpty());
}

void TestNavigation::undecodableNameNeverReachesAnotherFile_data()
{
    QTest::addColumn<QByteArray>("raw"); // not valid UTF-8
    QTest::addColumn<bool>("decoy");     // a file whose valid name reads the same is there too
    // 0xE9 opens a three-byte sequence in UTF-8, but "." follows, so the name reads "caf" with
    // U+FFFD and then ".jpg". The decoy is a file whose real name is that very text, with EF BF BD
    // in place of E9.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << true;
    QTest::newRow("Shift_JIS bytes") << QByteArray("\x8e\xca\x90\x5e.jpg") << false;
    QTest::newRow("lone continuation byte") << QByteArray("\x80.jpg") << true;
}

// The window may either handle the real file or refuse with a message naming it; both pass. What
// fails is showing, deleting or opening the decoy instead, which is why most checks below have two
// branches.
void TestNavigation::undecodableNameNeverReachesAnotherFile()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, decoy);
    const QString p = path(u"names"_s);
    QVERIFY(QDir().mkpath(p));
    // The real picture is 30 x 20 and the decoy 60 x 50, so the natural size alone tells which of
    // them was loaded.
    const QByteArray picture = JpegBytes(HalvesPicture(30, 20));
    QVERIFY(WriteRawNamed(p, raw, picture));
    const QString shownName = QFile::decodeName(raw);
    // Makes sure the row tests what it is meant to: decoding and encoding again has to lose the
    // name's bytes.
    QVERIFY(QFile::encodeName(shownName) != raw);
    // The file that the name as shown would lead to, if it were taken for the real one.
    const QString decoyPath = p + u'/' + shownName;
    if (decoy)
        QVERIFY(WriteJpeg(decoyPath, 60, 50));
    // Dropping the four bytes of ".jpg" and adding ".html" gives a page with the same undecodable
    // stem, for the opening step.
    const QByteArray rawPage = raw.chopped(4) + ".html";
    QVERIFY(WriteRawNamed(p, rawPage, "<html></html>"));
    const QString shownPage = QFile::decodeName(rawPage);
    if (decoy)
        QVERIFY(WriteFile(p + u'/' + shownPage, "<html>decoy</html>"));
    const QList<QByteArray> before = RawEntries(p);
    Form1 *form = open(p);

    const QStringList names = Names(Controls(form).File1);
    // With a decoy two entries read the same, so the list must hold both and not merge them into
    // one.
    QCOMPARE(names.count(shownName), decoy ? 2 : 1);
    QVERIFY(clickFile(shownName));
    // Either the real picture or a clear message; never the other file's 60 x 50 picture.
    if (Controls(form).Image1->hasPicture()) {
        QCOMPARE(Controls(form).Image1->naturalSize(), QSize(30, 20));
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownName), qPrintable(m_messages.first().text));
    }

    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    const QList<QByteArray> after = RawEntries(p);
    // An unchanged number of entries means the deletion was refused: then every name must still be
    // there, and the message must name the file.
    if (after.size() == before.size()) {
        QCOMPARE(after, before);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownName), qPrintable(m_messages.first().text));
    } else {
        // Deleted: then it was the real file that went.
        QList<QByteArray> expected = before;
        // Taking the raw name out of the earlier listing leaves the decoy in what is expected, so
        // a deletion of the decoy fails the comparison even though the count would be right.
        expected.removeOne(raw);
        QCOMPARE(after, expected);
    }
    if (decoy)
        QCOMPARE(EntryType(Encoded(decoyPath)), u"file"_s);

    // Cleared because an empty list of messages is what selects the "opened" branch below.
    m_messages.clear();
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1).count(shownPage), decoy ? 2 : 1);
    QVERIFY(doubleClickFile(shownPage));
    if (m_messages.isEmpty()) {
        // Opened: the URL leads to the real page's bytes.
        QTRY_VERIFY(ReadAll(m_opener.recordPath()).endsWith('\n'));
        const QUrl url = QUrl::fromEncoded(ReadAll(m_opener.recordPath()).trimmed());
        // The path is compared as bytes: "%E9" has to give back the single byte E9, which a
        // decoded QString could no longer hold.
        QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                 Encoded(p) + '/' + rawPage);
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(shownPage), qPrintable(m_messages.first().text));
    }
    // These two are removed by their bytes, because a removal that goes by decoded names would
    // miss them. The picture may already be gone by now, and no result is asked for.
    RemoveRawNamed(p, raw);
    RemoveRawNamed(p, rawPage);
}

// Crosses two ways of losing the folder with six commands, giving twelve rows such as "deleted,
// Album". The command text is also what the test branches on, so a new one needs its own branch
// there.
void TestNavigation::folderGoneWhileShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("renamed"); // else deleted
    for (const bool renamed : {false, true}) {
        const char *how = renamed ? "renamed" : "deleted";
        for (const char *command : {"Album", "JpgDel", "Options Check", "HTML toggle",
                                    "click in the file list", "folder list activation"}) {
            QTest::addRow("%s, %s", how, command) << QString::fromLatin1(command) << renamed;
        }
    }
}

void TestNavigation::folderGoneWhileShown()
{
    QFETCH(QString, command);
    QFETCH(bool, renamed);
    const QString parent = path(u"trip"_s);
    const QString shown = parent + u"/day1"_s;
    const QString moved = parent + u"/day1-done"_s;
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteJpeg(shown + u"/a.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(shown + u"/b.jpg"_s, 30, 20));
    QVERIFY(WriteFile(shown + u"/index.htm"_s, "<html></html>"));
    QVERIFY(WriteJpeg(parent + u"/top.jpg"_s, 30, 20));
    Form1 *form = open(shown);
    // The deletion needs a selected picture, and it has to be selected while the folder is there;
    // clicking later would already discover the loss and test another command.
    if (command == u"JpgDel")
        QVERIFY(clickFile(u"a.jpg"_s));
    const QList<QByteArray> before = RawEntries(shown);
    // Whatever was said so far is dropped, so that the first message found below comes from the
    // command under test.
    m_messages.clear();

    if (renamed)
        QVERIFY(QDir(parent).rename(u"day1"_s, u"day1-done"_s));
    else
        QVERIFY(QDir(shown).removeRecursively());

    if (command == u"Album") {
        QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
        QVERIFY(waitForFolder());
        // The album command must not leave the busy pointer behind when it gives up.
        QCOMPARE(ScreenPointer(), PointerDefault);
    } else if (command == u"JpgDel") {
        QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
        QVERIFY(waitForFolder());
    } else if (command == u"Options Check") {
        QVERIFY(pressOptionsCheck(u"5000000"_s));
        QVERIFY(optionsWindow());
    } else if (command == u"HTML toggle") {
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
        QVERIFY(waitForFolder());
    } else if (command == u"click in the file list") {
        QVERIFY(clickFile(u"b.jpg"_s));
        QVERIFY(waitForFolder());
        QVERIFY(!Controls(form).Image1->hasPicture());
    } else {
        // Enter without moving first activates the current entry, which is the folder shown, the
        // one that has gone.
        Controls(form).Dir1->setFocus();
        QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
        QVERIFY(waitForFolder());
    }

    // A clear message that names the folder.
    QVERIFY2(!m_messages.isEmpty(), "nothing was said");
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(shown)),
             qPrintable(m_messages.first().text));
    // Nothing lost: the moved folder holds all it held, and nothing was written beside it.
    if (renamed)
        QCOMPARE(RawEntries(moved), before);
    // An exact listing of the parent shows that no command made "day1" anew or left an album
    // there: "top.jpg" alone after a deletion, with "day1-done" beside it after a renaming.
    QCOMPARE(RawEntries(parent),
             renamed ? (QList<QByteArray>{"day1-done", "top.jpg"}) : QList<QByteArray>{"top.jpg"});
    // The window goes on, on a folder that is there. The options window leaves the main
    // window alone, which finds out at its own next command.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(QFileInfo(Controls(form).Dir1->path()).isDir());
    QCOMPARE(Controls(form).File1->path(), Controls(form).Dir1->path());
    m_messages.clear();
    // The first toggle may still have had the loss to report; this one starts from a folder that
    // exists and has to be silent.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
}

// Checks that the list stays complete, ordered and usable at this size: counting, both ends by
// keyboard, a click in the middle and a deletion there.
void TestNavigation::hundredThousandFiles()
{
    const QString p = path(u"many"_s);
    QVERIFY(QDir().mkpath(p));
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i) {
        // Padding to six digits makes the order of names the order of numbers. Even numbers get
        // ".JPG" and odd ones ".jpg", so the first is p000000.JPG and the last p099999.jpg, and an
        // order that heeded case would still have to keep them in sequence.
        const QByteArray name = Encoded(p) + "/p" + QByteArray::number(i).rightJustified(6, '0') +
                                (i % 2 ? ".jpg" : ".JPG");
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        close(fd);
    }
    // Sorts just behind p050000.JPG, since "." comes before "b", and so takes row 50001 and pushes
    // p050001.jpg to row 50002.
    QVERIFY(WriteJpeg(p + u"/p050000b.jpg"_s, 30, 20));
    QVERIFY(WriteFile(p + u"/zz.txt"_s, "not listed"));
    Form1 *form = open(p);

    FileList *list = Controls(form).File1;
    // The extra one is the real picture; "zz.txt" must not be counted.
    QCOMPARE(list->listCount(), Count + 1);
    QCOMPARE(list->list(0), u"p000000.JPG"_s);
    QCOMPARE(list->list(Count), u"p099999.jpg"_s);

    // Keyboard and scroll bar reach the end; the selection follows.
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(list->fileName(), u"p099999.jpg"_s);
    QScrollBar *bar = list->view()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(list->fileName(), u"p000000.JPG"_s);
    QCOMPARE(bar->value(), 0);
    // Leaves the view far from the selected first row, so the click that follows starts from a
    // scrolled list.
    bar->setValue(bar->maximum() / 2);

    // The one real picture among them, found by name in the middle, shows.
    m_messages.clear();
    QVERIFY(clickFile(u"p050000b.jpg"_s));
    QCOMPARE(list->fileName(), u"p050000b.jpg"_s);
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(pressKeyOnFiles(Qt::Key_Down));
    QCOMPARE(list->fileName(), u"p050001.jpg"_s);
    QCOMPARE(m_messages.size(), 1); // an empty file is no picture

    // Deleting one of them takes exactly that one out of the list.
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(list->listCount(), Count);
    QVERIFY(!QFileInfo::exists(p + u"/p050001.jpg"_s));
    // Before the deletion p050001.jpg was at row 50002 and p050002.JPG at 50003. With exactly the
    // one entry gone, the latter moves up to 50002.
    QCOMPARE(list->list(50002), u"p050002.JPG"_s);
}

void TestNavigation::unreadableFolder_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("no access at all") << 0000;
    // The modes are octal. 0300 allows entering the folder but not listing it; 0600 below allows
    // reading the names but not reaching the files behind them. Either one makes the folder
    // unusable to the window.
    QTest::newRow("search and write, no read") << 0300;
    QTest::newRow("read, no search") << 0600;
}

void TestNavigation::unreadableFolder()
{
    QFETCH(int, mode);
    const QString parent = path(u"shared"_s);
    const QString locked = parent + u"/locked"_s;
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(WriteJpeg(parent + u"/open.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(locked + u"/inside.jpg"_s, 30, 20));
    QVERIFY(chmod(Encoded(locked).constData(), mode_t(mode)) == 0);
    // Gives access back on every way out, including a failed check or a skip, so the folder can be
    // cleared away. It is made before "bind" and so runs after that has ended.
    const auto restore = qScopeGuard([&] { chmod(Encoded(locked).constData(), 0700); });
    PermissionBitsBind bind;
    // Root passes over permission bits, so without this the locked folder would open and the
    // checks would mean nothing.
    if (!bind.active())
        QSKIP("running as root without the right to drop capabilities: root reads every folder");

    // Started inside it, the window shows the nearest folder it can read.
    Form1 *form = open(locked);
    QCOMPARE(Controls(form).Dir1->path(), parent);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"open.jpg"_s});

    // Opened from the folder list: a message naming it, and the lists stay where they were.
    m_messages.clear();
    Controls(form).Dir1->setFocus();
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    // Confirms the step down landed on the locked folder before Enter is pressed, as a different
    // entry would open without a message.
    QCOMPARE(Controls(form).Dir1->currentItem()->text(0), u"locked"_s);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(locked)),
             qPrintable(m_messages.first().text));
    QCOMPARE(Controls(form).Dir1->path(), parent);
    QCOMPARE(Controls(form).File1->path(), parent);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"open.jpg"_s});
}

void TestNavigation::unjudgedEntryOfAnotherKind_data()
{
    QTest::addColumn<QString>("link"); // a link into a folder nobody may search
    QTest::addColumn<bool>("refused"); // whether the file list shows such a name

    QTest::newRow("not a photo") << u"notes.txt"_s << false;
    QTest::newRow("a photo's name") << u"locked.jpg"_s << true;
}

// The folder holds a link whose target cannot be examined. Such an entry matters only if its name
// is one the file list would show: "notes.txt" passes unmentioned, "locked.jpg" brings a message
// that names it.
void TestNavigation::unjudgedEntryOfAnotherKind()
{
    QFETCH(QString, link);
    QFETCH(bool, refused);
    const QString parent = path(u"shared"_s);
    const QString photos = parent + u"/photos"_s;
    const QString locked = parent + u"/locked"_s;
    QVERIFY(QDir().mkpath(photos));
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(WriteJpeg(photos + u"/open.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(locked + u"/inside.jpg"_s, 30, 20));
    // The target is relative to the link's own folder, so from shared/photos it leads to
    // shared/locked/inside.jpg. Once the folder is locked the link can be seen but not followed.
    QVERIFY(QFile::link(u"../locked/inside.jpg"_s, photos + u'/' + link));
    QVERIFY(chmod(Encoded(locked).constData(), 0000) == 0);
    const auto restore = qScopeGuard([&] { chmod(Encoded(locked).constData(), 0700); });
    PermissionBitsBind bind;
    if (!bind.active())
        QSKIP("running as root without the right to drop capabilities: root reads every folder");

    // Entered from the folder list, the folder is judged as the file list's own reading of it
    // judges it: an entry it would never show cannot stop it.
    Form1 *form = open(parent);
    m_messages.clear();
    Controls(form).Dir1->setFocus();
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    // Two steps, because "locked" sorts ahead of "photos".
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Down);
    QCOMPARE(Controls(form).Dir1->currentItem()->text(0), u"photos"_s);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(waitForFolder());
    QCOMPARE(Controls(form).Dir1->path(), photos);
    if (refused) {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().text.contains(link), qPrintable(m_messages.first().text));
        return;
    }
    QVERIFY2(m_messages.isEmpty(),
             qPrintable(m_messages.isEmpty() ? QString() : m_messages.first().text));
    QCOMPARE(Controls(form).File1->path(), photos);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"open.jpg"_s});
}

// Uses a real mount, which needs root; elsewhere the test is skipped and does not fail. The folder
// shown disappears together with its drive, so the drive list has to follow as well as the other
// two.
void TestNavigation::driveListAfterUnmount()
{
    if (!RunningAsRoot())
        QSKIP("mounting a tmpfs needs root");
    const QString card = path(u"card"_s);
    SmallVolume volume(card, "size=1m,mode=0700");
    if (!volume.mounted())
        QSKIP("mounting a tmpfs was refused");
    // Made after mounting, so it lies on the card and goes with it; the unmount leaves the bare
    // mount point behind.
    QVERIFY(QDir().mkpath(card + u"/DCIM"_s));
    QVERIFY(WriteJpeg(card + u"/DCIM/a.jpg"_s, 30, 20));
    QVERIFY(QDir().mkpath(path(u"home"_s)));
    // A page, because the list will be in the pages' mode by the time this folder is opened.
    QVERIFY(WriteFile(path(u"home/h.htm"_s), "<html></html>"));

    Form1 *form = open(card + u"/DCIM"_s, std::make_shared<SystemPlusCard>(card));
    QCOMPARE(Controls(form).Drive1->drive(), card);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});

    // The card is pulled while its folder is shown.
    QVERIFY(volume.unmount());
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QDir::toNativeSeparators(card + u"/DCIM"_s)));
    // Which folder the window falls back to is left open; it has to be one that exists, and both
    // lists must agree on it.
    QVERIFY(QFileInfo(Controls(form).Dir1->path()).isDir());
    QCOMPARE(Controls(form).File1->path(), Controls(form).Dir1->path());

    // The drive list no longer offers the card, and shows the drive of the folder shown.
    for (int i = 0; i < Controls(form).Drive1->count(); ++i)
        QVERIFY(Controls(form).Drive1->itemData(i).toString() != card);
    const std::shared_ptr<VolumeSource> system = SystemVolumes();
    // The volumes are compared only after any reading of them has finished, so that the expected
    // drive is not worked out from an old list.
    QTRY_VERIFY(!system->reading());
    QCOMPARE(Controls(form).Drive1->drive(),
             VolumeRootOf(system->volumes(), Controls(form).Dir1->path()));
    // Moving on to a folder that is there works as ever; the list is in HTML mode now.
    m_messages.clear();
    emit Controls(form).Dir1->chosen(path(u"home"_s));
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"h.htm"_s});
    QVERIFY(m_messages.isEmpty());
}

void TestNavigation::undecodableStartFolder_data()
{
    QTest::addColumn<QByteArray>("raw");     // the folder started in
    QTest::addColumn<QByteArray>("sibling"); // a folder whose name reads the same, or none
    // The byte FF decodes to U+FFFD, and EF BF BD is the proper encoding of that character. The
    // two folders differ on disk, yet both give the same text.
    QTest::newRow("0xFF beside U+FFFD") << QByteArray("\xff") << QByteArray("\xef\xbf\xbd");
    QTest::newRow("latin-1 beside its look-alike")
        << QByteArray("caf\xe9") << QByteArray("caf\xef\xbf\xbd");
    QTest::newRow("0xFF alone") << QByteArray("\xff") << QByteArray();
}

// Starts the window with a path that has already lost its bytes in decoding. Taken at its word,
// the text leads to the sibling or to nothing, so the window must say so and settle in the parent.
void TestNavigation::undecodableStartFolder()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, sibling);
    const QString p = path(u"trip"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(MakeRawFolder(p, raw));
    const QByteArray rawPath = Encoded(p) + '/' + raw;
    const QString rawFolder = QFile::decodeName(rawPath);
    // Undoes the raw folder by its bytes, the file first because rmdir takes only empty folders.
    // When the file was never written, the unlink simply fails and the rmdir still works.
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
        // A page of known text where a misdirected album would land, so that overwriting it can be
        // detected at the end.
        QVERIFY(WriteFile(s + u"/Album.html"_s, siblingPage));
    }
    QVERIFY(WriteJpeg(p + u"/parent.jpg"_s, 30, 20));

    // The folder as the process's current folder reads when decoded.
    Form1 *form = open(rawFolder);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(rawFolder)),
             qPrintable(m_messages.first().text));
    QVERIFY(!Names(Controls(form).File1).contains(u"sibling.jpg"_s));
    QCOMPARE(Controls(form).Dir1->path(), p);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"parent.jpg"_s});

    // The album goes where the lists are, never into the look-alike.
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(QFileInfo::exists(p + u"/Album.html"_s));
    if (!sibling.isEmpty()) {
        const QString s = QFile::decodeName(Encoded(p) + '/' + sibling);
        QCOMPARE(ReadAll(s + u"/Album.html"_s), siblingPage);
    }
}

void TestNavigation::undecodableFolderInTheList()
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
            if ((*it)->text(0) == u"\uFFFD" && seen++ == n)
                return *it;
        }
        return nullptr;
    };
    // Numbers 0 and 1 exist and 2 does not, so both folders are listed and nothing else reads like
    // them.
    QVERIFY(lookAlike(1) && !lookAlike(2));
    for (int n = 0; n < 2; ++n) {
        // Looked up afresh each round, since the activation before may have rebuilt the tree and
        // left an older pointer dangling.
        QTreeWidgetItem *item = lookAlike(n);
        QVERIFY(item);
        m_messages.clear();
        emit Controls(form).Dir1->itemActivated(item, 0);
        QVERIFY(waitForFolder());
        QCOMPARE(m_messages.size(), 1);
        // Both entries give the same path as text, so this one comparison fits whichever was
        // activated, and both are refused, even the one whose name does decode.
        QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(sibling)),
                 qPrintable(m_messages.first().text));
        QCOMPARE(Controls(form).Dir1->path(), p);
        QCOMPARE(Controls(form).File1->path(), p);
        QCOMPARE(Names(Controls(form).File1), QStringList{u"parent.jpg"_s});
    }
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(ReadAll(sibling + u"/Album.html"_s), siblingPage);
    QVERIFY(QFileInfo::exists(p + u"/Album.html"_s));
}

void TestNavigation::folderNamedWithTheReplacementCharacter()
{
    // A name that really holds U+FFFD, with nothing else reading the same, is a folder like any.
    const QString p = path(u"trip"_s);
    // The same name that is refused in the test before. Here no second folder shares its text, so
    // the path can mean only this one, and it must open without a message and take an album.
    const QString folder = p + u"/\uFFFD"_s;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteJpeg(folder + u"/inside.jpg"_s, 30, 20));
    Form1 *form = open(folder);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(Controls(form).Dir1->path(), folder);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"inside.jpg"_s});
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(ReadAll(folder + u"/Album.html"_s).contains("inside.jpg"));
}

// Written out in place of QTEST_MAIN because the locale has to be set before the application
// object exists; Qt takes it up while that is constructed. LC_ALL overrides the other locale
// variables, so the tests run alike whatever the user's settings are.
int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestNavigation test;
    // The result is nonzero when a test failed, and as the exit status it tells the caller so.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_navigation.moc"
