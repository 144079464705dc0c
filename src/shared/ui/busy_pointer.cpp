// Setting the busy pointer for a long operation and putting the pointer back.
#include "shared/ui/busy_pointer.h"

#include <QApplication>

namespace vornel {

namespace {

int &BusyDepth()
{
    static int depth = 0;
    return depth;
}

} // namespace

int ScreenPointer()
{
    return BusyDepth() > 0 ? PointerBusy : PointerDefault;
}

BusyPointer::BusyPointer()
{
    ++BusyDepth();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyPointer::~BusyPointer()
{
    QApplication::restoreOverrideCursor();
    --BusyDepth();
}

} // namespace vornel
