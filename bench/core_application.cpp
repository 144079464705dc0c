// A bare Qt program without a window: made, then ended. The floor of the start-up of a program
// that needs no display, which the window-less commands are measured against.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
