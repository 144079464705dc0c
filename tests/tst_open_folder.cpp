// The open folder without any window: moving between folders and drives, the list modes, the
// album's pages handed to the switch to pages, the selection, and failures that change nothing.

#include "fake_volumes.h"
#include "folder/open_folder.h"
#include "folder/testing_hooks.h"
#include "hostile_support.h"
#include "shared/folder_listing.h"
#include "shared/platform_error.h"
#include "shared/storage_work.h"
#include "stuck_storage.h"
#include "test_support.h"

#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Returns a result instead of checking with QVERIFY itself, because a failed QVERIFY leaves only
// the function it stands in; the caller wraps the call, so a failed setup stops the test. An empty
// list of names makes just the folder, and a folder that exists already is no failure.
bool MakeFolder(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        if (!WriteSized(folder + u'/' + name, 10))
            return false;
    }
    return true;
}

// The open folder's operations, each waited for until its answer is back: a failure is thrown
// as the operation handed it back.
class AwaitedFolder
{
public:
    explicit AwaitedFolder(std::unique_ptr<OpenFolder> &folder) : m_folder(folder) {}

    void open(const QString &folder)
    {
        await([&](FolderDone done) { m_folder->open(folder, std::move(done)); });
    }
    void openDrive(const QString &root)
    {
        await([&](FolderDone done) { m_folder->openDrive(root, std::move(done)); });
    }
    void setMode(OpenFolder::ListMode mode)
    {
        await([&](FolderDone done) { m_folder->setMode(mode, std::move(done)); });
    }
    void refresh()
    {
        await([&](FolderDone done) { m_folder->refresh(std::move(done)); });
    }
    void reveal(const StartPath &named)
    {
        await([&](FolderDone done) { m_folder->reveal(named, std::move(done)); });
    }
    void showPages(std::optional<AlbumPages> pages)
    {
        await([&](FolderDone done) { m_folder->showPages(std::move(pages), std::move(done)); });
    }
    AlbumOutcome album()
    {
        std::optional<AlbumOutcome> outcome;
        m_folder->writeAlbum([&outcome](AlbumOutcome album) { outcome = std::move(album); });
        if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 60000))
            throw std::runtime_error("the album gave no answer");
        if (outcome->failure)
            throw *outcome->failure;
        return std::move(*outcome);
    }
    int writeAlbum() { return album().count; }

private:
    void await(const std::function<void(FolderDone)> &start)
    {
        std::optional<std::optional<PlatformError>> answer;
        start([&answer](const std::optional<PlatformError> &failure) { answer = failure; });
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 60000))
            throw std::runtime_error("the open folder gave no answer");
        if (*answer)
            throw **answer;
    }

    std::unique_ptr<OpenFolder> &m_folder;
};

} // namespace

class TestOpenFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFolderAndFiles();
    void sameFolderAgain();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void drives();
    void modes();
    void modeKeptWhenListingFails();
    void albumPassServesTheSwitchToPages();
    void albumPagesGoStale_data();
    void albumPagesGoStale();
    void albumPagesNeverShownInAnotherFolder();
    void albumWhilePagesAreShown();
    void selection();
    void reveal_data();
    void reveal();
    void modeListing_data();
    void modeListing();
    void operationsRunInTurn();
    void slowStorageThatAnswersIsNeverCutShort();
    void folderMovedOrReplaced_data();
    void folderMovedOrReplaced();
    void storageNotAnsweringChangesNothing();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeVolumes> m_volumes;
    std::unique_ptr<OpenFolder> m_open;
    AwaitedFolder m_wait{m_open};
};

void TestOpenFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_volumes = std::make_shared<FakeVolumes>();
    // The volumes "stick" and "cd" are plain folders in the temporary folder, so their paths also
    // lie below "/". The root of a folder must thus be the closest volume above it: stick/dcim
    // belongs to "stick", while site belongs to "/".
    m_volumes->list = {{u"/"_s, {}}, {path(u"stick"_s), u"STICK"_s}, {path(u"cd"_s), u"CD"_s}};
    m_volumes->unready = {path(u"cd"_s)};
    QVERIFY(MakeFolder(path(u"stick/dcim"_s), {u"s.jpg"_s}));
    // The folder of the unready drive does exist, so a failure to open it comes from its unready
    // state and not from a missing path.
    QVERIFY(MakeFolder(path(u"cd"_s), {}));
    // The names cover both list modes, mixed case, a text file that neither mode lists and a
    // hidden photo. Tests count on the sorted pictures being A.JPG, b.jpg and c.jpe, at indexes 0,
    // 1 and 2.
    QVERIFY(MakeFolder(path(u"site"_s), {u"b.jpg"_s, u"A.JPG"_s, u"c.jpe"_s, u"index.html"_s,
                                         u"page.htm"_s, u"notes.txt"_s, u".hidden.jpg"_s}));
    QVERIFY(QDir().mkpath(path(u"site/Zoo"_s)));
    QVERIFY(QDir().mkpath(path(u"site/art"_s)));
    m_open = std::make_unique<OpenFolder>(m_volumes);
}

void TestOpenFolder::cleanup()
{
    // The OpenFolder goes before the temporary folder it has been reading is deleted from disk.
    m_open.reset();
    m_dir.reset();
}

void TestOpenFolder::opensFolderAndFiles()
{
    QSignalSpy folderChanges(m_open.get(), &OpenFolder::folderChanged);
    QSignalSpy fileChanges(m_open.get(), &OpenFolder::filesChanged);
    m_wait.open(path(u"site/art/.."_s));
    QCOMPARE(m_open->folder(), path(u"site"_s));
    QCOMPARE(m_open->folderRoot(), u"/"_s);
    QCOMPARE(m_open->subfolders(), (QStringList{u"art"_s, u"Zoo"_s}));
    QCOMPARE(m_open->filesFolder(), path(u"site"_s));
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"A.JPG"_s, u"b.jpg"_s, u"c.jpe"_s}));
    QCOMPARE(m_open->selected(), -1);
    QCOMPARE(folderChanges.size(), 1);
    QCOMPARE(fileChanges.size(), 1);

    // A folder on another volume shows that volume's root above it.
    m_wait.open(path(u"stick/dcim"_s));
    QCOMPARE(m_open->folderRoot(), path(u"stick"_s));
    QCOMPARE(m_open->names().toStringList(), QStringList{u"s.jpg"_s});
}

void TestOpenFolder::sameFolderAgain()
{
    m_wait.open(path(u"site"_s));
    QVERIFY(WriteSized(path(u"site/new.jpg"_s), 1));
    QSignalSpy folderChanges(m_open.get(), &OpenFolder::folderChanged);
    QSignalSpy fileChanges(m_open.get(), &OpenFolder::filesChanged);
    // The folder list is shown afresh; the file list already shows the folder.
    m_wait.open(path(u"site"_s));
    QCOMPARE(folderChanges.size(), 1);
    QCOMPARE(fileChanges.size(), 0);
    QVERIFY(!m_open->names().contains(u"new.jpg"_s));
    m_wait.refresh();
    QCOMPARE(fileChanges.size(), 1);
    QVERIFY(m_open->names().contains(u"new.jpg"_s));
}

void TestOpenFolder::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<ErrorNumber>("number");
    QTest::newRow("a folder that is not there") << u"site/gone"_s << ErrorNumber::PathNotFound;
    // A file that exists is refused with the same error number as a missing folder, since the path
    // leads to no folder.
    QTest::newRow("a file") << u"site/b.jpg"_s << ErrorNumber::PathNotFound;
}

void TestOpenFolder::failedOpenChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(ErrorNumber, number);
    m_wait.open(path(u"site"_s));
    m_open->select(1);
    QSignalSpy folderChanges(m_open.get(), &OpenFolder::folderChanged);
    QSignalSpy fileChanges(m_open.get(), &OpenFolder::filesChanged);
    try {
        m_wait.open(path(target));
        QFAIL("opening it succeeded");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.reason().contains(QDir::toNativeSeparators(path(target))),
                 qPrintable(error.reason()));
    }
    QCOMPARE(m_open->folder(), path(u"site"_s));
    QCOMPARE(m_open->filesFolder(), path(u"site"_s));
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"A.JPG"_s, u"b.jpg"_s, u"c.jpe"_s}));
    QCOMPARE(m_open->selectedName(), u"b.jpg"_s);
    QCOMPARE(folderChanges.size(), 0);
    QCOMPARE(fileChanges.size(), 0);
}

void TestOpenFolder::drives()
{
    QSignalSpy driveChanges(m_open.get(), &OpenFolder::driveChanged);
    m_wait.open(path(u"site"_s));
    m_open->chooseDriveOfFolder();
    QCOMPARE(m_open->drive(), u"/"_s);

    // Another drive starts at its root; coming back finds the folder left there.
    m_wait.openDrive(path(u"stick"_s));
    QCOMPARE(m_open->drive(), path(u"stick"_s));
    QCOMPARE(m_open->folder(), path(u"stick"_s));
    m_wait.open(path(u"stick/dcim"_s));
    m_wait.openDrive(u"/"_s);
    QCOMPARE(m_open->folder(), path(u"site"_s));
    m_wait.openDrive(path(u"stick"_s));
    QCOMPARE(m_open->folder(), path(u"stick/dcim"_s));
    QCOMPARE(m_open->names().toStringList(), QStringList{u"s.jpg"_s});
    QCOMPARE(driveChanges.size(), 4);

    // A drive whose root cannot be listed (its disk taken out since it was found ready)
    // changes nothing.
    QVERIFY(QDir(path(u"cd"_s)).removeRecursively());
    try {
        m_wait.openDrive(path(u"cd"_s));
        QFAIL("a drive that cannot be listed was opened");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), ErrorNumber::DeviceUnavailable);
    }
    QCOMPARE(m_open->drive(), path(u"stick"_s));
    QCOMPARE(m_open->folder(), path(u"stick/dcim"_s));
    QCOMPARE(driveChanges.size(), 4);
}

void TestOpenFolder::modes()
{
    m_wait.open(path(u"site"_s));
    QSignalSpy modeChanges(m_open.get(), &OpenFolder::modeChanged);
    m_wait.setMode(OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->pattern(), u"*.htm"_s);
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"index.html"_s, u"page.htm"_s}));
    // A folder opened in a mode lists in it.
    QVERIFY(MakeFolder(path(u"other"_s), {u"x.jpg"_s, u"y.htm"_s}));
    m_wait.open(path(u"other"_s));
    QCOMPARE(m_open->names().toStringList(), QStringList{u"y.htm"_s});
    m_wait.setMode(OpenFolder::ListMode::Pictures);
    QCOMPARE(m_open->pattern(), u"*.jpg;*.jpe"_s);
    QCOMPARE(m_open->names().toStringList(), QStringList{u"x.jpg"_s});
    QCOMPARE(modeChanges.size(), 2);
}

void TestOpenFolder::modeKeptWhenListingFails()
{
    m_wait.open(path(u"site"_s));
    QVERIFY(QDir(path(u"site"_s)).removeRecursively());
    try {
        m_wait.setMode(OpenFolder::ListMode::Pages);
        QFAIL("a folder that went was listed");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), ErrorNumber::PathNotFound);
    }
    QCOMPARE(m_open->mode(), OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"A.JPG"_s, u"b.jpg"_s, u"c.jpe"_s}));
    QVERIFY(MakeFolder(path(u"other"_s), {u"x.jpg"_s, u"y.htm"_s}));
    m_wait.open(path(u"other"_s));
    QCOMPARE(m_open->names().toStringList(), QStringList{u"y.htm"_s});
}

// The switch to pages right after the album, handed the pages the album's own pass saw, lists
// them, the new page included; any other switch reads the folder afresh.
void TestOpenFolder::albumPassServesTheSwitchToPages()
{
    m_wait.open(path(u"site"_s));
    AlbumOutcome album = m_wait.album();
    QCOMPARE(album.count, 2); // a .jpe is no photo of the album
    QVERIFY(album.pages);
    QVERIFY(QFileInfo(path(u"site/Album.html"_s)).isFile());
    QVERIFY(WriteSized(path(u"site/later.htm"_s), 1)); // after the pass: not in it
    m_wait.showPages(std::move(album.pages));
    QCOMPARE(m_open->mode(), OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->names().toStringList(),
             (QStringList{u"Album.html"_s, u"index.html"_s, u"page.htm"_s}));

    m_wait.setMode(OpenFolder::ListMode::Pictures);
    m_wait.setMode(OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->names().toStringList(),
             (QStringList{u"Album.html"_s, u"index.html"_s, u"later.htm"_s, u"page.htm"_s}));

    // The album keeps nothing for a switch it is not handed to.
    m_wait.setMode(OpenFolder::ListMode::Pictures);
    QCOMPARE(m_wait.writeAlbum(), 2); // a .jpe is no photo of the album
    QVERIFY(WriteSized(path(u"site/latest.htm"_s), 1));
    m_wait.setMode(OpenFolder::ListMode::Pages);
    QVERIFY(m_open->names().contains(u"latest.htm"_s));
}

void TestOpenFolder::albumPagesGoStale_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("stale");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a selection") << u"select"_s << false;
    QTest::newRow("listed again") << u"refresh"_s << true;
    QTest::newRow("the folder opened again") << u"open"_s << true;
    QTest::newRow("photos listed again by their mode") << u"mode"_s << true;
    QTest::newRow("another album") << u"album"_s << true;
}

// The album's pages stand for a reading of the folder only while nothing has listed it, opened
// it or set the mode since: after that, the switch they are handed to reads the folder.
void TestOpenFolder::albumPagesGoStale()
{
    QFETCH(QString, between);
    QFETCH(bool, stale);
    m_wait.open(path(u"site"_s));
    AlbumOutcome album = m_wait.album();
    QVERIFY(album.pages);
    QVERIFY(WriteSized(path(u"site/later.htm"_s), 1));
    if (between == u"select")
        m_open->select(0);
    else if (between == u"refresh")
        m_wait.refresh();
    else if (between == u"open")
        m_wait.open(path(u"site"_s));
    else if (between == u"mode")
        m_wait.setMode(OpenFolder::ListMode::Pictures);
    else if (between == u"album")
        QCOMPARE(m_wait.writeAlbum(), 2);
    m_wait.showPages(std::move(album.pages));
    QCOMPARE(m_open->mode(), OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->names().contains(u"later.htm"_s), stale);
    QVERIFY(m_open->names().contains(u"Album.html"_s));
}

// A folder opened while the album runs is shown before the switch the album's answer asks for:
// the switch lists that folder's pages, never the album's folder's.
void TestOpenFolder::albumPagesNeverShownInAnotherFolder()
{
    QVERIFY(MakeFolder(path(u"other"_s), {u"x.jpg"_s, u"y.htm"_s}));
    m_wait.open(path(u"site"_s));
    std::optional<std::optional<PlatformError>> switched;
    m_open->writeAlbum([this, &switched](AlbumOutcome album) {
        QVERIFY(!album.failure);
        QVERIFY(album.pages);
        m_open->showPages(
            std::move(album.pages),
            [&switched](const std::optional<PlatformError> &failure) { switched = failure; });
    });
    m_open->open(path(u"other"_s));
    QTRY_VERIFY(switched.has_value());
    QVERIFY(!*switched);
    QCOMPARE(m_open->filesFolder(), path(u"other"_s));
    QCOMPARE(m_open->names().toStringList(), QStringList{u"y.htm"_s});
}

void TestOpenFolder::albumWhilePagesAreShown()
{
    m_wait.open(path(u"site"_s));
    m_wait.setMode(OpenFolder::ListMode::Pages);
    QSignalSpy fileChanges(m_open.get(), &OpenFolder::filesChanged);
    const AlbumOutcome album = m_wait.album();
    QCOMPARE(album.count, 2); // a .jpe is no photo of the album
    QVERIFY(!album.pages);    // pages are listed already: no switch to hand them to
    // The page is written; the list stays as it was until it is read again.
    QCOMPARE(fileChanges.size(), 0);
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"index.html"_s, u"page.htm"_s}));
    QVERIFY(WriteSized(path(u"site/later.htm"_s), 1));
    m_wait.setMode(OpenFolder::ListMode::Pictures);
    m_wait.setMode(OpenFolder::ListMode::Pages);
    QCOMPARE(m_open->names().toStringList(),
             (QStringList{u"Album.html"_s, u"index.html"_s, u"later.htm"_s, u"page.htm"_s}));
}

void TestOpenFolder::selection()
{
    m_wait.open(path(u"site"_s));
    QSignalSpy selections(m_open.get(), &OpenFolder::selectionChanged);
    m_open->select(m_open->indexOf(u"c.jpe"_s));
    QCOMPARE(m_open->selectedName(), u"c.jpe"_s);
    QVERIFY(m_open->selectedNameIsExact());
    m_open->select(m_open->indexOf(u"c.jpe"_s)); // the same again is no change
    QCOMPARE(selections.size(), 1);
    for (const int outside : {-1, 3, 1000}) {
        m_open->select(1);
        m_open->select(outside);
        QCOMPARE(m_open->selected(), -1);
        QCOMPARE(m_open->selectedName(), QString());
    }
    // New names come with nothing selected.
    m_open->select(0);
    m_wait.refresh();
    QCOMPARE(m_open->selected(), -1);
}

void TestOpenFolder::reveal_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<OpenFolder::ListMode>("mode");
    QTest::addColumn<QString>("selected");
    QTest::newRow("a photo") << u"b.jpg"_s << OpenFolder::ListMode::Pictures << u"b.jpg"_s;
    QTest::newRow("a page") << u"page.htm"_s << OpenFolder::ListMode::Pages << u"page.htm"_s;
    // In this row and the next nothing can be selected, so the folder is shown in the pictures
    // mode the test began with and the selection stays empty.
    QTest::newRow("a file no mode lists")
        << u"notes.txt"_s << OpenFolder::ListMode::Pictures << QString();
    QTest::newRow("a hidden photo")
        << u".hidden.jpg"_s << OpenFolder::ListMode::Pictures << QString();
}

// A named entry is shown in its folder, in the mode that lists it, selected; the folder shown
// already is not read again.
void TestOpenFolder::reveal()
{
    QFETCH(QString, entry);
    QFETCH(OpenFolder::ListMode, mode);
    QFETCH(QString, selected);
    m_wait.open(path(u"stick/dcim"_s));
    m_open->chooseDriveOfFolder();
    m_wait.reveal({path(u"site/"_s + entry), false});
    QCOMPARE(m_open->folder(), path(u"site"_s));
    QCOMPARE(m_open->drive(), u"/"_s);
    QCOMPARE(m_open->mode(), mode);
    QCOMPARE(m_open->selectedName(), selected);

    QSignalSpy fileChanges(m_open.get(), &OpenFolder::filesChanged);
    m_wait.reveal({path(u"site"_s), true});
    QCOMPARE(fileChanges.size(), 0);
    QCOMPARE(m_open->selectedName(), selected);
}

void TestOpenFolder::modeListing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<OpenFolder::ListMode>>("mode");
    QTest::newRow("photo") << u"a.jpg"_s << std::optional(OpenFolder::ListMode::Pictures);
    QTest::newRow("photo, four letters")
        << u"a.JPEG"_s << std::optional(OpenFolder::ListMode::Pictures);
    QTest::newRow("jpe") << u"a.jpe"_s << std::optional(OpenFolder::ListMode::Pictures);
    QTest::newRow("page") << u"index.html"_s << std::optional(OpenFolder::ListMode::Pages);
    QTest::newRow("page, three letters")
        << u"a.HTM"_s << std::optional(OpenFolder::ListMode::Pages);
    QTest::newRow("text") << u"notes.txt"_s << std::optional<OpenFolder::ListMode>();
    QTest::newRow("gif") << u"a.gif"_s << std::optional<OpenFolder::ListMode>();
    // Only the end of the name decides; a picture ending in the middle does not count.
    QTest::newRow("backup of a photo") << u"a.jpg.bak"_s << std::optional<OpenFolder::ListMode>();
}

void TestOpenFolder::modeListing()
{
    QFETCH(QString, name);
    QFETCH(std::optional<OpenFolder::ListMode>, mode);
    // Called on the class with a bare name: no folder is open and no such file exists, so the
    // answer rests on the name alone. An empty optional means that neither mode lists it.
    QCOMPARE(OpenFolder::modeListing(name), mode);
}

// Operations asked for while one runs wait for it and end in the order asked for, each on the
// state the ones before it left.
void TestOpenFolder::operationsRunInTurn()
{
    QStringList ended;
    const auto note = [&ended](const QString &what) {
        return [&ended, what](const std::optional<PlatformError> &failure) {
            ended.append(failure ? what + u" failed"_s : what);
        };
    };
    m_open->open(path(u"site"_s), note(u"open"_s));
    m_open->setMode(OpenFolder::ListMode::Pages, note(u"pages"_s));
    QVERIFY(!OpenFolderTesting::isIdle(*m_open));
    m_open->open(path(u"site/gone"_s), note(u"gone"_s));
    m_open->refresh(note(u"refresh"_s));
    QCOMPARE(ended, QStringList()); // nothing is shown before its answer is back
    QVERIFY(m_open->folder().isEmpty());
    QTRY_VERIFY(OpenFolderTesting::isIdle(*m_open));
    QCOMPARE(ended, (QStringList{u"open"_s, u"pages"_s, u"gone failed"_s, u"refresh"_s}));
    QCOMPARE(m_open->folder(), path(u"site"_s));
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"index.html"_s, u"page.htm"_s}));
}

// A volume whose worker was left stuck refuses new work at once: the folder fails as one that
// cannot be read, and the lists keep what they show.
void TestOpenFolder::storageNotAnsweringChangesNothing()
{
    const QString slow = path(u"slow"_s);
    QVERIFY(MakeFolder(slow + u"/inside"_s, {u"x.jpg"_s}));
    m_volumes->list.append({slow, u"SLOW"_s});
    m_wait.open(path(u"site"_s));

    StuckStorage stuck(m_open.get(), slow);
    QVERIFY(stuck.stuck());

    QSignalSpy folderChanges(m_open.get(), &OpenFolder::folderChanged);
    for (const QString &target : {slow, slow + u"/inside"_s}) {
        try {
            m_wait.open(target);
            QFAIL("a folder on storage that does not answer was shown");
        } catch (const PlatformError &error) {
            QCOMPARE(error.reason(), FolderNotAnswering(target).reason());
        }
    }
    std::optional<int> count;
    try {
        count = m_wait.writeAlbum(); // on the site folder: not on the stuck volume
    } catch (const PlatformError &error) {
        QFAIL(qPrintable(error.reason()));
    }
    QCOMPARE(*count, 2);
    QCOMPARE(m_open->folder(), path(u"site"_s));
    QCOMPARE(folderChanges.size(), 0);
    QVERIFY(stuck.release());
    m_wait.open(slow + u"/inside"_s);
    QCOMPARE(m_open->names().toStringList(), QStringList{u"x.jpg"_s});
}

// Storage that answers every stat, but slowly: an album whose facts take well past the bound in
// all (and a whole batch of them longer than the bound) still ends with its page.
void TestOpenFolder::slowStorageThatAnswersIsNeverCutShort()
{
    const QString folder = path(u"slow"_s);
    QStringList names;
    for (int i = 0; i < 600; ++i)
        names.append(u"%1.jpg"_s.arg(i, 3, 10, QChar(u'0')));
    QVERIFY(MakeFolder(folder, names));
    m_wait.open(folder);
    BeforeStat() = [](const char *) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const auto fast = qScopeGuard([] { BeforeStat() = {}; });
    int count = 0;
    try {
        count = m_wait.writeAlbum();
    } catch (const PlatformError &error) {
        QFAIL(qPrintable(error.reason()));
    }
    QCOMPARE(count, 600);
    QVERIFY(QFileInfo(folder + u"/Album.html"_s).isFile());
}

void TestOpenFolder::folderMovedOrReplaced_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("command");
    QTest::newRow("moved, album") << false << u"album"_s;
    QTest::newRow("moved, listed again") << false << u"refresh"_s;
    QTest::newRow("replaced, album") << true << u"album"_s;
    QTest::newRow("replaced, listed again") << true << u"refresh"_s;
    QTest::newRow("replaced, mode switched") << true << u"mode"_s;
}

// The folder shown is moved away, or another takes its path: the commands act on neither, and
// fail as for a folder that went; the lists keep what they showed.
void TestOpenFolder::folderMovedOrReplaced()
{
    QFETCH(bool, replaced);
    QFETCH(QString, command);
    m_wait.open(path(u"site"_s));
    QVERIFY(QDir().rename(path(u"site"_s), path(u"moved"_s)));
    if (replaced)
        QVERIFY(MakeFolder(path(u"site"_s), {u"other.jpg"_s}));
    try {
        if (command == u"album")
            m_wait.writeAlbum();
        else if (command == u"refresh")
            m_wait.refresh();
        else
            m_wait.setMode(OpenFolder::ListMode::Pages);
        QFAIL("a command acted on a folder no longer at its path");
    } catch (const PlatformError &error) {
        QCOMPARE(error.number(), ErrorNumber::PathNotFound);
        QVERIFY2(error.reason().contains(QDir::toNativeSeparators(path(u"site"_s))),
                 qPrintable(error.reason()));
    }
    QVERIFY(!QFileInfo::exists(path(u"moved/Album.html"_s)));
    QVERIFY(!QFileInfo::exists(path(u"site/Album.html"_s)));
    QCOMPARE(m_open->names().toStringList(), (QStringList{u"A.JPG"_s, u"b.jpg"_s, u"c.jpe"_s}));
    // Opened again, the path shows what it leads to now.
    if (replaced) {
        m_wait.open(path(u"site"_s));
        QCOMPARE(m_open->names().toStringList(),
                 command == u"mode" ? QStringList() : QStringList{u"other.jpg"_s});
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOpenFolder)
#include "tst_open_folder.moc"
