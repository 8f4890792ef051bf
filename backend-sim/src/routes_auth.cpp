// Sign-in, registration, the current user and e-mail confirmation. The terminal's session
// sends these without the API key, so they check only what they need.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

QString textOr(const QJsonObject& o, const char* key) {
    return optText(o, QString::fromLatin1(key)).value_or(QString());
}

// The salt an unknown address is checked against, so that refusing it costs one hash, the
// same as refusing a wrong password: the time of an answer does not tell who has an account.
const QByteArray& decoySalt() {
    static const QByteArray salt = digestPassword(QString()).salt;
    return salt;
}

Reply login(Context& ctx) {
    const QString email = textOr(ctx.body, "email");
    const QString password = textOr(ctx.body, "password");
    if (email.trimmed().isEmpty() || password.isEmpty())
        return Reply::error(400, QStringLiteral("Email and password are required"));
    UserStore::checkPasswordLength(password);
    const QString client = QString::fromStdString(ctx.req.remote_addr);
    SignInThrottle& throttle = ctx.broker.users.signIns;
    if (const qint64 wait = throttle.retryAfter(email, client, ctx.now); wait > 0) {
        Reply r = Reply::error(429, QStringLiteral("Too many failed sign-in attempts; try again "
                                                   "in %1 seconds")
                                        .arg(wait));
        r.headers.emplace_back("Retry-After", std::to_string(wait));
        return r;
    }
    // Counted before hashing, so parallel guesses cannot all slip in while the lock is free;
    // a right password takes its count back.
    throttle.recordFailure(email, client, ctx.now);
    const User* known = ctx.broker.users.findByEmail(email);
    const qint64 id = known ? known->id : 0;
    const QByteArray salt = known ? known->salt : decoySalt();
    PasswordDigest digest;
    ctx.unlocked([&] { digest = digestPassword(password, salt); });
    // Looked up again: the lock was let go while hashing.
    User* u = id ? ctx.broker.users.find(id) : nullptr;
    if (!u || !UserStore::digestMatches(*u, digest))
        return Reply::error(401, QStringLiteral("Invalid email or password"));
    throttle.recordSuccess(email, client);
    if (!u->emailVerified)
        return Reply{403, QJsonObject{{"status", "error"},
                                      {"error", "Please confirm your e-mail address first"},
                                      {"needsVerification", true}}};
    const QString token = ctx.broker.users.openSession(u->id, ctx.now);
    return Reply{200, QJsonObject{{"status", "ok"},
                                  {"message", "Login successful"},
                                  {"token", token},
                                  {"expiresAt", isoTime(ctx.now + UserStore::sessionTtlMs)},
                                  {"user", u->toJson()}}};
}

Reply registerUser(Context& ctx) {
    // Registration answers carry "message": that is the key the sign-up page reads.
    auto refuse = [](int status, const QString& message) {
        return Reply{status,
                     QJsonObject{{"status", "error"}, {"message", message}, {"error", message}}};
    };
    NewUser data;
    data.email = textOr(ctx.body, "email");
    data.password = textOr(ctx.body, "password");
    data.firstName = textOr(ctx.body, "firstName");
    data.lastName = textOr(ctx.body, "lastName");
    data.phone = textOr(ctx.body, "phone");
    data.country = textOr(ctx.body, "country");
    data.verified = !ctx.broker.emailVerificationRequired;
    if (data.password.size() > UserStore::maxPasswordLength)
        return refuse(400, QStringLiteral("The password must have at most %1 characters")
                               .arg(UserStore::maxPasswordLength));
    // Hashed before the checks that need the lock, so the lock is never held while hashing;
    // a password refused for its length is not hashed at all.
    if (data.password.size() >= 8)
        ctx.unlocked([&] { data.digest = digestPassword(data.password); });
    const QString referral = textOr(ctx.body, "referralCode").trimmed();
    if (!referral.isEmpty()) {
        User* referrer = ctx.broker.users.findByReferralCode(referral);
        if (!referrer)
            return refuse(400, QStringLiteral("Invalid referral code"));
        data.referrerId = referrer->id;
    }
    try {
        User& u = ctx.broker.createUser(data, false, ctx.now);
        if (!u.emailVerified) {
            ctx.broker.users.sendVerification(u, ctx.linkBase, ctx.now);
            return Reply{200, QJsonObject{{"status", "pending"},
                                          {"message", "Check your inbox to confirm your e-mail "
                                                      "address"},
                                          {"needsVerification", true}}};
        }
        const QString token = ctx.broker.users.openSession(u.id, ctx.now);
        return Reply{201, QJsonObject{{"status", "ok"},
                                      {"message", "Registration successful"},
                                      {"token", token},
                                      {"user", u.toJson()}}};
    } catch (const ApiError& e) {
        return refuse(e.status(), e.message());
    }
}

Reply verifyByLink(Context& ctx) {
    User* u = ctx.broker.users.verifyByToken(ctx.query("token").value_or(QString()));
    if (!u)
        return Reply::error(400, QStringLiteral("Invalid or expired confirmation link"));
    return Reply::okMessage(QStringLiteral("E-mail address confirmed"));
}

Reply verifyByCode(Context& ctx) {
    User* u = ctx.broker.users.verifyByCode(textOr(ctx.body, "email"), textOr(ctx.body, "code"));
    if (!u)
        return Reply::error(400, QStringLiteral("Invalid or expired confirmation code"));
    return Reply::okMessage(QStringLiteral("E-mail address confirmed"));
}

} // namespace

void registerAuthRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("POST", "/auth/login", A::open, login);
    server.route("POST", "/auth/register", A::open, registerUser);
    // The whole body is the user record.
    server.route("GET", "/auth/me", A::session, [](Context& ctx) {
        return Reply{200, ctx.user->toJson()};
    });
    server.route("GET", "/auth/verify-email", A::open, verifyByLink);
    server.route("POST", "/auth/verify-email", A::open, verifyByCode);
}

} // namespace sim
