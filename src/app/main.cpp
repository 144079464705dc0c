// The vornel program's start: a command line that needs no window is answered before any
// window system is touched; otherwise the main window opens.
#include "app/batch_commands.h"
#include "app/command_line.h"
#include "app/program_setup.h"
#include "app/terminal_text.h"
#include "app/translations.h"
#include "main_window/ui/form1.h"
#include "preview/reader_messages.h"
#include "shared/ui/program_icon.h"
#include "shared/volumes.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void Print(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// The window-less commands write in the locale's character set too; a character it cannot
// carry (in a folder's name, say) is written as '?'.
vornel::CommandOutput StandardStreams(const QByteArray &codeset)
{
    return {
        [codeset](const QString &text) { Print(stdout, vornel::EncodeEachCarried(text, codeset)); },
        [codeset](const QString &text) { Print(stderr, vornel::EncodeEachCarried(text, codeset)); },
        vornel::TerminalColumns(STDERR_FILENO)};
}

// Prints the answer to --help, --version or a mistaken command line in the locale's character
// set, or runs a command that needs no window, and gives the exit status.
int Answer(const QStringList &arguments)
{
    const QByteArray codeset = vornel::LocaleCodeset();
    const vornel::CommandLine line = vornel::ParseCommandLine(arguments);
    switch (line.action) {
    case vornel::CommandLine::Action::Album:
        return vornel::RunAlbumCommand(line, QDir::currentPath(), StandardStreams(codeset));
    case vornel::CommandLine::Action::Check:
        return vornel::RunCheckCommand(line, QDir::currentPath(), StandardStreams(codeset));
    case vornel::CommandLine::Action::Help:
        Print(stdout, vornel::AnswerInCodeset(&vornel::UsageText, codeset));
        return 0;
    case vornel::CommandLine::Action::Version:
        Print(stdout, vornel::AnswerInCodeset(&vornel::VersionText, codeset));
        return 0;
    case vornel::CommandLine::Action::Error:
        // Read again for each language the answer is tried in.
        Print(stderr,
              vornel::AnswerInCodeset(
                  [&arguments] {
                      return u"vornel: %1\n\n"_s.arg(vornel::ParseCommandLine(arguments).error) +
                             vornel::UsageText();
                  },
                  codeset));
        return vornel::UsageErrorStatus;
    case vornel::CommandLine::Action::Start:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object exists, so that --help, --version, a mistyped
    // option, --album and --check answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const vornel::CommandLine line = vornel::ParseCommandLine(arguments);
    if (line.action != vornel::CommandLine::Action::Start) {
        // A window-less application object holds the translation of the answer, which is
        // read again in the user's language.
        int coreArgc = 1;
        QCoreApplication core(coreArgc, argv);
        vornel::InstallCommandLineTranslation(QLocale());
        return Answer(arguments);
    }

    // Before any thread starts: the preview's image readers say nothing on standard error.
    vornel::RouteReaderMessages();
    vornel::BeginReadingFontConfiguration();

    // Qt reads its options from every argument it is given, "--" or not: a folder named
    // "-reverse" after "--" must not mirror the windows.
    int qtArgc = int(line.qtArgumentCount);
    std::vector<char *> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    vornel::SetUpProgram();
    // Read on storage workers once the window's first frame is painted; the window never waits
    // for them.
    const std::shared_ptr<vornel::VolumeSource> volumes =
        vornel::SystemVolumes(vornel::FirstReading::WhenAskedFor);

    const QString current = QDir::currentPath();
    // Whether the path names a file or a folder is looked at by the window's start, on a
    // storage worker: a path on storage that stopped answering never holds up the window. The
    // start begins once the window's first frame is painted.
    vornel::Form1 window(
        line.path.isEmpty() ? current : QDir::cleanPath(QDir(current).absoluteFilePath(line.path)),
        volumes, vornel::WindowStart::AfterFirstFrame);
    vornel::ShowWithIconAfterFirstFrame(window);
    if (!line.path.isEmpty())
        window.openPath(line.path);
    return app.exec();
}
