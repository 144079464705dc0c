#include "app/command_line.h"
#include "main_window/form1.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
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

    QApplication app(argc, argv);
    vornel::SetUpProgram();

    const QString current = QDir::currentPath();
    vornel::Form1 window(line.path.isEmpty() ? current
                                             : vornel::StartFolderFor(line.path, current));
    vornel::ShowWithIconAfterFirstFrame(window);
    if (!line.path.isEmpty())
        window.openPath(line.path);
    return app.exec();
}
