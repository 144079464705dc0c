// The command line's options, Qt's own among them, read into what the program is asked to do.
#include "app/command_line.h"

#include "app/help_text.h"
#include "options/capacity_tally.h"
#include "shared/app_info.h"
#include "shared/messages.h"
#include "shared/start_path.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString HelpName = u"help"_s;
const QString VersionName = u"version"_s;
const QString AlbumName = u"album"_s;
const QString CheckName = u"check"_s;
const QString QuotaName = u"quota"_s;
const QString FormatName = u"format"_s;
const QString VerboseName = u"verbose"_s;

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

// The program's own options, in the order the help shows them.
QList<QCommandLineOption> ProgramOptions()
{
    return {QCommandLineOption({u"h"_s, HelpName}, Messages::Usage::HelpOption()),
            QCommandLineOption({u"v"_s, VersionName}, Messages::Usage::VersionOption()),
            QCommandLineOption(AlbumName, Messages::Usage::AlbumOption()),
            QCommandLineOption(CheckName, Messages::Usage::CheckOption()),
            QCommandLineOption(QuotaName, Messages::Usage::QuotaOption(DefaultQuota.toString()),
                               Messages::Usage::QuotaValue()),
            QCommandLineOption(FormatName, Messages::Usage::FormatOption(),
                               Messages::Usage::FormatValue(), u"text"_s),
            QCommandLineOption(VerboseName, Messages::Usage::VerboseOption())};
}

// The path's name and what it is, for the parser and the help alike.
HelpRow PathArgument()
{
    return {Messages::Usage::PathArgument(), Messages::Usage::PathDescription()};
}

// The folders the window-less commands work on.
HelpRow FolderArgument()
{
    return {Messages::Usage::FolderArgument(), Messages::Usage::FolderDescription()};
}

// One parser for both the parsing and the help text, so they cannot disagree.
void SetUp(QCommandLineParser &parser)
{
    // Qt's own options are single-dash words (-platform); -h and -v read as the same words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(Messages::Usage::Description());
    // The options the help shows are ProgramOptions(); Qt's own are accepted but hidden.
    for (const QCommandLineOption &option : ProgramOptions())
        parser.addOption(option);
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
    const HelpRow path = PathArgument();
    parser.addPositionalArgument(path.names, path.description,
                                 Messages::Usage::PathArgumentSyntax());
    const HelpRow folder = FolderArgument();
    parser.addPositionalArgument(folder.names, folder.description, QString());
}

// The help's rows for the options: "-h, --help", and " <value>" after an option's names when
// it takes one.
QList<HelpRow> OptionRows(const QList<QCommandLineOption> &options)
{
    QList<HelpRow> rows;
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names.append((name.size() == 1 ? u"-"_s : u"--"_s) + name);
        QString typed = names.join(u", "_s);
        if (!option.valueName().isEmpty())
            typed += u" <"_s + option.valueName() + u'>';
        rows.append({typed, option.description()});
    }
    return rows;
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

// The parser's error, with an option that has no name ("--=foo", "-=") shown as it was
// typed: the parser would call it ''.
QString ErrorText(const QCommandLineParser &parser, const QStringList &arguments,
                  qsizetype qtArgumentCount)
{
    QStringList names = parser.unknownOptionNames();
    if (!names.contains(QString()) || parser.errorText() != Messages::Usage::UnknownOptions(names))
        return parser.errorText();
    QStringList nameless;
    for (qsizetype i = 1; i < qtArgumentCount; ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u'-'))
            continue;
        const qsizetype dashes = argument.startsWith(u"--") ? 2 : 1;
        if (argument.size() > dashes && argument.at(dashes) == u'=')
            nameless.append(argument);
        else if (!argument.contains(u'=') && QtValueOptions.contains(argument.mid(dashes)))
            ++i; // its value, whatever it looks like
    }
    for (QString &name : names) {
        if (name.isEmpty() && !nameless.isEmpty())
            name = nameless.takeFirst();
    }
    return Messages::Usage::UnknownOptions(names);
}

// Why the options given do not go together, or an empty text when they do.
QString RefusedCombination(const QCommandLineParser &parser)
{
    const bool album = parser.isSet(AlbumName);
    const bool check = parser.isSet(CheckName);
    if (album && check)
        return Messages::Usage::AlbumWithCheck();
    for (const QString &name : {QuotaName, FormatName}) {
        if (parser.isSet(name) && !check)
            return Messages::Usage::OnlyWith(name, CheckName);
    }
    if (parser.isSet(VerboseName) && !album)
        return Messages::Usage::OnlyWith(VerboseName, AlbumName);
    if (const QString format = parser.value(FormatName); format != u"text" && format != u"tsv")
        return Messages::Usage::UnknownFormat(format);
    return {};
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
        line.error = ErrorText(parser, arguments, line.qtArgumentCount);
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
    if (paths.contains(QString())) {
        line.action = CommandLine::Action::Error;
        line.error = Messages::Usage::EmptyPath();
        return line;
    }
    if (const QString refused = RefusedCombination(parser); !refused.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = refused;
        return line;
    }
    if (parser.isSet(AlbumName)) {
        line.action = CommandLine::Action::Album;
        line.folders = paths;
        line.verbose = parser.isSet(VerboseName);
        return line;
    }
    if (parser.isSet(CheckName) && paths.size() <= 1) {
        line.action = CommandLine::Action::Check;
        line.folders = paths;
        line.quota = parser.isSet(QuotaName) ? parser.value(QuotaName) : DefaultQuota.toString();
        line.tabSeparated = parser.value(FormatName) == u"tsv";
        return line;
    }
    if (paths.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = Messages::Usage::SecondPath();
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
    // Laid out here rather than by the parser, which counts characters, not columns, and
    // breaks only at spaces.
    return FormatHelp(Messages::Usage::UsageLines(), parser.applicationDescription(),
                      {{Messages::Usage::OptionsHeading(), OptionRows(ProgramOptions())},
                       {Messages::Usage::ArgumentsHeading(), {PathArgument(), FolderArgument()}}});
}

QString VersionText()
{
    return Messages::Usage::Version(AppInfo::Major(), AppInfo::Minor()) + u'\n';
}

QString StartFolderFor(const QString &path, const QString &currentFolder)
{
    return FolderForStartPath(QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path)));
}

} // namespace vornel
