#include "main_window/form1.h"
#include "shared/ui/program_icon.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vornel::SetUpProgram();

    vornel::Form1 window(QDir::currentPath());
    window.show();
    return app.exec();
}
