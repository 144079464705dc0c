// The reference for start-up: the least a Qt Widgets program does to show one window.
//
//   vornel_bench_minimal_window         an empty window
//   vornel_bench_minimal_window label   a window holding one line of Japanese text, which
//                                       adds the font set-up that any text needs

#include "shown_then_quit.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc > 1 && std::strcmp(argv[1], "label") == 0)
        window = std::make_unique<QLabel>(QStringLiteral("画像ファイル"));
    else
        window = std::make_unique<QWidget>();
    window->resize(640, 480);
    QuitWhenPainted quit;
    window->installEventFilter(&quit);
    window->show();
    return app.exec();
}
