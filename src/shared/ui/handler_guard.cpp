// Running a window's handler so that no exception reaches the event loop.
#include "shared/ui/handler_guard.h"

#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/ui/message_box.h"

namespace vornel {

void Run(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const PlatformError &error) {
        ShowMessage(owner, error.reason(), MessageStyle::Exclamation);
    } catch (...) {
        ShowMessage(owner, Messages::Program::ApplicationError(), MessageStyle::Exclamation);
    }
}

} // namespace vornel
