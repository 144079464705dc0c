// Tests of the main window's drive, folder and file lists on their own.

#include "folder/open_folder.h"
#include "folder/testing_hooks.h"
#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "shared/ui/fonts.h"
#include "test_support.h"
#include "window_support.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontInfo>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// Reads in the shown order, so comparing the result checks the sorting as well as the filter.
QStringList Names(const FileList &list)
{
    QStringList names;
    for (int i = 0; i < list.listCount(); ++i)
        names.append(list.list(i));
    return names;
}

// An open folder on the system's root alone, for a list to view.
std::unique_ptr<OpenFolder> RootOnly()
{
    // With the root as the one volume, temporary folders lie on it whatever the machine has
    // mounted.
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{u"/"_s, {}}};
    return std::make_unique<OpenFolder>(volumes);
}

// A shown file list of the photos a.jpg, b.jpg and c.jpg, in a folder of their own.
class ListedPhotos
{
public:
    // False when the photos could not be written, listed or shown.
    bool show()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            if (!WriteSized(m_dir.filePath(QString::fromLatin1(name)), 1))
                return false;
        }
        m_folder->open(m_dir.path());
        if (!QTest::qWaitFor([this] { return OpenFolderTesting::isIdle(*m_folder); }))
            return false;
        m_list = std::make_unique<FileList>(m_folder.get());
        m_list->resize(150, 200);
        m_list->show();
        return QTest::qWaitForWindowExposed(m_list.get());
    }

    OpenFolder *folder() const { return m_folder.get(); }
    FileList &list() const { return *m_list; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<OpenFolder> m_folder = RootOnly();
    std::unique_ptr<FileList> m_list;
};

} // namespace

class TestListWidgets : public QObject
{
    Q_OBJECT

private slots:
    void toolkitFontsAreTheSubstitutes_data();
    void toolkitFontsAreTheSubstitutes();
    void fileListSortsAndFilters();
    void fileListModelReadsTheNames_data();
    void fileListModelReadsTheNames();
    void fileListEvents();
    void fileListMirrorsTheSelection_data();
    void fileListMirrorsTheSelection();
    void fileListLostFocus_data();
    void fileListLostFocus();
    void folderListShowsPathAndSubfolders();
    void driveListFollowsVolumes();
    void volumeRootOf_data();
    void volumeRootOf();
};

void TestListWidgets::fileListSortsAndFilters()
{
    QTemporaryDir dir;
    for (const char *name : {"b.jpg", "A.jpg", "c.JPEG", "_x.jpe", "aa.jpg", ".hidden.jpg",
                             "notes.txt", "Ä.jpg", "日本.jpg"})
        QVERIFY(WriteSized(dir.filePath(QString::fromUtf8(name)), 1));
    QVERIFY(QDir(dir.path()).mkdir(u"folder.jpg"_s));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(u"pipe.jpg"_s)).constData(), 0600), 0);

    const auto folder = RootOnly();
    FileList list(folder.get());
    folder->open(dir.path());
    QTRY_VERIFY(OpenFolderTesting::isIdle(*folder));
    QCOMPARE(Names(list), (QStringList{u"_x.jpe"_s, u"A.jpg"_s, u"aa.jpg"_s, u"b.jpg"_s,
                                       u"c.JPEG"_s, u"Ä.jpg"_s, u"日本.jpg"_s}));
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.fileName(), QString());
}

// The names are raw bytes, because a QString could not carry the ones that do not decode.
void TestListWidgets::fileListModelReadsTheNames_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    // Each pair folds to the same text, so the tie-break alone decides: A.jpg, a.jpg, B.JPG,
    // b.jpg.
    QTest::newRow("ASCII") << QList<QByteArray>{"b.jpg", "A.jpg", "a.jpg", "B.JPG"};
    QTest::newRow("beyond ASCII") << QList<QByteArray>{"é.jpg", "E.jpg",    "z.jpg", "Ω.jpg",
                                                       "ω.JPG", "日本.jpg", "e.jpg", "É.jpg"};
    QTest::newRow("a name that is not UTF-8")
        << QList<QByteArray>{"caf\xe9.jpg", "cafe.jpg", "\xff\xfe.jpg"};
    // With no files the loops do not run, and the checks left are the row count of 0 and the
    // invalid index at row 0.
    QTest::newRow("none") << QList<QByteArray>{};
}

// The view's rows are the open folder's names in its order, each as its text, its tooltip and
// what screen readers read; a name whose bytes do not decode shows as it reads, and is known
// as not exactly the file's own.
void TestListWidgets::fileListModelReadsTheNames()
{
    QFETCH(QList<QByteArray>, files);
    QTemporaryDir dir;
    QList<QByteArray> made;
    // QTemporaryDir removes by names as text, which miss the names that do not decode.
    const auto removeMade = qScopeGuard([&made] {
        for (const QByteArray &path : std::as_const(made))
            ::unlink(path.constData());
    });
    QStringList expected;
    for (const QByteArray &file : std::as_const(files)) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + file;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        made.append(path);
        expected.append(QFile::decodeName(file));
    }
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int byFolded = a.toCaseFolded().compare(b.toCaseFolded());
        return byFolded != 0 ? byFolded < 0 : a < b;
    });

    QTemporaryDir other;
    QVERIFY(WriteSized(other.filePath(u"x.jpg"_s), 1));
    const auto folder = RootOnly();
    folder->open(other.path());
    QTRY_VERIFY(OpenFolderTesting::isIdle(*folder));
    FileList list(folder.get());
    QAbstractItemModel *model = list.view()->model();
    // Checks every change of the model against what it says of itself, as views rely on.
    const QAbstractItemModelTester tester(model,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 1);
    QSignalSpy aboutToReset(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    folder->open(dir.path());
    QTRY_VERIFY(OpenFolderTesting::isIdle(*folder));
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);

    QCOMPARE(model->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (const int role :
             {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
            QCOMPARE(model->data(index, role).toString(), expected.at(row));
        QVERIFY(!model->data(index, Qt::DecorationRole).isValid());
        QCOMPARE(model->rowCount(index), 0);
        folder->select(row);
        QCOMPARE(list.fileName(), expected.at(row));
        const bool decodes = !expected.at(row).contains(QChar::ReplacementCharacter);
        QCOMPARE(list.fileNameIsExact(), decodes);
    }
    QVERIFY(!model->index(int(expected.size()), 0).isValid());
}

void TestListWidgets::fileListEvents()
{
    ListedPhotos photos;
    QVERIFY(photos.show());
    OpenFolder *folder = photos.folder();
    FileList &list = photos.list();

    QStringList events;
    connect(&list, &FileList::clicked, &list,
            [&] { events.append(u"Click "_s + list.fileName()); });
    connect(&list, &FileList::doubleClicked, &list,
            [&] { events.append(u"DblClick "_s + list.fileName()); });

    QListView *view = list.view();
    const QPoint b = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b);
    QCOMPARE(list.listIndex(), 1);
    QVERIFY(list.isSelected(1));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(folder->selectedName(), u"b.jpg"_s);
    // Relisting is no selection by the user.
    folder->refresh();
    QTRY_VERIFY(OpenFolderTesting::isIdle(*folder));
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(folder->selected(), -1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, b);
    QCOMPARE(events, (QStringList{u"Click b.jpg"_s, u"Click c.jpg"_s, u"Click b.jpg"_s,
                                  u"Click b.jpg"_s, u"DblClick b.jpg"_s}));
    // A selection made in the open folder shows in the view and is a click like any other.
    folder->select(2);
    QVERIFY(list.isSelected(2));
    QCOMPARE(events.last(), u"Click c.jpg"_s);
}

void TestListWidgets::fileListMirrorsTheSelection_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("selected");
    QTest::newRow("a click on another entry") << u"click"_s << 1;
    QTest::newRow("an arrow key") << u"down"_s << 1;
    QTest::newRow("the open folder selects another entry") << u"select"_s << 2;
    QTest::newRow("the open folder selects nothing") << u"none"_s << -1;
}

// The selection has one owner, the open folder, and the view shows it: each change, the user's
// or the open folder's, changes each of them once and is one Click (none when nothing is
// selected). One the open folder makes is shown whole before its Click is raised.
void TestListWidgets::fileListMirrorsTheSelection()
{
    QFETCH(QString, change);
    QFETCH(int, selected);
    ListedPhotos photos;
    QVERIFY(photos.show());
    OpenFolder *folder = photos.folder();
    FileList &list = photos.list();
    QListView *view = list.view();
    folder->select(0);
    QVERIFY(list.isSelected(0));

    const auto viewSelection = [view] {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    };
    QSignalSpy folderChanges(folder, &OpenFolder::selectionChanged);
    QSignalSpy viewChanges(view->selectionModel(), &QItemSelectionModel::selectionChanged);
    // At each Click: the open folder's selection, the view's, the view's current entry, and
    // whether those who watch the view's selection have all been told of it.
    QList<std::tuple<int, QList<int>, int, bool>> clicks;
    connect(&list, &FileList::clicked, &list, [&] {
        clicks.append({folder->selected(), viewSelection(), view->currentIndex().row(),
                       viewChanges.size() == 1});
    });
    const bool byUser = change == u"click" || change == u"down";
    if (change == u"click")
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 0)).center());
    else if (change == u"down")
        QTest::keyClick(view, Qt::Key_Down);
    else
        folder->select(selected);

    const QList<int> shown = selected >= 0 ? QList{selected} : QList<int>();
    QCOMPARE(folder->selected(), selected);
    QCOMPARE(viewSelection(), shown);
    QCOMPARE(folderChanges.size(), 1);
    QCOMPARE(viewChanges.size(), 1);
    QCOMPARE(clicks.size(), selected >= 0 ? 1 : 0);
    for (const auto &[folderSelected, viewSelected, current, viewTold] : clicks) {
        QCOMPARE(folderSelected, selected);
        QCOMPARE(viewSelected, shown);
        // The open folder's own change reaches the view, and no further: it is not handed back
        // from inside the view's signal, which has ended when the Click comes.
        if (!byUser) {
            QCOMPARE(current, selected);
            QVERIFY(viewTold);
        }
    }
}

void TestListWidgets::fileListLostFocus_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("lost");
    QTest::newRow("tab to another control") << Qt::TabFocusReason << true;
    QTest::newRow("click on another control") << Qt::MouseFocusReason << true;
    QTest::newRow("another control takes it") << Qt::OtherFocusReason << true;
    QTest::newRow("another window activated") << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("a popup opened") << Qt::PopupFocusReason << false;
}

// Only the user moving to another control of the window is LostFocus: a message box or
// another program taking the focus is not, or the preview would empty under it.
void TestListWidgets::fileListLostFocus()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, lost);
    const auto folder = RootOnly();
    FileList list(folder.get());
    QSignalSpy lostFocus(&list, &FileList::lostFocus);
    QFocusEvent out(QEvent::FocusOut, reason);
    // Delivered straight to the view, so no window has to be shown and the reason is exactly the
    // row's. sendEvent() returns after delivery and does not take ownership, so the event may live
    // on the stack.
    QCoreApplication::sendEvent(list.view(), &out);
    QCOMPARE(lostFocus.size(), lost ? 1 : 0);
}

void TestListWidgets::folderListShowsPathAndSubfolders()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(u"vol"_s);
    for (const char *sub : {"vol/photos/b", "vol/photos/A", "vol/photos/.cache", "vol/other"})
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
    QVERIFY(WriteSized(root + u"/photos/file"_s, 1));
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{u"/"_s, {}}, {root, u"VOL"_s}};

    OpenFolder folder(volumes);
    FolderList list(&folder);
    QSignalSpy chosen(&list, &FolderList::chosen);
    folder.open(root + u"/photos"_s);
    QTRY_VERIFY(OpenFolderTesting::isIdle(folder));
    const auto shownEntries = [&list] {
        QStringList shown;
        QList<int> depths;
        for (QTreeWidgetItemIterator it(&list); *it; ++it) {
            shown.append((*it)->text(0));
            int depth = 0;
            for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                ++depth;
            depths.append(depth);
        }
        return std::pair(shown, depths);
    };
    QCOMPARE(shownEntries(),
             std::pair(QStringList{QDir::toNativeSeparators(root), u"photos"_s, u"A"_s, u"b"_s},
                       QList<int>{0, 1, 2, 2}));
    QCOMPARE(list.path(), root + u"/photos"_s);

    // Activating an entry asks for its folder; the open folder moves, and the list with it.
    QTreeWidgetItem *sub = list.findItems(u"b"_s, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(sub);
    emit list.itemActivated(sub, 0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), root + u"/photos/b"_s);
    QCOMPARE(list.path(), root + u"/photos"_s);
    folder.open(root + u"/photos/b"_s);
    QTRY_VERIFY(OpenFolderTesting::isIdle(folder));
    QCOMPARE(shownEntries(),
             std::pair(QStringList{QDir::toNativeSeparators(root), u"photos"_s, u"b"_s},
                       QList<int>{0, 1, 2}));
}

void TestListWidgets::driveListFollowsVolumes()
{
    QTemporaryDir dir;
    const QString stick = dir.filePath(u"stick"_s);
    const QString silent = dir.filePath(u"silent"_s);
    QVERIFY(QDir().mkpath(stick + u"/deep/inside"_s));
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{u"/"_s, {}}};
    OpenFolder folder(volumes);
    DriveList list(&folder);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.count(), 1);

    // Volumes read meanwhile are listed as they come, before the list is opened; a mount that
    // gave no answer by its place alone, whatever label it had.
    volumes->change({{u"/"_s, {}}, {stick, u"STICK"_s}, {silent, u"OLD"_s, false}});
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.itemText(1), QDir::toNativeSeparators(stick) + u" [STICK]"_s);
    QCOMPARE(list.itemText(2), QDir::toNativeSeparators(silent));
    QCOMPARE(list.drive(), u"/"_s);
    QCOMPARE(list.currentIndex(), 0);
    list.showPopup();
    list.hidePopup();
    QCOMPARE(list.count(), 3);

    // A drive chosen by the folder shown follows the volumes: the folder was shown before its
    // volume was read, and its volume goes away.
    volumes->list = {{u"/"_s, {}}};
    folder.open(stick + u"/deep/inside"_s);
    QTRY_VERIFY(OpenFolderTesting::isIdle(folder));
    folder.chooseDriveOfFolder();
    QCOMPARE(list.drive(), u"/"_s);
    QCOMPARE(folder.folderRoot(), u"/"_s);
    volumes->change({{u"/"_s, {}}, {stick, u"STICK"_s}});
    QCOMPARE(list.drive(), stick);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(folder.folderRoot(), stick);
    volumes->change({{u"/"_s, {}}});
    QCOMPARE(list.drive(), u"/"_s);
    QCOMPARE(list.count(), 1);

    // A drive the user opened stays chosen while the volumes change.
    volumes->change({{u"/"_s, {}}, {stick, u"STICK"_s}});
    folder.openDrive(stick);
    QTRY_VERIFY(OpenFolderTesting::isIdle(folder));
    volumes->change({{u"/"_s, {}}, {silent, {}, false}, {stick, u"STICK"_s}});
    QCOMPARE(list.drive(), stick);
    QCOMPARE(list.currentIndex(), 2);
}

void TestListWidgets::volumeRootOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::newRow("root itself") << u"/"_s << u"/"_s;
    QTest::newRow("on the root volume") << u"/home/user"_s << u"/"_s;
    QTest::newRow("volume itself") << u"/media/user/STICK"_s << u"/media/user/STICK"_s;
    QTest::newRow("inside a volume") << u"/media/user/STICK/dcim"_s << u"/media/user/STICK"_s;
    // A plain comparison of beginnings would place this folder on STICK; the match has to end at a
    // path separator.
    QTest::newRow("name that only starts alike") << u"/media/user/STICK2"_s << u"/"_s;
    // Three of the volumes contain this path, and the deepest root is the answer.
    QTest::newRow("nested volume wins") << u"/mnt/disk/inner/x"_s << u"/mnt/disk/inner"_s;
}

void TestListWidgets::volumeRootOf()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    // The root comes first and contains each path tested, so a search that stopped at the first
    // match would fail the rows with nested volumes.
    const QList<Volume> volumes{{u"/"_s, {}},
                                {u"/media/user/STICK"_s, {}},
                                {u"/mnt/disk"_s, {}},
                                {u"/mnt/disk/inner"_s, {}}};
    QCOMPARE(VolumeRootOf(volumes, path), root);
}

void TestListWidgets::toolkitFontsAreTheSubstitutes_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("gothic") << u"ＭＳ ゴシック"_s << 10.5 << false;
    QTest::newRow("gothic title") << u"ＭＳ ゴシック"_s << 15.75 << true;
    QTest::newRow("proportional gothic") << u"ＭＳ Ｐゴシック"_s << 9.0 << false;
    QTest::newRow("small fonts") << u"Small Fonts"_s << 7.5 << false;
    QTest::newRow("comic") << u"Comic Sans MS"_s << 6.0 << false;
    // Both ways of asking have to end at the same fallback.
    QTest::newRow("a face without substitutes") << u"Vornel No Such Face"_s << 10.0 << false;
}

// The family each window font names directly is the one the substitution table leads to.
void TestListWidgets::toolkitFontsAreTheSubstitutes()
{
    QFETCH(QString, face);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    // The substitutions are global to the application and have to be in place before the fonts are
    // resolved below.
    InstallFontSubstitutions();
    QFont bySubstitution(face);
    bySubstitution.setPointSizeF(points);
    bySubstitution.setBold(bold);
    const QFont font = ToolkitFont(face, points, bold);
    // QFontInfo tells the font actually matched, while QFont repeats what was asked for. Only the
    // matched ones can agree when the two requests name different families.
    QCOMPARE(QFontInfo(font).family(), QFontInfo(bySubstitution).family());
    QCOMPARE(QFontInfo(font).pointSizeF(), QFontInfo(bySubstitution).pointSizeF());
    QCOMPARE(QFontInfo(font).bold(), bold);
}

// Supplies main() with the application object that widgets and fonts need.
QTEST_MAIN(TestListWidgets)
#include "tst_list_widgets.moc"
