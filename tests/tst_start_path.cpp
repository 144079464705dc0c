// The main window started at a path of the command line, the way the program starts it: built
// in the folder the path leads to, shown, then sent to the path.
#include "app/command_line.h"
#include "hostile_support.h"
#include "picture_fixtures.h"
#include "window_support.h"

#include "shared/posix_files.h"

#include <QDir>
#include <QListView>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <climits>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

class TestStartPath : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installOpener()); }
    void init();
    void cleanup();
    void shown_data();
    void shown();
    void refused_data();
    void refused();
    void unreadableFolder();
    void unreachable_data();
    void unreachable();
    void undecodableFolderOnTheWay();
    void undecodableLastName_data();
    void undecodableLastName();
    void pageSelected_data();
    void pageSelected();
    void whileAnotherFolderIsShown();

private:
    // The window started as with `argument` on the command line, once it shows its folder;
    // null when the folder never ends its work.
    Form1 *start(const QString &argument);
};

void TestStartPath::init()
{
    QVERIFY(setUpWindowTest());
    QVERIFY(QDir().mkpath(path(u"写真/旅行"_s)));
    QVERIFY(WriteJpeg(path(u"写真/a.jpg"_s), 80, 60));
    QVERIFY(WriteJpeg(path(u"写真/夕焼け.jpg"_s), 60, 80));
    QVERIFY(WriteFile(path(u"写真/notes.txt"_s), "notes"));
    QVERIFY(WriteFile(path(u"写真/broken.jpg"_s), "not a picture"));
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestStartPath::cleanup()
{
    // The process steps out of the temporary tree first, so that taking the tree down cannot leave
    // it with a current directory that no longer exists.
    QDir::setCurrent(QDir::rootPath());
    tearDownWindowTest();
}

Form1 *TestStartPath::start(const QString &argument)
{
    Form1 *form = open(StartFolderFor(argument, QDir::currentPath()));
    form->openPath(argument);
    if (!waitForFolder())
        return nullptr;
    // A photo's preview answers once its header is read.
    if (!WaitForPictureHeader(form))
        qWarning("the selected picture's header was not read");
    return form;
}

void TestStartPath::shown_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("selected"); // empty: nothing selected, nothing previewed

    QTest::newRow("a folder") << u"写真"_s << true << u"写真"_s << QString();
    QTest::newRow("a folder, relative") << u"写真/旅行"_s << false << u"写真/旅行"_s << QString();
    // The controls' paths are compared as plain strings, so this row also requires the trailing
    // slash to be gone from them, as the ".." row requires 写真/旅行/../a.jpg to give just 写真.
    QTest::newRow("a folder with a trailing slash") << u"写真/"_s << true << u"写真"_s << QString();
    QTest::newRow("a photo") << u"写真/夕焼け.jpg"_s << true << u"写真"_s << u"夕焼け.jpg"_s;
    QTest::newRow("a photo, relative") << u"写真/a.jpg"_s << false << u"写真"_s << u"a.jpg"_s;
    QTest::newRow("a photo reached through ..")
        << u"写真/旅行/../a.jpg"_s << false << u"写真"_s << u"a.jpg"_s;
    QTest::newRow("a file the list does not show")
        << u"写真/notes.txt"_s << true << u"写真"_s << QString();
}

void TestStartPath::shown()
{
    QFETCH(QString, argument);
    QFETCH(bool, absolute);
    QFETCH(QString, folder);
    QFETCH(QString, selected);
    Form1 *form = start(absolute ? path(argument) : argument);
    QVERIFY(form);

    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(Controls(form).Dir1->path(), path(folder));
    QCOMPARE(Controls(form).File1->path(), path(folder));
    QCOMPARE(Controls(form).File1->fileName(), selected);
    QCOMPARE(Controls(form).Image1->hasPicture(), !selected.isEmpty());
    if (!selected.isEmpty()) {
        QVERIFY(waitForPreview());
        QVERIFY(!Controls(form).Image1->pixels().isNull());
        // The keyboard goes on from the selected photo.
        QVERIFY(Controls(form).File1->view()->hasFocus());
    }
}

void TestStartPath::refused_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");  // shown after the message
    QTest::addColumn<QString>("message"); // a part of the message
    QTest::addColumn<QString>("selected");

    QTest::newRow("a missing folder")
        << u"写真/gone"_s << u"写真"_s << QDir::toNativeSeparators(u"写真/gone"_s) << QString();
    QTest::newRow("a missing photo") << u"写真/消えた.jpg"_s << u"写真"_s
                                     << QDir::toNativeSeparators(u"写真/消えた.jpg"_s) << QString();
    QTest::newRow("several missing levels")
        << u"写真/旅行/x/y/z.jpg"_s << u"写真/旅行"_s
        << QDir::toNativeSeparators(u"写真/旅行/x/y/z.jpg"_s) << QString();
    // Unlike the missing paths, this file exists, so it stays selected although its picture is
    // refused. The filled last column also makes refused() skip the checks meant for missing
    // paths.
    QTest::newRow("a photo that is not a picture")
        << u"写真/broken.jpg"_s << u"写真"_s << u"画像ファイルでは、ありません。"_s
        << u"broken.jpg"_s;
}

void TestStartPath::refused()
{
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    Form1 *form = start(path(argument));
    QVERIFY(form);

    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(message), qPrintable(m_messages.first().text));
    QCOMPARE(Controls(form).Dir1->path(), path(folder));
    QCOMPARE(Controls(form).File1->path(), path(folder));
    QCOMPARE(Controls(form).File1->fileName(), selected);
    QVERIFY(!Controls(form).Image1->hasPicture());
    if (selected.isEmpty()) {
        // The usual warning: what could not be shown, and where the window is instead.
        QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
        QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(path(folder))),
                 qPrintable(m_messages.first().text));
    }
}

void TestStartPath::unreadableFolder()
{
    const QString locked = path(u"写真/旅行"_s);
    QVERIFY(WriteJpeg(locked + u"/inside.jpg"_s, 30, 20));
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0300) == 0);
    const auto restore = qScopeGuard([&] { chmod(QFile::encodeName(locked).constData(), 0700); });
    PermissionBitsBind bind;
    if (!bind.active())
        QSKIP("running as root without the right to drop capabilities: root reads every folder");

    for (const QString &argument : {locked, locked + u"/inside.jpg"_s}) {
        m_messages.clear();
        Form1 *form = start(argument);
        QVERIFY(form);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
        QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(locked)),
                 qPrintable(m_messages.first().text));
        QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
        QCOMPARE(Controls(form).File1->path(), path(u"写真"_s));
        QCOMPARE(Controls(form).File1->fileName(), QString());
    }
}

void TestStartPath::unreachable_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("cause"); // the errno whose message the window gives
    QTest::addColumn<bool>("locked");

    QTest::newRow("a photo in a folder without the search right")
        << u"写真/旅行/inside.jpg"_s << EACCES << true;
    QTest::newRow("a folder in a folder without the search right")
        << u"写真/旅行/deeper"_s << EACCES << true;
    QString longPath = u"写真"_s;
    // Each round adds 201 characters in a component of 200, short enough for a single name, so
    // only the whole path is too long. With a PATH_MAX of 4096, it stops after 21 rounds at 2 + 21
    // × 201 = 4223.
    while (longPath.size() <= PATH_MAX)
        longPath += u"/"_s + QString(200, u'x');
    QTest::newRow("a path longer than PATH_MAX") << longPath + u"/a.jpg"_s << ENAMETOOLONG << false;
    QTest::newRow("a name longer than NAME_MAX")
        << u"写真/"_s + QString(NAME_MAX + 1, u'n') + u".jpg"_s << ENAMETOOLONG << false;
}

// A start path that is there but cannot be reached gets one message with the system's reason,
// never the message of a missing file.
void TestStartPath::unreachable()
{
    QFETCH(QString, argument);
    QFETCH(int, cause);
    QFETCH(bool, locked);
    const QString folder = path(u"写真/旅行"_s);
    QVERIFY(WriteJpeg(folder + u"/inside.jpg"_s, 30, 20));
    QVERIFY(QDir().mkpath(folder + u"/deeper"_s));
    std::optional<PermissionBitsBind> bind;
    if (locked) {
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0600) == 0);
        bind.emplace();
        if (!bind->active())
            QSKIP("running as root without the right to drop capabilities: root searches "
                  "every folder");
    }
    const auto restore = qScopeGuard([&] {
        bind.reset();
        chmod(QFile::encodeName(folder).constData(), 0700);
    });

    Form1 *form = start(path(argument));

    QVERIFY(form);
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(SystemMessage(cause)), qPrintable(text));
    QVERIFY2(!text.contains(u"見つかりません"_s), qPrintable(text));
    QVERIFY2(text.contains(u"を読めません"_s), qPrintable(text));
    QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
    QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->fileName(), QString());
}

// A folder on the way whose name is not valid text is refused once, at start-up, for what it
// is; the file inside it is not called missing besides.
void TestStartPath::undecodableFolderOnTheWay()
{
    const QByteArray raw = Encoded(path(u"写真"_s)) + "/\xff";
    QVERIFY(mkdir(raw.constData(), 0700) == 0);
    const auto removeRaw = qScopeGuard([&] {
        unlink((raw + "/ff.jpg").constData());
        rmdir(raw.constData());
    });
    QVERIFY(WriteRawNamed(path(u"写真"_s), "\xff/ff.jpg", "not read"));
    QVERIFY(QDir::setCurrent(path(u"写真"_s)));

    Form1 *form = start(QFile::decodeName("\xff/ff.jpg"));

    QVERIFY(form);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(u"読み取れない文字"_s),
             qPrintable(m_messages.first().text));
    QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->fileName(), QString());
}

void TestStartPath::undecodableLastName_data()
{
    QTest::addColumn<bool>("folder"); // the entry whose bytes are not text is a folder
    QTest::addColumn<QString>("called");
    QTest::newRow("a photo") << false << u"ファイル「"_s;
    QTest::newRow("a folder") << true << u"フォルダー「"_s;
}

// A path whose last name is not valid text is refused once, as what it names: a photo is
// called a file, a folder a folder.
void TestStartPath::undecodableLastName()
{
    QFETCH(bool, folder);
    QFETCH(QString, called);
    const QByteArray raw = Encoded(path(u"写真"_s)) + "/p\xfe.jpg";
    if (folder)
        QVERIFY(mkdir(raw.constData(), 0700) == 0);
    else
        QVERIFY(WriteRawNamed(path(u"写真"_s), "p\xfe.jpg", "not read"));
    const auto removeRaw = qScopeGuard([&] {
        unlink(raw.constData());
        rmdir(raw.constData());
    });

    Form1 *form = start(path(u"写真/"_s) + QFile::decodeName("p\xfe.jpg"));

    QVERIFY(form);
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(called + QDir::toNativeSeparators(path(u"写真/"_s))), qPrintable(text));
    QVERIFY2(text.contains(u"読み取れない文字"_s), qPrintable(text));
    QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
}

void TestStartPath::pageSelected_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("html") << u"index.html"_s;
    QTest::newRow("htm, upper case") << u"TOP.HTM"_s;
    QTest::newRow("Japanese name") << u"旅行記.html"_s;
}

// A page named on the command line is selected in the pages' list, which the window shows as
// ticking "HTML" shows it.
void TestStartPath::pageSelected()
{
    QFETCH(QString, page);
    QVERIFY(WriteFile(path(u"写真/"_s + page), "<html></html>"));
    QVERIFY(WriteFile(path(u"写真/other.htm"_s), "<html></html>"));
    Form1 *form = start(path(u"写真/"_s + page));
    QVERIFY(form);

    QCOMPARE(m_messages.size(), 0);
    QVERIFY(Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.htm"_s);
    QVERIFY(Names(Controls(form).File1).contains(u"other.htm"_s));
    QVERIFY(!Names(Controls(form).File1).contains(u"a.jpg"_s));
    QCOMPARE(Controls(form).File1->fileName(), page);
    QVERIFY(Controls(form).File1->view()->hasFocus());
    QVERIFY(!Controls(form).Image1->hasPicture());

    // Unticking it goes back to the photos, as ever.
    QTest::mouseClick(Controls(form).Check3, Qt::LeftButton);
    QVERIFY(waitForFolder());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);
    QVERIFY(Names(Controls(form).File1).contains(u"a.jpg"_s));
    QCOMPARE(m_messages.size(), 0);
}

void TestStartPath::whileAnotherFolderIsShown()
{
    Form1 *form = start(path(u"写真/旅行"_s));
    QVERIFY(form);
    form->openPath(path(u"写真/a.jpg"_s));
    QVERIFY(waitForFolder());
    QVERIFY(waitForHeader());
    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->fileName(), u"a.jpg"_s);
    QVERIFY(Controls(form).Image1->hasPicture());

    // A path that is gone moves the lists to the folder above it, with the message.
    form->openPath(path(u"gone/deeper"_s));
    QVERIFY(waitForFolder());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(Controls(form).Dir1->path(), m_dir->path());
    QCOMPARE(Controls(form).File1->path(), m_dir->path());
}

QTEST_MAIN(TestStartPath)
#include "tst_start_path.moc"
