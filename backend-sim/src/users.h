#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

namespace sim {

struct User {
    qint64 id = 0;
    QString email; // stored lower-cased
    QString firstName;
    QString lastName;
    QString phone;
    QString country;
    QByteArray salt;
    QByteArray passwordHash;
    bool emailVerified = false;
    QString verifyToken; // link token of the pending address confirmation
    QString verifyCode;  // six-digit code of the same confirmation
    QString kycStatus = QStringLiteral("NONE");
    std::optional<qint64> referrerId;
    QString referralCode;
    qint64 createdMs = 0;

    QString fullName() const;
    // The user record the terminal keeps: "id", "email", "full_name", "kyc_status", ...
    QJsonObject toJson() const;
};

struct Mail {
    qint64 id = 0;
    QString to;
    QString kind; // "verify-email", ...
    QString subject;
    QString body;
    QString code;
    QString link;
    qint64 createdMs = 0;

    QJsonObject toJson() const;
};

// A salted password digest, computed outside the broker's lock where it can be.
struct PasswordDigest {
    QByteArray salt;
    QByteArray hash;
};

struct NewUser {
    QString email;
    QString password;
    std::optional<PasswordDigest> digest; // of `password`; computed by create() when absent
    QString firstName;
    QString lastName;
    QString phone;
    QString country;
    bool verified = true;
    std::optional<qint64> referrerId;
};

// Failed sign-ins per address and per client within a sliding minute. Not thread-safe; the
// owner serialises access.
class SignInThrottle {
public:
    static constexpr int maxPerAddress = 5;
    static constexpr int maxPerClient = 20;
    static constexpr qint64 windowMs = 60 * 1000;

    // Seconds until the next attempt is allowed (at least 1), or 0 when it is allowed now.
    qint64 retryAfter(const QString& email, const QString& client, qint64 nowMs);
    void recordFailure(const QString& email, const QString& client, qint64 nowMs);
    // Forgets the address's failures and takes back the client's newest one (the attempt that
    // was counted before its password was checked).
    void recordSuccess(const QString& email, const QString& client);
    void clear() { failures_.clear(); }

private:
    qint64 waitFor(const QString& key, int limit, qint64 nowMs);
    void prune(qint64 nowMs);

    QHash<QString, QVector<qint64>> failures_; // key: "address:" or "client:" + name
};

// Users, their sessions and the e-mail outbox. Passwords are kept as salted, iterated
// HMAC-SHA-256 (PBKDF2) digests and tokens only as their SHA-256, so nothing held here
// signs anyone in if it leaks. Not thread-safe; the owner serialises access.
class UserStore {
public:
    static constexpr qint64 sessionTtlMs = 7LL * 24 * 3600 * 1000;

    // Throws 400 for a malformed e-mail or short password, 409 for a taken address.
    User& create(const NewUser& data, qint64 nowMs);
    User* find(qint64 id);
    User* findByEmail(const QString& email);
    User* findByReferralCode(const QString& code);
    bool checkPassword(const User& user, const QString& password) const;
    // Whether `digest` was computed from the user's current salt and matches the stored hash.
    static bool digestMatches(const User& user, const PasswordDigest& digest);

    // A fresh random bearer token for the user, valid for sessionTtlMs.
    QString openSession(qint64 userId, qint64 nowMs);
    User* userForToken(const QString& token, qint64 nowMs);
    // Ends every session of the user except the one of `keepToken` (none when it is empty);
    // returns how many ended.
    int revokeSessions(qint64 userId, const QString& keepToken = {});
    // Throws 400 for a password under 8 characters or over maxPasswordLength.
    void setPassword(User& user, const QString& password,
                     const std::optional<PasswordDigest>& digest = std::nullopt);
    // Passwords longer than this are refused before they are hashed.
    static constexpr int maxPasswordLength = 1024;
    // Throws 400 when the password is longer than maxPasswordLength.
    static void checkPasswordLength(const QString& password);
    // The users who signed up with (or later applied) this user's referral code.
    QVector<const User*> referredBy(qint64 userId) const;

    // Queues the address-confirmation mail with a link under `linkBase` and a code.
    void sendVerification(User& user, const QString& linkBase, qint64 nowMs);
    User* verifyByToken(const QString& token);
    User* verifyByCode(const QString& email, const QString& code);

    void addMail(Mail mail);
    QJsonArray outbox(const QString& to = {}) const;
    void clearOutbox() { outbox_.clear(); }

    SignInThrottle signIns;

    static QString normaliseEmail(const QString& email);

private:
    struct Session {
        qint64 userId = 0;
        qint64 expiresMs = 0;
    };

    QMap<qint64, User> users_;
    QHash<QByteArray, Session> sessions_; // key: SHA-256 of the token
    QVector<Mail> outbox_;
    qint64 nextUserId_ = 1;
    qint64 nextMailId_ = 1;
};

QByteArray hashPassword(const QString& password, const QByteArray& salt);
// How many password hashes this process has computed (the suites check what a refusal costs).
quint64 passwordHashCount();
// A fresh random salt and the password's digest with it. Thread-safe.
PasswordDigest digestPassword(const QString& password);
// The digest of `password` with `salt`, for checking outside the lock. Thread-safe.
PasswordDigest digestPassword(const QString& password, const QByteArray& salt);

} // namespace sim
