#pragma once

// The album and the capacity check run from the command line, without a window: the same
// writer and tally the windows use, their failures told on standard error.

#include "app/command_line.h"

#include <QString>

#include <functional>

namespace vornel {

// Where the commands print. Each call hands one whole text to its stream.
struct CommandOutput
{
    std::function<void(const QString &)> out;
    std::function<void(const QString &)> err;
    // The width of the terminal that `err` writes to, 0 when it is no terminal: only a
    // terminal is shown the progress of a folder that takes long.
    int progressColumns = 0;
};

// The exit status of a command that failed on some folder; a wrong command line is
// UsageErrorStatus.
inline constexpr int FolderFailedStatus = 1;

// Writes Album.html into each of the line's folders in turn (currentFolder when none is
// given), as the window's "Album" does; a folder without a JPEG file is left as it is. A
// failing folder is told and the next one written all the same. Returns 0 when every folder
// was written or had nothing to write, FolderFailedStatus otherwise. Needs an application
// object for the translations, of any kind.
int RunAlbumCommand(const CommandLine &line, const QString &currentFolder,
                    const CommandOutput &output);

// Prints the capacity check of the line's folder (currentFolder when none is given) against
// its quota, as the options window's "Check" shows it, or as kinds and bytes. Returns 0,
// UsageErrorStatus when the quota is not a number, FolderFailedStatus when the folder cannot
// be totalled.
int RunCheckCommand(const CommandLine &line, const QString &currentFolder,
                    const CommandOutput &output);

// The width of the terminal at the descriptor, 0 when it is none.
int TerminalColumns(int fd);

} // namespace vornel
