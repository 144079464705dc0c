// The main window (Form1): its controls, its handlers and the open folder they show.
#pragma once

#include "shared/volumes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

namespace vornel {

class ClickableLabel;
class DriveList;
class FileList;
class FolderList;
class ImageBox;
class OpenFolder;
class PhotoPreview;
class PictureFile;
class PlatformError;
struct PhotoRequest;
class frmOptions;

// When the main window begins its start: the opening of the start folder on storage.
enum class WindowStart
{
    WhenMade,       // as it is made, shown or not: a window that tests drive
    AfterFirstFrame // once its first frame is painted: the program's window, which the user is
                    // waiting to see
};

// The main window: drive, folder and file lists that show one open folder, the preview of the
// selected picture, and the commands that work on the folder the file list shows.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(const QString &startFolder,
                   std::shared_ptr<VolumeSource> volumes = SystemVolumes(),
                   WindowStart start = WindowStart::WhenMade, QWidget *parent = nullptr);

    // Shows what the command line names: a folder, or a file's folder with the file selected
    // (the list switched to pages for a page) and, for a photo, previewed. A path that is not
    // there or cannot be read gets one message saying why, and the nearest folder that can be
    // listed is shown. A relative path is taken from the process's current folder. Asked
    // before the window's start has begun, it is shown after the start folder.
    void openPath(const QString &path);

private:
    // Makes the controls at their places (form1_layout.cpp), all but the folder and file
    // lists.
    void createControls();
    // The folder and file lists at their places (form1_layout.cpp).
    void createLists();
    // Stand-ins drawn as the empty lists are, in the lists' places until they are made
    // (form1_layout.cpp).
    void createListStandIns();
    // Makes the folder and file lists in place of their stand-ins and connects them, once.
    void makeLists();
    // The hidden texts, made after the window's first frame.
    void makeHiddenTexts();
    // What the first frame does not need: the folder and file lists, which it shows empty,
    // the hidden texts, the title's place in the Tab order and the first reading of the
    // volumes.
    void finishAfterFirstFrame();
    // Runs Form_Load, then what openPath was asked for before it.
    void beginStart();
    // Connects each control's events to its handler, run under the handler guard.
    void connectHandlers();

    // Start-up: shows the start folder, or the nearest one above it that can be listed.
    void Form_Load();
    // The user chose another drive: move to the folder last shown on it once it is found
    // ready.
    void Drive1_Change(const QString &root);
    // The drive chosen was looked at: move there, or say it is not ready and choose the
    // folder's drive again.
    void OpenChosenDrive(const QString &root, Readiness readiness);
    // The user activated a folder of the folder list: move there.
    void Dir1_Change(const QString &folder);
    // "HTML" toggled: the file list shows pages while it is checked, photos otherwise.
    void Check3_Click();
    // "Album": writes Album.html into the file list's folder, then lists the pages.
    void Command1_Click();
    // "Options": opens the capacity window on the file list's folder.
    void Command2_Click();
    // "Exit": ends the program at once.
    void cmd_quit_Click();
    // The title: opens the download page in the browser.
    void lbl_タイトル_Click();
    // A file was selected: previews it when it is a photo.
    void File1_Click();
    // The selected picture's header is read: the box takes its size, and a photo is shown.
    void ShowSelectedPicture(const std::shared_ptr<PictureFile> &picture,
                             const PhotoRequest &photo);
    // The file list lost the focus to another control: the preview empties.
    void File1_LostFocus();
    // A double click (or Enter) on a page opens it in the browser.
    void File1_DblClick();
    // "JpgDel": deletes the selected picture.
    void Command7_Click();

    // The preview could not be shown: the notice or message its error calls for. `folderGone`:
    // the picture was not found, and neither was its folder.
    void PreviewFailed(const PlatformError &error, bool folderGone = false);
    // Checks the selected name and joins it to the list's folder into SelectedFiles.
    void PathCheck();
    // Throws BadFileName when the selected name may lead to another file.
    void CheckNameIsExact() const;
    // Reads the measured picture's size into X1, Y1 and the box's into Xmax, Ymax.
    void jpg_imageset();
    // Fits the preview box to the picture, shrinking it and keeping its proportions.
    void PhotoScale();

    // Check3, Text3 and Text4 follow the open folder's list mode.
    void ShowListMode();
    // Text3 and Text4 once they are made.
    void ShowPatterns();
    // The file list's folder can no longer be read: say so and show the nearest folder that
    // can.
    void FolderUnreadable(const PlatformError &error, const QString &folder);
    void MoveListsTo(const QString &folder);
    void RefreshFileList();
    // What a listing of the file list's folder does when it fails: FolderUnreadable on it.
    std::function<void(const std::optional<PlatformError> &)> FileListFailure();

    // What the lists show; they are its views.
    OpenFolder *m_open = nullptr;

    // Each control has its name as object name too; tests find it by that name.
    ClickableLabel *lbl_タイトル =
        nullptr;                     // the title "ヴォルネル/Vornel"; opens the download page
    DriveList *Drive1 = nullptr;     // the drive list
    FolderList *Dir1 = nullptr;      // the folder list: the path and its subfolders
    FileList *File1 = nullptr;       // the file list: photos, or pages with "HTML" ticked
    ImageBox *Image1 = nullptr;      // the preview of the selected photo
    QPushButton *Command1 = nullptr; // "Album": writes Album.html
    ImageBox *Image2 = nullptr;      // hidden: measures the selected picture
    QLineEdit *Text4 = nullptr;      // hidden: the file list's pattern (after the first frame)
    QLineEdit *Text3 = nullptr;      // hidden: the pages' pattern while "HTML" is ticked (idem)
    QPushButton *Command7 = nullptr; // "JpgDel": deletes the selected picture
    QPushButton *Command2 = nullptr; // "Options": the capacity window
    QPushButton *cmd_quit = nullptr; // "Exit": ends the program
    QCheckBox *Check3 = nullptr;     // "HTML": lists pages instead of photos
    QLabel *Label2 = nullptr;        // the rights notice; its tooltip the version
    QList<QWidget *> m_listStandIns; // where the lists go until they are made

    QString m_startFolder;        // the folder, or a file in the folder, to start in
    bool m_started = false;       // Form_Load has run
    QStringList m_openAfterStart; // paths asked for before the start, opened right after it
    // The reason the start folder's name was refused with at start-up, shown once.
    QString m_startRefusal;
    // The preview box's picture and its decode off the window's thread.
    PhotoPreview *m_preview = nullptr;
    // Counts the drives chosen; the readiness of any but the latest is answered too late.
    quint64 m_driveChoices = 0;
    // Set while a failure moves the lists, so that the move failing too shows no second
    // message.
    bool m_recovering = false;
    // Whether the list mode has changed since the start; until then Text3 and Text4 keep
    // the texts they are made with.
    bool m_listModeChanged = false;
    // The options window while it is open; cleared by Qt when it closes.
    QPointer<frmOptions> m_options;

    QString SelectedFiles; // the selected file's path, set by PathCheck
    QString temp;          // the selected name's last characters, for its kind
    std::int32_t X1 = 0;   // the picture's natural width in twips
    std::int32_t Y1 = 0;   // and height
    std::int16_t Xmax = 0; // the preview box's width in twips
    std::int16_t Ymax = 0; // and height
};

} // namespace vornel
