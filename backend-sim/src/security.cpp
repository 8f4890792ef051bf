/*
 * Keeps each user's preferences, authenticator keys, reset codes and deletion requests in memory,
 * and applies the rules for changing them. Keys and codes are made here, leave in an answer or a
 * mail, and come back to be matched against the stored copy, with wrong tries counted. So
 * generateTwoFactor() has to come before verifyTwoFactor(), and forgotPassword() before
 * resetPassword(). Passwords, sessions and outgoing mail go through the shared UserStore. Refusals
 * are thrown as ApiError, and the time is always passed in by the caller.
 */
#include "security.h"

#include "api_error.h"
#include "json_util.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace sim {

namespace {

// A letter's position is its five-bit value: A is 0, Z is 25, 2 is 26 and 7 is 31. Both directions
// rely on this order.
const char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Draws 0 to 999999 and pads with zeros, so 42 becomes "000042". Codes are compared as text, so
// the zeros count.
QString sixDigits() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QChar('0'));
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell where two keys of equal length part.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The preference keys, with the older names some clients still send.
struct PreferenceKey {
    const char* key;
    const char* alias;
};
// The order must match the fields array in updatePreferences(), which is indexed by the position
// found here; the loop there also has the count of five written out.
const PreferenceKey kPreferenceKeys[] = {{"price_movements", "price_alerts"},
                                         {"trading_ops", nullptr},
                                         {"financial_ops", nullptr},
                                         {"news", "announcements"},
                                         {"email_alerts", nullptr}};

} // namespace

// Bytes enter the buffer at the low end and leave five bits at a time from the oldest. At most 12
// bits are waiting at once, so bits already used can fall off the top of the 32-bit buffer.
QString base32Encode(const QByteArray& bytes) {
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(kBase32[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    // The last group is filled with zero bits on the right. The byte 0xFF gives 11111 and then 111
    // padded to 11100, that is 31 and 28, or "74".
    if (bits > 0)
        out.append(QLatin1Char(kBase32[(buffer << (5 - bits)) & 31]));
    return out;
}

std::optional<QByteArray> base32Decode(const QString& text) {
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == QLatin1Char('='))
            continue;
        // Characters outside Latin-1 become 0. strchr would find a 0 at the string's terminator
        // and yield the value 32, hence the test of c before the search.
        const char c = char(ch.toUpper().toLatin1());
        const char* at = c ? std::strchr(kBase32, c) : nullptr;
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - kBase32);
        bits += 5;
        // "74" brings in ten bits: the upper eight make 0xFF again, and the two left over are the
        // encoder's padding, dropped at the end.
        if (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

QString totpCode(const QByteArray& key, qint64 step, int digits) {
    QByteArray counter(8, '\0');
    // Filled from the last byte backwards, so the counter is big-endian: step 1 sets only
    // counter[7].
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits give an offset of 0 to 15, so the four bytes read from there end at index
    // 18 at most, inside the 20-byte digest.
    const int offset = mac[mac.size() - 1] & 0x0f;
    // The casts to quint8 keep a negative char from spreading its sign bits over the other bytes;
    // the 0x7f mask leaves a 31-bit number.
    const quint32 binary =
        (quint32(quint8(mac[offset]) & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
        (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    // Ten to the power of digits has to fit in 32 bits, so digits can be 9 at most.
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    return QStringLiteral("%1").arg(binary % modulus, digits, 10, QChar('0'));
}

// Only a reference is kept, so the user store must outlive the desk.
SecurityDesk::SecurityDesk(UserStore& users)
    : users_(users) {}

// --- notification preferences ------------------------------------------------------------------

QJsonObject SecurityDesk::preferences(qint64 userId) const {
    // value() yields the struct's defaults for a user who never changed anything, without adding
    // an entry.
    const Preferences p = preferences_.value(userId);
    return QJsonObject{{"price_movements", p.priceMovements},
                       {"trading_ops", p.tradingOps},
                       {"financial_ops", p.financialOps},
                       {"news", p.news},
                       {"email_alerts", p.emailAlerts}};
}

QJsonObject SecurityDesk::updatePreferences(qint64 userId, const QJsonObject& changes) {
    // Edits a copy that is stored after the loop, so one bad key or value leaves all preferences
    // as they were. QJsonObject iterates in key order, which puts both aliases before their
    // current names; if a client sends both, the current name wins.
    Preferences p = preferences_.value(userId);
    bool* fields[] = {&p.priceMovements, &p.tradingOps, &p.financialOps, &p.news, &p.emailAlerts};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        int index = -1;
        for (int i = 0; i < 5; ++i) {
            const PreferenceKey& k = kPreferenceKeys[i];
            if (it.key() == QLatin1String(k.key) || (k.alias && it.key() == QLatin1String(k.alias)))
                index = i;
        }
        if (index < 0)
            throw ApiError(400, QStringLiteral("Unknown preference: %1").arg(it.key()));
        // Strict on type: 1 or "true" is refused, not converted.
        if (!it.value().isBool())
            throw ApiError(400, QStringLiteral("%1 must be true or false").arg(it.key()));
        *fields[index] = it.value().toBool();
    }
    preferences_.insert(userId, p);
    return preferences(userId);
}

// --- authenticator -----------------------------------------------------------------------------

QJsonObject SecurityDesk::generateTwoFactor(const User& user) {
    QByteArray key(20, Qt::Uninitialized);
    for (char& c : key)
        c = char(QRandomGenerator::system()->bounded(256));
    // Leaves active and lastStep alone, so an authenticator confirmed earlier stays in force until
    // the new key is verified.
    TwoFactor& tf = twoFactor_[user.id];
    tf.issued = key;
    tf.attempts = 0;
    const QString secret = base32Encode(key);
    const QString label = QString::fromLatin1(QUrl::toPercentEncoding(user.email));
    // Both values go in with one arg() call. An encoded address may hold "%2B" for a plus sign,
    // and a second, chained arg() would take its "%2" for the place of the secret.
    const QString url =
        QStringLiteral("otpauth://totp/Brenvox:%1?secret=%2&issuer=Brenvox&digits=6&period=30")
            .arg(label, secret);
    return QJsonObject{{"secret", secret}, {"otpauthUrl", url}};
}

void SecurityDesk::verifyTwoFactor(const User& user, const QString& secret, const QString& code,
                                   qint64 nowMs) {
    TwoFactor& tf = twoFactor_[user.id];
    if (tf.issued.isEmpty())
        throw ApiError(400, QStringLiteral("Generate an authenticator key first"));
    // The key is the one this server issued; the client cannot bring a key of its own.
    if (!secret.trimmed().isEmpty()) {
        // Compares the decoded bytes, so a key typed in lower case or with blanks still matches.
        const auto sent = base32Decode(secret);
        if (!sent || !constantTimeEquals(*sent, tf.issued))
            throw ApiError(400, QStringLiteral("This key was not issued for your account"));
    }
    static const QRegularExpression sixDigitsShape(QStringLiteral("^[0-9]{6}$"));
    const QString typed = code.trimmed();
    // At 95000 ms the step is 3, so codes of steps 2 to 4 are tried, as long as they are later
    // than lastStep.
    const qint64 step = nowMs / totpStepMs;
    qint64 matched = -1;
    if (sixDigitsShape.match(typed).hasMatch()) {
        // One step either way for clocks that drift.
        for (qint64 s = step - 1; s <= step + 1; ++s)
            if (s > tf.lastStep && totpCode(tf.issued, s) == typed)
                matched = s;
    }
    // A malformed code counts as a wrong try too. The fifth one drops the issued key, and from
    // then on the user is told to generate another.
    if (matched < 0) {
        if (++tf.attempts >= maxCodeAttempts) {
            tf.issued.clear();
            throw ApiError(400, QStringLiteral("Too many wrong codes; generate a new key"));
        }
        throw ApiError(400, QStringLiteral("Invalid authentication code"));
    }
    // The key moves from issued to active, so repeating the call finds nothing to confirm. Storing
    // the matched step stops that code, and those of earlier steps, from being accepted again,
    // even for a later key.
    tf.active = tf.issued;
    tf.issued.clear();
    tf.attempts = 0;
    tf.lastStep = matched;
}

bool SecurityDesk::twoFactorEnabled(qint64 userId) const {
    return !twoFactor_.value(userId).active.isEmpty();
}

// --- passwords ---------------------------------------------------------------------------------

void SecurityDesk::changePassword(User& user, const QString& oldPassword,
                                  const QString& newPassword, const QString& keepToken,
                                  qint64 nowMs, const std::optional<PasswordDigest>& oldDigest,
                                  const std::optional<PasswordDigest>& newDigest) {
    // A given digest replaces the check of oldPassword, but the text is still needed for the
    // comparison below, so callers pass both.
    const bool matches = oldDigest ? UserStore::digestMatches(user, *oldDigest)
                                   : users_.checkPassword(user, oldPassword);
    if (!matches)
        throw ApiError(400, QStringLiteral("Current password is incorrect"));
    if (newPassword == oldPassword)
        throw ApiError(400, QStringLiteral("The new password must differ from the current one"));
    users_.setPassword(user, newPassword, newDigest);
    // Other devices signed in with the old password have to sign in again.
    users_.revokeSessions(user.id, keepToken);
    Mail m;
    m.to = user.email;
    m.kind = QStringLiteral("password-changed");
    m.subject = QStringLiteral("Your password was changed");
    m.body = QStringLiteral("The password of your Brenvox account was just changed. If this was "
                            "not you, reset it now.\n");
    m.createdMs = nowMs;
    users_.addMail(m);
}

void SecurityDesk::forgotPassword(const QString& email, qint64 nowMs) {
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Judges only the form of the address, so this refusal does not depend on whether an account
    // exists.
    if (!emailShape.match(UserStore::normaliseEmail(email)).hasMatch())
        throw ApiError(400, QStringLiteral("A valid e-mail address is required"));
    User* user = users_.findByEmail(email);
    if (!user)
        return; // the answer does not tell who has an account
    // A new request overwrites the entry: the earlier code stops working, and the count of tries
    // starts again.
    ResetCode& rc = resetCodes_[user->id];
    rc.code = sixDigits();
    rc.expiresMs = nowMs + resetCodeTtlMs;
    rc.attempts = 0;
    Mail m;
    m.to = user->email;
    m.kind = QStringLiteral("password-reset");
    m.subject = QStringLiteral("Your password reset code");
    m.code = rc.code;
    m.body = QStringLiteral("Enter this code in the app to choose a new password: %1\n\nIt is "
                            "valid for 15 minutes. If you did not ask for it, ignore this mail.\n")
                 .arg(rc.code);
    m.createdMs = nowMs;
    users_.addMail(m);
}

void SecurityDesk::resetPassword(const QString& email, const QString& code,
                                 const QString& newPassword, qint64 nowMs,
                                 const std::optional<PasswordDigest>& newDigest) {
    // An unknown address, no code, an expired one and a wrong one all get this same text, so the
    // answer does not tell them apart.
    const QString refused = QStringLiteral("Invalid or expired code");
    User* user = users_.findByEmail(email);
    if (!user || !resetCodes_.contains(user->id))
        throw ApiError(400, refused);
    ResetCode& rc = resetCodes_[user->id];
    // The code is already expired at the exact millisecond of expiresMs. rc points into the map,
    // so it must not be used after the remove().
    if (rc.expiresMs <= nowMs) {
        resetCodes_.remove(user->id);
        throw ApiError(400, refused);
    }
    if (rc.code != code.trimmed()) {
        // The fifth wrong try discards the code, so even the right one is refused until another is
        // requested.
        if (++rc.attempts >= maxCodeAttempts)
            resetCodes_.remove(user->id);
        throw ApiError(400, refused);
    }
    // Comes before the code is removed: if setPassword() throws, the code can still be used for
    // another try.
    users_.setPassword(*user, newPassword, newDigest);
    resetCodes_.remove(user->id);
    // Whoever held a session with the old password loses it.
    users_.revokeSessions(user->id);
}

// --- account deletion --------------------------------------------------------------------------

QJsonObject SecurityDesk::requestDeletion(const User& user, qint64 nowMs) {
    if (deletionRequests_.contains(user.id))
        throw ApiError(409, QStringLiteral("A deletion request is already pending"));
    // Stores when the request was made; the closing date in the mail and in the answer is worked
    // out from it by adding deletionGraceMs, 30 days.
    deletionRequests_.insert(user.id, nowMs);
    Mail m;
    m.to = user.email;
    m.kind = QStringLiteral("account-deletion");
    m.subject = QStringLiteral("We received your account deletion request");
    m.body =
        QStringLiteral("Your account will be closed and its data deleted on %1, after open "
                       "positions are closed and funds withdrawn. Contact support to cancel.\n")
            .arg(isoTime(nowMs + deletionGraceMs));
    m.createdMs = nowMs;
    users_.addMail(m);
    return QJsonObject{{"status", "PENDING"},
                       {"requested_at", isoTime(nowMs)},
                       {"scheduled_for", isoTime(nowMs + deletionGraceMs)}};
}

} // namespace sim
