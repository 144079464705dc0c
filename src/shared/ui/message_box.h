// The program's message boxes, and the hook through which tests record them instead.
#pragma once

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Message boxes: modal, one OK button, captioned with the application title.
enum class MessageStyle
{
    Plain = 0,
    Exclamation = 48
};
void ShowMessage(QWidget *owner, const QString &text, MessageStyle style = MessageStyle::Plain);

// Tests replace the box with a recorder; an empty function restores the real box.
using MessageHook = std::function<void(QWidget *owner, const QString &text, MessageStyle style)>;
void SetMessageHook(MessageHook hook);

} // namespace vornel
