// What the tests reach inside the shared window pieces and the program never calls; no header
// the program includes declares it.
#pragma once

#include "shared/ui/message_box.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Tests replace the message box with a recorder; an empty function restores the real box. The
// box is shown from deep inside the windows' handlers, so the hook is defined beside it.
using MessageHook = std::function<void(QWidget *owner, const QString &text, MessageStyle style)>;
void SetMessageHook(MessageHook hook);

} // namespace vornel
