// --album and --check of the real program, run without a display, against the windows for the
// same folder: the page the "Album" button writes, the figures and messages the windows show.
#include "album_page_support.h"
#include "app/batch_commands.h"
#include "hostile_support.h"
#include "window_support.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// The program as a script starts it: no display of any kind, and a platform that would end it
// at once were a window-system connection ever asked for.
ProgramRun RunProgram(const QStringList &arguments, const QString &workingFolder = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QString::fromUtf8(VORNEL_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Makes the entries below folder: a name ending in '/' is a folder, "name=size" a file of that
// many bytes (sparse when large), any other name a small file of a size and a time of its own.
bool MakeEntries(const QString &folder, const QStringList &entries)
{
    if (!QDir().mkpath(folder))
        return false;
    std::time_t time = May1st134510Jst;
    qint64 size = 345;
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/')) {
            if (!QDir(folder).mkpath(entry))
                return false;
            continue;
        }
        const qsizetype equals = entry.lastIndexOf(u'=');
        const QString name = equals < 0 ? entry : entry.left(equals);
        const qint64 bytes = equals < 0 ? size : entry.mid(equals + 1).toLongLong();
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return false;
        file.close();
        if (!SetModified(file.fileName(), time))
            return false;
        // Every date and size differs, midnight and a day's change among them.
        time += 7 * 3600 + 13 * 60 + 7;
        size = size * 3 % 100003;
    }
    return true;
}

// The figure of a capacity text as a script reads it: the digits before the unit, 0 for none.
QString FigureOf(const QString &shown)
{
    const qsizetype unit = shown.indexOf(u" bite"_s);
    const QString figure = unit < 0 ? shown : shown.left(unit);
    return figure.isEmpty() ? u"0"_s : figure;
}

} // namespace

class TestBatchCommands : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installOpener()); }
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void albumAsButtonWrites_data();
    void albumAsButtonWrites();
    void albumOfUndecodableName();
    void albumOfRelativeFolders();
    void checkAsWindowShows_data();
    void checkAsWindowShows();
    void failuresTellWindowsReasons_data();
    void failuresTellWindowsReasons();

private:
    QString pressAlbum(const QString &folder);
    QStringList windowFigures(const QString &quota);
};

// What the "Album" button writes into folder, shown in a main window of its own.
QString TestBatchCommands::pressAlbum(const QString &folder)
{
    Form1 *form = open(folder);
    if (!WaitForFolder(form))
        return u"the folder was never shown"_s;
    QTest::mouseClick(Controls(form).Command1, Qt::LeftButton);
    // The album is written on a worker; its end is the folder's last operation.
    if (!WaitForFolder(form))
        return u"the album never ended"_s;
    m_form.reset();
    return m_messages.isEmpty() ? QString() : m_messages.front().text;
}

// The six figures of the options window after "Check" with quota, top to bottom.
QStringList TestBatchCommands::windowFigures(const QString &quota)
{
    if (!pressOptionsCheck(quota))
        return {};
    QWidget *options = optionsWindow();
    if (!options)
        return {};
    QStringList figures;
    for (const QString &name : {u"Label2"_s, u"Label3"_s, u"Label4"_s, u"Label5"_s, u"Label6"_s})
        figures.append(FindControl<QLabel>(options, name)->text());
    figures.append(FindControl<QLineEdit>(options, u"Text6"_s)->text());
    return figures;
}

void TestBatchCommands::albumAsButtonWrites_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("golden"); // the page's bytes kept in the test data, if any

    QTest::newRow("the golden page's folder")
        << QStringList{u"a.jpg"_s, u"x.jpe=1"_s, u"x.gif=1"_s, u".hidden.jpg=1"_s, u"old.jpg/"_s}
        << u"data/album_one_picture.html"_s;
    QTest::newRow("Japanese names among other kinds and subfolders")
        << QStringList{u"夕焼け.jpg"_s,  u"桜.JPEG"_s, u"notes.txt"_s, u"clip.mpeg"_s,  u"写真/"_s,
                       u"写真/中.jpg"_s, u"ｶﾅ.jpg"_s,  u"index.htm"_s, u"empty.jpg=0"_s}
        << QString();
    QTest::newRow("names the markup and the links must escape")
        << QStringList{u"R&D.jpg"_s,     u"me&not.jpg"_s,  u"a<b>.jpg"_s,   u"100%.jpg"_s,
                       u"#1.jpg"_s,      u"q?.jpg"_s,      u" lead.jpg"_s,  u"tab\there.jpg"_s,
                       u"back\\s.jpg"_s, u"quo\"te.jpg"_s, u"x&#38;y.jpg"_s}
        << QString();
    QTest::newRow("characters the code page cannot hold")
        << QStringList{u"café.jpg"_s, u"😀.jpg"_s, u"한국.jpg"_s, u"①.jpg"_s} << QString();
    QTest::newRow("no picture: nothing written")
        << QStringList{u"notes.txt"_s, u"sub.jpg/"_s} << QString();
}

void TestBatchCommands::albumAsButtonWrites()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, golden);
    const QString folder = path(u"album"_s);
    QVERIFY(MakeEntries(folder, entries));
    const QString page = folder + u"/Album.html"_s;

    QCOMPARE(pressAlbum(folder), QString());
    const QByteArray pressed = ReadAll(page);
    if (!golden.isEmpty())
        QCOMPARE(pressed, ReadAll(QFINDTESTDATA(golden)));
    const QStringList afterPress = FilesIn(folder);

    // Written afresh, then over the page the first run wrote.
    QFile::remove(page);
    for (int round = 0; round < 2; ++round) {
        const ProgramRun run = RunProgram({u"--album"_s, folder});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(ReadAll(page), pressed);
        QCOMPARE(FilesIn(folder), afterPress);
    }
}

void TestBatchCommands::albumOfUndecodableName()
{
    // A picture whose name is no UTF-8 is linked by its bytes, by the button and the command.
    const QString folder = path(u"raw"_s);
    QVERIFY(MakeEntries(folder, {u"a.jpg"_s}));
    QVERIFY(WriteRawNamed(folder, "\xff\xfe-photo.jpg", "12345"));
    const QString page = folder + u"/Album.html"_s;
    QCOMPARE(pressAlbum(folder), QString());
    const QByteArray pressed = ReadAll(page);
    QVERIFY(pressed.contains("%FF%FE-photo.jpg"));
    QVERIFY(QFile::remove(page));
    const ProgramRun run = RunProgram({u"--album"_s, folder});
    QCOMPARE(run.status, 0);
    QCOMPARE(ReadAll(page), pressed);
    // The temporary folder cannot name it to remove it.
    RemoveRawNamed(folder, "\xff\xfe-photo.jpg");
}

void TestBatchCommands::albumOfRelativeFolders()
{
    // Folders named from the working folder, which is the one written when none is named, and
    // the line --verbose gives for each.
    QVERIFY(MakeEntries(path(u"one"_s), {u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(MakeEntries(path(u"two"_s), {u"notes.txt"_s}));
    QVERIFY(WriteFile(path(u"two/Album.html"_s), "an old page"));
    QCOMPARE(pressAlbum(path(u"one"_s)), QString());
    const QByteArray pressed = ReadAll(path(u"one/Album.html"_s));
    QVERIFY(QFile::remove(path(u"one/Album.html"_s)));

    ProgramRun run =
        RunProgram({u"--album"_s, u"--verbose"_s, u"one"_s, u"./two/"_s}, m_dir->path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(u"「"_s + path(u"one"_s) + u"」: 2 件を書き出しました。"_s),
             qPrintable(run.out));
    QVERIFY2(lines[1].startsWith(u"「"_s + path(u"two"_s) +
                                 u"」: JPEG ファイルがないため、何も書き出しませんでした。"_s),
             qPrintable(run.out));
    QCOMPARE(ReadAll(path(u"one/Album.html"_s)), pressed);
    QCOMPARE(ReadAll(path(u"two/Album.html"_s)), QByteArray("an old page"));

    QVERIFY(QFile::remove(path(u"one/Album.html"_s)));
    run = RunProgram({u"--album"_s}, path(u"one"_s));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(ReadAll(path(u"one/Album.html"_s)), pressed);
}

void TestBatchCommands::checkAsWindowShows_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("quota");

    const QStringList kinds{u"a.txt=100"_s, u"b.jpg=200"_s,         u"c.jpeg=300"_s,
                            u"d.gif=40"_s,  u"e.htm=5"_s,           u".hidden.txt=1000"_s,
                            u"sub/"_s,      u"sub/inner.jpg=1000"_s};
    QTest::newRow("every kind, the default quota") << kinds << u"5000000"_s;
    QTest::newRow("a negative remainder") << kinds << u"500"_s;
    QTest::newRow("full-width digits and grouping") << kinds << u"５，０００，０００"_s;
    QTest::newRow("a quota with a fraction") << kinds << u"500.5"_s;
    QTest::newRow("a folder without files") << QStringList{u"sub/"_s} << u"5000000"_s;
    QTest::newRow("only empty files") << QStringList{u"a.txt=0"_s, u"b.gif=0"_s} << u"0"_s;
    // Sparse files: sizes only, no blocks.
    QTest::newRow("sums past 2^32")
        << QStringList{u"a.jpg=5368709123"_s, u"b.jpg=5368709123"_s, u"c.txt=5368709123"_s}
        << u"5000000"_s;
    QTest::newRow("sums past 2^44, a quota past them")
        << QStringList{u"a.jpg=8796093022209"_s, u"b.gif=8796093022209"_s, u"c.zip=8796093022209"_s}
        << u"99999999999999999999"_s;
}

void TestBatchCommands::checkAsWindowShows()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, quota);
    const QString folder = path(u"check"_s);
    if (!MakeEntries(folder, entries))
        QSKIP("this file system cannot hold files that large");
    open(folder);
    const QStringList shown = windowFigures(quota);
    QCOMPARE(shown.size(), 6);
    QVERIFY(m_messages.isEmpty());

    const ProgramRun text = RunProgram({u"--check"_s, u"--quota"_s, quota, folder});
    QCOMPARE(text.err, QString());
    QCOMPARE(text.status, 0);
    QCOMPARE(text.out, shown.join(u'\n') + u'\n');

    const ProgramRun tsv =
        RunProgram({u"--check"_s, u"--format=tsv"_s, u"--quota="_s + quota, folder});
    QCOMPARE(tsv.status, 0);
    const QStringList kinds{u"txt"_s, u"jpg"_s, u"gif"_s, u"etc"_s, u"total"_s, u"remaining"_s};
    QString expected;
    for (int i = 0; i < kinds.size(); ++i)
        expected += kinds[i] + u'\t' + FigureOf(shown[i]) + u'\n';
    QCOMPARE(tsv.out, expected);
}

void TestBatchCommands::failuresTellWindowsReasons_data()
{
    QTest::addColumn<bool>("album"); // else the capacity check

    QTest::newRow("album: a folder in the page's place") << true;
    QTest::newRow("check: the folder gone") << false;
}

void TestBatchCommands::failuresTellWindowsReasons()
{
    QFETCH(bool, album);
    const QString folder = path(u"failing"_s);
    QVERIFY(MakeEntries(folder, {u"a.jpg"_s, u"b.txt"_s}));
    QString windowSays;
    if (album) {
        QVERIFY(QDir(folder).mkdir(u"Album.html"_s));
        windowSays = pressAlbum(folder);
    } else {
        open(folder);
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(windowFigures(u"5000000"_s).size(), 6);
        QCOMPARE(m_messages.size(), 1);
        windowSays = m_messages.front().text;
    }
    QVERIFY(windowSays.contains(u'\n'));

    const ProgramRun run =
        RunProgram(album ? QStringList{u"--album"_s, folder} : QStringList{u"--check"_s, folder});
    QCOMPARE(run.status, FolderFailedStatus);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, u"vornel: "_s + QString(windowSays).replace(u'\n', u' ') + u'\n');
}

int main(int argc, char **argv)
{
    // The page's dates and the figures follow the locale, and the dates the clock's zone: the
    // window here and the program it starts read the same.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("TZ", "JST-9");
    tzset();
    QApplication app(argc, argv);
    TestBatchCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batch_commands.moc"
