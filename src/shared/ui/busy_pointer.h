// The screen pointer, shown busy while a long operation runs.
#pragma once

namespace vornel {

// The screen pointer: 13 (arrow with hourglass) while a BusyPointer lives, 0 otherwise.
inline constexpr int PointerDefault = 0;
inline constexpr int PointerBusy = 13;
int ScreenPointer();

class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace vornel
