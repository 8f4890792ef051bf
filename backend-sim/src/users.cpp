/*
 * Registers users, checks their passwords, limits failed sign-ins and keeps sessions and outgoing
 * mail in containers held by the objects themselves. A new user is stored with a salted password
 * digest; verification then fills in a token and code, queues a mail, and either secret later
 * confirms the address. Sessions are filed under a digest of their token, which leads back to the
 * user id. The store never calls the throttle, so code that signs users in must consult and update
 * it itself. The current time is always passed in by the caller, in milliseconds.
 */
#include "users.h"

#include "api_error.h"
#include "json_util.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace sim {

namespace {

// The count is not stored with a digest, so changing it makes passwords hashed earlier stop
// matching.
constexpr int kPbkdf2Iterations = 4096;

// Draws from the system generator, since salts, session tokens and verification tokens must all be
// unpredictable. The buffer may start uninitialised because the loop writes each byte.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator* g = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        out[i] = char(g->bounded(256));
    return out;
}

// Sessions are looked up by this digest, so the session map never holds a token that could be
// presented as it stands.
QByteArray tokenKey(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how many leading bytes agree. Only a difference in length returns early.
bool sameDigest(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

namespace {
// Atomic so that hashes computed on several threads at once are all counted.
std::atomic<quint64> hashesComputed{0};
} // namespace

quint64 passwordHashCount() {
    return hashesComputed.load();
}

QByteArray hashPassword(const QString& password, const QByteArray& salt) {
    ++hashesComputed;
    // PBKDF2-HMAC-SHA-256, one 32-byte block. HMAC replaces a key longer than the hash's block
    // by its digest; doing that once here, not in each of the 8192 HMACs, keeps the cost of a
    // hash independent of the password's length. The result is the same.
    QByteArray key = password.toUtf8();
    // The limit is in UTF-8 bytes, not characters: 40 characters of two bytes each make 80 bytes
    // and are reduced to a 32-byte digest.
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // The suffix is the block number 1 as four big-endian bytes. Its length is given explicitly
    // because the literal begins with a zero byte, where a plain C string would end.
    QByteArray u = QMessageAuthenticationCode::hash(salt + QByteArray("\x00\x00\x00\x01", 4), key,
                                                    QCryptographicHash::Sha256);
    QByteArray out = u;
    // Starts at 1 because the HMAC above was the first iteration. Each round hashes the previous
    // result, and the output is the XOR of them all.
    for (int i = 1; i < kPbkdf2Iterations; ++i) {
        u = QMessageAuthenticationCode::hash(u, key, QCryptographicHash::Sha256);
        for (int j = 0; j < out.size(); ++j)
            out[j] = char(out[j] ^ u[j]);
    }
    return out;
}

PasswordDigest digestPassword(const QString& password) {
    return digestPassword(password, randomBytes(16));
}

PasswordDigest digestPassword(const QString& password, const QByteArray& salt) {
    return PasswordDigest{salt, hashPassword(password, salt)};
}

// Returns whole seconds until the key has fewer than `limit` failures in the window, or 0 if it
// may try now. `limit` must be positive, or the index below runs past the list.
qint64 SignInThrottle::waitFor(const QString& key, int limit, qint64 nowMs) {
    const auto it = failures_.constFind(key);
    if (it == failures_.constEnd() || it->size() < limit)
        return 0;
    // The attempt that frees a slot is the oldest of the last `limit` failures leaving the window.
    const qint64 freeAt = it->at(it->size() - limit) + windowMs;
    // Rounds up so that a caller who waits the stated time is not refused again: 1500 ms left
    // gives (1500 + 999) / 1000 = 2 seconds.
    return freeAt <= nowMs ? 0 : std::max<qint64>(1, (freeAt - nowMs + 999) / 1000);
}

// Relies on times being appended in ascending order, so it can stop at the first one still inside
// the window. A failure exactly `windowMs` old has expired, the same boundary as in waitFor.
// Emptied keys are dropped, so the map does not grow with addresses tried once.
void SignInThrottle::prune(qint64 nowMs) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        QVector<qint64>& times = it.value();
        while (!times.isEmpty() && times.first() + windowMs <= nowMs)
            times.removeFirst();
        it = times.isEmpty() ? failures_.erase(it) : std::next(it);
    }
}

namespace {

// An address as the throttle files it: by digest, so that a failure costs the same whatever
// the length of the address typed.
QString addressKey(const QString& email) {
    return QStringLiteral("address:") +
           QString::fromLatin1(QCryptographicHash::hash(UserStore::normaliseEmail(email).toUtf8(),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

} // namespace

// Both limits must allow the attempt, hence the longer of the two waits. The prefixes keep address
// and client keys apart in the one map.
qint64 SignInThrottle::retryAfter(const QString& email, const QString& client, qint64 nowMs) {
    prune(nowMs);
    return std::max(waitFor(addressKey(email), maxPerAddress, nowMs),
                    waitFor(QStringLiteral("client:") + client, maxPerClient, nowMs));
}

void SignInThrottle::recordFailure(const QString& email, const QString& client, qint64 nowMs) {
    prune(nowMs);
    // Only the newest `limit` failures of a key matter, so a key never holds more.
    const auto add = [&](const QString& key, int limit) {
        // Creates an empty list for a new key; the append that follows keeps the rule that no
        // stored list is empty.
        QVector<qint64>& times = failures_[key];
        times.append(nowMs);
        while (times.size() > limit)
            times.removeFirst();
    };
    add(addressKey(email), maxPerAddress);
    add(QStringLiteral("client:") + client, maxPerClient);
}

// The address starts afresh, but the client gets back only its newest entry. Its older failures
// keep counting, so signing in to one account does not wipe out failures against others.
void SignInThrottle::recordSuccess(const QString& email, const QString& client) {
    failures_.remove(addressKey(email));
    const auto it = failures_.find(QStringLiteral("client:") + client);
    if (it != failures_.end()) {
        // Needs a non-empty list, which is why a key is erased as soon as its last entry goes.
        it->removeLast();
        if (it->isEmpty())
            failures_.erase(it);
    }
}

// Trimming removes the joining space when either name is missing.
QString User::fullName() const {
    return QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed();
}

// Falls back to the part of the address before the @ when no name is set. The password digest,
// verification token and code are left out, and a missing referrer becomes JSON null.
QJsonObject User::toJson() const {
    const QString name = fullName().isEmpty() ? email.section(QLatin1Char('@'), 0, 0) : fullName();
    return QJsonObject{
        {"id", id},
        {"email", email},
        {"full_name", name},
        {"name", name},
        {"first_name", firstName},
        {"last_name", lastName},
        {"phone", phone},
        {"country", country},
        {"kyc_status", kycStatus},
        {"email_verified", emailVerified},
        {"referrer_id", referrerId ? QJsonValue(*referrerId) : QJsonValue()},
        {"referral_code", referralCode},
        {"created_at", isoTime(createdMs)},
    };
}

QJsonObject Mail::toJson() const {
    return QJsonObject{
        {"id", id},     {"to", to},     {"kind", kind}, {"subject", subject},
        {"body", body}, {"code", code}, {"link", link}, {"created_at", isoTime(createdMs)}};
}

// Stored addresses and lookups must both pass through here, since they are then compared exactly.
QString UserStore::normaliseEmail(const QString& email) {
    return email.trimmed().toLower();
}

// All checks run before an id is taken or a password hashed, so a refused registration changes
// nothing.
User& UserStore::create(const NewUser& data, qint64 nowMs) {
    const QString email = normaliseEmail(data.email);
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // 254 characters is the longest address mail can carry.
    if (email.size() > 254 || !emailShape.match(email).hasMatch())
        throw ApiError(400, QStringLiteral("A valid e-mail address is required"));
    if (data.password.size() < 8)
        throw ApiError(400, QStringLiteral("The password must have at least 8 characters"));
    checkPasswordLength(data.password);
    if (findByEmail(email))
        throw ApiError(409, QStringLiteral("An account with this e-mail address already exists"));
    User u;
    u.id = nextUserId_++;
    u.email = email;
    u.firstName = data.firstName.trimmed();
    u.lastName = data.lastName.trimmed();
    u.phone = data.phone.trimmed();
    u.country = data.country.trimmed();
    // A digest supplied by the caller is stored without being compared with the password, so it
    // must have been computed from that same password.
    const PasswordDigest digest = data.digest ? *data.digest : digestPassword(data.password);
    u.salt = digest.salt;
    u.passwordHash = digest.hash;
    u.emailVerified = data.verified;
    u.kycStatus = data.verified ? QStringLiteral("NONE") : QStringLiteral("EMAIL_PENDING");
    u.referrerId = data.referrerId;
    // The code follows from the unique id, so it is unique too: id 7 gives BRX1007.
    u.referralCode = QStringLiteral("BRX%1").arg(1000 + u.id);
    u.createdMs = nowMs;
    // Returns the stored element, not the local copy, so changes made through the reference
    // persist.
    return users_.insert(u.id, u).value();
}

User* UserStore::find(qint64 id) {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : &it.value();
}

User* UserStore::findByEmail(const QString& email) {
    const QString e = normaliseEmail(email);
    for (auto& u : users_)
        if (u.email == e)
            return &u;
    return nullptr;
}

User* UserStore::findByReferralCode(const QString& code) {
    for (auto& u : users_)
        if (u.referralCode.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return &u;
    return nullptr;
}

bool UserStore::checkPassword(const User& user, const QString& password) const {
    return sameDigest(hashPassword(password, user.salt), user.passwordHash);
}

// Compares a digest computed beforehand without hashing again. The salts must agree too, so a
// digest made with an earlier salt is refused once setPassword has stored a new one.
bool UserStore::digestMatches(const User& user, const PasswordDigest& digest) {
    return digest.salt == user.salt && sameDigest(digest.hash, user.passwordHash);
}

void UserStore::checkPasswordLength(const QString& password) {
    if (password.size() > maxPasswordLength)
        throw ApiError(
            400,
            QStringLiteral("The password must have at most %1 characters").arg(maxPasswordLength));
}

// The returned text, 64 hex digits, is the sole copy of the token; it cannot be recovered from the
// map. The expiry is fixed here and using the session does not extend it.
QString UserStore::openSession(qint64 userId, qint64 nowMs) {
    const QString token = QString::fromLatin1(randomBytes(32).toHex());
    sessions_.insert(tokenKey(token), Session{userId, nowMs + sessionTtlMs});
    return token;
}

User* UserStore::userForToken(const QString& token, qint64 nowMs) {
    if (token.isEmpty())
        return nullptr;
    auto it = sessions_.find(tokenKey(token));
    if (it == sessions_.end())
        return nullptr;
    // A session ends at the very millisecond of its expiry and is removed when its token is next
    // presented.
    if (it->expiresMs <= nowMs) {
        sessions_.erase(it);
        return nullptr;
    }
    return find(it->userId);
}

// Ends the user's sessions except the one for `keepToken`, and returns how many ended. With no
// token to keep, the comparison key stays empty, which no 32-byte digest equals, so all of them
// end.
int UserStore::revokeSessions(qint64 userId, const QString& keepToken) {
    const QByteArray keep = keepToken.isEmpty() ? QByteArray() : tokenKey(keepToken);
    int ended = 0;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->userId == userId && it.key() != keep) {
            it = sessions_.erase(it);
            ++ended;
        } else {
            ++it;
        }
    }
    return ended;
}

// Throws before touching the user, so a refused password leaves the old one working. Salt and hash
// must be replaced together. Open sessions continue until revokeSessions is called.
void UserStore::setPassword(User& user, const QString& password,
                            const std::optional<PasswordDigest>& digest) {
    if (password.size() < 8)
        throw ApiError(400, QStringLiteral("The password must have at least 8 characters"));
    checkPasswordLength(password);
    const PasswordDigest d = digest ? *digest : digestPassword(password);
    user.salt = d.salt;
    user.passwordHash = d.hash;
}

QVector<const User*> UserStore::referredBy(qint64 userId) const {
    QVector<const User*> out;
    for (const auto& u : users_)
        if (u.referrerId && *u.referrerId == userId)
            out.append(&u);
    return out;
}

// Replaces the previous token and code, so an earlier mail stops working. The mail is only added
// to the outbox here.
void UserStore::sendVerification(User& user, const QString& linkBase, qint64 nowMs) {
    user.verifyToken = QString::fromLatin1(randomBytes(16).toHex());
    // Padded with zeros to six digits: 42 becomes 000042.
    user.verifyCode =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar('0'));
    Mail m;
    m.to = user.email;
    m.kind = QStringLiteral("verify-email");
    m.subject = QStringLiteral("Confirm your e-mail address");
    m.code = user.verifyCode;
    m.link = linkBase + QStringLiteral("/auth/verify-email?token=") + user.verifyToken;
    m.body = QStringLiteral("Welcome to Brenvox.\n\nConfirm your e-mail address by opening this "
                            "link:\n%1\n\nor enter this code in the app: %2\n")
                 .arg(m.link, m.code);
    m.createdMs = nowMs;
    addMail(m);
}

User* UserStore::verifyByToken(const QString& token) {
    if (token.isEmpty())
        return nullptr;
    for (auto& u : users_) {
        if (!u.emailVerified && !u.verifyToken.isEmpty() && u.verifyToken == token) {
            // Clearing both secrets makes them single-use, whichever of the two was presented.
            u.emailVerified = true;
            u.kycStatus = QStringLiteral("NONE");
            u.verifyToken.clear();
            u.verifyCode.clear();
            return &u;
        }
    }
    return nullptr;
}

// The address is needed because a six-digit code may be shared by several users. Token and code
// are set and cleared together, so the token handed on belongs to the code just matched.
User* UserStore::verifyByCode(const QString& email, const QString& code) {
    User* u = findByEmail(email);
    if (!u || u->emailVerified || u->verifyCode.isEmpty() || u->verifyCode != code.trimmed())
        return nullptr;
    return verifyByToken(u->verifyToken);
}

void UserStore::addMail(Mail mail) {
    mail.id = nextMailId_++;
    outbox_.append(mail);
}

// A blank filter returns the mail of all recipients, oldest first. Only the filter is normalised,
// so `to` must already be in that form when a mail is added.
QJsonArray UserStore::outbox(const QString& to) const {
    QJsonArray out;
    const QString filter = normaliseEmail(to);
    for (const auto& m : outbox_)
        if (filter.isEmpty() || m.to == filter)
            out.append(m.toJson());
    return out;
}

} // namespace sim
