// Tests of the POSIX seam: errno to error numbers, the system's messages, directory handles
// and closing in the background.

#include "shared/platform_error.h"
#include "shared/posix_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace vornel;
using namespace Qt::StringLiterals;

// Checks the POSIX helpers against errno values, a temporary folder and a pipe. Three of the tests
// are tables: a _data method fills typed columns, and the method it is named after fetches one row
// and compares the helper's answer with it, so a new case is a new row. The macro lets Sought be
// the type of such a column. The last two tests work on live descriptors, and the pipe shows when
// a close done elsewhere has happened.
Q_DECLARE_METATYPE(vornel::Sought)

class TestPosixFiles : public QObject
{
    Q_OBJECT

private slots:
    void errorNumberFor_data();
    void errorNumberFor();
    void entryVanished_data();
    void entryVanished();
    void systemMessageIsTheSystemText_data();
    void systemMessageIsTheSystemText();
    void directoryHandle();
    void closeInBackground();
};

// The same errno gives different numbers according to what was sought. ENOTDIR is PathNotFound for
// a folder, FileNotFound for a file to open and PathFileAccess for a file to delete, so a row must
// name both.
void TestPosixFiles::errorNumberFor_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<Sought>("sought");
    QTest::addColumn<ErrorNumber>("number");
    QTest::newRow("folder gone") << ENOENT << Sought::Folder << ErrorNumber::PathNotFound;
    QTest::newRow("folder is a file") << ENOTDIR << Sought::Folder << ErrorNumber::PathNotFound;
    QTest::newRow("folder refused") << EACCES << Sought::Folder << ErrorNumber::PathFileAccess;
    QTest::newRow("folder in a link loop")
        << ELOOP << Sought::Folder << ErrorNumber::PathFileAccess;
    QTest::newRow("folder read fails") << EIO << Sought::Folder << ErrorNumber::PathFileAccess;
    QTest::newRow("file gone") << ENOENT << Sought::FileToOpen << ErrorNumber::FileNotFound;
    QTest::newRow("file under a file")
        << ENOTDIR << Sought::FileToOpen << ErrorNumber::FileNotFound;
    QTest::newRow("file is a folder") << EISDIR << Sought::FileToOpen << ErrorNumber::FileNotFound;
    QTest::newRow("file in a link loop")
        << ELOOP << Sought::FileToOpen << ErrorNumber::FileNotFound;
    QTest::newRow("file refused") << EACCES << Sought::FileToOpen << ErrorNumber::PathFileAccess;
    QTest::newRow("file read fails") << EIO << Sought::FileToOpen << ErrorNumber::PathFileAccess;
    QTest::newRow("deleted file gone")
        << ENOENT << Sought::FileToDelete << ErrorNumber::FileNotFound;
    QTest::newRow("deleted file under a file")
        << ENOTDIR << Sought::FileToDelete << ErrorNumber::PathFileAccess;
    QTest::newRow("deleted file in a link loop")
        << ELOOP << Sought::FileToDelete << ErrorNumber::PathFileAccess;
    QTest::newRow("deleted file not ours")
        << EPERM << Sought::FileToDelete << ErrorNumber::PathFileAccess;
    QTest::newRow("deleted file on a read-only volume")
        << EROFS << Sought::FileToDelete << ErrorNumber::PathFileAccess;
}

void TestPosixFiles::errorNumberFor()
{
    QFETCH(int, error);
    QFETCH(Sought, sought);
    QFETCH(ErrorNumber, number);
    QCOMPARE(ErrorNumberFor(error, sought), number);
}

// The errors marked true mean that the name no longer leads to an entry. EACCES and EIO leave open
// whether the entry is there, so they must not count as vanished.
void TestPosixFiles::entryVanished_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("vanished");
    QTest::newRow("gone or dangling") << ENOENT << true;
    QTest::newRow("link loop") << ELOOP << true;
    QTest::newRow("component replaced") << ENOTDIR << true;
    QTest::newRow("refused") << EACCES << false;
    QTest::newRow("read fails") << EIO << false;
}

void TestPosixFiles::entryVanished()
{
    QFETCH(int, error);
    QFETCH(bool, vanished);
    QCOMPARE(EntryVanished(error), vanished);
}

void TestPosixFiles::systemMessageIsTheSystemText_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("no such file") << ENOENT;
    QTest::newRow("permission denied") << EACCES;
    QTest::newRow("no space") << ENOSPC;
    // No errno has this number; the helper must still give a text that is not empty.
    QTest::newRow("unknown number") << 9999;
}

void TestPosixFiles::systemMessageIsTheSystemText()
{
    QFETCH(int, error);
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in buffer.
    const char *expected = strerror_r(error, buffer, sizeof buffer);
    QCOMPARE(SystemMessage(error), QString::fromLocal8Bit(expected));
    QVERIFY(!SystemMessage(error).isEmpty());
}

void TestPosixFiles::directoryHandle()
{
    QTemporaryDir dir;
    // The unnamed QFile closes at the end of the statement and leaves an empty a.jpg for the
    // listing to find.
    QVERIFY(QFile(dir.filePath(u"a.jpg"_s)).open(QIODevice::WriteOnly));
    {
        // The inner block ends the handle's life before errno is cleared below, so its destructor
        // cannot disturb that check.
        const DirectoryHandle handle(QFile::encodeName(dir.path()));
        QVERIFY(handle.isOpen());
        QVERIFY(handle.descriptor() >= 0);
        bool seen = false;
        while (const dirent *item = readdir(handle.stream()))
            seen = seen || std::strcmp(item->d_name, "a.jpg") == 0;
        QVERIFY(seen);
    }
    // A successful call need not reset errno, so it is cleared here: ENOENT below can then come
    // only from the failed open, and the constructor must leave it readable.
    errno = 0;
    const DirectoryHandle missing(QFile::encodeName(dir.filePath(u"gone"_s)));
    QVERIFY(!missing.isOpen());
    QCOMPARE(errno, ENOENT);
}

void TestPosixFiles::closeInBackground()
{
    // The read end sees the end of the pipe only once the write end is closed, wherever.
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    // The write end is handed over here. Closing it again in the test could hit a descriptor that
    // has since been given the same number.
    CloseInBackground(ends[1]);
    char byte;
    ssize_t got;
    // read blocks while a write end is open, so the loop waits for the background close without a
    // timer. A signal gives EINTR and another try; 0 is the end of the pipe.
    do {
        got = read(ends[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    QCOMPARE(got, ssize_t(0));
    close(ends[0]);
}

QTEST_GUILESS_MAIN(TestPosixFiles)
#include "tst_posix_files.moc"
