// The profile's side of the API: announcements and promotions, notification preferences and
// account security ("/auth/2fa/...", password change and reset, the deletion request and
// logout from every device).

#include "api_error.h"
#include "json_util.h"
#include "server.h"

#include <cmath>
#include <cstring>

namespace sim {

namespace {

// Serves announcements, promotions, notification preferences and account security, and draws the
// promotion's image itself. Handlers read optional text with textOr, which makes a missing field
// an empty string, and pass it to the broker's content, security or users part. Password digests
// are computed inside ctx.unlocked, outside the lock that otherwise covers the handler. State read
// before that step may have changed after it, so what is needed must be copied first or looked up
// again.
QString textOr(const QJsonObject& o, const char* key) {
    return optText(o, QString::fromLatin1(key)).value_or(QString());
}

// The contest promotion's picture: a night-blue card with a gold disc and rays, written as an
// 8-bit RGB PNG with Qt Core alone (qCompress gives the zlib stream after a 4-byte length).
QByteArray promotionPicture() {
    constexpr int width = 640;
    constexpr int height = 260;
    QByteArray raw;
    // Each row is one filter byte plus 640 * 3 colour bytes, 1921 in all, so 260 rows take 499460
    // bytes.
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.append(char(0)); // no filter
        for (int x = 0; x < width; ++x) {
            // The disc is centred at (500, 120), with y growing downwards, and has a radius of 70.
            const double dx = x - 500.0;
            const double dy = y - 120.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            // atan2 gives an angle from -pi to pi. Adding 4 pi below keeps the argument of fmod
            // positive, since fmod keeps the sign. The pattern repeats every pi / 8, which makes
            // 16 rays, each filling a quarter of its step.
            const double angle = std::atan2(dy, dx);
            // Integer gradients for the background: red runs from 10 to 39 and blue from 70 to 159
            // across the width, green from 20 to 59 down the height.
            int r = 10 + x * 30 / width;
            int g = 20 + y * 40 / height;
            int b = 70 + x * 90 / width;
            if (d < 70) {
                r = 255;
                // Green falls from 196 at the centre to 127 at the rim, which shades the gold
                // towards orange.
                g = 196 - int(d);
                b = 40;
            } else if (d < 240 && std::fmod(angle + 4 * M_PI, M_PI / 8) < M_PI / 32) {
                r = std::min(255, r + 90);
                g = std::min(255, g + 70);
                b = std::min(255, b + 10);
            }
            raw.append(char(r));
            raw.append(char(g));
            raw.append(char(b));
        }
    }
    // The CRC-32 that PNG requires, worked out bit by bit without a table. The quint8 cast
    // matters: a negative char would otherwise be sign-extended and disturb the upper bits of c.
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : bytes) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first, so 640 becomes 00 00 02 80 on any
    // machine.
    const auto be32 = [](quint32 v) {
        QByteArray out(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (24 - 8 * i)) & 0xFF);
        return out;
    };
    // The length counts the data alone, while the checksum covers the four type letters as well.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return be32(quint32(data.size())) + typed + be32(crc(typed));
    };
    QByteArray header = be32(width) + be32(height);
    header.append(char(8)); // bit depth
    header.append(char(2)); // RGB
    // Compression method, filter method and no interlacing, all zero.
    header.append(3, char(0));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", qCompress(raw, 9).mid(4)) + chunk("IEND", QByteArray());
}

// Gives an empty string when the header is missing or uses another scheme. The 7 is the length of
// "Bearer " with its space.
QString bearerToken(const Context& ctx) {
    const QString h = QString::fromStdString(ctx.req.get_header_value("Authorization")).trimmed();
    if (!h.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return {};
    return h.mid(7).trimmed();
}

Reply announcements(Context& ctx) {
    std::optional<qint64> since;
    // A blank "since" counts as absent, so no lower time limit is passed on.
    if (const auto text = ctx.query("since"); text && !text->trimmed().isEmpty())
        since = parseIsoTime(*text, QStringLiteral("since"));
    return Reply::ok(ctx.broker.content.announcementsSince(since, ctx.now));
}

Reply generateTwoFactor(Context& ctx) {
    ctx.checkBodyUser();
    const QJsonObject key = ctx.broker.security.generateTwoFactor(*ctx.user);
    // The set-up page reads "secret" at the top level.
    QJsonObject body{{"status", "ok"}, {"data", key}};
    // Copies the key's fields up beside "data", so they appear in both places. insert() replaces,
    // so a field called "status" or "data" would overwrite the one already there.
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
    // Lengths are checked before any digest is computed, so a refused password costs no hashing.
    UserStore::checkPasswordLength(oldPassword);
    UserStore::checkPasswordLength(newPassword);
    // Both digests are computed with the lock let go; the user is looked up again after.
    const qint64 id = ctx.userId();
    // The salt is copied while the lock is still held, so the work below does not touch ctx.user.
    const QByteArray salt = ctx.user->salt;
    PasswordDigest oldDigest, newDigest;
    ctx.unlocked([&] {
        // The old password needs the stored salt, or its digest could not match the stored one.
        oldDigest = digestPassword(oldPassword, salt);
        newDigest = digestPassword(newPassword);
    });
    User* user = ctx.broker.users.find(id);
    // The user may have gone while the lock was released.
    if (!user)
        throw ApiError(401, QStringLiteral("Unauthorized"));
    ctx.broker.security.changePassword(*user, oldPassword, newPassword, bearerToken(ctx), ctx.now,
                                       oldDigest, newDigest);
    return Reply::okMessage(QStringLiteral("Password changed"));
}

Reply forgotPassword(Context& ctx) {
    // The answer is the same whether or not the address has an account, so the reply does not
    // reveal which addresses are registered.
    ctx.broker.security.forgotPassword(textOr(ctx.body, "email"), ctx.now);
    return Reply::okMessage(
        QStringLiteral("If an account exists for this address, a reset code has been sent"));
}

Reply resetPassword(Context& ctx) {
    const QString newPassword = textOr(ctx.body, "newPassword");
    UserStore::checkPasswordLength(newPassword);
    PasswordDigest digest;
    // No user has been looked up yet, so nothing needs fetching again after the unlocked step.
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
    server.route("GET", "/app/promotions", A::user, [](Context& ctx) {
        QString mediaRoot = ctx.linkBase;
        // linkBase must end in "/api": chop() drops the last four characters whatever they are.
        mediaRoot.chop(int(std::strlen("/api")));
        return Reply::ok(ctx.broker.content.promotions(mediaRoot));
    });
    server.raw("/media/promo-contest.png", [](const httplib::Request&, httplib::Response& res) {
        // Drawn on the first request and then reused. C++ runs this initialisation once even when
        // several requests arrive together.
        static const QByteArray picture = promotionPicture();
        res.status = 200;
        res.set_content(picture.constData(), size_t(picture.size()), "image/png");
    });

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
