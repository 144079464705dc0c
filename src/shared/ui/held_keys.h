// Telling the presses that the window system repeats while a key is held down from new presses.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QKeyEvent;
QT_END_NAMESPACE

namespace vornel {

// Qt marks a repeated press (isAutoRepeat), but under X a repeat comes as a release and a press
// of the same moment, which Qt can only see together while both wait in its queue: on a busy
// machine the release is read alone, and the press then passes for a new one. This remembers
// the last release it is shown, and takes a press of the same key at the same moment for a
// repeat too.
class HeldKeys
{
public:
    void released(const QKeyEvent &release);
    bool isRepeat(const QKeyEvent &press) const;

private:
    int m_key = 0;
    quint64 m_time = 0;
};

} // namespace vornel
