#include "shared/subfolders.h"

#include "shared/ascii_text.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

struct FoldedView
{
    QStringView text;
    bool foldAscii;

    char16_t at(qsizetype i) const
    {
        return foldAscii ? AsciiFolded(text[i].unicode()) : text[i].unicode();
    }
};

// One number per name: its position in the list in the low bits, and above them as many of
// its first case-folded units as fit, seven bits each, so most comparisons of a large folder
// compare numbers held in the sort's own array and never reach the names on the heap. ASCII
// names are folded unit by unit as they are read; the rare other names, whose units do not fit
// seven bits, get a folded copy in a side table and the head that says "compare the texts".
class SortKeys
{
public:
    explicit SortKeys(qsizetype count)
    {
        // One position more than there are names, so the all-ones position marks a key done.
        while ((quint64(1) << m_indexBits) <= quint64(count))
            ++m_indexBits;
        m_headUnits = (64 - m_indexBits) / 7;
        m_unknownHead = (quint64(1) << (7 * m_headUnits)) - 1;
    }

    quint64 key(qsizetype index, const QString &name)
    {
        quint64 head = 0;
        if (IsAscii(name)) {
            const qsizetype n = qMin(name.size(), m_headUnits);
            for (qsizetype u = 0; u < n; ++u)
                head |= quint64(AsciiFolded(name[u].unicode())) << (7 * (m_headUnits - 1 - u));
        } else {
            m_others.insert(quint64(index), name.toCaseFolded());
            head = m_unknownHead;
        }
        return head << m_indexBits | quint64(index);
    }

    qsizetype index(quint64 key) const { return qsizetype(key & doneMark()); }
    quint64 head(quint64 key) const { return key >> m_indexBits; }
    // Whether the heads of two keys order them by their first units. An ASCII name whose first
    // units give the unknown head (all DEL) is compared by its text too, which is as right.
    bool headsTell(quint64 a, quint64 b) const
    {
        return head(a) != m_unknownHead && head(b) != m_unknownHead;
    }
    qsizetype headUnits() const { return m_headUnits; }
    quint64 doneMark() const { return (quint64(1) << m_indexBits) - 1; }

    // The name of the key as compared: folded unit by unit for ASCII, else its folded copy.
    FoldedView view(const QStringList &names, quint64 key) const
    {
        const auto other = m_others.constFind(quint64(index(key)));
        return other == m_others.cend() ? FoldedView{names.at(index(key)), true}
                                        : FoldedView{*other, false};
    }

private:
    int m_indexBits = 1;
    qsizetype m_headUnits = 0;
    quint64 m_unknownHead = 0;
    QHash<quint64, QString> m_others;
};

} // namespace

void SortNamesCaseless(QStringList &names)
{
    // Measured on a folder of a million names: a case-folded copy of every name and a sort
    // comparing those copies took most of the time of showing the list, and as much memory
    // as the names themselves. The keys are as small as they can be, since they are alive
    // beside every name of the list.
    SortKeys sortKeys(names.size());
    std::vector<quint64> keys(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys[size_t(i)] = sortKeys.key(i, names.at(i));
    // Names hold no zero unit, so a shorter name's zero padding sorts it first, as a compare
    // of the texts does.
    std::sort(keys.begin(), keys.end(), [&names, &sortKeys](quint64 a, quint64 b) {
        const bool heads = sortKeys.headsTell(a, b);
        if (heads && sortKeys.head(a) != sortKeys.head(b))
            return sortKeys.head(a) < sortKeys.head(b);
        const FoldedView x = sortKeys.view(names, a);
        const FoldedView y = sortKeys.view(names, b);
        const qsizetype n = qMin(x.text.size(), y.text.size());
        for (qsizetype i = heads ? sortKeys.headUnits() : 0; i < n; ++i) {
            const char16_t cx = x.at(i);
            const char16_t cy = y.at(i);
            if (cx != cy)
                return cx < cy;
        }
        if (x.text.size() != y.text.size())
            return x.text.size() < y.text.size();
        return names.at(sortKeys.index(a)) < names.at(sortKeys.index(b));
    });
    // Into that order in place, cycle by cycle; a done place is marked in its key.
    const quint64 done = sortKeys.doneMark();
    for (size_t start = 0; start < keys.size(); ++start) {
        if ((keys[start] & done) == done)
            continue;
        QString held = std::move(names[qsizetype(start)]);
        size_t to = start;
        for (;;) {
            const size_t from = size_t(sortKeys.index(keys[to]));
            keys[to] |= done;
            if (from == start) {
                names[qsizetype(to)] = std::move(held);
                break;
            }
            names[qsizetype(to)] = std::move(names[qsizetype(from)]);
            to = from;
        }
    }
}

FolderContents ReadFolder(const QString &folder, const std::function<bool(QStringView)> &keepFile)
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
    ForEachFolderEntry(
        folder, contents.files,
        [&contents](const QString &name) { contents.subfolders.append(ExactCopy(name)); },
        keepFile);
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
