// Replacing a page through a fresh hidden file in its folder, synced and renamed over the old
// one, so that a failed write leaves the old page.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "shared/folder_listing.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace vornel {

// The system calls that replacing a page makes, one virtual each, so a test can fail or delay
// any single step. The defaults are the plain POSIX calls.
class ReplacementCalls
{
public:
    virtual ~ReplacementCalls() = default;
    virtual int openFolder(const char *path);
    virtual int openAt(int folder, const char *name, int flags, mode_t mode);
    virtual int statAt(int folder, const char *name, struct stat *info, int flags);
    virtual int changeMode(int fd, mode_t mode);
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int renameAt(int folder, const char *from, const char *to);
    virtual int unlinkAt(int folder, const char *name);
    // Takes over the descriptor that holds the old page once it is replaced. Its close frees
    // the old page's blocks, which takes long for a large page, so the default closes it on a
    // thread of its own and the caller goes on at once.
    virtual void releaseOldPage(int fd);
};

ReplacementCalls &SystemReplacementCalls();

// A new file that takes the place of `name` in `folder` only when commit() has written every
// byte to the disk. Everything happens relative to the folder opened once: the page is written
// to a fresh hidden name created there (never through a link), and renamed over `name`, which
// replaces whatever entry has the name, a link included, instead of following it. A regular
// file in the page's place hands its permission bits on; one without any write permission bit
// is not replaced. The old page is freed only once the calls release it, never in the rename.
// Until commit() succeeds the old entry
// is untouched; on failure, or when the object goes without commit(), the new file is removed.
// Failures throw PlatformError naming the page and the system's reason.
class PageReplacement : public QIODevice
{
public:
    // A folder held open is opened again relative to its descriptor, never by its path.
    PageReplacement(const FolderAt &folder, const QString &name,
                    ReplacementCalls &calls = SystemReplacementCalls());
    ~PageReplacement() override;

    // Opens the folder and creates the new file. Throws PlatformError.
    void create();
    // Gives the new file the old page's permissions, writes it to the disk, closes it and puts
    // it in the page's place. Throws PlatformError.
    void commit();

    QString displayName() const { return m_displayName; }
    // The hidden name the new file has until commit() renames it; empty before create().
    QByteArray temporaryName() const { return m_temporaryName; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // what(page, system message) is the reason the failure gives.
    using FailureText = QString (*)(const QString &page, const QString &system);
    [[noreturn]] void fail(FailureText what, int error);
    void discard();

    ReplacementCalls &m_calls;
    QString m_folder;
    int m_heldFolderFd;
    QByteArray m_name;
    QString m_displayName;
    QByteArray m_temporaryName;
    int m_folderFd = -1;
    int m_fd = -1;
};

} // namespace vornel
