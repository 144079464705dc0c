// Every text the program shows or tells its user. The windows' texts are as the windows show
// them, in every locale. The command line's are English here and translated through the
// contexts "CommandLine", "BatchCommands" and "QCommandLineParser" of the program's .ts files,
// which lupdate reads from this file.
#include "shared/messages.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace vornel::Messages {

namespace {

// Turns the '/' that Qt uses inside paths into the platform's own separator: backslashes on
// Windows, unchanged elsewhere. The result is for display and is applied as the path enters a
// message. The album page reasons, NameTooLong and ProgressLine don't call it, so what they are
// given appears as it stands.
QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The parser's own texts that the usage and the errors show. They are in the program's
// translations too, so that they are in the user's language with the rest of the answer
// whether or not Qt's own translations are installed.
[[maybe_unused]] constexpr const char *ParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'.")};

} // namespace

// The program.

QString Program::Title()
{
    return u"ヴォルネル/Vornel"_s;
}

QString Program::Disclaimer()
{
    // The adjacent pieces are joined by the compiler into one literal before _s applies, and the
    // unprefixed ones take the u of the first. The text therefore has no line breaks of its own,
    // and wrapping is left to whatever shows it.
    return u"警告:.... このソフト使用したことによって生じたいかなる損害、事故等について作者は、"
           "一切の責任を負いません。悪しからず。尚、このソフトに関するご意見、ご要望などございまし"
           "たら"
           "、"
           "上記までメールをお願いします。......フリーソフトウェアです。"_s;
}

QString Program::VersionLine(int major, int minor)
{
    // The space after the point belongs to the text: 1 and 2 give "for Windows95/98 Version 1. 2".
    // VersionTip and Usage::Version write the same pair without it.
    return u"for Windows95/98 Version %1. %2"_s.arg(major).arg(minor);
}

QString Program::ContactLine(const QString &address)
{
    // Joined with + rather than arg, so a percent sign in the address stays as typed. The result
    // ends in a space, which a comparison or a measurement of the line has to count.
    return u"E-mail : "_s + address + u' ';
}

QString Program::MailSubject()
{
    return u"「ヴォルネル」バグ報告.意見等"_s;
}

QString Program::ApplicationError()
{
    return u"ｱﾌﾟﾘｹｰｼｮﾝ ｴﾗｰです。"_s;
}

// The main window.

QString MainWindow::WindowTitle()
{
    return u"ImageViewer Vornel"_s;
}

QString MainWindow::DriveListName()
{
    return u"ドライブ"_s;
}

QString MainWindow::FolderListName()
{
    return u"フォルダー"_s;
}

QString MainWindow::FileListName()
{
    return u"ファイル"_s;
}

QString MainWindow::PreviewName()
{
    return u"プレビュー"_s;
}

QString MainWindow::AlbumCaption()
{
    return u"Album"_s;
}

QString MainWindow::AlbumTip()
{
    return u"JPG画像を編集してサムネイル形式のＨＴＭＬファイルを作成します。"_s;
}

QString MainWindow::DeleteCaption()
{
    return u"JpgDel"_s;
}

QString MainWindow::DeleteTip()
{
    return u"選択されたJPG形式のファイルを削除します。"_s;
}

QString MainWindow::OptionsCaption()
{
    return u"Options"_s;
}

QString MainWindow::OptionsTip()
{
    return u"オマケのボタンです。指定フォルダ内のファイルサイズを集計する画面に飛びます。"_s;
}

QString MainWindow::ExitCaption()
{
    return u"Exit"_s;
}

QString MainWindow::ExitTip()
{
    return u"プログラムを閉じます。"_s;
}

QString MainWindow::PagesCaption()
{
    return u"HTML"_s;
}

QString MainWindow::PagesTip()
{
    return u"ＨＴＭＬ形式のファイルをリストに追加します。"_s;
}

QString MainWindow::RightsNotice(const QString &holder)
{
    return u"(C) "_s + holder;
}

QString MainWindow::VersionTip(const QString &title, int major, int minor,
                               const QString &rightsLine)
{
    // Each chained arg fills the lowest marker still present, looking through text already
    // inserted as well. So title must hold no marker such as "%2", or the version number would
    // land in it. The rights line goes in last and may hold anything. Title "T", 1, 2 and "(C) H"
    // give "T Version 1.2", a line break, then "(C) H".
    return u"%1 Version %2.%3\n%4"_s.arg(title).arg(major).arg(minor).arg(rightsLine);
}

QString MainWindow::FileNotFoundNotice()
{
    return u"File Not Find"_s;
}

QString MainWindow::NotAPicture()
{
    return u"画像ファイルでは、ありません。"_s;
}

// Names no drive, so it suits a box raised where the user has just picked one;
// Storage::DriveNotReady is the form that says which root is meant.
QString MainWindow::DriveNotReady()
{
    return u"ﾄﾞﾗｲﾌﾞの準備ができていません。ﾄﾞﾗｲﾌﾞにﾃﾞｨｽｸを挿入してください。"_s;
}

QString MainWindow::ShowingInstead(const QString &reason, const QString &folder)
{
    // The reason is usually a finished message with a path in it, so both values go through one
    // arg call, which doesn't search inserted text for markers. A reason quoting a folder called
    // "a%2" keeps those characters instead of receiving the second folder there.
    return u"%1\n「%2」を表示します。"_s.arg(reason, Native(folder));
}

QString MainWindow::AlbumFailed(const QString &folder, const QString &reason)
{
    return u"フォルダー「%1」にアルバムを作成できませんでした。\n%2"_s.arg(Native(folder), reason);
}

QString MainWindow::UnreadableFileName(const QString &path)
{
    return u"「%1」は名前に読み取れない文字を含むため、開くことも削除することもできません。"_s.arg(
        Native(path));
}

// The Options window.

QString OptionsWindow::WindowTitle()
{
    return u"Options"_s;
}

QString OptionsWindow::IconName()
{
    return u"アイコン"_s;
}

QString OptionsWindow::CheckHeading()
{
    return u"Web Capacity Size Check"_s;
}

QString OptionsWindow::CheckHeadingTip()
{
    return u"ファイルの容量を集計するオプションです。"_s;
}

QString OptionsWindow::TextSumCaption()
{
    return u"TXT data file size"_s;
}

QString OptionsWindow::JpegSumCaption()
{
    return u"JPG data file size"_s;
}

QString OptionsWindow::GifSumCaption()
{
    return u"GIF data file size"_s;
}

QString OptionsWindow::OtherSumCaption()
{
    return u"ETC data file size"_s;
}

// This and the other units start with a space, so a figure can be put directly before them: "120"
// and this unit make "120 bite TXT". Dropping the space would run the two together.
QString OptionsWindow::TextSumUnit()
{
    return u" bite TXT"_s;
}

QString OptionsWindow::JpegSumUnit()
{
    return u" bite JPG"_s;
}

QString OptionsWindow::GifSumUnit()
{
    return u" bite GIF"_s;
}

QString OptionsWindow::OtherSumUnit()
{
    return u" bite etc"_s;
}

QString OptionsWindow::BytesUnit()
{
    return u" bite"_s;
}

QString OptionsWindow::QuotaTip()
{
    return u"お使いのホームページの容量を入れると残り容量の計算できます。"_s;
}

QString OptionsWindow::QuotaName()
{
    return u"ホームページの容量"_s;
}

QString OptionsWindow::CheckCaption()
{
    return u"Check"_s;
}

QString OptionsWindow::CheckTip()
{
    return u"指定フォルダー内のファイルサイズを集計します。"_s;
}

QString OptionsWindow::OkCaption()
{
    return u"OK"_s;
}

QString OptionsWindow::MinusSign()
{
    return u"－)"_s;
}

QString OptionsWindow::TotalCaption()
{
    return u"Total data file size"_s;
}

QString OptionsWindow::TotalTip()
{
    return u"ファイルサイズの集計結果です。子フォルダにあるファイルは、含んでいません。"_s;
}

QString OptionsWindow::RemainderTip()
{
    return u"残りのファイルサイズです。"_s;
}

QString OptionsWindow::RemainderName()
{
    return u"残り容量"_s;
}

QString OptionsWindow::TallyFailed(const QString &reason)
{
    // Plain joining keeps a percent sign in the reason as it is; the reason starts on its own line
    // below the sentence.
    return u"ファイルサイズを集計できませんでした。\n"_s + reason;
}

QString OptionsWindow::QuotaNotNumber()
{
    return u"ホームページの容量は数値で入力してください。"_s;
}

// Folders, drives and start paths.

QString Storage::FolderUnreadable(const QString &folder, const QString &system)
{
    // Folder and system message are filled by a single arg call because a folder name may itself
    // look like a marker. For "/50%2" and "Permission denied" the text keeps "/50%2" between the
    // brackets 「」 and puts the message in the parentheses. With two chained calls, the second
    // would also replace the "%2" inside the name. The other two-value messages below follow the
    // same rule.
    return u"フォルダー「%1」を読めません。(%2)"_s.arg(Native(folder), system);
}

QString Storage::EntryUnreadable(const QString &path, const QString &system)
{
    return u"ファイル「%1」の情報を読めません。(%2)"_s.arg(Native(path), system);
}

QString Storage::DriveNotReady(const QString &root)
{
    return u"ドライブ「%1」の準備ができていません。"_s.arg(Native(root));
}

QString Storage::PathNotFound(const QString &path, const QString &system)
{
    return u"「%1」が見つかりません。(%2)"_s.arg(Native(path), system);
}

QString Storage::PathUnreadable(const QString &path, const QString &system)
{
    return u"「%1」を読めません。(%2)"_s.arg(Native(path), system);
}

QString Storage::UnreadableName(const QString &path, NameOf kind)
{
    // Kept as an unfilled template until the end, so that the noun is added in front of the fixed
    // words and the path is inserted only once.
    QString text = u"「%1」は名前に読み取れない文字を含むため、開けません。"_s;
    // NameOf::Entry matches neither test and leaves the sentence without a noun, for a name that
    // may be a folder or a file. NameOf::File with "/a/b" begins "ファイル「/a/b」". A value added to
    // NameOf would also come out without a noun until it gets a branch here.
    if (kind == NameOf::Folder)
        text.prepend(u"フォルダー"_s);
    else if (kind == NameOf::File)
        text.prepend(u"ファイル"_s);
    return text.arg(Native(path));
}

QString Storage::TooManyNames()
{
    return u"名前が多すぎるため、一覧に入れられません。"_s;
}

QString Storage::NameTooLong(const QString &name)
{
    // Such a name is tens of thousands of characters; its start says which it is.
    constexpr qsizetype Shown = 64;
    // The limit counts UTF-16 units, not visible characters. A name of exactly 64 is shown whole;
    // from 65 on it is cut and marked with "…". Returning here also guarantees that the index used
    // below lies inside the name.
    if (name.size() <= Shown)
        return u"「%1」は名前が長すぎるため、一覧に入れられません。"_s.arg(name);
    qsizetype cut = Shown;
    // A character outside the basic plane takes two units, a high surrogate and then a low one. If
    // the unit at index 63 is a high one, cutting at 64 would leave half a character, so the cut
    // moves to 63 and the whole character is dropped.
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return u"「%1…」は名前が長すぎるため、一覧に入れられません。"_s.arg(name.left(cut));
}

QString Storage::CannotDelete(const QString &path, const QString &system)
{
    return u"「%1」を削除できません。(%2)"_s.arg(Native(path), system);
}

// The album page.

QString Album::CannotWrite(const QString &page, const QString &reason)
{
    // The page is inserted exactly as given, without Native, so the caller decides its form, and
    // the same holds for CannotCreate and CannotSave.
    return u"「%1」を書き込めません。(%2)"_s.arg(page, reason);
}

QString Album::CannotCreate(const QString &page, const QString &system)
{
    return u"「%1」を作成できません。(%2)"_s.arg(page, system);
}

QString Album::CannotSave(const QString &page, const QString &system)
{
    return u"「%1」を保存できません。(%2)"_s.arg(page, system);
}

// The preview.

QString Preview::NotAPictureFile(const QString &path)
{
    return u"「%1」は画像ファイルではありません。"_s.arg(Native(path));
}

// Chosen by the second argument: the same sentence as the overload above, with the decoder's or
// reader's explanation added in parentheses. An empty explanation would leave an empty pair.
QString Preview::NotAPictureFile(const QString &path, const QString &why)
{
    return u"「%1」は画像ファイルではありません。(%2)"_s.arg(Native(path), why);
}

QString Preview::CannotOpen(const QString &path, const QString &system)
{
    return u"ファイル「%1」を開けません。(%2)"_s.arg(Native(path), system);
}

QString Preview::TooLarge(const QString &path)
{
    return u"「%1」は大きすぎて表示できません。"_s.arg(Native(path));
}

QString Preview::TooManyScans(const QString &path)
{
    return u"「%1」はスキャンが多すぎて表示できません。"_s.arg(Native(path));
}

QString Preview::NoPictureAtStart(const QString &path)
{
    return u"「%1」の先頭に画像がありません。"_s.arg(Native(path));
}

QString Preview::ReadingCancelled(const QString &path)
{
    return u"「%1」の読み取りを取りやめました。"_s.arg(Native(path));
}

QString Preview::NotAnswering(const QString &path)
{
    // Worded like Storage::PathUnreadable, but with fixed words in the parentheses, since a read
    // that never returns has no system message to quote.
    return u"「%1」を読めません。(応答がありません)"_s.arg(Native(path));
}

// The count is 64 bits wide because a product of two sides can pass the int range: 65535 by 65535
// is 4294836225 pixels. It is printed as plain digits, without group separators.
QString Preview::PixelsTooMany(qint64 pixels)
{
    return u"画像が大きすぎます。(%1 ピクセル)"_s.arg(pixels);
}

// The command line.

QString Usage::Description()
{
    // The lookup happens at each call, so a translator must be installed before the text is asked
    // for; without a match the English comes back. Context and English text together are the key,
    // so rewording the English here orphans its entry in the .ts files until they are updated.
    return QCoreApplication::translate(
        "CommandLine",
        "Previews JPEG photos and writes an HTML photo album page (Album.html) for a folder.");
}

QString Usage::UsageLines()
{
    // The three lines are separate translation entries, and the line breaks between them stay
    // outside. The seven leading spaces of the second and third match the width of "Usage: ", so
    // the program names line up; a translation with a longer word has to widen them itself. No
    // line break follows the last line.
    return QCoreApplication::translate("CommandLine", "Usage: vornel [options] [path]") + u'\n' +
           QCoreApplication::translate("CommandLine",
                                       "       vornel --album [--verbose] [folder...]") +
           u'\n' +
           QCoreApplication::translate(
               "CommandLine", "       vornel --check [--quota BYTES] [--format=tsv] [folder]");
}

QString Usage::OptionsHeading()
{
    // Looked up in the parser's context, so the string must equal its entry in ParserTexts
    // character for character, as must the other texts here that use that context.
    return QCoreApplication::translate("QCommandLineParser", "Options:");
}

QString Usage::ArgumentsHeading()
{
    return QCoreApplication::translate("QCommandLineParser", "Arguments:");
}

QString Usage::HelpOption()
{
    return QCoreApplication::translate("CommandLine", "Print this help and exit.");
}

QString Usage::VersionOption()
{
    return QCoreApplication::translate("CommandLine", "Print the version and exit.");
}

QString Usage::AlbumOption()
{
    return QCoreApplication::translate("CommandLine",
                                       "Write Album.html into each folder given, as the "
                                       "Album button does, and exit. No display is needed.");
}

QString Usage::CheckOption()
{
    return QCoreApplication::translate("CommandLine",
                                       "Print the folder's capacity check, as the "
                                       "Options window's Check shows it, and exit. No "
                                       "display is needed.");
}

QString Usage::QuotaOption(const QString &defaultQuota)
{
    // The default is filled in after the lookup, so the key stays the same whatever the quota is,
    // and a translation may place %1 where its grammar needs it. It must keep the marker, or the
    // default isn't shown.
    return QCoreApplication::translate("CommandLine",
                                       "With --check: the web space quota, read as the "
                                       "Options window reads it (%1 when not given).")
        .arg(defaultQuota);
}

QString Usage::QuotaValue()
{
    // UsageLines writes the same word after --quota inside its own entry, so a change or
    // translation here has to be matched there.
    return QCoreApplication::translate("CommandLine", "BYTES");
}

QString Usage::FormatOption()
{
    return QCoreApplication::translate("CommandLine",
                                       "With --check: text prints the window's six texts a "
                                       "line each, tsv each kind and its bytes with a tab "
                                       "between.");
}

QString Usage::FormatValue()
{
    return QCoreApplication::translate("CommandLine", "FORMAT");
}

QString Usage::VerboseOption()
{
    return QCoreApplication::translate("CommandLine",
                                       "With --album: print a line for each folder "
                                       "with the entries written and the time taken.");
}

QString Usage::PathArgument()
{
    return QCoreApplication::translate("CommandLine", "path");
}

QString Usage::PathArgumentSyntax()
{
    // An entry apart from PathArgument: the square brackets mark the argument as optional.
    return QCoreApplication::translate("CommandLine", "[path]");
}

QString Usage::PathDescription()
{
    return QCoreApplication::translate("CommandLine",
                                       "A folder to start in, or a file: its folder is shown with "
                                       "the file selected and, for a photo, previewed. Without it "
                                       "the current folder.");
}

QString Usage::FolderArgument()
{
    return QCoreApplication::translate("CommandLine", "folder");
}

QString Usage::FolderDescription()
{
    return QCoreApplication::translate("CommandLine",
                                       "With --album, the folders to write the album into; with "
                                       "--check, the folder to total. Without it the current "
                                       "folder.");
}

QString Usage::Version(int major, int minor)
{
    return QCoreApplication::translate("CommandLine", "vornel %1.%2").arg(major).arg(minor);
}

QString Usage::UnknownOptions(const QStringList &names)
{
    // The singular form needs exactly one name, which is also what makes front() valid. Two names
    // "x" and "y" give "Unknown options: x, y.". An empty list would take the plural form with
    // nothing after the colon, so call this only when there is something to refuse.
    return names.size() == 1
               ? QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.")
                     .arg(names.front())
               : QCoreApplication::translate("QCommandLineParser", "Unknown options: %1.")
                     .arg(names.join(u", "_s));
}

QString Usage::AlbumWithCheck()
{
    return QCoreApplication::translate("CommandLine",
                                       "--album and --check cannot be given together.");
}

QString Usage::OnlyWith(const QString &option, const QString &command)
{
    // The dashes are part of the text, so both names come without them: "quota" and "check" give
    // "--quota can be given only with --check.".
    return QCoreApplication::translate("CommandLine", "--%1 can be given only with --%2.")
        .arg(option, command);
}

QString Usage::UnknownFormat(const QString &format)
{
    // The accepted formats are spelled out here and in FormatOption; a new format has to be added
    // to both texts.
    return QCoreApplication::translate("CommandLine", "Unknown format '%1': give text or tsv.")
        .arg(format);
}

QString Usage::EmptyPath()
{
    return QCoreApplication::translate("CommandLine", "The path is empty.");
}

QString Usage::SecondPath()
{
    return QCoreApplication::translate("CommandLine", "Only one path can be given.");
}

// The commands without a window.

QString Batch::ProgressLine(const QString &folder, const QString &count, const QString &seconds)
{
    // Count and seconds arrive as finished strings, so digits, separators and decimals are the
    // caller's choice: "Photos", "120" and "3.5" give "Photos: 120 entries, 3.5 s". The folder
    // skips Native because it may already be shortened, and no line break is added.
    return QCoreApplication::translate("BatchCommands", "%1: %2 entries, %3 s")
        .arg(folder, count, seconds);
}

QString Batch::AlbumWritten(const QString &folder, const QString &count, const QString &seconds)
{
    return QCoreApplication::translate("BatchCommands", "%1: %2 entries written, %3 s")
        .arg(Native(folder), count, seconds);
}

QString Batch::NothingWritten(const QString &folder, const QString &seconds)
{
    // With no count to show, the time is %2 here and not %3 as in AlbumWritten.
    return QCoreApplication::translate("BatchCommands", "%1: no JPEG file, nothing written, %2 s")
        .arg(Native(folder), seconds);
}

QString Batch::AlbumFailed(const QString &folder)
{
    // Gives the folder but no cause, unlike MainWindow::AlbumFailed, so a caller that wants the
    // reason seen has to print it as well.
    return QCoreApplication::translate("BatchCommands",
                                       "Could not make the album in the folder \"%1\".")
        .arg(Native(folder));
}

QString Batch::QuotaNotNumber()
{
    // The translated counterpart of OptionsWindow::QuotaNotNumber, whose text is the same in every
    // locale.
    return QCoreApplication::translate("BatchCommands", "Give the web space quota as a number.");
}

QString Batch::TallyFailed()
{
    return QCoreApplication::translate("BatchCommands", "Could not total the file sizes.");
}

} // namespace vornel::Messages
