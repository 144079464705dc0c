// The main window's commands on the listed folder, the album and the deletion, beside files
// that vanish while a command runs and entries the deletion must leave alone.

#include "folder/open_folder.h"
#include "hostile_support.h"
#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "shared/app_info.h"
#include "shared/posix_files.h"
#include "shared/ui/busy_pointer.h"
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
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

// QtTest calls initTestCase once, then init and cleanup around each test function and each data
// row, so every row starts from a fresh fixture. The tests work the window as a user does:
// Command1 writes Album.html, Command7 deletes the selected file, and Check3 switches between the
// picture list and the page list. After a click, waitForFolder comes before any look at the disk,
// the list or m_messages.
class TestFileCommands : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    // A failure here keeps QtTest from running any of the tests.
    void initTestCase() { QVERIFY(installOpener()); }
    void init() { QVERIFY(setUpWindowTest()); }
    // QVERIFY and QCOMPARE leave a test function at the first failure, so the tearing down stands
    // here, where QtTest still runs it after a failed or skipped row.
    void cleanup() { tearDownWindowTest(); }

    void albumSwitchesToHtmlMode();
    void albumListsThePagesItsPassSaw();
    void albumWithHtmlModeOn();
    void albumWithoutPictures();
    void albumFailure();
    void albumBesideAPageThatCannotBeRead();
    void deletePicture_data();
    void deletePicture();
    void readOnlyPictureStays_data();
    void readOnlyPictureStays();
    void filesVanishingDuringCommands_data();
    void filesVanishingDuringCommands();
    void deletionRemovesOnlyTheSelectedFile_data();
    void deletionRemovesOnlyTheSelectedFile();
    void albumOnFullVolume();
};

// Starts with a picture on show in the picture list, so that the command has a mode, a list and a
// preview to change.
void TestFileCommands::albumSwitchesToHtmlMode()
{
    const QString folder = path(u"trip"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"x.jpe"_s, u"index.html"_s}));
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    // Without a picture on show now, the check below that the preview is empty would prove
    // nothing.
    QVERIFY(Controls(form).Image1->hasPicture());

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(QFileInfo::exists(folder + u"/Album.html"_s));
    QVERIFY(ReadAll(folder + u"/Album.html"_s).contains("a.jpg"));
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.htm"_s);
    // The pattern reads *.htm, yet names ending in .html are expected under it as well.
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"Album.html"_s, u"index.html"_s}));
    QVERIFY(!Controls(form).Image1->hasPicture());
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

// The pages the album switches to are those its own pass saw, not a reading after it: a page
// written as the switch begins is not listed until the user ticks the box again.
void TestFileCommands::albumListsThePagesItsPassSaw()
{
    const QString folder = path(u"trip"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"index.html"_s}));
    Form1 *form = open(folder);
    auto *openFolder = form->findChild<OpenFolder *>();
    QVERIFY(openFolder);
    bool written = false;
    // The signal comes while the switch is under way, so the page is written after the album's own
    // pass over the folder. The flag keeps later mode changes from writing it again.
    connect(openFolder, &OpenFolder::modeChanged, form, [&] {
        if (!written)
            written = MakeFiles(folder, {u"later.htm"_s});
    });

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    // Had the signal not come, later.htm would be missing from the list for the wrong reason.
    QVERIFY(written);
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"Album.html"_s, u"index.html"_s}));

    // The first click goes back to the pictures and the second to the pages; that second switch
    // reads the folder afresh and finds later.htm.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1),
             (QStringList{u"Album.html"_s, u"index.html"_s, u"later.htm"_s}));
    QVERIFY(m_messages.isEmpty());
}

// With the page list already on, the command has no mode to switch to: it writes the page and
// leaves the list as it was.
void TestFileCommands::albumWithHtmlModeOn()
{
    const QString folder = path(u"trip"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"index.html"_s}));
    Form1 *form = open(folder);
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"index.html"_s});

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(QFileInfo::exists(folder + u"/Album.html"_s));
    QVERIFY(Controls(form).Check3->isChecked());
    // Nothing refreshed the list, so the new page is not listed yet.
    QCOMPARE(Names(Controls(form).File1), QStringList{u"index.html"_s});
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

// A name ending in .jpe is listed among the pictures but does not count as one for the album. With
// nothing else to show, no page is written, the mode stays, and the user is told nothing.
void TestFileCommands::albumWithoutPictures()
{
    const QString folder = path(u"texts"_s);
    QVERIFY(MakeFiles(folder, {u"x.jpe"_s, u"notes.txt"_s}));
    Form1 *form = open(folder);
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QVERIFY(!QFileInfo::exists(folder + u"/Album.html"_s));
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"x.jpe"_s});
    QCOMPARE(ScreenPointer(), PointerDefault);
    QVERIFY(m_messages.isEmpty());
}

void TestFileCommands::albumFailure()
{
    // A folder in the page's place cannot be replaced, not even by root.
    const QString folder = path(u"blocked"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s}));
    // The folder takes the very name the page needs, so the failure does not hang on permissions
    // that root could pass over.
    QVERIFY(QDir(folder).mkdir(u"Album.html"_s));
    Form1 *form = open(folder);

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(folder)),
             qPrintable(m_messages.first().text));
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(ScreenPointer(), PointerDefault);
    // A failed album must not switch the mode: the box stays clear and the picture pattern stays
    // in force.
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);
    QVERIFY(QFileInfo(folder + u"/Album.html"_s).isDir());
}

void TestFileCommands::albumBesideAPageThatCannotBeRead()
{
    // A page linked into a folder the user may not enter is no entry of the album: the album
    // is written, and the page list read afresh afterwards says what it could not read.
    const QString folder = path(u"trip"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(MakeFiles(path(u"closed"_s), {u"notes.html"_s}));
    QVERIFY(QFile::link(path(u"closed/notes.html"_s), folder + u"/notes.html"_s));
    // The hook outlives this function unless it is cleared, and a failed check returns early, so
    // the guard stands before the hook is set.
    const auto clear = qScopeGuard([] { FailStat() = nullptr; });
    // The hook returns the errno to fail with, or 0 to let the call through. The folder "closed"
    // is in fact open to the user; the refusal comes from here, so root meets it too.
    FailStat() = [](const char *name) { return std::strcmp(name, "notes.html") == 0 ? EACCES : 0; };
    Form1 *form = open(folder);
    QCOMPARE(Names(Controls(form).File1), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    const QByteArray page = ReadAll(folder + u"/Album.html"_s);
    QVERIFY(page.contains("<a href=\"a.jpg\">") && page.contains("<a href=\"b.jpg\">"));
    // The closing tag shows that the page was written to its end despite the entry that could not
    // be read.
    QVERIFY(page.endsWith("</html>\r\n"));
    QVERIFY(Controls(form).Check3->isChecked());
    // One message, and it is about notes.html: the text checked below must name that path and must
    // not say that the album could not be made.
    QCOMPARE(m_messages.size(), 1);
    const QString said = m_messages.first().text;
    QVERIFY2(said.contains(QDir::toNativeSeparators(folder + u"/notes.html"_s) +
                           u"」の情報を読めません。"_s),
             qPrintable(said));
    QVERIFY2(!said.contains(u"アルバムを作成できませんでした"_s), qPrintable(said));
    QCOMPARE(ScreenPointer(), PointerDefault);
}

void TestFileCommands::deletePicture_data()
{
    QTest::addColumn<bool>("htmlMode");
    QTest::addColumn<QString>("selected"); // empty: nothing selected
    QTest::addColumn<bool>("deleted");
    QTest::newRow("a.jpg") << false << u"a.jpg"_s << true;
    QTest::newRow("b.jpeg") << false << u"b.jpeg"_s << true;
    // Listed with the pictures and open to selection, but the delete command leaves this ending
    // alone, while .jpeg goes.
    QTest::newRow("x.jpe") << false << u"x.jpe"_s << false;
    QTest::newRow("Album.html") << true << u"Album.html"_s << false;
    QTest::newRow("nothing selected") << false << QString() << false;
}

// The expected list is worked out from the one before. For a.jpg it was a.jpg, b.jpeg, x.jpe;
// new.jpg joins and a.jpg goes, which leaves b.jpeg, new.jpg, x.jpe. For Album.html nothing goes,
// and new.htm joins it.
void TestFileCommands::deletePicture()
{
    QFETCH(bool, htmlMode);
    QFETCH(QString, selected);
    QFETCH(bool, deleted);
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"b.jpeg"_s, u"x.jpe"_s, u"Album.html"_s}));
    Form1 *form = open(folder);
    if (htmlMode)
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    const QStringList before = Names(Controls(form).File1);
    if (!selected.isEmpty())
        QVERIFY(clickFile(selected));
    // A file that appears meanwhile shows that the list was read again.
    QVERIFY(MakeFiles(folder, {u"new.jpg"_s, u"new.htm"_s}));

    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QStringList expected = before;
    // Just one of the two new files fits the mode's pattern; it must turn up even in the rows
    // where nothing is deleted.
    expected.append(htmlMode ? u"new.htm"_s : u"new.jpg"_s);
    if (deleted)
        expected.removeOne(selected);
    // The new name was appended at the end, but the window lists names in sorted order.
    SortNamesForTest(expected);
    QCOMPARE(Names(Controls(form).File1), expected);
    // The disk is checked apart from the list: of the files listed before, the selected one alone
    // may be gone, and only in the rows that delete.
    for (const QString &name : before)
        QCOMPARE(QFileInfo::exists(folder + u'/' + name), !(deleted && name == selected));
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

void TestFileCommands::readOnlyPictureStays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deletedByRoot");
    QTest::addColumn<bool>("deletedByOwner");
    QTest::newRow("owner may only read") << 0400 << false << false;
    QTest::newRow("read-only for all") << 0444 << false << false;
    QTest::newRow("no permission at all") << 0000 << false << false;
    // 0464 gives the owner read, the group read and write, and others read. A write bit is set, so
    // root may delete the picture, but the owner's own bits hold none, so for the owner it stays.
    QTest::newRow("writable by the group only") << 0464 << true << false;
    QTest::newRow("writable by the owner") << 0644 << true << true;
}

void TestFileCommands::readOnlyPictureStays()
{
    // Whoever runs the tests, root included: a picture without any write permission bit stays.
    QFETCH(int, mode);
    QFETCH(bool, deletedByRoot);
    QFETCH(bool, deletedByOwner);
    // The same mode can end differently for root and for the owner, so the row carries both
    // results and the user running the test picks one.
    const bool deleted = RunningAsRoot() ? deletedByRoot : deletedByOwner;
    const QString folder = path(u"photos"_s);
    QVERIFY(MakeFiles(folder, {u"a.jpg"_s, u"keep.jpg"_s}));
    QVERIFY(chmod(Encoded(folder + u"/a.jpg"_s).constData(), mode_t(mode)) == 0);
    // When the picture was deleted this chmod simply fails, and its result is not looked at.
    const auto restore =
        qScopeGuard([&] { chmod(Encoded(folder + u"/a.jpg"_s).constData(), 0600); });
    Form1 *form = open(folder);
    QVERIFY(clickFile(u"a.jpg"_s));
    // A picture nobody may read cannot be previewed by its owner; that message is not the point.
    m_messages.clear();
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(QFileInfo::exists(folder + u"/a.jpg"_s), !deleted);
    QCOMPARE(Names(Controls(form).File1),
             deleted ? QStringList{u"keep.jpg"_s} : (QStringList{u"a.jpg"_s, u"keep.jpg"_s}));
    QVERIFY(!Controls(form).Image1->hasPicture());
    QVERIFY(m_messages.isEmpty());
}

void TestFileCommands::filesVanishingDuringCommands_data()
{
    QTest::addColumn<bool>("album"); // else the options window's Check
    QTest::newRow("between the album's passes") << true;
    QTest::newRow("during the tally") << false;
}

// The hook is set after the window has listed all four pictures, so the command starts from names
// of which three are gone by the time it reaches them.
void TestFileCommands::filesVanishingDuringCommands()
{
    QFETCH(bool, album);
    const QString p = path(u"photos"_s);
    QVERIFY(QDir().mkpath(p));
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s};
    for (const QString &name : names)
        QVERIFY(WriteSized(p + u'/' + name, 5));
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), names);

    // The first fact read about one of the pictures removes the other three, as another
    // program might.
    QString kept;
    BeforeStat() = [&](const char *name) {
        const QString entry = QString::fromUtf8(name);
        // Facts read about other names, such as the page, must not set off the removal.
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
        QVERIFY(waitForFolder());
        // The name is still empty if the hook did not run, and an empty name is not among the
        // four.
        QVERIFY(names.contains(kept));
        QVERIFY(m_messages.isEmpty());
        const QByteArray page = ReadAll(p + u"/Album.html"_s);
        // One image block, for the picture that was kept: the three that vanished leave no entry
        // behind and bring up no message.
        QCOMPARE(page.count("<!-- IMAGE -->"), 1);
        QVERIFY(page.contains("<a href=\"" + kept.toUtf8() + "\">"));
        QVERIFY(page.endsWith("</html>\r\n"));
        QVERIFY(Controls(form).Check3->isChecked());
        QCOMPARE(Names(Controls(form).File1), QStringList{u"Album.html"_s});
        QCOMPARE(ScreenPointer(), PointerDefault);
    } else {
        QVERIFY(pressOptionsCheck(u"100"_s));
        QVERIFY(names.contains(kept));
        QVERIFY(m_messages.isEmpty());
        QWidget *options = optionsWindow();
        QCOMPARE(options->findChild<QLabel *>(u"Label3"_s)->text(), u"5 bite JPG"_s);
        QCOMPARE(options->findChild<QLabel *>(u"Label6"_s)->text(), u"5 bite"_s);
        // Of the 100 entered, the one remaining file of 5 takes 5 and leaves 95. Had all four been
        // counted, the labels would say 20 and this box 80.
        QCOMPARE(options->findChild<QLineEdit *>(u"Text6"_s)->text(), u"95 bite"_s);
    }
}

void TestFileCommands::deletionRemovesOnlyTheSelectedFile_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<QByteArray>>("removed"); // raw names that go
    QTest::newRow("plain picture") << u"a.jpg"_s << QList<QByteArray>{"a.jpg"};
    QTest::newRow("link to a picture") << u"alias.jpg"_s << QList<QByteArray>{"alias.jpg"};
    QTest::newRow("link to a picture elsewhere") << u"far.jpg"_s << QList<QByteArray>{"far.jpg"};
    QTest::newRow("read-only picture") << u"ro.jpg"_s << QList<QByteArray>{};
    QTest::newRow("page") << u"index.htm"_s << QList<QByteArray>{};
}

// The folder holds a plain picture, links to a file beside it, to one elsewhere and to a folder, a
// fifo, a read-only picture and a page. One name is deleted, and both folders are then compared
// entry by entry with what they held before.
void TestFileCommands::deletionRemovesOnlyTheSelectedFile()
{
    QFETCH(QString, selected);
    QFETCH(QList<QByteArray>, removed);
    const QString p = path(u"photos"_s);
    const QString elsewhere = path(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(p));
    QVERIFY(QDir().mkpath(elsewhere + u"/folder.jpg"_s));
    QVERIFY(WriteJpeg(p + u"/a.jpg"_s, 30, 20));
    QVERIFY(WriteJpeg(p + u"/b.jpg"_s, 30, 20));
    QVERIFY(WriteFile(p + u"/d.gif"_s, RedGif()));
    QVERIFY(WriteJpeg(p + u"/ro.jpg"_s, 30, 20));
    QVERIFY(QFile::setPermissions(p + u"/ro.jpg"_s, QFile::ReadOwner));
    QVERIFY(WriteFile(p + u"/index.htm"_s, "<html></html>"));
    QVERIFY(QFile::link(p + u"/b.jpg"_s, p + u"/alias.jpg"_s));
    QVERIFY(WriteJpeg(elsewhere + u"/target.jpg"_s, 30, 20));
    QVERIFY(QFile::link(elsewhere + u"/target.jpg"_s, p + u"/far.jpg"_s));
    QVERIFY(QFile::link(elsewhere + u"/folder.jpg"_s, p + u"/to-folder.jpg"_s));
    QVERIFY(MakeFifo(p + u"/fifo.jpg"_s));
    const QList<QByteArray> before = RawEntries(p);
    // The other folder is recorded too, since a delete that followed a link would show there.
    const QList<QByteArray> elsewhereBefore = RawEntries(elsewhere);
    const auto restore = qScopeGuard(
        [&] { QFile::setPermissions(p + u"/ro.jpg"_s, QFile::ReadOwner | QFile::WriteOwner); });

    Form1 *form = open(p);
    // Stays in scope until the test ends, so that the permission bits also bind root while the
    // delete command runs.
    PermissionBitsBind bind;
    if (selected == u"ro.jpg" && !bind.active())
        QSKIP("running as root without the right to drop capabilities: root deletes any file");
    if (selected.endsWith(u".htm"))
        QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    // Both names end in .jpg, but neither a link to a folder nor a fifo is a picture file, so the
    // list must leave them out.
    QCOMPARE(Names(Controls(form).File1).contains(u"to-folder.jpg"_s), false);
    QCOMPARE(Names(Controls(form).File1).contains(u"fifo.jpg"_s), false);
    QVERIFY(clickFile(selected));
    QTest::mouseClick(Controls(form).Command7, Qt::LeftButton);
    QVERIFY(waitForFolder());

    QList<QByteArray> expected = before;
    for (const QByteArray &name : removed)
        expected.removeOne(name);
    // Raw names of the whole folder are compared, so a stray new file fails the test just as a
    // wrongly deleted one does.
    QCOMPARE(RawEntries(p), expected);
    QCOMPARE(RawEntries(elsewhere), elsewhereBefore);
    // A link goes as a link: what it led to is untouched.
    QVERIFY(QFileInfo(p + u"/b.jpg"_s).isFile());
    // Reading the size from the image shows that the target still holds its picture and was not
    // emptied.
    QVERIFY(QImage(elsewhere + u"/target.jpg"_s).size() == QSize(30, 20));
    QCOMPARE(Names(Controls(form).File1).contains(selected), removed.isEmpty());
    QVERIFY(m_messages.isEmpty());
}

// The page cannot be written for lack of space. The user must be told why, and the earlier page
// must come through whole.
void TestFileCommands::albumOnFullVolume()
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
    // Comes last, as the old page and the picture need room of their own.
    QVERIFY(FillVolume(p));
    Form1 *form = open(p);
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});

    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(p + u"/Album.html"_s)), qPrintable(text));
    QVERIFY2(text.contains(SystemMessage(ENOSPC)), qPrintable(text));
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(ReadAll(p + u"/Album.html"_s), oldPage);
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Names(Controls(form).File1), QStringList{u"a.jpg"_s});
    QCOMPARE(ScreenPointer(), PointerDefault);
    // Hidden files are listed too, so a half-written temporary file left on the volume would show
    // up here.
    QCOMPARE(QDir(p).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{u"Album.html"_s, u"a.jpg"_s, u"filler"_s}));
    // The window goes first, because a volume on which a folder is still held open refuses to
    // unmount as busy.
    m_form.reset();
    QVERIFY(volume.unmount());
}

int main(int argc, char **argv)
{
    // Set before the application object, which takes its locale from the environment. LC_ALL
    // overrules LANG and the other LC_ variables, so the Japanese texts compared above do not
    // depend on who runs the tests.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    TestFileCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_commands.moc"
