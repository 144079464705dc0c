// Reading the program's command line, and the usage and version it answers with.
#pragma once

#include <QString>
#include <QStringList>

namespace vornel {

// What the command line asks for. Without arguments the program starts as it always has, in
// the current folder.
struct CommandLine
{
    enum class Action
    {
        Start,   // open the windows, at `path` when one is given
        Help,    // print UsageText() on standard output, exit 0
        Version, // print VersionText() on standard output, exit 0
        Error,   // print `error` and UsageText() on standard error, exit 2
        Album,   // write Album.html into each of `folders`, without a window
        Check    // print the capacity check of `folders` (one at most), without a window
    };
    Action action = Action::Start;
    QString path;
    QString error;
    // The folders of --album and --check as given; none stands for the current folder.
    QStringList folders;
    // --check's quota as it was typed, the options window's own when none is given.
    QString quota;
    bool tabSeparated = false; // --check --format=tsv
    bool verbose = false;      // --album --verbose
    // How many of the arguments, the program's name first, come before "--" and so are Qt's
    // to read: after it every argument is the path's, whatever it looks like.
    qsizetype qtArgumentCount = 0;
};

inline constexpr int UsageErrorStatus = 2;

// Reads the arguments as main receives them, the program's name first. Qt's own options
// (-platform, -style and the others QApplication takes) are accepted and left in place for
// QApplication, which removes them itself; QApplication is to be given only the first
// qtArgumentCount of them.
CommandLine ParseCommandLine(const QStringList &arguments);

QString UsageText();
QString VersionText();

// The folder the main window is built in for a path of the command line: the file's folder for
// a file, else the path itself (the window goes to the nearest folder that can be listed when
// it cannot). A relative path is taken from currentFolder.
QString StartFolderFor(const QString &path, const QString &currentFolder);

} // namespace vornel
