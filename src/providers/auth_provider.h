#pragma once

// The session state: whether a user is signed in, with which token and user record.

#include "state/providers.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct AuthState {
    QString token; // empty when signed out
    std::optional<QJsonObject> dbUser;
    bool isLoading = false;
    bool isInitializing = false;
    QString error; // empty when none

    // Fields not given keep their values, except the error, which is always replaced.
    AuthState copyWith(std::optional<QString> token = std::nullopt,
                       std::optional<QJsonObject> dbUser = std::nullopt,
                       std::optional<bool> isLoading = std::nullopt,
                       std::optional<bool> isInitializing = std::nullopt, QString error = {}) const;

    bool hasSession() const { return !token.isEmpty() && dbUser.has_value(); }

    static AuthState initial() { return AuthState{{}, std::nullopt, false, true, {}}; }
    static AuthState signedOut() { return AuthState{}; }

    bool operator==(const AuthState&) const = default;
};

class AuthNotifier : public state::Notifier<AuthState> {
public:
    // Starts initialising; the restore of the stored session finishes it on a later turn.
    AuthState build() override;

private:
    void checkCurrentUser();
};

extern const state::NotifierProvider<AuthNotifier> authProvider;
