// The program's start-up up to its shown main window, then an immediate end, so the wall time
// of the whole process is what the user waits before the window appears.
//
//   vornel_bench_startup            starts in the current folder
//   vornel_bench_startup DIR        starts in DIR: both lists read it before the first paint
//   vornel_bench_startup DIR album  then presses "Album" and ends once the window has
//                                   handled everything the press led to and painted again
//   vornel_bench_startup DIR idle   the same without the press: ends once the window has
//                                   handled what waited after its first frame and painted again
//
// The process ends there, without its teardown, in every form, so that a difference of two
// runs is the step alone.

#include "app/program_setup.h"
#include "main_window/form1.h"
#include "shared/ui/program_icon.h"
#include "shared/volumes.h"
#include "shown_then_quit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <memory>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vornel::SetUpProgram();
    // As the program does: the volumes are read on storage workers.
    const std::shared_ptr<vornel::VolumeSource> volumes = vornel::SystemVolumes();

    const QString start = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const bool album = argc > 2 && std::strcmp(argv[2], "album") == 0;
    const bool idle = argc > 2 && std::strcmp(argv[2], "idle") == 0;
    vornel::Form1 window(start, volumes);
    QuitWhenPainted quit;
    if (album) {
        quit.setAction([&window, &quit] {
            window.findChild<QPushButton *>(u"Command1"_s)->click();
            // Whatever the press queued runs before the window counts as usable again.
            QCoreApplication::processEvents();
            window.repaint();
            quit.setAction({});
            QTimer::singleShot(0, QCoreApplication::instance(), &QuitWhenPainted::EndProcess);
        });
    } else if (idle) {
        // The same as the press above, without the press: what the window does after its
        // first frame runs in both.
        quit.setAction([&window, &quit] {
            QCoreApplication::processEvents();
            window.repaint();
            quit.setAction({});
            QTimer::singleShot(0, QCoreApplication::instance(), &QuitWhenPainted::EndProcess);
        });
    }
    vornel::ShowWithIconAfterFirstFrame(window);
    // Watched from here, before any frame: the end comes ahead of the work the window leaves
    // for after its first frame, which the user does not wait for.
    window.installEventFilter(&quit);
    return app.exec();
}
