// The main window started at a path of the command line, the way the program starts it: built
// in the folder the path leads to, shown, then sent to the path.
#include "app/command_line.h"
#include "hostile_support.h"
#include "picture_fixtures.h"
#include "window_support.h"

#include <QDir>
#include <QListView>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

class TestStartPath : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { installOpener(); }
    void init();
    void cleanup();
    void shown_data();
    void shown();
    void refused_data();
    void refused();
    void unreadableFolder();
    void whileAnotherFolderIsShown();

private:
    Form1 *start(const QString &argument);
};

void TestStartPath::init()
{
    setUpWindowTest();
    QVERIFY(QDir().mkpath(path(u"写真/旅行"_s)));
    QVERIFY(WriteJpeg(path(u"写真/a.jpg"_s), 80, 60));
    QVERIFY(WriteJpeg(path(u"写真/夕焼け.jpg"_s), 60, 80));
    QVERIFY(WriteFile(path(u"写真/notes.txt"_s), "notes"));
    QVERIFY(WriteFile(path(u"写真/broken.jpg"_s), "not a picture"));
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestStartPath::cleanup()
{
    QDir::setCurrent(QDir::rootPath());
    tearDownWindowTest();
}

Form1 *TestStartPath::start(const QString &argument)
{
    Form1 *form = open(StartFolderFor(argument, QDir::currentPath()));
    form->openPath(argument);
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

    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(Controls(form).Dir1->path(), path(folder));
    QCOMPARE(Controls(form).File1->path(), path(folder));
    QCOMPARE(Controls(form).File1->fileName(), selected);
    QCOMPARE(Controls(form).Image1->hasPicture(), !selected.isEmpty());
    if (!selected.isEmpty()) {
        waitForPreview();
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
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().style, MessageStyle::Exclamation);
        QVERIFY2(m_messages.first().text.contains(QDir::toNativeSeparators(locked)),
                 qPrintable(m_messages.first().text));
        QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
        QCOMPARE(Controls(form).File1->path(), path(u"写真"_s));
        QCOMPARE(Controls(form).File1->fileName(), QString());
    }
}

void TestStartPath::whileAnotherFolderIsShown()
{
    Form1 *form = start(path(u"写真/旅行"_s));
    form->openPath(path(u"写真/a.jpg"_s));
    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(Controls(form).Dir1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"写真"_s));
    QCOMPARE(Controls(form).File1->fileName(), u"a.jpg"_s);
    QVERIFY(Controls(form).Image1->hasPicture());

    // A path that is gone moves the lists to the folder above it, with the message.
    form->openPath(path(u"gone/deeper"_s));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(Controls(form).Dir1->path(), m_dir->path());
    QCOMPARE(Controls(form).File1->path(), m_dir->path());
}

QTEST_MAIN(TestStartPath)
#include "tst_start_path.moc"
