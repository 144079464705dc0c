// The main window's wiring and handlers: each asks the open folder or the library and maps its
// failures to what the user is told.
#include "main_window/ui/form1.h"

#include "folder/file_actions.h"
#include "folder/open_folder.h"
#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "options/ui/options_window.h"
#include "preview/photo_fit.h"
#include "preview/picture_loading.h"
#include "preview/ui/photo_preview.h"
#include "shared/app_info.h"
#include "shared/folder_listing.h"
#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/start_path.h"
#include "shared/storage_work.h"
#include "shared/subfolders.h"
#include "shared/ui/accessibility.h"
#include "shared/ui/busy_pointer.h"
#include "shared/ui/clickable_label.h"
#include "shared/ui/first_frame.h"
#include "shared/ui/fonts.h"
#include "shared/ui/handler_guard.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "shared/ui/program_icon.h"
#include "shared/ui/shell_open.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QSignalBlocker>

#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString JpegPattern = u"*.jpg;*.jpe"_s;

} // namespace

Form1::Form1(const QString &startFolder, std::shared_ptr<VolumeSource> volumes, WindowStart start,
             QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_startFolder(startFolder)
{
    setWindowTitle(Messages::MainWindow::WindowTitle());
    setWindowIcon(ProgramIcon());
    setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 10.5));
    // The layout is a fixed table of positions; the window's inside takes the stated size.
    const QRect frame = TwipsRect(7560, 3315, 3750, 4020);
    setFixedSize(frame.size());
    PlaceWindow(this, frame.topLeft());

    m_open = new OpenFolder(std::move(volumes), this);
    // The lists are the dearest controls to make, and the first frame shows them empty: the
    // program's window makes them right after that frame.
    createControls();
    if (start == WindowStart::WhenMade)
        makeLists();
    else
        createListStandIns();
    m_preview = new PhotoPreview(Image1, this);
    ConnectHandler(m_preview, &PhotoPreview::opened, this, &Form1::ShowSelectedPicture);
    ConnectHandler(m_preview, &PhotoPreview::failed, this, &Form1::PreviewFailed);
    connectHandlers();
    OrderTabsByLayout(this);
    // Keyboard work starts in the drive list. The title comes first with Tab but opens the
    // download page on Enter or Space, which no first key press should do unasked.
    Drive1->setFocus();
    if (start == WindowStart::WhenMade)
        beginStart();
    AfterFirstFrame(this, [this, start] {
        finishAfterFirstFrame();
        // The start folder's reading and the answer it brings would otherwise come in before
        // the first frame, which shows the start folder's path meanwhile.
        if (start == WindowStart::AfterFirstFrame)
            beginStart();
    });
}

void Form1::beginStart()
{
    m_started = true;
    Run(this, &Form1::Form_Load);
    for (const QString &path : std::exchange(m_openAfterStart, {}))
        openPath(path);
}

void Form1::finishAfterFirstFrame()
{
    makeLists();
    // A text box lays its text out in the application's font before its own, and a label
    // that can take the focus lays its text out again as a document in that font too: a
    // font and a layout that nothing the first frame shows needs.
    makeHiddenTexts();
    ShowPatterns();
    // The mount table's reading and the answers it brings would come in before the first frame
    // otherwise; the drive list shows the folder's drive meanwhile.
    m_open->volumes()->startReading();
    lbl_タイトル->setFocusPolicy(Qt::StrongFocus);
    OrderTabsByLayout(this);
}

void Form1::connectHandlers()
{
    ConnectHandler(Drive1, &DriveList::chosen, this, &Form1::Drive1_Change);
    ConnectHandler(Check3, &QCheckBox::toggled, this, &Form1::Check3_Click);
    ConnectHandler(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    ConnectHandler(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    ConnectHandler(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    ConnectHandler(cmd_quit, &QPushButton::clicked, this, &Form1::cmd_quit_Click);
    ConnectHandler(lbl_タイトル, &ClickableLabel::clicked, this, &Form1::lbl_タイトル_Click);
    connect(m_open, &OpenFolder::modeChanged, this, &Form1::ShowListMode);
}

void Form1::makeLists()
{
    if (Dir1)
        return;
    qDeleteAll(std::exchange(m_listStandIns, {}));
    createLists();
    ConnectHandler(Dir1, &FolderList::chosen, this, &Form1::Dir1_Change);
    ConnectHandler(File1, &FileList::clicked, this, &Form1::File1_Click);
    ConnectHandler(File1, &FileList::doubleClicked, this, &Form1::File1_DblClick);
    ConnectHandler(File1, &FileList::lostFocus, this, &Form1::File1_LostFocus);
}

void Form1::Form_Load()
{
    setWindowState(Qt::WindowNoState);
    const QString wanted = QDir::cleanPath(QDir(m_startFolder).absolutePath());
    m_open->openStart(wanted, [this](const StartOpening &opening) {
        Run(this, [this, &opening] {
            if (opening.failure)
                FolderUnreadable(*opening.failure, opening.start);
            m_open->chooseDriveOfFolder();
            // A start folder whose name could lead to another folder is not entered, and the
            // user is told why the lists show another.
            if (!opening.refusal.isEmpty()) {
                m_startRefusal = opening.refusal;
                ShowMessage(this,
                            Messages::MainWindow::ShowingInstead(opening.refusal, opening.start),
                            MessageStyle::Exclamation);
            }
        });
    });
}

void Form1::openPath(const QString &path)
{
    if (!m_started) {
        m_openAfterStart.append(path);
        return;
    }
    Run(this, [this, path] {
        m_open->revealPath(
            path, QDir::currentPath(), [this, path](const std::optional<PlatformError> &failure) {
                Run(this, [this, &path, &failure] {
                    // Said once: the start folder's name was refused at start-up for this
                    // reason.
                    if (failure) {
                        if (failure->reason() != m_startRefusal)
                            FolderUnreadable(*failure, QDir::current().absoluteFilePath(path));
                        return;
                    }
                    // The keyboard goes on from the entry selected, whose Click has
                    // previewed a photo.
                    if (m_open->selected() >= 0)
                        File1->setFocus();
                });
            });
    });
}

void Form1::Drive1_Change(const QString &root)
{
    m_preview->cancel();
    // The volume is looked at on a storage worker; only the answer to the latest choice counts.
    const quint64 asked = ++m_driveChoices;
    m_open->volumes()->checkReady(root, this, [this, root, asked](Readiness readiness) {
        if (asked == m_driveChoices)
            Run(this, [&] { OpenChosenDrive(root, readiness); });
    });
}

void Form1::OpenChosenDrive(const QString &root, Readiness readiness)
{
    const auto notReady = [this] {
        ShowMessage(this, Messages::MainWindow::DriveNotReady(), MessageStyle::Exclamation);
        m_open->chooseDriveOfFolder();
    };
    if (readiness != Readiness::Ready) {
        notReady();
        return;
    }
    m_open->openDrive(root, [this, notReady](const std::optional<PlatformError> &failure) {
        if (!failure)
            return;
        Run(this, [&] {
            if (failure->number() == ErrorNumber::DeviceUnavailable)
                notReady();
            else
                ShowMessage(this, Messages::Program::ApplicationError(), MessageStyle::Exclamation);
        });
    });
}

void Form1::Dir1_Change(const QString &folder)
{
    m_preview->cancel();
    m_open->open(folder, [this](const std::optional<PlatformError> &failure) {
        if (failure)
            Run(this, [this, &failure] { FolderUnreadable(*failure, m_open->folder()); });
    });
}

void Form1::Check3_Click()
{
    // A press that comes in with the first frame, before the lists are made, finds them made.
    makeLists();
    m_open->setMode(Check3->isChecked() ? OpenFolder::ListMode::Pages
                                        : OpenFolder::ListMode::Pictures,
                    FileListFailure());
}

void Form1::ShowListMode()
{
    const QSignalBlocker blocker(Check3);
    Check3->setChecked(m_open->mode() == OpenFolder::ListMode::Pages);
    m_listModeChanged = true;
    ShowPatterns();
}

void Form1::ShowPatterns()
{
    // Until the mode first changes they hold the texts they are made with.
    if (!Text3 || !m_listModeChanged)
        return;
    const bool pages = m_open->mode() == OpenFolder::ListMode::Pages;
    Text3->setText(pages ? m_open->pattern() : QString());
    Text4->setText(pages ? Text3->text() : JpegPattern + Text3->text());
}

void Form1::Command1_Click()
{
    makeLists(); // as for "HTML"
    Image1->clearPicture();
    // Busy until the album's answer is back, whatever it is.
    auto busy = std::make_shared<std::optional<BusyPointer>>(std::in_place);
    m_open->writeAlbum([this, busy](AlbumOutcome album) {
        busy->reset();
        Run(this, [this, &album] {
            const QString &folder = album.folder;
            if (album.failure) {
                if (album.folderGone) {
                    FolderUnreadable(*album.failure, folder);
                    return;
                }
                ShowMessage(this,
                            Messages::MainWindow::AlbumFailed(folder, album.failure->reason()),
                            MessageStyle::Exclamation);
                return;
            }
            // From photos the list switches to pages, those the album's pass saw.
            if (album.count > 0 && !Check3->isChecked()) {
                const QSignalBlocker blocker(Check3);
                Check3->setChecked(true);
                m_open->showPages(std::move(album.pages), FileListFailure());
            }
        });
    });
}

void Form1::Command2_Click()
{
    makeLists(); // as for "HTML"
    ShowOptionsWindow(m_options, this, [this] {
        return CheckedFolder(File1->path(), m_open->placeOf(File1->path()),
                             m_open->heldFilesFolder());
    });
}

void Form1::cmd_quit_Click()
{
    m_preview->cancel();
    // Ends the event loop at once; every window, the options window included, goes with it.
    QCoreApplication::exit(0);
}

void Form1::lbl_タイトル_Click()
{
    ShellOpen(this, AppInfo::DownloadPage());
}

void Form1::File1_Click()
{
    m_preview->cancel();
    try {
        temp = File1->fileName().right(3).trimmed().toUpper();
        if (KindOf(temp) == FileKind::HtmlPage)
            return;
        PathCheck();
        // The header is read off the window's thread; ShowSelectedPicture goes on from there.
        m_preview->open(SelectedFiles, m_open->folderRoot());
    } catch (const PlatformError &error) {
        PreviewFailed(error);
    }
}

void Form1::ShowSelectedPicture(const std::shared_ptr<PictureFile> &picture,
                                const PhotoRequest &photo)
{
    // Whatever changes the selection drops the opening first; this only makes sure.
    if (picture->path() != SelectedFiles)
        return;
    try {
        Image2->setPicture(QImage(), picture->header().naturalSize);
        Image1->clearPicture();
        if (KindOf(temp) == FileKind::JpegPicture) {
            jpg_imageset();
            m_preview->show(picture, photo, File1->fileName());
        }
    } catch (const PlatformError &error) {
        PreviewFailed(error);
    }
}

void Form1::PreviewFailed(const PlatformError &error, bool folderGone)
{
    // The box never goes on showing a picture other than the one selected.
    Image1->clearPicture();
    switch (error.number()) {
    case ErrorNumber::FileNotFound:
        Image1->resize(TwipsRect(1920, 480, PreviewBoxWidth, PreviewBoxHeight).size());
        Image1->setNotice(Messages::MainWindow::FileNotFoundNotice());
        // The whole folder may have gone; then say so and show one that is there.
        if (folderGone)
            RefreshFileList();
        break;
    case ErrorNumber::InvalidPicture:
        ShowMessage(this, Messages::MainWindow::NotAPicture(), MessageStyle::Plain);
        break;
    case ErrorNumber::BadFileName:
        ShowMessage(this, error.reason(), MessageStyle::Exclamation);
        break;
    default:
        ShowMessage(this, QString(), MessageStyle::Plain);
        break;
    }
}

void Form1::File1_LostFocus()
{
    m_preview->cancel();
    Image1->clearPicture();
}

void Form1::File1_DblClick()
{
    const int index = File1->listIndex();
    if (index < 0 || !File1->isSelected(index))
        return;
    CheckNameIsExact();
    const QString page = HtmlPageToOpen(File1->path(), File1->fileName());
    if (!page.isEmpty())
        ShellOpen(this, page);
}

void Form1::Command7_Click()
{
    makeLists(); // as for "HTML"
    m_preview->cancel();
    try {
        temp = File1->fileName().right(3);
        PathCheck();
        Image1->clearPicture();
    } catch (const PlatformError &error) {
        Image1->clearPicture();
        if (error.number() == ErrorNumber::InvalidPicture)
            ShowMessage(this, Messages::MainWindow::NotAPicture(), MessageStyle::Plain);
        else if (error.number() == ErrorNumber::BadFileName)
            ShowMessage(this, error.reason(), MessageStyle::Exclamation);
        return;
    }
    const auto deleted = [this] {
        RefreshFileList();
        Image1->clearPicture();
    };
    if (!IsDeletablePicture(temp)) {
        deleted();
        return;
    }
    const QString folder = File1->path();
    const QString name = File1->fileName();
    m_open->runOnFilesFolder<DeletionOutcome>(
        [name](const HeldFolder &filesFolder, const StorageTicket &ticket) {
            return DeleteFromFolder(filesFolder, name, [&ticket] { return ticket.wanted(); });
        },
        [this, folder, deleted](StorageAnswer<DeletionOutcome> answer) {
            Run(this, [&] {
                if (answer.outcome == StorageOutcome::NotAnswering) {
                    Image1->clearPicture();
                    FolderUnreadable(FolderNotAnswering(folder), folder);
                    return;
                }
                if (answer.outcome == StorageOutcome::Failed || answer.value->failure) {
                    Image1->clearPicture();
                    // The folder went, not only the file.
                    if (answer.outcome == StorageOutcome::Failed || answer.value->folderGone)
                        RefreshFileList();
                    return;
                }
                deleted();
            });
        });
}

void Form1::PathCheck()
{
    CheckNameIsExact();
    SelectedFiles = JoinPath(File1->path(), File1->fileName());
}

void Form1::CheckNameIsExact() const
{
    if (File1->fileNameIsExact())
        return;
    throw PlatformError(ErrorNumber::BadFileName, Messages::MainWindow::UnreadableFileName(
                                                      JoinPath(File1->path(), File1->fileName())));
}

void Form1::jpg_imageset()
{
    Image1->setStretch(false);
    X1 = NaturalTwips(Image2->width());
    Y1 = NaturalTwips(Image2->height());
    Xmax = PreviewBoxWidth;
    Ymax = PreviewBoxHeight;
    PhotoScale();
}

void Form1::PhotoScale()
{
    const PhotoFit fit = FitPhoto(X1, Y1, Xmax, Ymax);
    if (!fit.scaled) {
        Image1->setStretch(false);
        return;
    }
    Image1->resize(fit.pixelSize());
    Image1->setStretch(true);
}

void Form1::RefreshFileList()
{
    m_open->refresh(FileListFailure());
}

std::function<void(const std::optional<PlatformError> &)> Form1::FileListFailure()
{
    return [this](const std::optional<PlatformError> &failure) {
        if (failure)
            Run(this, [this, &failure] { FolderUnreadable(*failure, File1->path()); });
    };
}

void Form1::FolderUnreadable(const PlatformError &error, const QString &folder)
{
    if (m_recovering)
        return; // one message per failure; the recovery itself failing changes nothing more
    m_recovering = true;
    m_open->findNearestFolder(folder, [this, error](const QString &target) {
        Run(this, [this, &error, &target] {
            ShowMessage(this, Messages::MainWindow::ShowingInstead(error.reason(), target),
                        MessageStyle::Exclamation);
            MoveListsTo(target);
        });
    });
}

void Form1::MoveListsTo(const QString &folder)
{
    m_open->open(folder, [this](const std::optional<PlatformError> &failure) {
        // A folder that went too, in between, leaves the lists where they are.
        if (!failure)
            m_open->chooseDriveOfFolder();
        m_recovering = false;
    });
}

} // namespace vornel
