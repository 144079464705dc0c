// Tests of the command line: what it accepts and refuses, Qt's own arguments, the usage's
// text and layout, and the answers in the user's language and character set.

#include "app/command_line.h"
#include "app/help_text.h"
#include "app/terminal_text.h"
#include "app/translations.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace vornel;

// Feeds argument lists to ParseCommandLine and compares the action, error, paths and flags it
// returns, then checks the text of the answers as lines, columns and bytes. Qt Test runs a _data
// slot first to fill a table, then the slot of the same name once for every row; the usage and
// version checks need no table. The parser is handed a program name ahead of the arguments under
// test. The installed translation, LC_CTYPE and LC_ALL belong to the whole process, so the tests
// that change them set them back. The plain text checks rely on English being in force.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name, so a table and its test must keep the same name apart
    // from the _data ending.
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void commands_data();
    void commands();
    void qtArguments_data();
    void qtArguments();
    void usageText();
    void versionText();
    void startFolder_data();
    void startFolder();
    void inUsersLanguage_data();
    void inUsersLanguage();
    void usageLayout_data();
    void usageLayout();
    void inLocaleCharacterSet_data();
    void inLocaleCharacterSet();
    void localeCodeset_data();
    void localeCodeset();
};

void TestCommandLine::accepted_data()
{
    using Action = CommandLine::Action;
    // QFETCH looks a column up by its name and checks its type, and a row streams its values in
    // the order the columns were added. A change here has to be made in the rows and in accepted()
    // too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("path");

    QTest::newRow("no arguments") << QStringList{} << Action::Start << QString();
    QTest::newRow("a folder") << QStringList{u"/home/u/写真"_s} << Action::Start
                              << u"/home/u/写真"_s;
    QTest::newRow("a relative photo")
        << QStringList{u"夕焼け.jpg"_s} << Action::Start << u"夕焼け.jpg"_s;
    QTest::newRow("a name with spaces")
        << QStringList{u"my photos/a b.jpg"_s} << Action::Start << u"my photos/a b.jpg"_s;
    // The "--" ends the options and is itself dropped, so "-x.jpg" becomes the path instead of an
    // unknown option.
    QTest::newRow("a name that starts with a dash, after --")
        << QStringList{u"--"_s, u"-x.jpg"_s} << Action::Start << u"-x.jpg"_s;
    // The value has to be consumed together with its option: if "offscreen" were left over, it and
    // "/p" would count as two paths and the line would be refused.
    QTest::newRow("Qt's -platform and its value")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"/p"_s} << Action::Start << u"/p"_s;
    QTest::newRow("Qt's option written with two dashes")
        << QStringList{u"--platform"_s, u"xcb"_s} << Action::Start << QString();
    QTest::newRow("Qt's option with an equals sign")
        << QStringList{u"-style=Fusion"_s, u"/p"_s} << Action::Start << u"/p"_s;
    // This option takes no value. If it were treated like -platform it would swallow "/p" and the
    // path would come out empty.
    QTest::newRow("Qt's flag option")
        << QStringList{u"-reverse"_s, u"/p"_s} << Action::Start << u"/p"_s;
    QTest::newRow("-h") << QStringList{u"-h"_s} << Action::Help << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << Action::Help << QString();
    // The path is expected to be empty although "/p" was given: a line that asks for help carries
    // no path.
    QTest::newRow("--help after a path")
        << QStringList{u"/p"_s, u"--help"_s} << Action::Help << QString();
    QTest::newRow("-v") << QStringList{u"-v"_s} << Action::Version << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << Action::Version << QString();
    QTest::newRow("help wins over version")
        << QStringList{u"--version"_s, u"--help"_s} << Action::Help << QString();
}

void TestCommandLine::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, path);
    // The program's name is the first argument and must not be taken for a path; the row without
    // arguments expects an empty path in spite of it.
    arguments.prepend(u"/usr/bin/vornel"_s);
    const CommandLine line = ParseCommandLine(arguments);
    // Compared before the action, so that a line refused by mistake shows the parser's reason in
    // the test's output.
    QCOMPARE(line.error, QString());
    QCOMPARE(line.action, action);
    QCOMPARE(line.path, path);
}

// The reasonNames column holds a piece of the English message, from a single option's name to a
// whole sentence where the exact wording matters.
void TestCommandLine::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reasonNames");

    QTest::newRow("unknown long option") << QStringList{u"--bogus"_s} << u"bogus"_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s, u"/p"_s} << u"x"_s;
    // One dash does not introduce a bundle of letters: "-hv" is a single option named "hv". Read
    // as -h and -v it would have answered with the help.
    QTest::newRow("short options run together") << QStringList{u"-hv"_s} << u"hv"_s;
    QTest::newRow("value given to --help") << QStringList{u"--help=yes"_s} << u"help"_s;
    QTest::newRow("Qt option without its value") << QStringList{u"-platform"_s} << u"platform"_s;
    QTest::newRow("two paths") << QStringList{u"/a"_s, u"/b"_s} << u"one path"_s;
    // A list holding one empty string is not an empty list: no argument at all starts the program,
    // while an empty one is refused.
    QTest::newRow("an empty path") << QStringList{QString()} << u"empty"_s;
    // Nothing stands between the dashes and the equals sign, so the message quotes the argument as
    // typed instead of an empty name.
    QTest::newRow("an option without a name")
        << QStringList{u"--=foo"_s} << u"Unknown option '--=foo'."_s;
    QTest::newRow("an option without a name, one dash")
        << QStringList{u"-="_s, u"/p"_s} << u"Unknown option '-='."_s;
    // In the list of several unknown options, one with a name appears without its dashes and a
    // nameless one appears whole.
    QTest::newRow("a nameless option beside an unknown one")
        << QStringList{u"--bogus"_s, u"--=x"_s} << u"Unknown options: bogus, --=x."_s;
    // "--=foo" is consumed as the value of -style, whatever it looks like, so only "--=bar" is
    // reported.
    QTest::newRow("a nameless option after the value of Qt's option")
        << QStringList{u"-style"_s, u"--=foo"_s, u"--=bar"_s} << u"Unknown option '--=bar'."_s;
    QTest::newRow("an empty folder among others")
        << QStringList{u"--album"_s, u"/a"_s, QString()} << u"empty"_s;
    QTest::newRow("album and check together")
        << QStringList{u"--check"_s, u"--album"_s} << u"together"_s;
    QTest::newRow("a quota without --check")
        << QStringList{u"--album"_s, u"--quota=5"_s} << u"--quota can be given only with --check"_s;
    QTest::newRow("a format on its own")
        << QStringList{u"--format"_s, u"tsv"_s} << u"--format can be given only with --check"_s;
    // The options tied to a command are checked in both directions: --quota and --format are
    // refused outside --check, and --verbose outside --album, including when no command is given.
    QTest::newRow("--verbose with --check") << QStringList{u"--check"_s, u"--verbose"_s}
                                            << u"--verbose can be given only with --album"_s;
    QTest::newRow("--verbose to start the window")
        << QStringList{u"--verbose"_s, u"/p"_s} << u"--verbose can be given only with --album"_s;
    QTest::newRow("an unknown format")
        << QStringList{u"--check"_s, u"--format=csv"_s} << u"'csv'"_s;
    QTest::newRow("two folders to check")
        << QStringList{u"--check"_s, u"/a"_s, u"/b"_s} << u"one path"_s;
    QTest::newRow("a quota without its value")
        << QStringList{u"--check"_s, u"--quota"_s} << u"quota"_s;
}

void TestCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reasonNames);
    arguments.prepend(u"vornel"_s);
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.action, CommandLine::Action::Error);
    // A substring is enough here, and the full message is printed when it is not found.
    QVERIFY2(line.error.contains(reasonNames), qPrintable(line.error));
    // A refused line hands on no path, even where a usable one was given, as in "-x /p".
    QCOMPARE(line.path, QString());
}

// With --album or --check the positional arguments are collected in folders, in the order given,
// and more than one may be allowed; path is left empty.
void TestCommandLine::commands_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<bool>("tabSeparated");
    QTest::addColumn<bool>("verbose");

    QTest::newRow("album of the current folder") << QStringList{u"--album"_s} << Action::Album
                                                 << QStringList{} << QString() << false << false;
    QTest::newRow("album of folders, the option after them")
        << QStringList{u"写真"_s, u"/home/u/旅行"_s, u"--album"_s} << Action::Album
        << QStringList{u"写真"_s, u"/home/u/旅行"_s} << QString() << false << false;
    // The same kind of word is read in two ways around "--": --verbose before it sets the flag,
    // while --check after it is a folder's name and does not switch the action to Check.
    QTest::newRow("album of a folder named like an option, after --")
        << QStringList{u"--album"_s, u"--verbose"_s, u"--"_s, u"--check"_s} << Action::Album
        << QStringList{u"--check"_s} << QString() << false << true;
    QTest::newRow("album beside Qt's own option")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--album"_s, u"/p"_s} << Action::Album
        << QStringList{u"/p"_s} << QString() << false << false;
    // Without --quota the parser fills in "5000000" itself, whereas an album's quota stays empty.
    QTest::newRow("check with the window's quota")
        << QStringList{u"--check"_s} << Action::Check << QStringList{} << u"5000000"_s << false
        << false;
    // The quota is kept as text with its full-width digits and comma. Reading it as a number is
    // not the parser's work, so an expected value of "5000" would be wrong here.
    QTest::newRow("check with a quota as typed, tab separated")
        << QStringList{u"--check"_s, u"--quota"_s, u"５，０００"_s, u"--format=tsv"_s, u"/p"_s}
        << Action::Check << QStringList{u"/p"_s} << u"５，０００"_s << true << false;
    // The minus sign follows the equals sign in the same argument, so "-1" is not mistaken for an
    // option. Naming the text format leaves tabSeparated false, as when no format is given.
    QTest::newRow("check with a negative quota and the text format")
        << QStringList{u"--check"_s, u"--quota=-1"_s, u"--format"_s, u"text"_s} << Action::Check
        << QStringList{} << u"-1"_s << false << false;
    QTest::newRow("help wins over a command")
        << QStringList{u"--album"_s, u"--help"_s} << Action::Help << QStringList{} << QString()
        << false << false;
}

void TestCommandLine::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QStringList, folders);
    QFETCH(QString, quota);
    QFETCH(bool, tabSeparated);
    QFETCH(bool, verbose);
    arguments.prepend(u"vornel"_s);
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.error, QString());
    QCOMPARE(line.action, action);
    QCOMPARE(line.folders, folders);
    QCOMPARE(line.quota, quota);
    QCOMPARE(line.tabSeparated, tabSeparated);
    QCOMPARE(line.verbose, verbose);
    QCOMPARE(line.path, QString());
}

// The count covers the arguments up to the "--" that ends the options, or all of them when there
// is none.
void TestCommandLine::qtArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("qtCount"); // of the arguments after the program's name
    QTest::addColumn<QString>("path");

    QTest::newRow("no arguments") << QStringList{} << 0 << QString();
    // The count of 4 takes in "/p" as well: with no "--" in the line, nothing is held back from
    // Qt.
    QTest::newRow("Qt's options and a path")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-reverse"_s, u"/p"_s} << 4 << u"/p"_s;
    // Qt would take "-reverse" for its own flag if it saw it, so the count stops before "--" and
    // the word survives as a folder.
    QTest::newRow("a folder named like Qt's flag, after --")
        << QStringList{u"--"_s, u"-reverse"_s} << 0 << u"-reverse"_s;
    QTest::newRow("Qt's option before --, a folder named like one after it")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--"_s, u"-nograb"_s} << 2 << u"-nograb"_s;
    QTest::newRow("a folder named like an option with its value, after --")
        << QStringList{u"--"_s, u"-style=Fusion"_s} << 0 << u"-style=Fusion"_s;
    QTest::newRow("a folder named --, after --") << QStringList{u"--"_s, u"--"_s} << 0 << u"--"_s;
    // Here "--" is the value of -qwindowtitle and ends nothing, so all three arguments are counted
    // and "/p" is an ordinary path.
    QTest::newRow("-- as the value of Qt's option")
        << QStringList{u"-qwindowtitle"_s, u"--"_s, u"/p"_s} << 3 << u"/p"_s;
    // The value is already complete after the equals sign, so this "--" does end the options: one
    // argument is counted and "-sync" is the path.
    QTest::newRow("-- after the value given with an equals sign")
        << QStringList{u"--style=Fusion"_s, u"--"_s, u"-sync"_s} << 1 << u"-sync"_s;
}

void TestCommandLine::qtArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, qtCount);
    QFETCH(QString, path);
    arguments.prepend(u"vornel"_s);
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.error, QString());
    QCOMPARE(line.action, CommandLine::Action::Start);
    QCOMPARE(line.path, path);
    // The program's name and what Qt may read, never the path given after "--".
    QCOMPARE(line.qtArgumentCount, qsizetype(1 + qtCount));
}

void TestCommandLine::usageText()
{
    const QString usage = UsageText();
    QVERIFY2(usage.startsWith(u"Usage: vornel [options] [path]\n"_s), qPrintable(usage));
    // The line break and two spaces before "path" tie the match to the start of a table row; the
    // bare word also occurs in the first line of the usage.
    for (const QString &part : {u"-h, --help"_s, u"-v, --version"_s, u"\n  path "_s})
        QVERIFY2(usage.contains(part), qPrintable(part));
    // Qt's own options are accepted but are Qt's to document.
    QVERIFY2(!usage.contains(u"platform"_s), qPrintable(usage));
    QVERIFY(usage.endsWith(u'\n'));
}

void TestCommandLine::versionText()
{
    // Compares the whole text, so a second line or a missing line break at the end fails as well.
    QCOMPARE(VersionText(), u"vornel "_s + QString::fromUtf8(EXPECTED_VERSION) + u'\n');
}

// An existing file leads to the folder that holds it, and a folder to itself. A path that does not
// exist comes back whole, even when its last part looks like a photo's name.
void TestCommandLine::startFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // below the fixture folder
    QTest::newRow("a folder") << u"写真"_s << u"写真"_s;
    QTest::newRow("a photo") << u"写真/夕焼け.jpg"_s << u"写真"_s;
    // The link's own name is expected, not that of its target: the path is tidied without
    // resolving links.
    QTest::newRow("a link to a folder") << u"link"_s << u"link"_s;
    QTest::newRow("a missing path") << u"写真/gone/x.jpg"_s << u"写真/gone/x.jpg"_s;
    // Removing "写真/.." and the doubled slash leaves 写真/夕焼け.jpg, an existing photo, and so its
    // folder is the answer.
    QTest::newRow("dots and doubled slashes") << u"写真/../写真//夕焼け.jpg"_s << u"写真"_s;
}

void TestCommandLine::startFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"写真"_s));
    // The file must exist on disk to be told apart from the missing path; opening it for writing
    // creates it, and its content does not matter.
    QFile photo(dir.filePath(u"写真/夕焼け.jpg"_s));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.close();
    QVERIFY(QFile::link(dir.filePath(u"写真"_s), dir.filePath(u"link"_s)));

    // Relative to the folder given, and the same when given as an absolute path.
    QCOMPARE(StartFolderFor(path, dir.path()), dir.filePath(expected));
    // The base folder is "/" this time, so the result is right only if an absolute path ignores
    // the base.
    QCOMPARE(StartFolderFor(dir.filePath(path), u"/"_s), dir.filePath(expected));
}

void TestCommandLine::inUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments"); // after the program's name; none: the usage
    QTest::addColumn<QString>("expected");      // a line of the answer

    const QString version = QString::fromUtf8(EXPECTED_VERSION);
    QTest::newRow("usage, Japanese")
        << u"ja_JP"_s << QStringList{} << u"使い方: vornel [オプション] [パス]"_s;
    QTest::newRow("version, Japanese")
        << u"ja_JP"_s << QStringList{u"-v"_s} << u"vornel バージョン "_s + version;
    QTest::newRow("unknown option, Japanese")
        << u"ja_JP"_s << QStringList{u"--bogus"_s} << u"「bogus」は不明なオプションです。"_s;
    // This message repeats the option as typed, dash included, while the one for an unknown option
    // gives the bare name.
    QTest::newRow("missing value, Japanese")
        << u"ja_JP"_s << QStringList{u"-platform"_s} << u"「-platform」の後に値がありません。"_s;
    QTest::newRow("value not taken, Japanese")
        << u"ja_JP"_s << QStringList{u"--help=yes"_s} << u"「--help」には値を指定できません。"_s;
    QTest::newRow("two paths, Japanese")
        << u"ja_JP"_s << QStringList{u"/a"_s, u"/b"_s} << u"パスは一つしか指定できません。"_s;
    QTest::newRow("empty path, Japanese")
        << u"ja_JP"_s << QStringList{QString()} << u"パスが空です。"_s;
    QTest::newRow("usage, English")
        << u"en_US"_s << QStringList{} << u"Usage: vornel [options] [path]"_s;
    QTest::newRow("version, English")
        << u"en_US"_s << QStringList{u"-v"_s} << u"vornel "_s + version;
    QTest::newRow("unknown option, English")
        << u"en_US"_s << QStringList{u"--bogus"_s} << u"Unknown option 'bogus'."_s;
    QTest::newRow("two paths, C") << u"C"_s << QStringList{u"/a"_s, u"/b"_s}
                                  << u"Only one path can be given."_s;
}

void TestCommandLine::inUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const bool japanese = locale.startsWith(u"ja");
    // The return value tells whether a translation was put in place: true for ja_JP, false for
    // en_US and C, which keep the built-in English.
    QCOMPARE(InstallCommandLineTranslation(QLocale(locale)), japanese);
    QString answer;
    if (arguments.isEmpty()) {
        answer = UsageText();
        // Nothing of the English text is left in the Japanese one but the options' names.
        for (const QString &english : {u"Usage"_s, u"Options:"_s, u"Arguments:"_s, u"Print"_s,
                                       u"folder"_s, u"path"_s, u"photo"_s}) {
            // One comparison serves both languages: in English each of these words has to occur,
            // and in Japanese none may.
            QVERIFY2(answer.contains(english) != japanese, qPrintable(answer));
        }
    } else if (arguments == QStringList{u"-v"_s}) {
        answer = VersionText();
    } else {
        const CommandLine line = ParseCommandLine(QStringList{u"vornel"_s} + arguments);
        QCOMPARE(line.action, CommandLine::Action::Error);
        answer = line.error;
    }
    // A whole line has to match, not a part of one. Splitting also lets the same check serve the
    // many lines of the usage and the single line of an error.
    QVERIFY2(answer.split(u'\n').contains(expected), qPrintable(answer));
    // The next test starts in English again.
    InstallCommandLineTranslation(QLocale::c());
}

void TestCommandLine::usageLayout_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("wrapped"); // the row whose description takes more than one line
    QTest::newRow("Japanese") << u"ja_JP"_s << u"  パス "_s;
    QTest::newRow("English") << u"C"_s << u"  path "_s;
}

// The help fits 80 columns, and each description's lines start in the one column of the
// table, the Japanese names counted by their width.
void TestCommandLine::usageLayout()
{
    QFETCH(QString, locale);
    QFETCH(QString, wrapped);
    // Passing a null pointer only asks for the current locale. The string returned belongs to the
    // C library and a later setlocale may overwrite it, hence the copy on the next line.
    const char *held = std::setlocale(LC_CTYPE, nullptr);
    const QByteArray previous = held ? QByteArray(held) : QByteArray("C");
    // A setlocale that fails changes nothing, so skipping before the guard below exists leaves
    // nothing to restore.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        QSKIP("the C library has no C.UTF-8 locale, whose wcwidth counts the columns");
    // The check macros return from the function when they fail; the guard restores the locale and
    // the language on those paths too.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_CTYPE, previous.constData());
        InstallCommandLineTranslation(QLocale::c());
    });
    InstallCommandLineTranslation(QLocale(locale));

    const QStringList lines = UsageText().split(u'\n');
    // Width is counted in terminal columns, not characters: パス is two characters but takes four
    // columns.
    for (const QString &line : lines)
        QVERIFY2(DisplayWidth(line) <= HelpWidth, qPrintable(line));
    int column = -1;
    qsizetype continued = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Exactly two leading spaces mark a row of the table. Lines with fewer are headings, blank
        // lines or the usage line, and lines with three or more continue a description.
        if (!line.startsWith(u"  "_s) || line.startsWith(u"   "_s))
            continue;
        // A row: its description starts after the run of spaces that follows its names.
        const qsizetype gap = line.indexOf(u"  "_s, 2);
        // The search began at index 2, past the indentation. The single space in "-h, --help" does
        // not match two spaces, so the first hit is the end of the names.
        QVERIFY2(gap > 0, qPrintable(line));
        qsizetype start = gap;
        while (line.at(start) == u' ')
            ++start;
        // Turns a character index into a column. For "  -h, --help" followed by ten spaces both
        // are 22; in the row of パス the description also starts at column 22, but at index 20.
        const int at = DisplayWidth(QStringView(line).left(start));
        // The first row sets the column and the later ones have to agree with it.
        QVERIFY2(column < 0 || at == column, qPrintable(line));
        column = at;
        for (qsizetype j = i + 1; j < lines.size() && lines.at(j).startsWith(u"   "_s); ++j) {
            const QString &next = lines.at(j);
            // What precedes the description here is spaces, one column each, so the column can be
            // used directly as a character index. The text must start exactly there, neither
            // earlier nor later.
            QVERIFY2(next.left(column).trimmed().isEmpty() && next.at(column) != u' ',
                     qPrintable(next));
            if (line.startsWith(wrapped))
                ++continued;
        }
    }
    // Without a single row found, the loop above would have passed without checking anything.
    QVERIFY(column > 0);
    // The row that needs it is wrapped, so the continuations were looked at.
    QVERIFY(continued > 0);
}

// The expected text is what comes out when the answer's bytes are decoded again from the
// terminal's set. Where that set cannot hold Japanese, the whole answer changes to English.
void TestCommandLine::inLocaleCharacterSet_data()
{
    QTest::addColumn<QString>("locale");     // the language of the answer
    QTest::addColumn<QByteArray>("codeset"); // the terminal's
    QTest::addColumn<QString>("argument");   // the answer's; empty: the usage
    QTest::addColumn<QString>("expected");   // a line of the answer, as the terminal reads it

    QTest::newRow("Japanese in EUC-JP") << u"ja_JP"_s << QByteArray("EUC-JP") << QString()
                                        << u"使い方: vornel [オプション] [パス]"_s;
    QTest::newRow("Japanese in Shift_JIS")
        << u"ja_JP"_s << QByteArray("SHIFT_JIS") << QString()
        << u"  -h, --help          このヘルプを表示して終了します。"_s;
    QTest::newRow("Japanese in UTF-8") << u"ja_JP"_s << QByteArray("UTF-8") << u"--bogus"_s
                                       << u"vornel: 「bogus」は不明なオプションです。"_s;
    // U+FFFD marks what could not be read in the argument. It alone becomes '?' and does not push
    // the answer into English, since EUC-JP can carry the rest.
    QTest::newRow("unreadable bytes of an argument as '?', in EUC-JP")
        << u"ja_JP"_s << QByteArray("EUC-JP") << u"--b\uFFFDgus"_s
        << u"vornel: 「b?gus」は不明なオプションです。"_s;
    QTest::newRow("English where Latin-1 cannot carry Japanese")
        << u"ja_JP"_s << QByteArray("ISO-8859-1") << QString()
        << u"Usage: vornel [options] [path]"_s;
    QTest::newRow("English where ASCII cannot carry Japanese")
        << u"ja_JP"_s << QByteArray("ANSI_X3.4-1968") << u"--bogus"_s
        << u"vornel: Unknown option 'bogus'."_s;
    QTest::newRow("English where the set is unknown")
        << u"ja_JP"_s << QByteArray("X-NO-SUCH-SET") << QString()
        << u"Usage: vornel [options] [path]"_s;
    QTest::newRow("an argument ASCII cannot carry as '?'")
        << u"C"_s << QByteArray("ANSI_X3.4-1968") << u"--写真"_s
        << u"vornel: Unknown option '?\u003F'."_s;
}

void TestCommandLine::inLocaleCharacterSet()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, codeset);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    const auto restore = qScopeGuard([] { InstallCommandLineTranslation(QLocale::c()); });
    InstallCommandLineTranslation(QLocale(locale));
    // A function is passed, not a finished text, so that the answer can be made afresh in English
    // when the Japanese one does not fit the set.
    const QByteArray bytes = AnswerInCodeset(
        [&] {
            if (argument.isEmpty())
                return UsageText();
            return u"vornel: "_s + ParseCommandLine({u"vornel"_s, argument}).error + u'\n';
        },
        codeset);
    QStringDecoder decoder(codeset.constData());
    // Qt has no decoder for a name such as X-NO-SUCH-SET; Latin-1 then reads the plain ASCII
    // answer unchanged. Converting to QString is what runs the decoder, so hasError() means
    // something only after this line.
    const QString read = decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
    QVERIFY2(!decoder.hasError(), bytes.toHex(' ').constData());
    QVERIFY2(read.split(u'\n').contains(expected), qPrintable(read));
    // Not UTF-8 bytes that a UTF-8 terminal would show.
    if (codeset != "UTF-8")
        QVERIFY(!bytes.contains(u"使"_s.toUtf8()));
}

void TestCommandLine::localeCodeset_data()
{
    QTest::addColumn<QByteArray>("requested"); // LC_ALL
    QTest::addColumn<QByteArray>("codeset");
    QTest::newRow("the C locale") << QByteArray("C") << QByteArray("ANSI_X3.4-1968");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8");
    // No such locale is installed, so setlocale fails and the set is taken from the name, after
    // the dot and spelled as it stands there.
    QTest::newRow("a missing locale in EUC-JP") << QByteArray("xx_XX.eucJP") << QByteArray("eucJP");
    // The set ends at the '@', so "@euro" must not become part of it.
    QTest::newRow("a missing locale with a modifier")
        << QByteArray("xx_XX.ISO-8859-15@euro") << QByteArray("ISO-8859-15");
    // With neither a locale nor a set in its name to go by, UTF-8 is assumed.
    QTest::newRow("a missing locale naming no set") << QByteArray("xx_XX") << QByteArray("UTF-8");
}

// The set the locale writes in: the C library's when it has the locale, otherwise the one the
// locale's name states.
void TestCommandLine::localeCodeset()
{
    QFETCH(QByteArray, requested);
    QFETCH(QByteArray, codeset);
    const QByteArray held = qgetenv("LC_ALL");
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    const QByteArray previous = current ? QByteArray(current) : QByteArray("C");
    const auto restore = qScopeGuard([&] {
        // An LC_ALL that was unset comes back as an empty one, which setlocale treats the same
        // way.
        qputenv("LC_ALL", held);
        std::setlocale(LC_CTYPE, previous.constData());
    });
    qputenv("LC_ALL", requested);
    // Gives the rows a known start: when the next call fails, the locale in force is still C and
    // not one left from before.
    std::setlocale(LC_CTYPE, "C");
    // The empty name makes setlocale read the environment, where LC_ALL comes first. Failure is
    // expected for the xx_XX rows, so only C.UTF-8 is a reason to skip.
    if (!std::setlocale(LC_CTYPE, "") && requested == "C.UTF-8")
        QSKIP("the C library has no C.UTF-8 locale");
    QCOMPARE(LocaleCodeset(), codeset);
}

// Runs with a QCoreApplication, so no display or platform plugin is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
