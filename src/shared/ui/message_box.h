// The program's message boxes.
#pragma once

#include <QString>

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

} // namespace vornel
