#include "providers/auth_provider.h"

#include <QTimer>

AuthState AuthState::copyWith(std::optional<QString> newToken, std::optional<QJsonObject> newDbUser,
                              std::optional<bool> newIsLoading,
                              std::optional<bool> newIsInitializing, QString newError) const {
    AuthState copy = *this;
    if (newToken)
        copy.token = *newToken;
    if (newDbUser)
        copy.dbUser = *newDbUser;
    if (newIsLoading)
        copy.isLoading = *newIsLoading;
    if (newIsInitializing)
        copy.isInitializing = *newIsInitializing;
    copy.error = std::move(newError);
    return copy;
}

const state::NotifierProvider<AuthNotifier> authProvider(QStringLiteral("authProvider"));

AuthState AuthNotifier::build() {
    QTimer::singleShot(0, ref().context(), [this] { checkCurrentUser(); });
    return AuthState::initial();
}

void AuthNotifier::checkCurrentUser() {
    // No stored session is read yet: the restore ends signed out.
    setState(AuthState::signedOut());
}
