// Reading a folder's ordinary files in one pass, their facts when asked, and a name's kind
// from its last three characters.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include "shared/file_names.h"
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

// A folder to read: its path, which messages name, and, when the folder is held open, its
// descriptor, through which every call then goes instead of the path.
struct FolderAt
{
    FolderAt(QString folder, int descriptor = -1) : path(std::move(folder)), fd(descriptor) {}
    QString path;
    int fd = -1;
};

// The failure to read folder, with the system's message for errno `error`.
PlatformError FolderUnreadableError(const QString &folder, ErrorNumber number, int error);
[[noreturn]] void ThrowFolderUnreadable(const QString &folder, ErrorNumber number, int error);
// The failure of a folder whose storage stopped answering.
PlatformError FolderNotAnswering(const QString &folder);

// The folder's ordinary files in the file system's own order: no hidden entries (a leading
// "."), only regular files, a symbolic link judged by what it points to. Subfolders are never
// entered. Throws PlatformError when the folder cannot be read.
QStringList ListFolderFiles(const QString &folder);

FileKind KindOf(QStringView name);

// A copy of text in a block of its own size. A name kept from a pass shares the pass's
// buffer, which grew to fit the longest name so far; a folder of a million names keeps each
// copy, so each is made to measure.
QString ExactCopy(const QString &text);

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
void ForEachFolderFile(const FolderAt &folder, EntryFacts facts,
                       const std::function<void(const FolderEntry &)> &visit,
                       const std::function<bool(QStringView)> &accept = {});

// The ordinary files of one pass as the file list takes them: names in the file system's
// order, and the names whose bytes are not valid in the system's encoding, so that the name
// read may lead to another file or to none. `unjudged`: the entries that could not be judged,
// in the pass's order, each with its error; the file list fails as its own pass would have,
// that is on the first of them its pattern matches.
struct FolderFiles
{
    FileNames names;
    QSet<QString> inexact;
    std::vector<std::pair<QString, PlatformError>> unjudged;

    void add(const FolderEntry &entry);
};

// What a pass with facts does with one name it finds, as its caller decides from the name.
struct EntryWish
{
    bool take = false;  // hand the entry to the visitor at all
    bool facts = false; // read its size and time even when the folder says it is a plain file
    quint8 tag = 0;     // the caller's own marks, handed back with the entry
};

// One entry of ForEachFolderFileWithFacts. A stat was made when facts were asked for, or when
// the folder's entry did not say what it is (a link, or a file system that never says).
struct FactsEntry
{
    FolderEntry entry;        // size and modified set when a stat found a regular file
    bool plainByType = false; // the folder's entry said a regular file
    bool regular = false;     // a regular file, by the stat or, without one, by the type
    int error = 0;            // the errno of a stat that failed, else 0
    quint8 tag = 0;
};

// One readdir over the folder on the calling thread, as ForEachFolderFile makes; the stats
// are made by a few worker threads in batches while the pass goes on, and every entry taken is
// handed to `visit` on the calling thread in the pass's order as soon as its batch is read.
// Entries that are neither files nor links are never offered. A failed stat is handed on with
// its error, for the caller to judge. Throws PlatformError when the folder cannot be read,
// and whatever `visit` throws, the workers stopped first. `alive`, when given, is called every
// few dozen stats from whichever thread makes them, several at once.
void ForEachFolderFileWithFacts(const FolderAt &folder,
                                const std::function<EntryWish(QStringView name)> &wish,
                                const std::function<void(const FactsEntry &)> &visit,
                                const std::function<void()> &alive = {});

// The error of an entry whose facts cannot be read.
PlatformError EntryUnreadable(ErrorNumber number, const QString &path, int error);

// One pass that serves both lists: visits the files as ForEachFolderFile does with NamesOnly,
// adding to `files` those `keepFile` accepts (all when it is not given), and gives the
// folder's subfolders (not hidden, a link to a folder included) to `visitFolder`. A link that
// cannot be judged is no subfolder, and its error goes to `files`.
void ForEachFolderEntry(const FolderAt &folder, FolderFiles &files,
                        const std::function<void(const QString &)> &visitFolder,
                        const std::function<bool(QStringView)> &keepFile = {});

} // namespace vornel
