// Every text the program shows or tells its user, grouped by where it shows: captions, tooltips,
// names read by screen readers, message boxes, the reasons of failures and the command line's
// answers.
#pragma once

#include <QString>
#include <QStringList>

namespace vornel::Messages {

// The program's own description, shown by both windows.
namespace Program {
// The name: the main window's title label, the Options window's title, every message box's
// title.
QString Title();
// The Options window's warning under the contact line.
QString Disclaimer();
// The Options window's version line.
QString VersionLine(int major, int minor);
// The Options window's contact line, which opens a mail to address.
QString ContactLine(const QString &address);
// The subject of that mail.
QString MailSubject();
// A handler's box for a failure that is not the user's files' (anything but PlatformError).
QString ApplicationError();
} // namespace Program

// The main window (Form1).
namespace MainWindow {
QString WindowTitle();
// What a screen reader calls the drive list, the folder list, the file list and the preview.
QString DriveListName();
QString FolderListName();
QString FileListName();
QString PreviewName();
// The buttons' captions and tooltips: Command1, Command7, Command2, cmd_quit.
QString AlbumCaption();
QString AlbumTip();
QString DeleteCaption();
QString DeleteTip();
QString OptionsCaption();
QString OptionsTip();
QString ExitCaption();
QString ExitTip();
// The check box that lists pages instead of photos (Check3).
QString PagesCaption();
QString PagesTip();
// The rights notice under the buttons (Label2), and its tooltip.
QString RightsNotice(const QString &holder);
QString VersionTip(const QString &title, int major, int minor, const QString &rightsLine);
// What the preview box says where a selected file is gone.
QString FileNotFoundNotice();
// Boxes: a file that is no picture; a drive without a disk.
QString NotAPicture();
QString DriveNotReady();
// Box: why the lists do not show what was asked for, and which folder they show instead.
QString ShowingInstead(const QString &reason, const QString &folder);
// Box: the album could not be written into folder, and why.
QString AlbumFailed(const QString &folder, const QString &reason);
// Box: the selected entry's name does not say which file it is.
QString UnreadableFileName(const QString &path);
} // namespace MainWindow

// The Options window (frmOptions).
namespace OptionsWindow {
QString WindowTitle();
// What a screen reader calls the program icon.
QString IconName();
// The heading of the capacity check (Label1), and its tooltip.
QString CheckHeading();
QString CheckHeadingTip();
// The four sums by kind (Label2 to Label5) before the first check.
QString TextSumCaption();
QString JpegSumCaption();
QString GifSumCaption();
QString OtherSumCaption();
// The units after the check's figures: the four sums by kind, and the total and the remainder.
QString TextSumUnit();
QString JpegSumUnit();
QString GifSumUnit();
QString OtherSumUnit();
QString BytesUnit();
// The quota box (Text7).
QString QuotaTip();
QString QuotaName();
// The buttons: Command1 checks, Command2 closes.
QString CheckCaption();
QString CheckTip();
QString OkCaption();
// The subtraction: its minus sign (Label10), the total (Label6) before the first check, the
// remainder box (Text6).
QString MinusSign();
QString TotalCaption();
QString TotalTip();
QString RemainderTip();
QString RemainderName();
// Boxes: the check failed, and why; the quota is no number.
QString TallyFailed(const QString &reason);
QString QuotaNotNumber();
} // namespace OptionsWindow

// The reasons of failures on folders, drives and start paths, which the windows show in their
// boxes and the command line prints; `system` is the system's own message for the error.
namespace Storage {
QString FolderUnreadable(const QString &folder, const QString &system);
QString EntryUnreadable(const QString &path, const QString &system);
QString DriveNotReady(const QString &root);
QString PathNotFound(const QString &path, const QString &system);
QString PathUnreadable(const QString &path, const QString &system);
// A name whose characters do not say which entry it is, named a folder or a file when the
// entries that read as it are all of that kind.
enum class NameOf
{
    Entry,
    Folder,
    File
};
QString UnreadableName(const QString &path, NameOf kind);
// A name too long to be held in a list of names.
QString NameTooLong(const QString &name);
// A folder of more names than a list of names holds (some thousand million).
QString TooManyNames();
QString CannotDelete(const QString &path, const QString &system);
} // namespace Storage

// The reasons of failures while the album page is written.
namespace Album {
QString CannotWrite(const QString &page, const QString &reason);
QString CannotCreate(const QString &page, const QString &system);
QString CannotSave(const QString &page, const QString &system);
} // namespace Album

// The reasons of failures while a photo is opened and previewed.
namespace Preview {
QString NotAPictureFile(const QString &path);
QString NotAPictureFile(const QString &path, const QString &why);
QString CannotOpen(const QString &path, const QString &system);
QString TooLarge(const QString &path);
QString TooManyScans(const QString &path);
QString NoPictureAtStart(const QString &path);
QString ReadingCancelled(const QString &path);
QString NotAnswering(const QString &path);
QString PixelsTooMany(qint64 pixels);
} // namespace Preview

// The command line's usage, version and refusals, in the language of the translation installed
// (English in the code, the others in the program's .ts files).
namespace Usage {
QString Description();
QString UsageLines();
QString OptionsHeading();
QString ArgumentsHeading();
QString HelpOption();
QString VersionOption();
QString AlbumOption();
QString CheckOption();
QString QuotaOption(const QString &defaultQuota);
QString QuotaValue();
QString FormatOption();
QString FormatValue();
QString VerboseOption();
QString PathArgument();
QString PathArgumentSyntax();
QString PathDescription();
QString FolderArgument();
QString FolderDescription();
QString Version(int major, int minor);
// The parser's refusal of unknown options, named as typed.
QString UnknownOptions(const QStringList &names);
QString AlbumWithCheck();
QString OnlyWith(const QString &option, const QString &command);
QString UnknownFormat(const QString &format);
QString EmptyPath();
QString SecondPath();
} // namespace Usage

// What --album and --check print, in the language of the translation installed.
namespace Batch {
// The progress line on a terminal while a folder's album is written; folder comes shortened
// to the room the line leaves it.
QString ProgressLine(const QString &folder, const QString &count, const QString &seconds);
QString AlbumWritten(const QString &folder, const QString &count, const QString &seconds);
QString NothingWritten(const QString &folder, const QString &seconds);
QString AlbumFailed(const QString &folder);
QString QuotaNotNumber();
QString TallyFailed();
} // namespace Batch

} // namespace vornel::Messages
