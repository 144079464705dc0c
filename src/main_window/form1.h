#pragma once

#include "shared/folder_listing.h"
#include "shared/volumes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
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
class PhotoPreview;
class PlatformError;
class frmOptions;

// The main window: drive, folder and file lists that follow one another, the preview of the
// selected picture, and the commands that work on the folder the file list shows.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(const QString &startFolder,
                   std::shared_ptr<VolumeSource> volumes = SystemVolumes(),
                   QWidget *parent = nullptr);

    // Shows what the command line names: a folder, or a file's folder with the file selected
    // and, for a photo, previewed. A path that is not there or cannot be read gets the message
    // of an unreadable folder, and the nearest folder that can be listed is shown. A relative
    // path is taken from the process's current folder.
    void openPath(const QString &path);

private:
    void createControls();
    void connectHandlers();

    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Check3_Click();
    void Command1_Click();
    void Command2_Click();
    void cmd_quit_Click();
    void lbl_タイトル_Click();
    void File1_Click();
    void File1_LostFocus();
    void File1_DblClick();
    void Command7_Click();

    void PreviewFailed(const PlatformError &error);
    void PathCheck();
    void CheckNameIsExact() const;
    void jpg_imageset();
    void PhotoScale();

    // The file list's folder can no longer be read: say so and show the nearest folder that
    // can.
    void FolderUnreadable(const PlatformError &error, const QString &folder);
    void MoveListsTo(const QString &folder);
    void RefreshFileList();

    // Each control has its name as object name too; tests find it by that name.
    ClickableLabel *lbl_タイトル = nullptr;
    DriveList *Drive1 = nullptr;
    FolderList *Dir1 = nullptr;
    FileList *File1 = nullptr;
    ImageBox *Image1 = nullptr;
    QPushButton *Command1 = nullptr;
    ImageBox *Image2 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLineEdit *Text3 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmd_quit = nullptr;
    QCheckBox *Check3 = nullptr;
    QLabel *Label2 = nullptr;

    QString m_startFolder;
    // The preview box's picture and its decode off the window's thread.
    PhotoPreview *m_preview = nullptr;
    // The pages the album's writing pass saw, for the list's switch to them right after.
    std::optional<FolderFiles> m_albumPages;
    bool m_recovering = false;
    // The options window while it is open; cleared by Qt when it closes.
    QPointer<frmOptions> m_options;

    QString SelectedFiles;
    QString temp;
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int16_t Xmax = 0;
    std::int16_t Ymax = 0;
};

} // namespace vornel
