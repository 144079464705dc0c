#include "app/command_line.h"

#include "shared/app_info.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString HelpName = u"help"_s;
const QString VersionName = u"version"_s;

// The options QGuiApplication and QApplication read from the command line. They are accepted
// so that, say, "vornel -platform offscreen" works as with any Qt program; QApplication then
// takes them out of argv itself.
const QStringList QtValueOptions = {
    u"platform"_s,        u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
    u"qwindowgeometry"_s, u"qwindowicon"_s,        u"qwindowtitle"_s,  u"session"_s,
    u"display"_s,         u"geometry"_s,           u"style"_s,         u"stylesheet"_s,
    u"qmljsdebugger"_s};
const QStringList QtFlagOptions = {u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s,
                                   u"sync"_s};

// One parser for both the parsing and the help text, so they cannot disagree.
void SetUp(QCommandLineParser &parser)
{
    // Qt's own options are single-dash words (-platform); -h and -v read as the same words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        u"Previews JPEG photos and writes an HTML photo album page (Album.html) for a folder."_s);
    parser.addOption(QCommandLineOption({u"h"_s, HelpName}, u"Print this help and exit."_s));
    parser.addOption(QCommandLineOption({u"v"_s, VersionName}, u"Print the version and exit."_s));
    for (const QString &name : QtValueOptions) {
        QCommandLineOption option(name, QString(), u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : QtFlagOptions) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(u"path"_s,
                                 u"A folder to start in, or a file: its folder is shown with the "
                                 "file selected and, for a photo, previewed. Without it the "
                                 "current folder."_s,
                                 u"[path]"_s);
}

// Where the parser's "--" is: the first one that is not the value of an option written apart
// from it ("-style --" names a style "--", for the parser and for Qt alike).
qsizetype QtArgumentCount(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--")
            return i;
        if (argument.startsWith(u'-') && !argument.contains(u'=')) {
            const QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
            if (QtValueOptions.contains(name))
                ++i;
        }
    }
    return arguments.size();
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    SetUp(parser);
    CommandLine line;
    line.qtArgumentCount = QtArgumentCount(arguments);
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.error = parser.errorText();
        return line;
    }
    if (parser.isSet(HelpName)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(VersionName)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = u"Only one path can be given."_s;
        return line;
    }
    if (paths.size() == 1 && paths.front().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = u"The path is empty."_s;
        return line;
    }
    if (!paths.isEmpty())
        line.path = paths.front();
    return line;
}

QString UsageText()
{
    QCommandLineParser parser;
    SetUp(parser);
    // The parser's first line names the running executable, or a placeholder while no
    // application object exists, as when the program answers --help; it is "vornel" here.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(u'\n'), u"Usage: vornel [options] [path]"_s);
    return text;
}

QString VersionText()
{
    return u"vornel %1.%2\n"_s.arg(AppInfo::Major()).arg(AppInfo::Minor());
}

QString StartFolderFor(const QString &path, const QString &currentFolder)
{
    const QString absolute = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
    const QFileInfo info(absolute);
    if (info.exists() && !info.isDir())
        return info.absolutePath();
    return absolute;
}

} // namespace vornel
