#include "providers/desktop_selected_account.h"

#include "providers/auth_provider.h"

const state::NotifierProvider<DesktopSelectedAccountNotifier>
    desktopSelectedAccountProvider(QStringLiteral("desktopSelectedAccountProvider"));

qint64 DesktopSelectedAccountNotifier::build() {
    // Listened to, not watched: a change of the session state that keeps the session (loading,
    // a refreshed user record) must not rebuild this provider and lose the choice.
    sessionToken_ = ref().read(authProvider).token;
    ref().listen(authProvider, [this](const AuthState& auth) {
        if (auth.token == sessionToken_)
            return;
        sessionToken_ = auth.token;
        setState(0);
    });
    return 0;
}
