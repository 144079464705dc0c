// Using both windows by keyboard alone: the Tab order, every control named and described, the
// commands and lists by keys.

#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "picture_fixtures.h"
#include "shared/app_info.h"
#include "shared/messages.h"
#include "shared/ui/image_box.h"
#include "shared/ui/shell_open.h"
#include "test_support.h"
#include "window_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

// What a screen reader hears for a control: its name and its description.
struct Spoken
{
    QString name;
    QString description;
    bool operator==(const Spoken &other) const = default;
};

Spoken SpokenFor(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {u"<no accessible interface>"_s, {}};
    return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)};
}

QString Show(const QList<Spoken> &list)
{
    QStringList parts;
    for (const Spoken &spoken : list)
        parts.append(spoken.name + u" / "_s + spoken.description);
    return parts.join(u"\n"_s);
}

// Presses Tab (or Shift+Tab) `count` times from the focused control and notes each stop.
QList<Spoken> WalkFocus(QWidget *window, int count, bool backwards = false)
{
    QList<Spoken> stops;
    for (int i = 0; i < count; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused->window() != window)
            break;
        QTest::keyClick(focused, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (QWidget *next = QApplication::focusWidget())
            stops.append(SpokenFor(next));
    }
    return stops;
}

} // namespace

class TestAccessibility : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowTabOrder();
    void optionsWindowTabOrder();
    void everyControlNamedAndDescribed();
    void mainWindowCommandsByKeyboard();
    void listsByKeyboard();
    void optionsCommandsByKeyboard();

private:
    frmOptions *openOptions();
    QStringList opened() const;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(installOpener());
}

void TestAccessibility::init()
{
    QVERIFY(setUpWindowTest());
    // The system root and a stick; no drive without a disk on the way of the keyboard.
    m_volumes->list = {{u"/"_s, {}}, {path(u"stick"_s), u"STICK"_s}};
    m_volumes->unready.clear();
    QVERIFY(QDir().mkpath(path(u"写真/旅行"_s)));
    QVERIFY(WriteJpeg(path(u"写真/a.jpg"_s), 400, 200));
    QVERIFY(WriteJpeg(path(u"写真/b.jpg"_s), 30, 20));
}

void TestAccessibility::cleanup()
{
    tearDownWindowTest();
}

frmOptions *TestAccessibility::openOptions()
{
    Controls(m_form.get()).Command2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Controls(m_form.get()).Command2, Qt::Key_Space);
    auto *options = m_form->findChild<frmOptions *>();
    // The window manager's activation arrives after the window is shown.
    if (options && !QTest::qWaitFor([options] { return options->isActiveWindow(); }))
        qWarning("options window did not become active");
    return options;
}

QStringList TestAccessibility::opened() const
{
    const QByteArray record = ReadAll(m_opener.recordPath());
    return QString::fromUtf8(record).split(u'\n', Qt::SkipEmptyParts);
}

void TestAccessibility::mainWindowTabOrder()
{
    Form1 *form = open(path(u"写真"_s));
    const QList<Spoken> order{
        {u"ヴォルネル/Vornel"_s, {}},
        {u"ドライブ"_s, {}}, // the label; the drive chosen is its value
        {u"フォルダー"_s, {}},
        {u"ファイル"_s, {}},
        {u"Album"_s, u"JPG画像を編集してサムネイル形式のＨＴＭＬファイルを作成します。"_s},
        {u"JpgDel"_s, u"選択されたJPG形式のファイルを削除します。"_s},
        {u"Options"_s,
         u"オマケのボタンです。指定フォルダ内のファイルサイズを集計する画面に飛びます。"_s},
        {u"Exit"_s, u"プログラムを閉じます。"_s},
        {u"HTML"_s, u"ＨＴＭＬ形式のファイルをリストに追加します。"_s},
    };
    Controls(form).lbl_タイトル->setFocus(Qt::TabFocusReason);
    QCOMPARE(SpokenFor(QApplication::focusWidget()), order.first());

    // Around once and back to the title.
    const QList<Spoken> forwards = WalkFocus(form, int(order.size()));
    QList<Spoken> expected = order.mid(1);
    expected.append(order.first());
    QVERIFY2(forwards == expected, qPrintable(Show(forwards)));

    QList<Spoken> backwards = WalkFocus(form, int(order.size()), true);
    expected = order;
    std::reverse(expected.begin(), expected.end());
    QVERIFY2(backwards == expected, qPrintable(Show(backwards)));
}

void TestAccessibility::optionsWindowTabOrder()
{
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    // The window opens on the quota; the mail line comes round after the remainder.
    const QList<Spoken> order{
        {u"ホームページの容量"_s,
         u"お使いのホームページの容量を入れると残り容量の計算できます。"_s},
        {u"Check"_s, u"指定フォルダー内のファイルサイズを集計します。"_s},
        {u"OK"_s, {}},
        {u"残り容量"_s, u"残りのファイルサイズです。"_s},
        {Messages::Program::ContactLine(AppInfo::ContactAddress()), {}},
    };
    QCOMPARE(SpokenFor(QApplication::focusWidget()), order.first());
    const QList<Spoken> forwards = WalkFocus(options, int(order.size()));
    QList<Spoken> expected = order.mid(1);
    expected.append(order.first());
    QVERIFY2(forwards == expected, qPrintable(Show(forwards)));
}

// Every control on view, the labels and pictures that Tab passes over included.
void TestAccessibility::everyControlNamedAndDescribed()
{
    Form1 *form = open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    int controls = 0;
    for (QWidget *window : {static_cast<QWidget *>(form), static_cast<QWidget *>(options)}) {
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const auto *frame = qobject_cast<QFrame *>(control);
            const bool line = frame && frame->frameShape() == QFrame::HLine;
            if (control->isWindow() || !control->isVisible() || line)
                continue;
            ++controls;
            const Spoken spoken = SpokenFor(control);
            const QString where = window->windowTitle() + u": "_s +
                                  QString::fromLatin1(control->metaObject()->className()) + u' ' +
                                  control->objectName();
            QVERIFY2(!spoken.name.trimmed().isEmpty(), qPrintable(where));
            QVERIFY2(spoken.description == control->toolTip(), qPrintable(where));
        }
    }
    // All that the two windows show but the lines: eleven in the main window, seventeen in the
    // options window.
    QCOMPARE(controls, 11 + 17);
    QCOMPARE(SpokenFor(Controls(form).File1->view()).name, u"ファイル"_s);
    QCOMPARE(SpokenFor(Controls(form).Image1).name, u"プレビュー"_s);
}

void TestAccessibility::mainWindowCommandsByKeyboard()
{
    const QString folder = path(u"写真"_s);
    Form1 *form = open(folder);
    QListView *files = Controls(form).File1->view();

    // Into the file list: Space and the arrow keys choose and preview a picture.
    Controls(form).Dir1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), files);
    QTest::keyClick(files, Qt::Key_Space);
    QCOMPARE(Controls(form).File1->fileName(), u"a.jpg"_s);
    QVERIFY(waitForHeader());
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(Controls(form).Image1->stretch());
    QVERIFY(pressKeyOnFiles(Qt::Key_Down));
    QCOMPARE(Controls(form).File1->fileName(), u"b.jpg"_s);
    QVERIFY(Controls(form).Image1->hasPicture());
    QVERIFY(!Controls(form).Image1->stretch());

    // JpgDel, two stops on: the picture goes.
    QTest::keyClick(files, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Controls(form).Command7);
    QTest::keyClick(Controls(form).Command7, Qt::Key_Space);
    QVERIFY(waitForFolder());
    QVERIFY(!QFileInfo::exists(folder + u"/b.jpg"_s));
    QVERIFY(QFileInfo::exists(folder + u"/a.jpg"_s));

    // Album, one stop back: the page is written and the list shows it.
    QTest::keyClick(Controls(form).Command7, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Controls(form).Command1);
    QTest::keyClick(Controls(form).Command1, Qt::Key_Space);
    QVERIFY(waitForFolder());
    QVERIFY(QFileInfo(folder + u"/Album.html"_s).isFile());
    QVERIFY(Controls(form).Check3->isChecked());

    // Back in the list, Space takes the one entry, and Enter opens the page.
    files->setFocus(Qt::TabFocusReason);
    QTest::keyClick(files, Qt::Key_Space);
    QCOMPARE(Controls(form).File1->fileName(), u"Album.html"_s);
    QTest::keyClick(files, Qt::Key_Return);
    QTRY_COMPARE(opened(), QStringList{ShellOpenUrl(folder + u"/Album.html"_s)});

    // The HTML box toggles with Space.
    Controls(form).Check3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Controls(form).Check3, Qt::Key_Space);
    QVERIFY(waitForFolder());
    QVERIFY(!Controls(form).Check3->isChecked());
    QCOMPARE(Controls(form).File1->pattern(), u"*.jpg;*.jpe"_s);

    // The title, one stop after the HTML box, opens the download page with Space or Enter.
    QTest::keyClick(Controls(form).Check3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Controls(form).lbl_タイトル);
    QVERIFY(Controls(form).lbl_タイトル->font().underline()); // where the focus is shows
    m_opener.clear();
    QTest::keyClick(Controls(form).lbl_タイトル, Qt::Key_Space);
    QTest::keyClick(Controls(form).lbl_タイトル, Qt::Key_Enter, Qt::KeypadModifier);
    const QString page = ShellOpenUrl(AppInfo::DownloadPage());
    QTRY_COMPARE(opened(), (QStringList{page, page}));

    // Exit is a button like the others.
    QSignalSpy exitPressed(Controls(form).cmd_quit, &QPushButton::clicked);
    Controls(form).cmd_quit->setFocus(Qt::TabFocusReason);
    QVERIFY(!Controls(form).lbl_タイトル->font().underline());
    QTest::keyClick(Controls(form).cmd_quit, Qt::Key_Space);
    QCOMPARE(exitPressed.count(), 1);
    QVERIFY(m_messages.isEmpty());
}

void TestAccessibility::listsByKeyboard()
{
    const QString folder = path(u"写真"_s);
    Form1 *form = open(folder);

    // Down in the folder list reaches the subfolder; Enter goes there.
    Controls(form).Dir1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_End);
    QTest::keyClick(Controls(form).Dir1, Qt::Key_Return);
    QVERIFY(waitForFolder());
    QVERIFY(waitForFolder());
    QCOMPARE(Controls(form).File1->path(), folder + u"/旅行"_s);

    // Another drive chosen with the arrow keys moves both lists there.
    Controls(form).Drive1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Controls(form).Drive1, Qt::Key_Down);
    QVERIFY(waitForFolder());
    QTRY_COMPARE(Controls(form).Drive1->drive(), path(u"stick"_s));
    QCOMPARE(Controls(form).File1->path(), path(u"stick"_s));
    QVERIFY(m_messages.isEmpty());
}

void TestAccessibility::optionsCommandsByKeyboard()
{
    open(path(u"写真"_s));
    frmOptions *options = openOptions();
    QVERIFY(options);
    const QPointer<frmOptions> guard(options);
    auto *link = options->findChild<QLabel *>(u"Label12"_s);
    auto *quota = options->findChild<QLineEdit *>(u"Text7"_s);
    auto *total = options->findChild<QLabel *>(u"Label6"_s);
    QVERIFY(link && quota && total);

    // The mail line, one stop before the quota the window opens on.
    QCOMPARE(QApplication::focusWidget(), quota);
    QTest::keyClick(quota, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Return);
    QTRY_COMPARE(opened(), QStringList{ShellOpenUrl(AppInfo::ContactMailTarget())});

    // Type a quota, Tab to Check and press it.
    QTest::keyClick(link, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), quota);
    quota->selectAll();
    QTest::keyClicks(quota, u"9000000"_s);
    QTest::keyClick(quota, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(WaitForCheck(options));
    QVERIFY2(total->text() != u"Total data file size"_s, qPrintable(total->text()));
    auto *remaining = options->findChild<QLineEdit *>(u"Text6"_s);
    QVERIFY(remaining && !remaining->text().isEmpty());

    // OK closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
