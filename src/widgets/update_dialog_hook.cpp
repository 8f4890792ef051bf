#include "widgets/update_dialog_hook.h"

#include "services/mobile_update_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace {

// Set once a prompt has been shown in this process.
bool prompted = false;

// Nobody awaits this: it catches everything itself.
QCoro::Task<> checkAndPrompt(QPointer<QWidget> context) {
    try {
        const bool hasUpdate = co_await MobileUpdateService::instance().check();
        if (!hasUpdate || !context)
            co_return;
        // Only Android phones get here; this platform has no prompt to show.
        prompted = true;
    } catch (...) {
    }
}

} // namespace

void maybeShowAndroidUpdateDialog(QWidget* context) {
    if (prompted)
        return;
    checkAndPrompt(context);
}
