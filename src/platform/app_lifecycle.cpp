/*
 * Turns Qt's application state changes into one resumed signal per return to the active state,
 * after at least one change to another state.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>

namespace platform {

AppLifecycle& AppLifecycle::instance() {
    static AppLifecycle* lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle() {
    // The application object must exist before the first instance() call, or nothing is connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive) {
                        wasInactive_ = true;
                        return;
                    }
                    if (wasInactive_) {
                        wasInactive_ = false;
                        emit resumed();
                    }
                });
    }
}

} // namespace platform
