// Driving the windows in tests: their controls by name, waits on their work, the messages they
// show and the fixture every main window test starts from.
#pragma once

#include "fake_volumes.h"
#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "main_window/ui/form1.h"
#include "shared/ui/clickable_label.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/volumes.h"
#include "test_support.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vornel::test {

// A control of a window, found by its object name among the window's own children (an open
// options window is a child of the main window and has controls of the same names).
template <typename Control> Control *FindControl(const QWidget *window, const QString &name)
{
    auto *control = window->findChild<Control *>(name, Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("no control %s in the window", qPrintable(name));
    return control;
}

// The main window's controls, reached the way a test reaches any window's: by object name.
struct MainWindowControls
{
    explicit MainWindowControls(const QWidget *window)
        : lbl_タイトル(FindControl<ClickableLabel>(window, QStringLiteral("lbl_タイトル"))),
          Drive1(FindControl<DriveList>(window, QStringLiteral("Drive1"))),
          Dir1(FindControl<FolderList>(window, QStringLiteral("Dir1"))),
          File1(FindControl<FileList>(window, QStringLiteral("File1"))),
          Image1(FindControl<ImageBox>(window, QStringLiteral("Image1"))),
          Command1(FindControl<QPushButton>(window, QStringLiteral("Command1"))),
          Image2(FindControl<ImageBox>(window, QStringLiteral("Image2"))),
          Text4(
              window->findChild<QLineEdit *>(QStringLiteral("Text4"), Qt::FindDirectChildrenOnly)),
          Text3(
              window->findChild<QLineEdit *>(QStringLiteral("Text3"), Qt::FindDirectChildrenOnly)),
          Command7(FindControl<QPushButton>(window, QStringLiteral("Command7"))),
          Command2(FindControl<QPushButton>(window, QStringLiteral("Command2"))),
          cmd_quit(FindControl<QPushButton>(window, QStringLiteral("cmd_quit"))),
          Check3(FindControl<QCheckBox>(window, QStringLiteral("Check3"))),
          Label2(FindControl<QLabel>(window, QStringLiteral("Label2")))
    {
    }

    ClickableLabel *lbl_タイトル;
    DriveList *Drive1;
    FolderList *Dir1;
    FileList *File1;
    ImageBox *Image1;
    QPushButton *Command1;
    ImageBox *Image2;
    // Made once the window has painted its first frame, null before.
    QLineEdit *Text4;
    QLineEdit *Text3;
    QPushButton *Command7;
    QPushButton *Command2;
    QPushButton *cmd_quit;
    QCheckBox *Check3;
    QLabel *Label2;
};

inline MainWindowControls Controls(const QWidget *window)
{
    return MainWindowControls(window);
}

// Waits until a shown main window has done what it leaves for after its first frame: the
// hidden texts made, the title in the Tab order.
inline bool WaitForWorkAfterFirstFrame(const QWidget *window)
{
    return QTest::qWaitFor([window] { return Controls(window).Text4 != nullptr; });
}

// Waits until the window's open folder has ended every operation asked of it (listing, album,
// deletion), their answers shown.
bool WaitForFolder(const QWidget *window);

// Waits until an options window has shown the figures or the message of every check asked of
// it.
bool WaitForCheck(const QWidget *options);

// Waits until the main window's selected picture has its header read, off the window's
// thread, and the box shows what it shows then; its decode is still to come. False after a
// bound that only a hang reaches.
bool WaitForPictureHeader(const QWidget *window);

// One message box the window asked for, caught through the message hook.
struct RecordedMessage
{
    QString text;
    MessageStyle style;
};

// A stand-in `xdg-open` first on PATH that appends every argument it is given, one per line,
// to a record file: what the windows hand to the desktop, seen at the process boundary.
class RecordingOpener
{
public:
    // Once per test program, before any window opens something.
    bool install()
    {
        if (!m_bin.isValid())
            return false;
        m_record = m_bin.filePath(QStringLiteral("opened.txt"));
        const QString opener = m_bin.filePath(QStringLiteral("xdg-open"));
        if (!WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                               "\"$VORNEL_OPENED\"; done\n") ||
            !QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        qputenv("VORNEL_OPENED", QFile::encodeName(m_record));
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        return true;
    }

    QString recordPath() const { return m_record; }
    void clear() const { QFile::remove(m_record); }

private:
    QTemporaryDir m_bin;
    QString m_record;
};

// The names the file list shows, in its order.
QStringList Names(const FileList *list);
// The folder list's entries, top to bottom.
QStringList FolderEntries(const FolderList *list);
void SortNamesForTest(QStringList &names);
// Creates the folder with the named files in it: small JPEG pictures for picture names, a
// short page for everything else.
bool MakeFiles(const QString &folder, const QStringList &names);

QByteArray Encoded(const QString &path);
bool MakeFifo(const QString &path);
// What an entry is, without following a link: "file", "link", "folder", "fifo", "socket" or
// "none".
QString EntryType(const QByteArray &path);
// A 1 x 1 red GIF, written out by hand: Qt reads GIF but cannot write it.
QByteArray RedGif();

// What every main window test starts from: a fresh folder, fake drives (the system root, a
// stick and a CD drive without a disk, the last two folders of the fresh folder), recorded
// message boxes and a recording opener. The test class calls the three steps from its
// initTestCase(), init() and cleanup().
//
// Each step that can fail gives false, after a warning that says why, and the test checks it
// (QVERIFY(clickFile(name))): a failure inside a helper must end the test, not only the helper.
class MainWindowFixture
{
protected:
    [[nodiscard]] bool installOpener();
    [[nodiscard]] bool setUpWindowTest();
    void tearDownWindowTest();

    // Opens the main window on `folder` with the fake drives, or the given ones, and waits
    // until it is active, shows the folder and has done what it leaves for after its first
    // frame.
    Form1 *open(const QString &folder, std::shared_ptr<VolumeSource> volumes = {});
    // A click on the file list's entry `name`, scrolled into view first, and the preview's
    // decode it started, to its end.
    [[nodiscard]] bool clickFile(const QString &name);
    // Only the click and the reading of the picture's header it started: the box shows what it
    // shows once the header is read, the decode still to come.
    [[nodiscard]] bool pressOnFile(const QString &name);
    // A key pressed in the file list, and the reading of the header it started, if any.
    [[nodiscard]] bool pressKeyOnFiles(Qt::Key key);
    // Until the selected picture's header is read.
    [[nodiscard]] bool waitForHeader();
    // Until the preview has no decode waiting or running.
    [[nodiscard]] bool waitForPreview();
    // The click that selects `name`, then the double click on it.
    [[nodiscard]] bool doubleClickFile(const QString &name);
    // The options window while one is shown.
    QWidget *optionsWindow() const;
    // Opens the options window from the main window if it is not shown, enters the quota and
    // presses Check, and waits for its figures or message.
    [[nodiscard]] bool pressOptionsCheck(const QString &quota);
    // Until the main window's folder has ended what was asked of it.
    [[nodiscard]] bool waitForFolder();
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeVolumes> m_volumes;
    std::unique_ptr<Form1> m_form;
    QList<RecordedMessage> m_messages;
    RecordingOpener m_opener;
};

} // namespace vornel::test
