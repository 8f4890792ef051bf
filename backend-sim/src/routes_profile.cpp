// The profile's side of the API: announcements and promotions, notification preferences and
// account security ("/auth/2fa/...", password change and reset, the deletion request and
// logout from every device).

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

QString textOr(const QJsonObject& o, const char* key) {
    return optText(o, QString::fromLatin1(key)).value_or(QString());
}

QString bearerToken(const Context& ctx) {
    const QString h = QString::fromStdString(ctx.req.get_header_value("Authorization")).trimmed();
    if (!h.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return {};
    return h.mid(7).trimmed();
}

Reply announcements(Context& ctx) {
    std::optional<qint64> since;
    if (const auto text = ctx.query("since"); text && !text->trimmed().isEmpty())
        since = parseIsoTime(*text, QStringLiteral("since"));
    return Reply::ok(ctx.broker.content.announcementsSince(since, ctx.now));
}

Reply generateTwoFactor(Context& ctx) {
    ctx.checkBodyUser();
    const QJsonObject key = ctx.broker.security.generateTwoFactor(*ctx.user);
    // The set-up page reads "secret" at the top level.
    QJsonObject body{{"status", "ok"}, {"data", key}};
    for (auto it = key.begin(); it != key.end(); ++it)
        body.insert(it.key(), it.value());
    return Reply{200, body};
}

Reply verifyTwoFactor(Context& ctx) {
    ctx.checkBodyUser();
    ctx.broker.security.verifyTwoFactor(*ctx.user, textOr(ctx.body, "secret"),
                                        textOr(ctx.body, "token"), ctx.now);
    return Reply::okMessage(QStringLiteral("Two-factor authentication enabled"));
}

Reply changePassword(Context& ctx) {
    ctx.checkBodyUser();
    const QString oldPassword = textOr(ctx.body, "oldPassword");
    const QString newPassword = textOr(ctx.body, "newPassword");
    UserStore::checkPasswordLength(oldPassword);
    UserStore::checkPasswordLength(newPassword);
    // Both digests are computed with the lock let go; the user is looked up again after.
    const qint64 id = ctx.userId();
    const QByteArray salt = ctx.user->salt;
    PasswordDigest oldDigest, newDigest;
    ctx.unlocked([&] {
        oldDigest = digestPassword(oldPassword, salt);
        newDigest = digestPassword(newPassword);
    });
    User* user = ctx.broker.users.find(id);
    if (!user)
        throw ApiError(401, QStringLiteral("Unauthorized"));
    ctx.broker.security.changePassword(*user, oldPassword, newPassword, bearerToken(ctx), ctx.now,
                                       oldDigest, newDigest);
    return Reply::okMessage(QStringLiteral("Password changed"));
}

Reply forgotPassword(Context& ctx) {
    ctx.broker.security.forgotPassword(textOr(ctx.body, "email"), ctx.now);
    return Reply::okMessage(
        QStringLiteral("If an account exists for this address, a reset code has been sent"));
}

Reply resetPassword(Context& ctx) {
    const QString newPassword = textOr(ctx.body, "newPassword");
    UserStore::checkPasswordLength(newPassword);
    PasswordDigest digest;
    ctx.unlocked([&] { digest = digestPassword(newPassword); });
    ctx.broker.security.resetPassword(textOr(ctx.body, "email"), textOr(ctx.body, "code"),
                                      newPassword, ctx.now, digest);
    return Reply::okMessage(QStringLiteral("Password reset; sign in with the new password"));
}

Reply logoutEverywhere(Context& ctx) {
    ctx.checkBodyUser();
    const int ended = ctx.broker.users.revokeSessions(ctx.userId());
    return Reply::ok(QJsonObject{{"revoked", ended}}, QStringLiteral("Signed out everywhere"));
}

} // namespace

void registerProfileRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("GET", "/app/announcements", A::user, announcements);
    server.route("GET", "/app/promotions", A::user,
                 [](Context& ctx) { return Reply::ok(ctx.broker.content.promotions()); });

    server.route("GET", "/app/notification-preferences", A::user, [](Context& ctx) {
        return Reply::ok(ctx.broker.security.preferences(ctx.userId()));
    });
    server.route("PUT", "/app/notification-preferences", A::user, [](Context& ctx) {
        return Reply::ok(ctx.broker.security.updatePreferences(ctx.userId(), ctx.body),
                         QStringLiteral("Preferences saved"));
    });

    server.route("POST", "/auth/2fa/generate", A::user, generateTwoFactor);
    server.route("POST", "/auth/2fa/verify", A::user, verifyTwoFactor);
    server.route("POST", "/auth/change-password", A::user, changePassword);
    // Signed out: the key only.
    server.route("POST", "/auth/forgot-password", A::apiKey, forgotPassword);
    server.route("POST", "/auth/reset-password", A::apiKey, resetPassword);
    server.route("POST", "/app/account/request-deletion", A::user, [](Context& ctx) {
        return Reply::ok(ctx.broker.security.requestDeletion(*ctx.user, ctx.now),
                         QStringLiteral("Your deletion request was received"));
    });
    server.route("POST", "/auth/logout-all", A::user, logoutEverywhere);
}

} // namespace sim
