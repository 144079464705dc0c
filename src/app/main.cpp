#include "main_window/form1.h"
#include "shared/program_icon.h"
#include "shared/toolkit.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"vornel"_qs);
    QApplication::setWindowIcon(vornel::ProgramIcon());
    vornel::InstallFontSubstitutions();

    vornel::Form1 window(QDir::currentPath());
    window.show();
    return app.exec();
}
