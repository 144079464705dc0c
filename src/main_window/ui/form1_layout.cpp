// The main window's controls as the design places them: positions in twips, fonts, colours,
// captions, tooltips and the names tests find them by.
#include "main_window/ui/form1.h"

#include "main_window/ui/drive_list.h"
#include "main_window/ui/file_list.h"
#include "main_window/ui/folder_list.h"
#include "shared/app_info.h"
#include "shared/messages.h"
#include "shared/ui/accessibility.h"
#include "shared/ui/clickable_label.h"
#include "shared/ui/colors.h"
#include "shared/ui/command_button.h"
#include "shared/ui/fonts.h"
#include "shared/ui/image_box.h"
#include "shared/ui/placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// The notice under the buttons: "(C) " and the rights holder, short enough for its label.
QString RightsNotice()
{
    QString holder = AppInfo::RightsLine();
    for (const QString &lead : {u"Copyright "_s, u"(C) "_s, u"©"_s}) {
        if (holder.startsWith(lead, Qt::CaseInsensitive))
            holder = holder.mid(lead.size()).trimmed();
    }
    return Messages::MainWindow::RightsNotice(holder);
}

QRect FolderListPlace()
{
    return TwipsRect(0, 840, 1812, 1272);
}

QRect FileListPlace()
{
    return TwipsRect(0, 2160, 1812, 1770);
}

// What an empty list draws, without a list's models, views and connections: a frame of the
// lists' kind around an inside of the base colour, as a scroll area holds its viewport.
QWidget *MakeEmptyListLook(QWidget *parent, const QRect &geometry)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setGeometry(geometry);
    auto *inside = new QWidget(frame);
    inside->setBackgroundRole(QPalette::Base);
    inside->setAutoFillBackground(true);
    inside->setGeometry(frame->contentsRect());
    return frame;
}

QLineEdit *MakeHiddenText(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 9));
    edit->hide();
    return edit;
}

} // namespace

void Form1::createControls()
{
    lbl_タイトル = new ClickableLabel(Messages::Program::Title(), this);
    lbl_タイトル->setGeometry(TwipsRect(0, 120, 2652, 372));
    lbl_タイトル->setAlignment(Qt::AlignCenter);
    lbl_タイトル->setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 15.75, true));
    SetForeground(lbl_タイトル, u"&H00FF0000&");
    // Takes the focus from right after the first frame on (see finishAfterFirstFrame).
    lbl_タイトル->setFocusPolicy(Qt::NoFocus);

    Drive1 = new DriveList(m_open, this);
    Drive1->setGeometry(TwipsRect(0, 480, 1812, 312));
    SetComboBoxName(Drive1, Messages::MainWindow::DriveListName());

    Image1 = new ImageBox(this);
    Image1->setGeometry(TwipsRect(1920, 480, 1812, 1572));
    Image1->setAccessibleName(Messages::MainWindow::PreviewName());

    Command1 =
        MakeCommandButton(this, Messages::MainWindow::AlbumCaption(),
                          TwipsRect(1920, 2208, 1812, 372), Messages::MainWindow::AlbumTip());

    Image2 = new ImageBox(this);
    Image2->setGeometry(TwipsRect(1920, 2280, 252, 252));
    Image2->hide();

    Command7 =
        MakeCommandButton(this, Messages::MainWindow::DeleteCaption(),
                          TwipsRect(1920, 2640, 852, 372), Messages::MainWindow::DeleteTip());
    Command2 =
        MakeCommandButton(this, Messages::MainWindow::OptionsCaption(),
                          TwipsRect(2880, 2640, 852, 372), Messages::MainWindow::OptionsTip());
    Command2->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));
    cmd_quit = MakeCommandButton(this, Messages::MainWindow::ExitCaption(),
                                 TwipsRect(1920, 3120, 1812, 372), Messages::MainWindow::ExitTip());

    Check3 = new QCheckBox(Messages::MainWindow::PagesCaption(), this);
    Check3->setGeometry(TwipsRect(1920, 3600, 852, 180));
    Check3->setFont(ToolkitFont(u"Small Fonts"_s, 7.5));
    Check3->setToolTip(Messages::MainWindow::PagesTip());

    Label2 = new QLabel(RightsNotice(), this);
    Label2->setGeometry(TwipsRect(1920, 3840, 1932, 252));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(ToolkitFont(u"Comic Sans MS"_s, 6));
    SetForeground(Label2, u"&H00C00000&");
    Label2->setToolTip(Messages::MainWindow::VersionTip(
        Messages::Program::Title(), AppInfo::Major(), AppInfo::Minor(), AppInfo::RightsLine()));

    // Each control is known by its handlers' name, which is how tests find it.
    const std::pair<QWidget *, QString> names[] = {
        {lbl_タイトル, u"lbl_タイトル"_s},
        {Drive1, u"Drive1"_s},
        {Image1, u"Image1"_s},
        {Command1, u"Command1"_s},
        {Image2, u"Image2"_s},
        {Command7, u"Command7"_s},
        {Command2, u"Command2"_s},
        {cmd_quit, u"cmd_quit"_s},
        {Check3, u"Check3"_s},
        {Label2, u"Label2"_s},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(name);
}

void Form1::createLists()
{
    Dir1 = new FolderList(m_open, this);
    Dir1->setObjectName(u"Dir1"_s);
    Dir1->setGeometry(FolderListPlace());
    Dir1->setAccessibleName(Messages::MainWindow::FolderListName());

    File1 = new FileList(m_open, this);
    File1->setObjectName(u"File1"_s);
    File1->setGeometry(FileListPlace());
    File1->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));
    File1->setAccessibleName(Messages::MainWindow::FileListName());
    File1->view()->setAccessibleName(File1->accessibleName());
    // Made after the window is shown, they are shown with it.
    if (isVisible()) {
        Dir1->show();
        File1->show();
    }
}

void Form1::createListStandIns()
{
    for (const QRect &place : {FolderListPlace(), FileListPlace()})
        m_listStandIns.append(MakeEmptyListLook(this, place));
}

void Form1::makeHiddenTexts()
{
    Text4 = MakeHiddenText(this, u"Text4"_s, u"*.jpg;"_s, TwipsRect(2160, 2280, 372, 264));
    Text3 = MakeHiddenText(this, u"Text3"_s, QString(), TwipsRect(2520, 2280, 372, 264));
}

} // namespace vornel
