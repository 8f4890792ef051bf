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

struct NewUser {
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString phone;
    QString country;
    bool verified = true;
    std::optional<qint64> referrerId;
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

    // A fresh random bearer token for the user, valid for sessionTtlMs.
    QString openSession(qint64 userId, qint64 nowMs);
    User* userForToken(const QString& token, qint64 nowMs);
    // Ends every session of the user except the one of `keepToken` (none when it is empty);
    // returns how many ended.
    int revokeSessions(qint64 userId, const QString& keepToken = {});
    // Throws 400 for a password under 8 characters.
    void setPassword(User& user, const QString& password);
    // The users who signed up with (or later applied) this user's referral code.
    QVector<const User*> referredBy(qint64 userId) const;

    // Queues the address-confirmation mail with a link under `linkBase` and a code.
    void sendVerification(User& user, const QString& linkBase, qint64 nowMs);
    User* verifyByToken(const QString& token);
    User* verifyByCode(const QString& email, const QString& code);

    void addMail(Mail mail);
    QJsonArray outbox(const QString& to = {}) const;
    void clearOutbox() { outbox_.clear(); }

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

} // namespace sim
