#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include "shared/platform_error.h"

#include <ctime>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vornel {

// A name's kind, read from its last three characters only; nothing is opened to decide it.
enum class FileKind
{
    JpegPicture,
    GifPicture,
    Text,
    HtmlPage,
    Other
};

// The separator between a folder and a name. A root folder already ends with it.
inline constexpr QChar PathSeparator = u'/';

QString JoinPath(const QString &folder, const QString &name);

// Throws the failure to read folder, with the system's message for errno `error`.
[[noreturn]] void ThrowFolderUnreadable(const QString &folder, ErrorNumber number, int error);

// The folder's ordinary files in the file system's own order: no hidden entries (a leading
// "."), only regular files, a symbolic link judged by what it points to. Subfolders are never
// entered. Throws PlatformError when the folder cannot be read.
QStringList ListFolderFiles(const QString &folder);

FileKind KindOf(QStringView name);

// One entry of a listing pass, with the facts read by the pass's single stat.
struct FolderEntry
{
    QString name;
    QByteArray encodedName; // the bytes the file system holds
    qint64 size = -1;       // -1 when the pass was asked for names only
    std::time_t modified = 0;
};

enum class EntryFacts
{
    NamesOnly,
    SizeAndTime
};

// The pass behind ListFolderFiles: one readdir over the open folder and at most one fstatat
// per entry. With NamesOnly a plain regular file is taken from the directory entry's type
// alone. An entry that disappears during the pass is left out. `accept`, when given, is asked
// about each name before any stat, so a caller can skip entries it does not want.
void ForEachFolderFile(const QString &folder, EntryFacts facts,
                       const std::function<void(const FolderEntry &)> &visit,
                       const std::function<bool(QStringView)> &accept = {});

// The ordinary files of one pass as the file list takes them: names in the file system's
// order, and the names whose bytes are not valid in the system's encoding, so that the name
// read may lead to another file or to none. `unjudged`: the entries that could not be judged,
// in the pass's order, each with its error; the file list fails as its own pass would have,
// that is on the first of them its pattern matches.
struct FolderFiles
{
    QStringList names;
    QSet<QString> inexact;
    std::vector<std::pair<QString, PlatformError>> unjudged;

    void add(const FolderEntry &entry);
};

// One pass that serves both lists: visits the files as ForEachFolderFile does with NamesOnly
// and gives the folder's subfolders (not hidden, a link to a folder included) to
// `visitFolder`. A link that cannot be judged is no subfolder, and its error goes to `files`.
void ForEachFolderEntry(const QString &folder, FolderFiles &files,
                        const std::function<void(const QString &)> &visitFolder);

} // namespace vornel
