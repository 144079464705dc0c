// A reference for start-up: the main window's first frame made of Qt's stock controls, with
// the same texts, fonts, colours and places, and nothing behind them (no open folder, no
// storage workers, no handlers). Against the window with one label it shows what the controls
// themselves cost; against it the program shows what its own work adds.
//
//   vornel_bench_stock_window   starts in the current folder, ends at the first frame

#include "main_window/ui/folder_icons.h"
#include "shared/app_info.h"
#include "shared/messages.h"
#include "shared/ui/colors.h"
#include "shared/ui/fonts.h"
#include "shared/ui/placement.h"
#include "shown_then_quit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace vornel;

namespace {

QPushButton *Button(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

// The folder list as the window first shows it: the current folder's path from the root,
// each part one level further in, the last one current.
QTreeWidget *PathList(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setIndentation(8);
    list->setUniformRowHeights(true);
    const QIcon open = FolderIcon(true);
    auto *item = new QTreeWidgetItem(list, {u"/"_s});
    item->setIcon(0, open);
    for (const QString &part : QDir::currentPath().split(u'/', Qt::SkipEmptyParts)) {
        item->setExpanded(true);
        item = new QTreeWidgetItem(item, {part});
        item->setIcon(0, open);
    }
    list->setCurrentItem(item);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();

    QWidget window;
    window.setWindowTitle(Messages::MainWindow::WindowTitle());
    window.setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 10.5));
    window.setFixedSize(TwipsRect(7560, 3315, 3750, 4020).size());

    auto *title = new QLabel(Messages::Program::Title(), &window);
    title->setGeometry(TwipsRect(0, 120, 2652, 372));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ToolkitFont(u"ＭＳ ゴシック"_s, 15.75, true));
    SetForeground(title, u"&H00FF0000&");

    auto *drives = new QComboBox(&window);
    drives->addItem(u"/"_s);
    drives->setGeometry(TwipsRect(0, 480, 1812, 312));
    PathList(&window)->setGeometry(TwipsRect(0, 840, 1812, 1272));

    auto *files = new QListView(&window);
    files->setModel(new QStringListModel(files));
    files->setGeometry(TwipsRect(0, 2160, 1812, 1770));
    files->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));

    auto *preview = new QLabel(&window);
    preview->setGeometry(TwipsRect(1920, 480, 1812, 1572));

    Button(&window, Messages::MainWindow::AlbumCaption(), TwipsRect(1920, 2208, 1812, 372));
    Button(&window, Messages::MainWindow::DeleteCaption(), TwipsRect(1920, 2640, 852, 372));
    Button(&window, Messages::MainWindow::OptionsCaption(), TwipsRect(2880, 2640, 852, 372))
        ->setFont(ToolkitFont(u"ＭＳ Ｐゴシック"_s, 10.5));
    Button(&window, Messages::MainWindow::ExitCaption(), TwipsRect(1920, 3120, 1812, 372));

    auto *pages = new QCheckBox(Messages::MainWindow::PagesCaption(), &window);
    pages->setGeometry(TwipsRect(1920, 3600, 852, 180));
    pages->setFont(ToolkitFont(u"Small Fonts"_s, 7.5));

    auto *notice = new QLabel(Messages::MainWindow::RightsNotice(AppInfo::RightsLine()), &window);
    notice->setGeometry(TwipsRect(1920, 3840, 1932, 252));
    notice->setAlignment(Qt::AlignCenter);
    notice->setFont(ToolkitFont(u"Comic Sans MS"_s, 6));
    SetForeground(notice, u"&H00C00000&");

    QuitWhenPainted quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
