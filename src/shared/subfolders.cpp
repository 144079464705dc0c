#include "shared/subfolders.h"

#include "shared/ascii_text.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// By the effective rights, which are the ones opening the folder will meet.
bool CanSearch(const QByteArray &folder)
{
    return faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) == 0;
}

bool CanList(const QString &folder)
{
    if (!AmbiguousFolderIn(folder).isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(folder);
    return faccessat(AT_FDCWD, encoded.constData(), R_OK, AT_EACCESS) == 0 && CanSearch(encoded) &&
           QFileInfo(folder).isDir();
}

// Whether name, as shown, stands for exactly one entry of parent: its own bytes are there and
// no other entry reads the same.
bool NamesOneEntry(const QString &parent, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    const DirectoryHandle dir(QFile::encodeName(parent));
    if (!dir.isOpen())
        return false;
    bool found = false;
    while (const dirent *item = readdir(dir.stream())) {
        const QByteArray bytes(item->d_name);
        if (bytes == encoded)
            found = true;
        else if (QFile::decodeName(bytes) == name)
            return false;
    }
    return found;
}

} // namespace

QString AmbiguousFolderIn(const QString &path)
{
    // Only a replacement character can stand for bytes that do not decode.
    if (!path.contains(QChar::ReplacementCharacter))
        return {};
    QString walked = path.startsWith(u'/') ? u"/"_s : QString();
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        const QString next = walked.isEmpty() ? part : JoinPath(walked, part);
        if (part.contains(QChar::ReplacementCharacter) &&
            !NamesOneEntry(walked.isEmpty() ? u"."_s : walked, part))
            return next;
        walked = next;
    }
    return {};
}

void CheckFolderNameIsExact(const QString &path)
{
    const QString ambiguous = AmbiguousFolderIn(path);
    if (ambiguous.isEmpty())
        return;
    throw PlatformError(ErrorNumber::BadFileName,
                        u"フォルダー「%1」は名前に読み取れない文字を含むため、開けません。"_s.arg(
                            QDir::toNativeSeparators(ambiguous)));
}

namespace {

// The first eight case-folded units of a name as two numbers, so most comparisons of a large
// folder compare numbers held in the sort's own array and never reach the names on the heap.
// ASCII names are folded unit by unit as they are read; only the rare other names get a
// folded copy, in a side list.
struct SortKey
{
    quint64 head[2] = {0, 0};
    quint32 index = 0;
    quint32 other = NoOther;

    static constexpr quint32 NoOther = 0xFFFFFFFFu;
};

struct FoldedView
{
    QStringView text;
    bool foldAscii;

    char16_t at(qsizetype i) const
    {
        return foldAscii ? AsciiFolded(text[i].unicode()) : text[i].unicode();
    }
};

} // namespace

void SortNamesCaseless(QStringList &names)
{
    // Measured on a folder of a million names: a case-folded copy of every name and a sort
    // comparing those copies took most of the time of showing the list, and as much memory
    // as the names themselves.
    std::vector<SortKey> keys(size_t(names.size()));
    QStringList others;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        SortKey &key = keys[size_t(i)];
        key.index = quint32(i);
        FoldedView view{name, true};
        if (!IsAscii(name)) {
            key.other = quint32(others.size());
            others.append(name.toCaseFolded());
            view = {others.constLast(), false};
        }
        const qsizetype n = qMin<qsizetype>(view.text.size(), 8);
        for (qsizetype u = 0; u < n; ++u)
            key.head[u / 4] |= quint64(view.at(u)) << (48 - 16 * (u % 4));
    }
    const auto viewOf = [&names, &others](const SortKey &key) {
        return key.other == SortKey::NoOther ? FoldedView{names.at(key.index), true}
                                             : FoldedView{others.at(key.other), false};
    };
    // Names hold no zero unit, so a shorter name's zero padding sorts it first, as a compare
    // of the texts does.
    std::sort(keys.begin(), keys.end(), [&names, &viewOf](const SortKey &a, const SortKey &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const FoldedView x = viewOf(a);
        const FoldedView y = viewOf(b);
        const qsizetype n = qMin(x.text.size(), y.text.size());
        for (qsizetype i = 8; i < n; ++i) {
            const char16_t cx = x.at(i);
            const char16_t cy = y.at(i);
            if (cx != cy)
                return cx < cy;
        }
        if (x.text.size() != y.text.size())
            return x.text.size() < y.text.size();
        return names.at(a.index) < names.at(b.index);
    });
    others.clear();
    // Into that order in place, cycle by cycle; a done place is marked in its key.
    constexpr quint32 Placed = SortKey::NoOther;
    for (size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].other == Placed && keys[start].index == Placed)
            continue;
        QString held = std::move(names[qsizetype(start)]);
        size_t to = start;
        for (;;) {
            const size_t from = keys[to].index;
            keys[to].index = Placed;
            keys[to].other = Placed;
            if (from == start) {
                names[qsizetype(to)] = std::move(held);
                break;
            }
            names[qsizetype(to)] = std::move(names[qsizetype(from)]);
            to = from;
        }
    }
}

FolderContents ReadFolder(const QString &folder)
{
    // Names alone are no use: without search rights no file inside can be opened. A folder
    // that cannot even be opened reports why opening failed.
    const QByteArray encoded = QFile::encodeName(folder);
    if (!CanSearch(encoded)) {
        const int searchError = errno;
        const DirectoryHandle dir(encoded);
        const int error = dir.isOpen() ? searchError : errno;
        ThrowFolderUnreadable(folder, ErrorNumberFor(error, Sought::Folder), error);
    }
    FolderContents contents;
    ForEachFolderEntry(folder, contents.files,
                       [&contents](const QString &name) { contents.subfolders.append(name); });
    SortNamesCaseless(contents.subfolders);
    return contents;
}

QString ParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return u"/"_s;
    return path.left(slash);
}

QString NearestExistingFolder(const QString &path)
{
    QString folder = path;
    while (folder != u"/" && !folder.isEmpty()) {
        if (CanList(folder))
            return folder;
        folder = ParentFolder(folder);
    }
    return u"/"_s;
}

} // namespace vornel
