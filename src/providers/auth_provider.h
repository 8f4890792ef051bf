#pragma once

// The session: whether a user is signed in, with which token and user record. AuthNotifier
// restores the stored session at start and confirms it with the back end ("/auth/me"), signs in
// and registers with e-mail and password, and signs out, keeping the REST client's token and the
// token store in step with its state. Its three requests are plain HTTP requests of its own on
// the back end's base URL, without the API key.

#include "state/providers.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

struct AuthState {
    QString token; // empty when signed out
    std::optional<QJsonObject> dbUser;
    bool isLoading = false;
    bool isInitializing = false;
    QString error; // the message of the last failed sign-in; empty when none

    // Fields not given keep their values (so a copy never clears the token or the user), except
    // the error, which is always replaced.
    AuthState copyWith(std::optional<QString> token = std::nullopt,
                       std::optional<QJsonObject> dbUser = std::nullopt,
                       std::optional<bool> isLoading = std::nullopt,
                       std::optional<bool> isInitializing = std::nullopt, QString error = {}) const;

    bool hasSession() const { return !token.isEmpty() && dbUser.has_value(); }
    // The signed-in user's "id", the user id of every user-scoped request.
    std::optional<qint64> userId() const;

    static AuthState initial() { return AuthState{{}, std::nullopt, false, true, {}}; }
    static AuthState signedOut() { return AuthState{}; }

    bool operator==(const AuthState&) const = default;
};

// The seven texts of a registration, in the order the request sends them.
struct Registration {
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString phone;
    QString country;
    QString referralCode; // may be empty
};

class AuthNotifier : public state::Notifier<AuthState> {
public:
    // How long each request may take as a whole; a late answer is ignored.
    struct Timeouts {
        std::chrono::milliseconds signIn{15000};
        std::chrono::milliseconds registration{15000};
        std::chrono::milliseconds currentUser{8000};
    };
    static Timeouts timeouts();
    // Tests shorten the limits; nothing restores the defaults.
    static void setTimeouts(Timeouts timeouts);

    // Starts initialising; the restore of the stored session runs on the next turn.
    AuthState build() override;

    // True when the session was stored; otherwise false with the state's error set.
    QCoro::Task<bool> loginWithEmail(QString email, QString password);
    // Nothing on success; otherwise the text to show, "VERIFY_REQUIRED" when the account waits
    // for its e-mail address to be confirmed. Never sets the state's error.
    QCoro::Task<std::optional<QString>> registerWithEmail(Registration details);
    // Signs out locally (nothing is sent). Always ends signed out: a stored session that could
    // not be erased is logged and erased at the next start.
    QCoro::Task<> logout();

    // The sign-in pages' message after the back end refused the session in force; it is the
    // state's error then.
    static QString sessionEndedMessage();

private:
    // Started without being awaited; catches everything itself.
    QCoro::Task<> checkCurrentUser();
    QCoro::Task<> saveAuth(QString token, QJsonObject user);
    // Removes every "chart_shapes_" preference; stops at the first failure.
    static void clearChartShapes();
    // Signed out from here on; any answer still on its way for the session that ended is
    // dropped.
    void endSession();
    // The answer 401 to a request sent with the token in force: signed out as by logout, with
    // sessionEndedMessage() for the sign-in page. True when the request is to be dropped.
    bool onUnauthorized(const QByteArray& authorization);
    QCoro::Task<> forgetStoredSession();

    // Counts the sessions: a restore, sign-in or registration starts a new one, and logout or a
    // rejection ends it. An answer is applied only while the session it belongs to lasts.
    quint64 session_ = 0;
};

extern const state::NotifierProvider<AuthNotifier> authProvider;
