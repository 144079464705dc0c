// The program's start-up up to its shown main window, then an immediate end, so the wall time
// of the whole process is what the user waits before the window appears.

#include "main_window/form1.h"
#include "shared/ui/program_icon.h"
#include "shown_then_quit.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vornel::SetUpProgram();

    vornel::Form1 window(QDir::currentPath());
    QuitWhenPainted quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
