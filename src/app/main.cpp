#include "app/command_line.h"
#include "app/program_setup.h"
#include "app/translations.h"
#include "main_window/form1.h"
#include "shared/ui/program_icon.h"
#include "shared/volumes.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Prints the answer to --help, --version or a mistaken command line, and gives the exit status.
int Answer(const vornel::CommandLine &line)
{
    switch (line.action) {
    case vornel::CommandLine::Action::Help:
        Print(stdout, vornel::UsageText());
        return 0;
    case vornel::CommandLine::Action::Version:
        Print(stdout, vornel::VersionText());
        return 0;
    case vornel::CommandLine::Action::Error:
        Print(stderr, u"vornel: %1\n\n"_s.arg(line.error) + vornel::UsageText());
        return vornel::UsageErrorStatus;
    case vornel::CommandLine::Action::Start:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object exists, so that --help, --version and a mistyped
    // option answer without a display.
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
        return Answer(vornel::ParseCommandLine(arguments));
    }

    // Read from here on while the application connects to the display. Never destroyed: its
    // reader may be stuck on a mount that stopped answering, and the end of the program waits
    // for no worker; the process's exit takes it along.
    static const auto *const volumes =
        new std::shared_ptr<vornel::VolumeSource>(vornel::SystemVolumes());

    // Qt reads its options from every argument it is given, "--" or not: a folder named
    // "-reverse" after "--" must not mirror the windows.
    int qtArgc = int(line.qtArgumentCount);
    std::vector<char *> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    vornel::SetUpProgram();

    const QString current = QDir::currentPath();
    vornel::Form1 window(line.path.isEmpty() ? current : vornel::StartFolderFor(line.path, current),
                         *volumes);
    vornel::ShowWithIconAfterFirstFrame(window);
    if (!line.path.isEmpty())
        window.openPath(line.path);
    return app.exec();
}
