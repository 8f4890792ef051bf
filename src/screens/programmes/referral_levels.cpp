/*
 * Turns a referral count into a level with its progress, and a loosely typed JSON record into a
 * Dashboard whose fields are all filled. getTierInfo relies on the table in levels being in
 * ascending order of minimum, starting at 0. In readDashboard each field falls back on its own, so
 * one unreadable value does not cost the others.
 */
#include "screens/programmes/referral_levels.h"

#include "services/json_util.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace referral {

bool Level::operator==(const Level& other) const {
    return qstrcmp(name, other.name) == 0 && minimum == other.minimum &&
           qstrcmp(icon, other.icon) == 0 && color == other.color;
}

const std::array<Level, 5>& levels() {
    static const std::array<Level, 5> table{{
        {"Starter", 0, "star_border", 0xFF9E9E9E},
        {"Silver", 5, "military_tech", 0xFFB0BEC5},
        {"Gold", 15, "military_tech", 0xFFFFD700},
        {"Platinum", 30, "workspace_premium", 0xFF80DEEA},
        {"Diamond", 50, "diamond", 0xFFE040FB},
    }};
    return table;
}

TierInfo getTierInfo(int referrals) {
    const auto& table = levels();
    size_t index = 0;
    // Searches from the top, so the first minimum reached is the highest: 20 referrals pass over
    // 50 and 30 and stop at Gold's 15. A negative count matches nothing and keeps index 0.
    for (size_t i = table.size(); i-- > 0;) {
        if (table[i].minimum <= referrals) {
            index = i;
            break;
        }
    }
    const Level& level = table[index];
    // These values describe the top level; the block below replaces the last three when there is a
    // next one.
    TierInfo info{QString::fromLatin1(level.name),
                  QString::fromLatin1(level.icon),
                  QColor::fromRgba(level.color),
                  std::nullopt,
                  0,
                  1.0};
    if (index + 1 < table.size()) {
        const Level& next = table[index + 1];
        info.next = next;
        info.nextMin = next.minimum;
        // Progress counts from this level's own minimum: 20 referrals give (20 - 15) / (30 - 15),
        // a third of the way to Platinum. The test keeps the divisor above zero, and the clamp
        // turns a negative count into 0.
        if (level.minimum < next.minimum) {
            const double share =
                double(referrals - level.minimum) / double(next.minimum - level.minimum);
            info.progress = std::clamp(share, 0.0, 1.0);
        }
    }
    return info;
}

namespace {

QString amountOr10(const QJsonObject& bonus, QLatin1String key) {
    return json::toText(bonus.value(key)).value_or(QStringLiteral("10"));
}

} // namespace

Dashboard readDashboard(const QJsonObject& record) {
    Dashboard d;
    d.code = json::toText(record.value(QLatin1String("code"))).value_or(QStringLiteral("LOADING"));
    d.link = json::toText(record.value(QLatin1String("link"))).value_or(QString());
    d.earnings = json::toNumber(record.value(QLatin1String("earnings"))).value_or(0);
    // A count past what an int holds is still a count: the top of the ladder, not zero.
    const qint64 referrals = json::toInteger(record.value(QLatin1String("referrals"))).value_or(0);
    d.referrals = int(std::clamp<qint64>(referrals, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    const QJsonValue bonus = record.value(QLatin1String("bonus"));
    if (bonus.isObject() && bonus.toObject().value(QLatin1String("enabled")) == QJsonValue(true)) {
        const QJsonObject b = bonus.toObject();
        d.bonus = Bonus{amountOr10(b, QLatin1String("referrerAmount")),
                        amountOr10(b, QLatin1String("refereeAmount"))};
    }
    return d;
}

} // namespace referral
