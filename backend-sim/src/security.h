#pragma once

#include "users.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace sim {

// RFC 4648 base32 without padding, as authenticator apps take their keys.
QString base32Encode(const QByteArray& bytes);
// Upper or lower case, blanks and padding ignored; nothing for other characters.
std::optional<QByteArray> base32Decode(const QString& text);
// The RFC 6238 one-time password of a key for a 30-second step (HMAC-SHA-1).
QString totpCode(const QByteArray& key, qint64 step, int digits = 6);

// The account's security and preferences: notification preferences, authenticator set-up,
// password change and reset codes, deletion requests. Sessions and passwords stay in the
// user store. Not thread-safe; the owner serialises access.
class SecurityDesk {
public:
    static constexpr qint64 totpStepMs = 30 * 1000;
    static constexpr int maxCodeAttempts = 5;
    static constexpr qint64 resetCodeTtlMs = 15LL * 60 * 1000;
    static constexpr qint64 deletionGraceMs = 30LL * 24 * 3600 * 1000;

    explicit SecurityDesk(UserStore& users);

    QJsonObject preferences(qint64 userId) const;
    QJsonObject updatePreferences(qint64 userId, const QJsonObject& changes);

    // A fresh authenticator key for the user; it replaces any key not yet confirmed, and
    // becomes the user's only after a code from it was verified.
    QJsonObject generateTwoFactor(const User& user);
    // `secret`, when given, must be the key issued last; `code` a current six-digit code of it.
    void verifyTwoFactor(const User& user, const QString& secret, const QString& code,
                         qint64 nowMs);
    bool twoFactorEnabled(qint64 userId) const;

    // `oldDigest` and `newDigest`, when given, are the passwords' digests computed outside the
    // lock (the old one with the user's salt); otherwise they are computed here.
    void changePassword(User& user, const QString& oldPassword, const QString& newPassword,
                        const QString& keepToken, qint64 nowMs,
                        const std::optional<PasswordDigest>& oldDigest = std::nullopt,
                        const std::optional<PasswordDigest>& newDigest = std::nullopt);
    // Mails a reset code when the address belongs to a user; says nothing either way.
    void forgotPassword(const QString& email, qint64 nowMs);
    void resetPassword(const QString& email, const QString& code, const QString& newPassword,
                       qint64 nowMs, const std::optional<PasswordDigest>& newDigest = std::nullopt);

    QJsonObject requestDeletion(const User& user, qint64 nowMs);

private:
    struct Preferences {
        bool priceMovements = true;
        bool tradingOps = true;
        bool financialOps = true;
        bool news = true;
        bool emailAlerts = false;
    };
    struct TwoFactor {
        QByteArray issued; // the key of the latest set-up, until it is confirmed
        QByteArray active;
        int attempts = 0;
        qint64 lastStep = -1; // a code is good once
    };
    struct ResetCode {
        QString code;
        qint64 expiresMs = 0;
        int attempts = 0;
    };

    UserStore& users_;
    QMap<qint64, Preferences> preferences_;
    QMap<qint64, TwoFactor> twoFactor_;
    QMap<qint64, ResetCode> resetCodes_;
    QMap<qint64, qint64> deletionRequests_; // user -> requested at
};

} // namespace sim
