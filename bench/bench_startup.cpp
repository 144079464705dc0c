// The program's start-up up to its shown main window, then an immediate end, so the wall time
// of the whole process is what the user waits before the window appears.
//
//   vornel_bench_startup            starts in the current folder, ends at the first frame
//   vornel_bench_startup DIR        starts in DIR: ends once both lists show it (they are read
//                                   on a storage worker), painted
//   vornel_bench_startup DIR album  then presses "Album" and ends once the window has
//                                   handled everything the press led to and painted again
//   vornel_bench_startup DIR idle   the same without the press: ends once the window has
//                                   handled what waited after its first frame and painted again
//
// The process ends there, without its teardown, in every form, so that a difference of two
// runs is the step alone.

#include "app/program_setup.h"
#include "folder/open_folder.h"
#include "folder/testing_hooks.h"
#include "main_window/ui/form1.h"
#include "shared/ui/program_icon.h"
#include "shared/volumes.h"
#include "shown_then_quit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `then` once the window's open folder waits for nothing.
void WhenOpenFolderIdle(QWidget &window, std::function<void()> then)
{
    auto *folder = window.findChild<vornel::OpenFolder *>();
    if (!folder || vornel::OpenFolderTesting::isIdle(*folder)) {
        then();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(folder, &vornel::OpenFolder::idle, folder, [connection, then] {
        QObject::disconnect(*connection);
        then();
    });
}

// Runs `then` once the window's open folder has shown all it was asked for. Called at the
// first frame, it looks one turn later, once the window's own work after that frame has begun
// its start.
void WhenFolderShown(QWidget &window, std::function<void()> then)
{
    QTimer::singleShot(0, &window, [&window, then] { WhenOpenFolderIdle(window, then); });
}

// Paints the window with what it shows now and ends the process.
void PaintAndEnd(QWidget &window, QuitWhenPainted &quit)
{
    QCoreApplication::processEvents();
    window.repaint();
    quit.setAction({});
    QTimer::singleShot(0, QCoreApplication::instance(), &QuitWhenPainted::EndProcess);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program does: the font configuration is read while the application object is made.
    vornel::BeginReadingFontConfiguration();
    QApplication app(argc, argv);
    vornel::SetUpProgram();
    // As the program does: the volumes are read on storage workers.
    const std::shared_ptr<vornel::VolumeSource> volumes =
        vornel::SystemVolumes(vornel::FirstReading::WhenAskedFor);

    const QString start = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const bool album = argc > 2 && std::strcmp(argv[2], "album") == 0;
    const bool idle = argc > 2 && std::strcmp(argv[2], "idle") == 0;
    vornel::Form1 window(start, volumes, vornel::WindowStart::AfterFirstFrame);
    QuitWhenPainted quit;
    if (album) {
        quit.setAction([&window, &quit] {
            WhenFolderShown(window, [&window, &quit] {
                window.findChild<QPushButton *>(u"Command1"_s)->click();
                // Whatever the press led to (the page, then the pages listed) is shown before
                // the window counts as usable again.
                WhenFolderShown(window, [&window, &quit] { PaintAndEnd(window, quit); });
            });
        });
    } else if (argc > 1) {
        // The same as the press above, without the press: what the window does after its
        // first frame runs in both; without "idle" the end comes as soon as the lists show the
        // folder.
        quit.setAction([&window, &quit, idle] {
            WhenFolderShown(window, [&window, &quit, idle] {
                if (idle) {
                    PaintAndEnd(window, quit);
                    return;
                }
                window.repaint();
                QuitWhenPainted::EndProcess();
            });
        });
    }
    vornel::ShowWithIconAfterFirstFrame(window);
    // Watched from here, before any frame: the end comes ahead of the work the window leaves
    // for after its first frame, which the user does not wait for.
    window.installEventFilter(&quit);
    return app.exec();
}
