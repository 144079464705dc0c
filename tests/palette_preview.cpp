// Runs the program's windows on a palette of the caller's choice, so that they can be looked at
// and photographed on a virtual display as a dark desktop shows them. Not a test of its own.
// Usage: palette_preview darker|light   (in the folder to show)
#include "app/program_setup.h"
#include "main_window/ui/form1.h"

#include <QApplication>
#include <QDir>
#include <QPalette>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vornel::SetUpProgram();
    if (argc > 1 && QByteArray(argv[1]) == "darker") {
        // The colours of qt6ct's "darker" scheme.
        QPalette palette(QColor(u"#424245"_s), QColor(u"#222020"_s));
        palette.setColor(QPalette::WindowText, QColor(u"#ffffff"_s));
        palette.setColor(QPalette::Base, QColor(u"#2d2d2d"_s));
        palette.setColor(QPalette::Text, QColor(u"#ffffff"_s));
        palette.setColor(QPalette::ButtonText, QColor(u"#ffffff"_s));
        palette.setColor(QPalette::Highlight, QColor(u"#12608a"_s));
        palette.setColor(QPalette::HighlightedText, QColor(u"#f9f9f9"_s));
        palette.setColor(QPalette::Link, QColor(u"#0986d3"_s));
        QApplication::setPalette(palette);
    }
    vornel::Form1 window(QDir::currentPath());
    window.show();
    return app.exec();
}
