/*
 * Holds announcements sorted by creation time, builds the fixed list of promotions and parses ISO
 * times. Each announcement, the built-in ones included, enters through addAnnouncement(), which
 * keeps the order that announcementsSince() relies on to return the newest ones.
 */
#include "content.h"

#include "api_error.h"
#include "json_util.h"

#include <QDateTime>

#include <algorithm>

namespace sim {

namespace {

constexpr qint64 hourMs = 3600LL * 1000;

} // namespace

QJsonObject Announcement::toJson() const {
    return QJsonObject{
        {"id", id}, {"title", title}, {"message", message}, {"created_at", isoTime(createdMs)}};
}

ContentBoard::ContentBoard(qint64 nowMs) {
    addAnnouncement(QStringLiteral("Welcome to Brenvox"),
                    QStringLiteral("Your accounts are ready. Fund your wallet with crypto and move "
                                   "money to a live account in one step."),
                    nowMs - 72 * hourMs);
    addAnnouncement(QStringLiteral("Weekend crypto trading"),
                    QStringLiteral("Crypto CFDs trade around the clock, weekends included. Swaps "
                                   "are charged every night."),
                    nowMs - 26 * hourMs);
    addAnnouncement(QStringLiteral("Tighter gold spreads"),
                    QStringLiteral("Raw Spread accounts now trade XAUUSD from 12 points."),
                    nowMs - 2 * hourMs);
}

QJsonObject ContentBoard::addAnnouncement(const QString& title, const QString& message,
                                          qint64 createdMs) {
    Announcement a;
    // Ids follow the order of adding, not of dates, so a back-dated announcement has a higher id
    // than later-dated ones already there.
    a.id = nextId_++;
    a.title = title;
    a.message = message;
    a.createdMs = createdMs;
    // Kept in publication order, so a back-dated one slots in where it belongs.
    const auto at =
        std::upper_bound(announcements_.begin(), announcements_.end(), createdMs,
                         [](qint64 ms, const Announcement& other) { return ms < other.createdMs; });
    announcements_.insert(at, a);
    return a.toJson();
}

QJsonArray ContentBoard::announcementsSince(std::optional<qint64> sinceMs, qint64 nowMs) const {
    // Pointers avoid copying the texts; they stay valid because nothing changes announcements_
    // during this call.
    QVector<const Announcement*> picked;
    for (const Announcement& a : announcements_)
        if ((!sinceMs || a.createdMs > *sinceMs) && a.createdMs <= nowMs)
            picked.append(&a);
    // Drops from the front, where the oldest are: 53 picked gives skip 3, while 20 picked gives
    // -30, raised to 0 so that nothing is dropped.
    const int skip = std::max<int>(0, int(picked.size()) - maxAnnouncements);
    QJsonArray out;
    for (int i = skip; i < picked.size(); ++i)
        out.append(picked[i]->toJson());
    return out;
}

QJsonArray ContentBoard::promotions(const QString& mediaRoot) const {
    const auto promo = [](const char* title, const char* subtitle, const char* icon,
                          const char* button, const QString& action, const char* from,
                          const char* to, const QJsonValue& imageUrl) {
        // A default QJsonValue is null, so a promotion without a picture still carries the
        // "image_url" key, with null as its value.
        return QJsonObject{{"title", title},         {"subtitle", subtitle},
                           {"icon", icon},           {"image_url", imageUrl},
                           {"button_text", button},  {"link_action", action},
                           {"gradient_start", from}, {"gradient_end", to}};
    };
    // One promotion names an in-app destination, one a web page and one carries a picture, so
    // that a client meets each kind.
    return QJsonArray{
        promo("Deposit bonus", "Up to 20% on every crypto deposit, by loyalty tier",
              "card_giftcard", "Deposit", QStringLiteral("deposit"), "#7C5CFF", "#00D1A7",
              QJsonValue()),
        promo("Invite a friend", "You and your friend both get a bonus", "rocket", "Invite",
              QStringLiteral("https://brenvox.test/promo/invite"), "#FF8A00", "#FF2D55",
              QJsonValue()),
        promo("Monthly trading contest", "Trade the most lots and share the prize pool",
              "workspace_premium", "Join", QStringLiteral("rewards"), "#1E88E5", "#7C5CFF",
              mediaRoot + QStringLiteral("/media/promo-contest.png")),
    };
}

qint64 parseIsoTime(const QString& text, const QString& what) {
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        throw ApiError(400, QStringLiteral("Invalid %1").arg(what));
    // Qt reads a text without a zone as local time. Changing the spec keeps the clock digits and
    // only relabels them, so "1970-01-01T01:00:00" gives 3600000 whatever the machine's zone.
    // Texts with "Z" or an offset skip this: "1970-01-01T01:00:00+01:00" gives 0.
    if (t.timeSpec() == Qt::LocalTime)
        t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

} // namespace sim
