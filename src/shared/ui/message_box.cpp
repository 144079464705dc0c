// Showing the program's message boxes, or handing them to the recorder tests put in their place.
#include "shared/ui/message_box.h"

#include "shared/messages.h"
#include "shared/ui/testing_hooks.h"

#include <QMessageBox>

namespace vornel {

namespace {

MessageHook &Hook()
{
    static MessageHook hook;
    return hook;
}

} // namespace

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowMessage(QWidget *owner, const QString &text, MessageStyle style)
{
    if (Hook()) {
        Hook()(owner, text, style);
        return;
    }
    QMessageBox box(style == MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    Messages::Program::Title(), text, QMessageBox::Ok, owner);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

} // namespace vornel
