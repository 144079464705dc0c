/*
 * Links the drive, folder and file lists so that a change in one moves the next, and previews the
 * file clicked in the last. A click may first show the thumbnail stored in the photo and leave the
 * real decode to DeferredDecode, whose result is taken only while that thumbnail is still in the
 * box. PathCheck fills SelectedFiles, so it has to run before preview or deletion uses the path.
 * Read errors travel as PlatformError; when a folder itself is lost, FolderUnreadable tells the
 * user and moves all three lists to a folder that exists.
 */
#include "main_window/form1.h"

#include "album/album_writer.h"
#include "main_window/deferred_decode.h"
#include "main_window/file_actions.h"
#include "main_window/photo_fit.h"
#include "options/options_window.h"
#include "shared/app_info.h"
#include "shared/folder_listing.h"
#include "shared/picture_loading.h"
#include "shared/platform_error.h"
#include "shared/posix_files.h"
#include "shared/subfolders.h"
#include "shared/ui/accessibility.h"
#include "shared/ui/busy_pointer.h"
#include "shared/ui/clickable_label.h"
#include "shared/ui/colors.h"
#include "shared/ui/drive_list.h"
#include "shared/ui/file_list.h"
#include "shared/ui/folder_list.h"
#include "shared/ui/fonts.h"
#include "shared/ui/handler_guard.h"
#include "shared/ui/image_box.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "shared/ui/program_icon.h"
#include "shared/ui/shell_open.h"
#include "shared/wildcard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <QScopedValueRollback>

#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

const QString JpegPattern = u"*.jpg;*.jpe"_s;
// Used both for the list's HTML mode and for the pages WriteAlbum collects. The two uses must stay
// the same pattern, because Check3_Click hands the collected pages to the list in place of a fresh
// reading.
const QString HtmlPattern = u"*.htm"_s;
const QString FileNotFoundNotice = u"File Not Find"_s;
const QString NotAPictureMessage = u"画像ファイルでは、ありません。"_s;
const QString DriveNotReadyMessage =
    u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_s;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The notice under the buttons: "(C) " and the rights holder, short enough for its label.
QString RightsNotice()
{
    QString holder = AppInfo::RightsLine();
    for (const QString &lead : {u"Copyright "_s, u"(C) "_s, u"©"_s}) {
        if (holder.startsWith(lead, Qt::CaseInsensitive))
            holder = holder.mid(lead.size()).trimmed();
    }
    return u"(C) "_s + holder;
}

QPushButton *MakeButton(QWidget *parent, const QString &caption, QRect geometry,
                        const QString &tooltip)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setToolTip(tooltip);
    // Enter presses the button that has the focus, as Space does.
    button->setAutoDefault(true);
    return button;
}

// These edits are never shown; they hold the pattern text that Check3_Click writes and reads back.
// The parent widget owns them.
QLineEdit *MakeHiddenText(QWidget *parent, const QString &text, QRect geometry)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setGeometry(geometry);
    edit->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 9));
    edit->hide();
    return edit;
}

} // namespace

// The order of the steps matters: the lists exist before createControls places them, every control
// exists before it is named and connected, and the handlers are connected before Form_Load sets
// the first folder, so that the change signals already reach them. The window flags name the
// wanted buttons one by one, which leaves out the maximize button of this fixed-size window.
Form1::Form1(const QString &startFolder, std::shared_ptr<VolumeSource> volumes, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_startFolder(startFolder)
{
    setWindowTitle(u"ImageViewer Vornel"_s);
    setWindowIcon(ProgramIcon());
    setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 10.5));
    // The layout is a fixed table of positions; the window's inside takes the stated size.
    const QRect frame = TwipsRect(7560, 3315, 3750, 4020);
    setFixedSize(frame.size());
    PlaceWindow(this, frame.topLeft());

    m_finalPicture = new DeferredDecode(this);
    connect(m_finalPicture, &DeferredDecode::decoded, this, [this](const QImage &pixels) {
        Run(this, [this, pixels] { ShowFinalPicture(pixels); });
    });
    connect(m_finalPicture, &DeferredDecode::failed, this,
            [this](int number, const QString &reason) {
                Run(this, [this, number, reason] { FinalPictureFailed(number, reason); });
            });
    // Both lists share one volume source, so they work from the same set of drives.
    Drive1 = new DriveList(volumes, this);
    Dir1 = new FolderList(volumes, this);
    createControls();
    // Each control is known by its handlers' name, which is how tests find it.
    const std::pair<QWidget *, QString> names[] = {
        {lbl_タイトル, u"lbl_タイトル"_s},
        {Drive1, u"Drive1"_s},
        {Dir1, u"Dir1"_s},
        {File1, u"File1"_s},
        {Image1, u"Image1"_s},
        {Command1, u"Command1"_s},
        {Image2, u"Image2"_s},
        {Text4, u"Text4"_s},
        {Text3, u"Text3"_s},
        {Command7, u"Command7"_s},
        {Command2, u"Command2"_s},
        {cmd_quit, u"cmd_quit"_s},
        {Check3, u"Check3"_s},
        {Label2, u"Label2"_s},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(name);
    connectHandlers();
    OrderTabsByLayout(this);
    // Keyboard work starts in the drive list. The title comes first with Tab but opens the
    // download page on Enter or Space, which no first key press should do unasked.
    Drive1->setFocus();
    Run(this, &Form1::Form_Load);
}

// Positions the two lists the constructor has already made and creates the rest. Each control is a
// child of the window, which deletes it.
void Form1::createControls()
{
    lbl_タイトル = new ClickableLabel(AppInfo::Title(), this);
    lbl_タイトル->setGeometry(TwipsRect(0, 120, 2652, 372));
    lbl_タイトル->setAlignment(Qt::AlignCenter);
    lbl_タイトル->setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 15.75, true));
    SetForeground(lbl_タイトル, u"&H00FF0000&");

    Drive1->setGeometry(TwipsRect(0, 480, 1812, 312));
    SetComboBoxName(Drive1, u"ドライブ"_s);
    Dir1->setGeometry(TwipsRect(0, 840, 1812, 1272));
    Dir1->setAccessibleName(u"フォルダー"_s);

    File1 = new FileList(this);
    File1->setGeometry(TwipsRect(0, 2160, 1812, 1770));
    File1->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));
    File1->setPattern(JpegPattern);
    File1->setAccessibleName(u"ファイル"_s);
    File1->view()->setAccessibleName(File1->accessibleName());

    Image1 = new ImageBox(this);
    Image1->setGeometry(TwipsRect(1920, 480, 1812, 1572));
    Image1->setAccessibleName(u"プレビュー"_s);

    Command1 = MakeButton(this, u"Album"_s, TwipsRect(1920, 2208, 1812, 372),
                          u"JPG画像を編集してサムネイル形式のＨＴＭＬファイルを作成します。"_s);

    // Never shown: Image2 carries the selected picture's natural size from File1_Click to
    // jpg_imageset, which reads it back as the box's width and height.
    Image2 = new ImageBox(this);
    Image2->setGeometry(TwipsRect(1920, 2280, 252, 252));
    Image2->hide();

    Text4 = MakeHiddenText(this, u"*.jpg;"_s, TwipsRect(2160, 2280, 372, 264));
    Text3 = MakeHiddenText(this, QString(), TwipsRect(2520, 2280, 372, 264));

    Command7 = MakeButton(this, u"JpgDel"_s, TwipsRect(1920, 2640, 852, 372),
                          u"選択されたJPG形式のファイルを削除します。"_s);
    Command2 = MakeButton(
        this, u"Options"_s, TwipsRect(2880, 2640, 852, 372),
        u"オマケのボタンです。指定フォルダ内のファイルサイズを集計する画面に飛びます。"_s);
    Command2->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));
    cmd_quit =
        MakeButton(this, u"Exit"_s, TwipsRect(1920, 3120, 1812, 372), u"プログラムを閉じます。"_s);

    Check3 = new QCheckBox(u"HTML"_s, this);
    Check3->setGeometry(TwipsRect(1920, 3600, 852, 180));
    Check3->setFont(ToolkitFont(u"Small Fonts"_s, 7.5));
    Check3->setToolTip(u"ＨＴＭＬ形式のファイルをリストに追加します。"_s);

    Label2 = new QLabel(RightsNotice(), this);
    Label2->setGeometry(TwipsRect(1920, 3840, 1932, 252));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(ToolkitFont(u"Comic Sans MS"_s, 6));
    SetForeground(Label2, u"&H00C00000&");
    Label2->setToolTip(u"%1 Version %2.%3\n%4"_s.arg(AppInfo::Title())
                           .arg(AppInfo::Major())
                           .arg(AppInfo::Minor())
                           .arg(AppInfo::RightsLine()));
}

void Form1::connectHandlers()
{
    ConnectHandler(Drive1, &DriveList::changed, this, &Form1::Drive1_Change);
    ConnectHandler(Dir1, &FolderList::changed, this, &Form1::Dir1_Change);
    // This failure arrives as a signal with a number and a reason, not as an exception, so it is
    // rebuilt into a PlatformError to take the same way as the failures caught elsewhere.
    connect(Dir1, &FolderList::failed, this, [this](int number, const QString &reason) {
        Run(this, [this, number, reason] {
            FolderUnreadable(PlatformError(number, reason), Dir1->path());
        });
    });
    ConnectHandler(File1, &FileList::clicked, this, &Form1::File1_Click);
    ConnectHandler(File1, &FileList::doubleClicked, this, &Form1::File1_DblClick);
    ConnectHandler(File1, &FileList::lostFocus, this, &Form1::File1_LostFocus);
    ConnectHandler(Check3, &QCheckBox::toggled, this, &Form1::Check3_Click);
    ConnectHandler(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    ConnectHandler(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    ConnectHandler(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    ConnectHandler(cmd_quit, &QPushButton::clicked, this, &Form1::cmd_quit_Click);
    ConnectHandler(lbl_タイトル, &ClickableLabel::clicked, this, &Form1::lbl_タイトル_Click);
}

void Form1::Form_Load()
{
    setWindowState(Qt::WindowNoState);
    // Made absolute and cleaned of dot segments first, so "/photos/../music" is looked up, and
    // compared in the exactness check, as "/music".
    const QString wanted = QDir::cleanPath(QDir(m_startFolder).absolutePath());
    const QString start = NearestExistingFolder(wanted);
    // The folder is set after the drive, so the folder list ends on the start folder whatever the
    // drive's change handler did to it.
    Drive1->setDrive(start);
    Dir1->setPath(start);
    // A start folder whose name could lead to another folder is not entered, and the user is
    // told why the lists show another.
    try {
        CheckFolderNameIsExact(wanted);
    } catch (const PlatformError &error) {
        ShowMessage(this, u"%1\n「%2」を表示します。"_s.arg(error.reason(), Native(start)),
                    MessageStyle::Exclamation);
    }
}

void Form1::openPath(const QString &path)
{
    Run(this, [this, path] {
        const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        const QFileInfo info(absolute);
        // QFileInfo::exists follows links, so a link whose target is gone counts as absent. The
        // second test lets such a link through: it is then treated as a file, and its folder is
        // shown instead of the not-found message.
        if (!info.exists() && !info.isSymLink()) {
            const PlatformError missing(
                ErrorNumber::PathNotFound,
                u"「%1」が見つかりません。(%2)"_s.arg(Native(absolute), SystemMessage(ENOENT)));
            // The search for a folder to show starts at the parent: for a missing
            // "/photos/trip/a.jpg" that is "/photos/trip", then whatever NearestExistingFolder
            // finds from there.
            FolderUnreadable(missing, ParentFolder(absolute));
            return;
        }
        const bool isFile = !info.isDir();
        const QString folder = isFile ? info.absolutePath() : absolute;
        // At start-up the window has just listed that folder; it is not read a second time.
        if (folder != Dir1->path()) {
            try {
                Dir1->setPath(folder); // its Change moves the file list there
            } catch (const PlatformError &error) {
                FolderUnreadable(error, folder);
                return;
            }
            // Read back from the folder list, so the drive follows the folder really shown. It is
            // not reached when setPath failed, because FolderUnreadable has then already moved the
            // drive list.
            Drive1->setDrive(Dir1->path());
        }
        if (!isFile)
            return;
        // Selecting the entry raises the list's Click, which previews it. A file the list does
        // not show in its mode (not a photo, not an ordinary file) leaves the folder shown with
        // nothing selected.
        for (int index = 0; index < File1->listCount(); ++index) {
            // The comparison is case-sensitive, so "A.JPG" does not select an entry named "a.jpg".
            if (File1->list(index) == info.fileName()) {
                File1->setFocus();
                File1->setListIndex(index);
                break;
            }
        }
    });
}

void Form1::Drive1_Change()
{
    try {
        Dir1->setDrive(Drive1->drive());
    } catch (const PlatformError &error) {
        if (error.number() == ErrorNumber::DeviceUnavailable) {
            ShowMessage(this, DriveNotReadyMessage, MessageStyle::Exclamation);
            // The folder list still shows its former folder, so the drive list is put back to
            // match it. Otherwise the two would name different drives.
            Drive1->setDrive(Dir1->path());
        } else {
            ShowMessage(this, ApplicationErrorMessage(), MessageStyle::Exclamation);
        }
    }
}

void Form1::Dir1_Change()
{
    try {
        // When the folder list already holds the files from its own reading, they are moved
        // straight into the file list. An empty optional makes the file list take the path alone.
        if (std::optional<FolderFiles> files = Dir1->takePassFiles())
            File1->setPath(Dir1->path(), std::move(*files));
        else
            File1->setPath(Dir1->path());
    } catch (const PlatformError &error) {
        FolderUnreadable(error, Dir1->path());
    }
}

// Switches the file list between photos and HTML pages. Command1_Click gets here too, by ticking
// the box after an album is written.
void Form1::Check3_Click()
{
    try {
        if (Check3->isChecked()) {
            Text3->setText(HtmlPattern);
            Text4->setText(Text3->text());
            // Right after "Album" the writing pass has just seen the folder's pages.
            std::optional<FolderFiles> seen = std::move(m_albumPages);
            // Moving out of an optional leaves it engaged with an emptied value, so it is reset by
            // hand. Without this a later switch would take the leftover for a real list of pages.
            // Clearing it before setPattern also means the pages are used once even if that call
            // throws.
            m_albumPages.reset();
            if (seen)
                File1->setPattern(Text3->text(), std::move(*seen));
            else
                File1->setPattern(Text3->text());
        } else {
            Text3->setText(QString());
            Text4->setText(JpegPattern + Text3->text());
            File1->setPattern(JpegPattern + Text3->text());
        }
    } catch (const PlatformError &error) {
        FolderUnreadable(error, File1->path());
    }
}

void Form1::Command1_Click()
{
    Image1->clearPicture();
    const QString folder = File1->path();
    int count = 0;
    const FilePattern pages(HtmlPattern);
    // The filter refers to the local pattern, so it must not outlive this function. Only the
    // collected files are moved on to m_albumPages, not the filter.
    FilesSeenByAlbum seen{[&pages](QStringView name) { return pages.matches(name); }, {}};
    try {
        // Lives inside the try block, so it is already destroyed when a catch clause shows its
        // message.
        const BusyPointer busy;
        count = WriteAlbum(folder, seen);
    } catch (const PlatformError &error) {
        // Tells a folder that has gone from an album that could not be written. The first moves
        // the lists elsewhere; the second leaves them where they are and names the folder.
        if (!QFileInfo(folder).isDir()) {
            FolderUnreadable(error, folder);
            return;
        }
        ShowMessage(this,
                    u"フォルダー「%1」にアルバムを作成できませんでした。\n%2"_s.arg(Native(folder),
                                                                                    error.reason()),
                    MessageStyle::Exclamation);
        return;
    }
    if (count > 0) {
        // Has to be filled before the box is ticked, because ticking it raises toggled and
        // Check3_Click collects the pages from here. With a count of 0 the list stays in its
        // present mode.
        m_albumPages = std::move(seen.files);
        Check3->setChecked(true);
        m_albumPages.reset(); // unused when the list was in that mode already
    }
}

void Form1::Command2_Click()
{
    // The options window gets a function and not a path, so each call gives the folder the file
    // list shows at that moment.
    ShowOptionsWindow(m_options, this, [this] { return File1->path(); });
}

void Form1::cmd_quit_Click()
{
    // Ends the event loop at once; every window, the options window included, goes with it.
    QCoreApplication::exit(0);
}

void Form1::lbl_タイトル_Click()
{
    ShellOpen(this, AppInfo::DownloadPage());
}

// Previews the selected file. The header is read first, which gives the natural size; jpg_imageset
// then fits the box to it, and only then is the decode size known. A failure at any of these steps
// goes to PreviewFailed.
void Form1::File1_Click()
{
    // Comes before every return below, so a decode begun for the previous selection is dropped
    // even when the new one is a page. A result already queued is dropped as well, since cancel
    // changes the generation it is checked against.
    m_finalPicture->cancel();
    try {
        // Only the last three characters are compared, so "photo.jpeg" gives "PEG" and
        // "index.html" gives "TML". That is why these odd endings stand beside "JPG" and "HTM"
        // below.
        temp = File1->fileName().right(3).trimmed().toUpper();
        if (temp == u"TML" || temp == u"HTM")
            return;
        PathCheck();
        const PictureHeader header = ReadPictureHeader(SelectedFiles);
        Image2->setPicture(QImage(), header.naturalSize);
        Image1->clearPicture();
        if (temp == u"JPG" || temp == u"PEG") {
            jpg_imageset();
            const qreal ratio = Image1->devicePixelRatioF();
            // Relies on jpg_imageset having just set the box's size and stretch. A box that does
            // not stretch passes an empty size. An empty result skips both the thumbnail and the
            // pixel ratio below.
            const QSize decoded = PreviewDecodeSize(Image1->stretch() ? Image1->size() : QSize(),
                                                    ratio, header.naturalSize);
            // The camera's thumbnail shows at once; the photo's own pixels replace it when no
            // more input waits, since a thumbnail may be stale after an edit.
            QImage standIn;
            if (!decoded.isEmpty())
                standIn = LoadStandInThumbnail(SelectedFiles, header, decoded);
            if (!standIn.isNull()) {
                // The picture is sized in device pixels. With a ratio of 2, an image 200 pixels
                // wide counts as 100 wide in the window; without the ratio it would count as 200.
                standIn.setDevicePixelRatio(ratio);
                Image1->setPicture(standIn, header.naturalSize, File1->fileName());
                // Read back from the box after setPicture, so it is the key of the image the box
                // really holds. ShowsStandIn compares against it later.
                m_standInKey = Image1->pixels().cacheKey();
                m_standInRatio = ratio;
                m_finalPicture->request(SelectedFiles, decoded);
                return;
            }
            QImage pixels = LoadPicture(SelectedFiles, decoded);
            if (!decoded.isEmpty())
                pixels.setDevicePixelRatio(ratio);
            Image1->setPicture(pixels, header.naturalSize, File1->fileName());
        }
    } catch (const PlatformError &error) {
        PreviewFailed(error);
    }
}

// Shared by failures during the click and by those the later decode reports through
// FinalPictureFailed.
void Form1::PreviewFailed(const PlatformError &error)
{
    // The box never goes on showing a picture other than the one selected.
    Image1->clearPicture();
    switch (error.number()) {
    case ErrorNumber::FileNotFound:
        // An earlier photo may have shrunk the box to its own proportions, so the full preview
        // size is restored before the notice goes in.
        Image1->resize(TwipsRect(1920, 480, PreviewBoxWidth, PreviewBoxHeight).size());
        Image1->setNotice(FileNotFoundNotice);
        // The whole folder may have gone; then say so and show one that is there.
        if (!QFileInfo(File1->path()).isDir())
            RefreshFileList();
        break;
    case ErrorNumber::InvalidPicture:
        ShowMessage(this, NotAPictureMessage, MessageStyle::Plain);
        break;
    case ErrorNumber::BadFileName:
        ShowMessage(this, error.reason(), MessageStyle::Exclamation);
        break;
    default:
        ShowMessage(this, QString(), MessageStyle::Plain);
        break;
    }
}

// True only while the box still holds the very thumbnail File1_Click put there. A QImage's cache
// key identifies its contents, so any other picture fails the test, and 0 stands for no thumbnail
// waiting.
bool Form1::ShowsStandIn() const
{
    return m_standInKey != 0 && Image1->hasPicture() && Image1->pixels().cacheKey() == m_standInKey;
}

void Form1::ShowFinalPicture(const QImage &pixels)
{
    // Anything that changed the box since (another selection, a clear) made this one stale.
    if (!ShowsStandIn())
        return;
    // The wait is over; clearing the key makes any further result count as stale.
    m_standInKey = 0;
    QImage own = pixels;
    // Uses the ratio the decode size was worked out with, not the present one, which may differ if
    // the window has moved to another screen meanwhile.
    own.setDevicePixelRatio(m_standInRatio);
    // The same picture, so the same name: screen readers hear of it once.
    Image1->setPicture(own, Image1->naturalSize(), Image1->shownText());
}

// A failure that belongs to an earlier selection is dropped without a message. DeferredDecode
// reports -1 for exceptions other than PlatformError, and that number ends in the default case of
// PreviewFailed.
void Form1::FinalPictureFailed(int number, const QString &reason)
{
    if (!ShowsStandIn())
        return;
    m_standInKey = 0;
    PreviewFailed(PlatformError(number, reason));
}

void Form1::File1_LostFocus()
{
    // A decode may still be running. It needs no cancel here, because ShowsStandIn is false once
    // the box is empty and the late result is ignored.
    Image1->clearPicture();
}

void Form1::File1_DblClick()
{
    const int index = File1->listIndex();
    // A list can have a current row that is not selected, so both are tested before anything is
    // opened.
    if (index < 0 || !File1->isSelected(index))
        return;
    CheckNameIsExact();
    // An empty result means there is nothing to open for this entry.
    const QString page = HtmlPageToOpen(File1->path(), File1->fileName());
    if (!page.isEmpty())
        ShellOpen(this, page);
}

// Deletes the selected file if its ending is one IsDeletablePicture accepts. Any other ending
// deletes nothing, but the list is still read again and the preview cleared.
void Form1::Command7_Click()
{
    try {
        temp = File1->fileName().right(3);
        // Checks the name and fills SelectedFiles before anything is deleted. An inexact name
        // throws here and so never reaches DeleteFileNow.
        PathCheck();
        Image1->clearPicture();
        if (IsDeletablePicture(temp))
            DeleteFileNow(SelectedFiles);
    } catch (const PlatformError &error) {
        Image1->clearPicture();
        if (error.number() == ErrorNumber::InvalidPicture)
            ShowMessage(this, NotAPictureMessage, MessageStyle::Plain);
        else if (error.number() == ErrorNumber::BadFileName)
            ShowMessage(this, error.reason(), MessageStyle::Exclamation);
        else if (!QFileInfo(File1->path()).isDir())
            RefreshFileList(); // the folder went, not only the file
        return;
    }
    RefreshFileList();
    Image1->clearPicture();
}

// If the check throws, SelectedFiles keeps the path of an earlier file, so callers may use it only
// after this has returned normally.
void Form1::PathCheck()
{
    CheckNameIsExact();
    SelectedFiles = JoinPath(File1->path(), File1->fileName());
}

// A name that could not be read exactly may not lead back to the same file, or may lead to
// another. It is therefore refused before previewing, opening or deleting, and the thrown reason
// is written to be shown to the user.
void Form1::CheckNameIsExact() const
{
    if (File1->fileNameIsExact())
        return;
    throw PlatformError(
        ErrorNumber::BadFileName,
        u"「%1」は名前に読み取れない文字を含むため、開くことも削除することもできません。"_s.arg(
            Native(JoinPath(File1->path(), File1->fileName()))));
}

// Takes the photo's size from Image2, so File1_Click must have given Image2 the new natural size
// first. Stretch is switched off at the start so that the previous photo's setting does not carry
// over.
void Form1::jpg_imageset()
{
    Image1->setStretch(false);
    X1 = NaturalTwips(Image2->width());
    Y1 = NaturalTwips(Image2->height());
    Xmax = PreviewBoxWidth;
    Ymax = PreviewBoxHeight;
    PhotoScale();
}

// Works on the four values jpg_imageset has just set. When FitPhoto reports no scaling, the box
// shows the picture unstretched; otherwise the box takes the fitted size and the picture is
// stretched to fill it. File1_Click reads the stretch flag afterwards to choose the decode size.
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
    try {
        File1->refresh();
    } catch (const PlatformError &error) {
        FolderUnreadable(error, File1->path());
    }
}

void Form1::FolderUnreadable(const PlatformError &error, const QString &folder)
{
    if (m_recovering)
        return; // one message per failure; the recovery itself failing changes nothing more
    // Moving the lists raises their change handlers, which can fail and call this function again;
    // the flag stops that second round. The rollback restores it on every way out, an exception
    // included.
    const QScopedValueRollback recovering(m_recovering, true);
    // Found before the message, which names the folder the lists are about to show.
    const QString target = NearestExistingFolder(folder);
    ShowMessage(this, u"%1\n「%2」を表示します。"_s.arg(error.reason(), Native(target)),
                MessageStyle::Exclamation);
    MoveListsTo(target);
}

void Form1::MoveListsTo(const QString &folder)
{
    try {
        Dir1->setPath(folder);
        // The folder list's change normally brings the file list along. This covers the case where
        // it did not, and spares a second reading where it did.
        if (File1->path() != Dir1->path())
            File1->setPath(Dir1->path());
        Drive1->setDrive(Dir1->path());
    } catch (const PlatformError &) {
        // The folder went too, in between; the lists stay where they are.
    }
}

} // namespace vornel
