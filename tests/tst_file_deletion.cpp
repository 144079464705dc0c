// Tests of deleting a picture: what may be deleted, and a folder no longer at its path.

#include "folder/file_actions.h"
#include "folder/held_folder.h"
#include "hostile_support.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// The error column of a delete that succeeds: no number the program uses.
constexpr ErrorNumber NoError{};

// What stands at the name the delete command is given.
enum class Entry
{
    RegularFile,
    LinkToFile,
    LinkToReadOnlyFile,
    DanglingLink,
    LinkToFolder,
    Folder,
    Fifo,
    ReadOnlyFile,
    Missing
};

// The name that DeleteFileNow is given, and, for a link, the file or folder it leads to.
bool MakeEntry(Entry entry, const QString &name, const QString &target)
{
    switch (entry) {
    case Entry::RegularFile:
        return WriteFile(name, "photo");
    case Entry::LinkToFile:
        return WriteFile(target, "photo") && QFile::link(target, name);
    case Entry::LinkToReadOnlyFile:
        return WriteFile(target, "photo") &&
               chmod(QFile::encodeName(target).constData(), 0444) == 0 && QFile::link(target, name);
    case Entry::DanglingLink:
        return QFile::link(target, name);
    case Entry::LinkToFolder:
        return QDir().mkdir(target) && QFile::link(target, name);
    case Entry::Folder:
        return QDir().mkdir(name);
    case Entry::Fifo:
        return mkfifo(QFile::encodeName(name).constData(), 0600) == 0;
    case Entry::ReadOnlyFile:
        return WriteFile(name, "photo") && chmod(QFile::encodeName(name).constData(), 0444) == 0;
    case Entry::Missing:
        return true;
    }
    return false;
}

bool Present(const QString &path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestFileDeletion : public QObject
{
    Q_OBJECT

private slots:
    void deleteFileNow_data();
    void deleteFileNow();
    void deleteFromFolderNoLongerAtItsPath();
};

void TestFileDeletion::deleteFileNow_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<ErrorNumber>("error"); // none when the name is deleted
    QTest::addColumn<bool>("targetStays");
    // By the file's path, and by its name in the folder held open, as the window deletes.
    QTest::addColumn<bool>("throughHeldFolder");
    struct Row
    {
        const char *name;
        Entry entry;
        ErrorNumber error;
        bool targetStays;
    };
    const Row rows[] = {
        {"regular file", Entry::RegularFile, NoError, false},
        // The link goes; the file it leads to belongs to its own folder.
        {"link to a file", Entry::LinkToFile, NoError, true},
        // The write right is the one of the file the link leads to.
        {"link to a read-only file", Entry::LinkToReadOnlyFile, ErrorNumber::PathFileAccess, true},
        {"dangling link", Entry::DanglingLink, ErrorNumber::PathFileAccess, false},
        {"link to a folder", Entry::LinkToFolder, ErrorNumber::PathFileAccess, true},
        {"folder", Entry::Folder, ErrorNumber::PathFileAccess, false},
        {"fifo", Entry::Fifo, ErrorNumber::PathFileAccess, false},
        {"read-only file", Entry::ReadOnlyFile, ErrorNumber::PathFileAccess, false},
        {"missing file", Entry::Missing, ErrorNumber::FileNotFound, false},
    };
    for (const bool held : {false, true}) {
        for (const Row &row : rows) {
            QTest::addRow("%s%s", row.name, held ? ", through the held folder" : "")
                << row.entry << row.error << row.targetStays << held;
        }
    }
}

// The folder held is moved away and another takes its path with a file of the same name, or
// the asker stopped waiting: nothing is deleted in either folder.
void TestFileDeletion::deleteFromFolderNoLongerAtItsPath()
{
    QTemporaryDir dir;
    const QString shown = dir.filePath(u"shown"_s);
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteFile(shown + u"/a.jpg"_s, "mine"));
    const std::shared_ptr<const HeldFolder> held = HeldFolder::Open(shown);

    DeletionOutcome unwanted = DeleteFromFolder(*held, u"a.jpg"_s, [] { return false; });
    QVERIFY(unwanted.failure);
    QVERIFY(Present(shown + u"/a.jpg"_s));

    QVERIFY(QDir().rename(shown, dir.filePath(u"moved"_s)));
    QVERIFY(QDir().mkpath(shown));
    QVERIFY(WriteFile(shown + u"/a.jpg"_s, "theirs"));
    const DeletionOutcome outcome = DeleteFromFolder(*held, u"a.jpg"_s);
    QVERIFY(outcome.failure);
    QCOMPARE(outcome.failure->number(), ErrorNumber::PathNotFound);
    QVERIFY(outcome.folderGone);
    QCOMPARE(ReadAll(shown + u"/a.jpg"_s), QByteArray("theirs"));
    QCOMPARE(ReadAll(dir.filePath(u"moved/a.jpg"_s)), QByteArray("mine"));
}

void TestFileDeletion::deleteFileNow()
{
    QFETCH(Entry, entry);
    QFETCH(ErrorNumber, error);
    QFETCH(bool, targetStays);
    QFETCH(bool, throughHeldFolder);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString name = dir.filePath(u"写真.jpg"_s);
    const QString target = elsewhere.filePath(u"target.jpg"_s);
    QVERIFY(MakeEntry(entry, name, target));
    const bool readOnly = entry == Entry::ReadOnlyFile || entry == Entry::LinkToReadOnlyFile;

    std::optional<PlatformError> failure;
    {
        // Root may write any file, so the bits must bind it for a read-only file to stay.
        PermissionBitsBind bind;
        if (readOnly && !bind.active())
            QSKIP("running as root without the right to drop capabilities: a read-only file "
                  "cannot be provoked");
        try {
            if (throughHeldFolder)
                DeleteFileIn(HeldFolder::Open(dir.path())->at(), u"写真.jpg"_s);
            else
                DeleteFileNow(name);
        } catch (const PlatformError &e) {
            failure = e;
        }
    }

    if (error == NoError) {
        QVERIFY2(!failure, failure ? qPrintable(failure->reason()) : "");
        QVERIFY(!Present(name));
    } else {
        QVERIFY2(failure, "the delete was reported as done");
        QCOMPARE(failure->number(), error);
        QVERIFY2(failure->reason().contains(QDir::toNativeSeparators(name)),
                 qPrintable(failure->reason()));
        QCOMPARE(Present(name), entry != Entry::Missing);
    }
    if (targetStays) {
        QVERIFY(Present(target));
        if (entry != Entry::LinkToFolder)
            QCOMPARE(ReadAll(target), QByteArray("photo"));
    }
}

QTEST_GUILESS_MAIN(TestFileDeletion)
#include "tst_file_deletion.moc"
