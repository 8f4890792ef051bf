#include "providers/desktop_update.h"

QCoro::Task<> DesktopUpdateNotifier::triggerStartupCheck(bool force) {
    Q_UNUSED(force);
    ++checkRequests_;
    co_return;
}

const state::NotifierProvider<DesktopUpdateNotifier>
    desktopUpdateProvider(QStringLiteral("desktopUpdateProvider"));

const state::Provider<bool>
    desktopHasUpdateProvider(QStringLiteral("desktopHasUpdateProvider"), [](state::Ref& ref) {
        return ref.watch(desktopUpdateProvider).hasUpdate;
    });
