// Telling the presses that the window system repeats while a key is held down from new presses.
#include "shared/ui/held_keys.h"

#include <QKeyEvent>

namespace vornel {

void HeldKeys::released(const QKeyEvent &release)
{
    m_key = release.key();
    m_time = release.timestamp();
}

bool HeldKeys::isRepeat(const QKeyEvent &press) const
{
    // Events made without a time (0) say nothing about one another.
    return press.isAutoRepeat() ||
           (press.key() == m_key && press.timestamp() == m_time && m_time != 0);
}

} // namespace vornel
