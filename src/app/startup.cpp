/*
 * Prepares stored state and the window before any view is built. The steps run as one coroutine,
 * which can suspend at each co_await while the event loop goes on. A failure is logged or
 * swallowed, and the view tree is started all the same.
 */
#include "app/startup.h"

#include "platform/preferences.h"
#include "platform/window_service.h"
#include "providers/selected_account.h"
#include "services/push_service.h"
#include "services/token_store.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace app {

QCoro::Task<> applyRememberSession() {
    try {
        const auto remember =
            platform::Preferences::instance().getBool(QStringLiteral("desktop_remember_session"));
        // Only a stored false clears the session; an absent value is an empty optional and keeps
        // it.
        if (remember && !*remember)
            co_await TokenStore::instance().clear();
    } catch (...) {
        // The session then stays as stored.
    }
}

void seedSelectedAccount() {
    try {
        initialSelectedAccountId = platform::Preferences::instance()
                                       .getInt(QStringLiteral("selected_account_id"))
                                       .value_or(0);
    } catch (...) {
        initialSelectedAccountId = 0;
    }
}

QCoro::Task<> startUp(QWidget& window, const platform::DisplaySource& displays,
                      std::function<void()> startViewTree) {
    // The window may be destroyed while the coroutine is suspended; the guard then turns null and
    // the view tree is not started.
    QPointer<QWidget> guard(&window);
    try {
        if (isDesktop) {
            platform::applyWindowOptions(window, displays);
            // The ready step runs on its own, interleaved with the steps below.
            QTimer::singleShot(0, &window, [&window, &displays] {
                // The timer dies with the window, its context object; displays is held by
                // reference and must outlive this call.
                platform::showWindowWhenReady(window, displays);
            });
            co_await applyRememberSession();
        } else {
            window.show();
        }
        co_await PushService::instance().initFirebase();
        seedSelectedAccount();
    } catch (const std::exception& e) {
        qWarning().noquote() << "[main] start-up step failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[main] start-up step failed";
    }
    if (guard && startViewTree)
        startViewTree();
}

} // namespace app
