// What a screen reader is told: the preview's text, the drive list's label and drive, long
// names whole.

#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "main_window/ui/form1.h"
#include "picture_fixtures.h"
#include "shared/ui/fonts.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"
#include "test_support.h"
#include "window_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

QString NameOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : u"<none>"_s;
}

const QString LongName = u"富士山のとても長い名前の写真、五合目から山頂を望む朝の景色.jpg"_s;

} // namespace

// What a screen reader learns in words from the preview, the drive list and the lists' long
// names. That it is told of changes is seen over the accessibility bus (a11y_bus_test.py):
// the offscreen platform has no bus and sends no notices.
class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void previewSaysWhatItShows_data();
    void previewSaysWhatItShows();
    void driveListSaysLabelAndDrive();
    void longNamesWhole();

private:
    Form1 *open(const QString &folder);
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    [[nodiscard]] bool choose(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeVolumes> m_volumes;
    std::unique_ptr<Form1> m_form;
    QStringList m_messages;
};

void TestScreenReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_volumes = std::make_shared<FakeVolumes>();
    m_volumes->list = {{u"/"_s, {}}, {path(u"stick"_s), u"STICK"_s}};
    QVERIFY(QDir().mkpath(path(u"stick"_s)));
    QVERIFY(QDir().mkpath(path(u"写真/"_s + LongName).chopped(4)));
    QVERIFY(WriteJpeg(path(u"写真/a.jpg"_s), 400, 200));
    QVERIFY(WriteJpeg(path(u"写真/b.jpe"_s), 30, 20));
    QVERIFY(WriteJpeg(path(u"写真/"_s + LongName), 30, 20));
    QVERIFY(WriteSized(path(u"写真/broken.jpg"_s), 100));
    m_messages.clear();
    SetMessageHook(
        [this](QWidget *, const QString &text, MessageStyle) { m_messages.append(text); });
}

void TestScreenReader::cleanup()
{
    m_form.reset();
    SetMessageHook({});
    m_dir.reset();
}

Form1 *TestScreenReader::open(const QString &folder)
{
    m_form = std::make_unique<Form1>(folder, m_volumes);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("main window was not exposed");
    // A screen reader's questions come through the event loop, after what the window does
    // right after its first frame (the drive list's entries made and marked among it).
    if (!WaitForWorkAfterFirstFrame(m_form.get()))
        qWarning("main window did not finish what comes after its first frame");
    if (!WaitForFolder(m_form.get()))
        qWarning("main window did not show its folder");
    return m_form.get();
}

bool TestScreenReader::choose(int row)
{
    auto *files = m_form->findChild<FileList *>(u"File1"_s);
    QListView *view = files->view();
    view->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
    return WaitForPictureHeader(m_form.get()) ||
           Failed(u"the header of the picture in row %1 was not read"_s.arg(row));
}

void TestScreenReader::previewSaysWhatItShows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("picture") << u"a.jpg"_s << false << u"プレビュー：a.jpg"_s;
    QTest::newRow("picture with a long name") << LongName << false << u"プレビュー："_s + LongName;
    QTest::newRow("file gone meanwhile") << u"a.jpg"_s << true << u"プレビュー：File Not Find"_s;
    // The preview stays empty for a .jpe file, and after a file that is no picture.
    QTest::newRow(".jpe file") << u"b.jpe"_s << false << u"プレビュー"_s;
    QTest::newRow("not a picture") << u"broken.jpg"_s << false << u"プレビュー"_s;
}

void TestScreenReader::previewSaysWhatItShows()
{
    QFETCH(QString, name);
    QFETCH(bool, removeFirst);
    QFETCH(QString, spoken);
    Form1 *form = open(path(u"写真"_s));
    auto *preview = form->findChild<ImageBox *>(u"Image1"_s);
    auto *files = form->findChild<FileList *>(u"File1"_s);
    QVERIFY(preview && files);
    QCOMPARE(NameOf(preview), u"プレビュー"_s);

    // A picture shown first, so that every row changes what the preview says.
    QVERIFY(choose(0));
    const QString first = files->fileName();
    QCOMPARE(NameOf(preview), u"プレビュー："_s + first);
    int row = -1;
    for (int i = 0; i < files->listCount(); ++i) {
        if (files->list(i) == name)
            row = i;
    }
    QVERIFY2(row >= 0, qPrintable(name));
    if (removeFirst) {
        QVERIFY(QFile::remove(path(u"写真/"_s) + name));
        if (row == 0)
            QVERIFY(choose(1)); // away and back, so that the click is a change of selection
    }
    QVERIFY(choose(row));
    QCOMPARE(NameOf(preview), spoken);
    // The words are what the box shows: the notice it draws, or the picture it holds.
    if (preview->hasPicture())
        QCOMPARE(spoken, u"プレビュー："_s + name);
    else if (!preview->notice().isEmpty())
        QCOMPARE(spoken, u"プレビュー："_s + preview->notice());

    // Leaving the list empties the preview, and its name says so.
    form->findChild<QWidget *>(u"Dir1"_s)->setFocus(Qt::TabFocusReason);
    QCOMPARE(NameOf(preview), u"プレビュー"_s);
}

void TestScreenReader::driveListSaysLabelAndDrive()
{
    Form1 *form = open(path(u"写真"_s));
    auto *drives = form->findChild<DriveList *>(u"Drive1"_s);
    QVERIFY(drives);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(drives);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);

    // The entries, as the list that opens shows them.
    QCOMPARE(accessible->childCount(), 1);
    QAccessibleInterface *entries = accessible->child(0);
    QVERIFY(entries);
    QCOMPARE(accessible->indexOfChild(entries), 0);
    QStringList names;
    for (int i = 0; i < entries->childCount(); ++i)
        names.append(entries->child(i)->text(QAccessible::Name));
    const QString stick = QDir::toNativeSeparators(path(u"stick"_s)) + u" [STICK]"_s;
    QCOMPARE(names, (QStringList{u"/"_s, stick}));

    // The label is the name, said once; the drive is the value and the one selected entry.
    const auto heard = [&](const QString &drive) {
        QCOMPARE(accessible->text(QAccessible::Name), u"ドライブ"_s);
        QCOMPARE(accessible->text(QAccessible::Value), drive);
        // The list is filled afresh each time; a screen reader hears of that and asks anew,
        // which the offscreen platform, telling no one, leaves to the test.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible->child(0)));
        QAccessibleInterface *list = accessible->child(0);
        QVERIFY(list);
        QStringList selected;
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->state().selected)
                selected.append(list->child(i)->text(QAccessible::Name));
        }
        QCOMPARE(selected, QStringList{drive});
    };
    heard(u"/"_s);
    if (QTest::currentTestFailed())
        return;

    // Another drive chosen with the keyboard, with the list closed. The entries stay as they
    // are: filled again, the list would pass through other drives, each heard as a change.
    QSignalSpy refilled(drives->model(), &QAbstractItemModel::rowsRemoved);
    drives->setFocus(Qt::TabFocusReason);
    QTest::keyClick(drives, Qt::Key_Down);
    QVERIFY(WaitForFolder(form));
    QTRY_COMPARE(drives->drive(), path(u"stick"_s));
    heard(stick);
    if (QTest::currentTestFailed())
        return;
    // Set by the program, as when the folder moves back to the first drive.
    form->openPath(path(u"写真"_s));
    QVERIFY(WaitForFolder(form));
    heard(u"/"_s);
    if (QTest::currentTestFailed())
        return;
    // Opened on the same volumes.
    drives->showPopup();
    drives->hidePopup();
    QCOMPARE(refilled.count(), 0);

    // A volume plugged in meanwhile is there when the list opens, the chosen drive still chosen.
    QVERIFY(QDir().mkpath(path(u"card"_s)));
    m_volumes->list.append({path(u"card"_s), u"CARD"_s});
    drives->showPopup();
    drives->hidePopup();
    QCOMPARE(drives->count(), 3);
    QCOMPARE(drives->itemData(2).toString(), path(u"card"_s));
    heard(u"/"_s);
    QVERIFY(m_messages.isEmpty());
}

void TestScreenReader::longNamesWhole()
{
    Form1 *form = open(path(u"写真"_s));
    auto *files = form->findChild<FileList *>(u"File1"_s);
    auto *folders = form->findChild<FolderList *>(u"Dir1"_s);
    QVERIFY(files && folders);

    // The name is wider than the list, so the list shows it cut.
    QListView *view = files->view();
    QVERIFY(view->fontMetrics().horizontalAdvance(LongName) > view->viewport()->width());
    const QModelIndex index = view->model()->index(files->listCount() - 1, 0);
    QCOMPARE(index.data().toString(), LongName);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), LongName);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list && list->childCount() == files->listCount());
    QCOMPARE(list->child(files->listCount() - 1)->text(QAccessible::Name), LongName);

    const QString folderName = LongName.chopped(4);
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(folders); *it; ++it) {
        if ((*it)->text(0) == folderName)
            item = *it;
    }
    QVERIFY(item);
    QCOMPARE(item->toolTip(0), folderName);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(folders);
    QVERIFY(tree);
    QStringList spoken;
    for (int i = 0; i < tree->childCount(); ++i)
        spoken.append(tree->child(i)->text(QAccessible::Name));
    QVERIFY2(spoken.contains(folderName), qPrintable(spoken.join(u'\n')));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_reader.moc"
