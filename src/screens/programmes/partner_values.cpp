/*
 * Turns the partner summary and referees reply into plain values and ready texts. Small readers at
 * the top look up a key and give a default instead of failing; readOverview and readReferees build
 * their structs on them, so neither reports an error. The remaining functions work on those
 * results: tierForm picks which form of the tier applies, and the text and progress helpers word
 * or scale the numbers. Nothing here keeps state between calls.
 */
#include "screens/programmes/partner_values.h"

#include "services/json_util.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>

namespace partner_page {

namespace {

// A missing key, a null or a value of another type all give an empty object, so callers can read
// on from the result without checking and every field then takes its default.
QJsonObject mapAt(const QJsonObject& obj, const QString& key) {
    const QJsonValue v = obj.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QString textAt(const QJsonObject& obj, const QString& key, const QString& fallback) {
    return json::toText(obj.value(key)).value_or(fallback);
}

// A number's text form read as a decimal number; absent or unreadable gives 0.
double numberAt(const QJsonObject& obj, const QStringList& keys) {
    // Keys are tried in order and the first present one decides, even if its value cannot be read.
    // With volumeLots "abc" and volume 2 the result is 0, not 2.
    for (const QString& key : keys) {
        if (json::isPresent(obj.value(key)))
            return json::toNumber(obj.value(key)).value_or(0);
    }
    return 0;
}

qint64 integerAt(const QJsonObject& obj, const QString& key) {
    return json::toInteger(obj.value(key)).value_or(0);
}

// Only a JSON true counts; the text "true" or the number 1 gives false.
bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

// Order is kept, and a value that is not an array gives an empty list.
QList<QJsonObject> mapsIn(const QJsonValue& value) {
    QList<QJsonObject> maps;
    // Elements that are not maps carry nothing the page could show; they are passed over.
    for (const QJsonValue& v : value.toArray()) {
        if (v.isObject())
            maps << v.toObject();
    }
    return maps;
}

QString dateText(const QJsonValue& value, const QString& pattern, const QString& fallback) {
    const auto at = readDateTime(value);
    return at ? formatDate(*at, pattern) : fallback;
}

} // namespace

std::optional<QDateTime> readDateTime(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // A time sent with Z or an offset is shifted to the user's zone here. Text without either has
    // already been parsed as local time and stays as it is.
    return at.toLocalTime();
}

QString formatDate(const QDateTime& local, const QString& pattern) {
    // The locale is fixed so that month names do not follow the system language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, pattern);
}

Overview readOverview(const QJsonObject& summary) {
    const QJsonObject ib = mapAt(summary, QStringLiteral("ib"));
    const QJsonObject tier = mapAt(summary, QStringLiteral("tier"));
    const QJsonObject progress = mapAt(summary, QStringLiteral("progress"));
    const QJsonObject totals = mapAt(summary, QStringLiteral("summary"));

    Overview o;
    o.code = textAt(ib, QStringLiteral("code"), QStringLiteral("-"));
    o.isActive = isTrue(ib.value(QStringLiteral("isActive")));
    o.ratePerLot = numberAt(ib, {QStringLiteral("rebatePerLot")});
    // Either map can lock the rate; one true is enough.
    o.rateLocked = isTrue(ib.value(QStringLiteral("rateLocked"))) ||
                   isTrue(progress.value(QStringLiteral("rateLocked")));
    o.tierName = textAt(tier, QStringLiteral("name"), QStringLiteral("Bronze"));
    o.activeReferees = integerAt(progress, QStringLiteral("activeReferees"));
    // An absent or null nextTier leaves the optional empty, which tierForm reads as the top tier.
    if (const QJsonValue next = progress.value(QStringLiteral("nextTier")); next.isObject()) {
        const QJsonObject n = next.toObject();
        // The threshold and name are each read twice because their defaults differ by use. Without
        // minActiveTraders the number is 0 but the text is "6"; without a name, tradersToGoText
        // says "Next Tier" and bringTradersText says "Silver".
        o.nextTier = NextTier{
            .name = textAt(n, QStringLiteral("name"), QStringLiteral("Next Tier")),
            .ratePerLot = numberAt(n, {QStringLiteral("ratePerLot")}),
            .minActiveTraders = integerAt(n, QStringLiteral("minActiveTraders")),
            .tradersToGo = integerAt(n, QStringLiteral("tradersToGo")),
            .minTradersAsSent = textAt(n, QStringLiteral("minActiveTraders"), QStringLiteral("6")),
            .nameAsSent = textAt(n, QStringLiteral("name"), QStringLiteral("Silver")),
        };
    }
    o.paidRebate = numberAt(totals, {QStringLiteral("paidRebate")});
    o.pendingRebate = numberAt(totals, {QStringLiteral("pendingRebate")});

    for (const QJsonObject& r : mapsIn(summary.value(QStringLiteral("rebates")))) {
        RebateRow row;
        row.amount = numberAt(r, {QStringLiteral("amount")});
        row.symbol = textAt(r, QStringLiteral("symbol"), QStringLiteral("?"));
        row.lots = numberAt(r, {QStringLiteral("volumeLots"), QStringLiteral("volume")});
        const auto status = json::toText(r.value(QStringLiteral("status")));
        // Upper-casing lets "paid" match the exact comparisons below and in isPaid.
        row.status = status ? status->toUpper() : QStringLiteral("PENDING");
        // Only a status that was sent counts: a rebate without one is neither paid nor pending.
        if (status && row.status == QLatin1String("PAID"))
            ++o.paidCount;
        else if (status && row.status == QLatin1String("PENDING"))
            ++o.pendingCount;
        // The second spelling is used only when createdAt is absent. A createdAt that is present
        // but does not parse shows "-".
        const QJsonValue created = json::isPresent(r.value(QStringLiteral("createdAt")))
                                       ? r.value(QStringLiteral("createdAt"))
                                       : r.value(QStringLiteral("created_at"));
        row.time = dateText(created, QStringLiteral("MMM d, HH:mm"), QStringLiteral("-"));
        o.rebates << row;
    }
    return o;
}

TierForm Overview::tierForm() const {
    // The order of the checks matters: a partner with a locked rate but no activity still gets
    // noReferrals, and a locked rate hides any next tier.
    if (!hasActivity())
        return TierForm::noReferrals;
    if (rateLocked)
        return TierForm::customRate;
    return nextTier ? TierForm::progress : TierForm::topTier;
}

QColor tierColor(const QString& tierName, const QColor& accent) {
    const QString name = tierName.toLower();
    if (name == QLatin1String("bronze"))
        return QColor::fromRgba(0xFFCD7F32);
    if (name == QLatin1String("silver"))
        return QColor::fromRgba(0xFFB0BEC5);
    if (name == QLatin1String("gold"))
        return QColor::fromRgba(0xFFFFD700);
    if (name == QLatin1String("platinum"))
        return QColor::fromRgba(0xFF80DEEA);
    if (name == QLatin1String("diamond"))
        return QColor::fromRgba(0xFFE040FB);
    return accent;
}

double progressToNextTier(qint64 activeReferees, qint64 requiredTraders) {
    // Keeps the division away from zero. Otherwise 3 of 6 gives 0.5, and 8 of 6 is held at 1.
    if (requiredTraders < 1)
        return 0;
    return std::clamp(double(activeReferees) / double(requiredTraders), 0.0, 1.0);
}

QString tradersToGoText(const NextTier& next) {
    // The count is the server's own, not worked out from minActiveTraders. An absent count is read
    // as 0 and so also lands here.
    if (next.tradersToGo <= 0)
        return QStringLiteral("Tier upgrade pending recompute");
    // The plural ending and the name go in with one arg call, so a percent sign followed by a
    // digit inside the name is not taken for a placeholder.
    return QStringLiteral("%1 more active trader%2 to unlock %3")
        .arg(next.tradersToGo)
        .arg(next.tradersToGo == 1 ? QString() : QStringLiteral("s"), next.name);
}

QString bringTradersText(const std::optional<NextTier>& next) {
    if (!next)
        return QStringLiteral("Bring active traders to unlock higher commission rates");
    // A next tier with none of its fields sent reads "Bring 6 active traders to unlock Silver
    // ($0.00/lot)".
    return QStringLiteral("Bring %1 active traders to unlock %2 ($%3/lot)")
        .arg(next->minTradersAsSent, next->nameAsSent, QString::number(next->ratePerLot, 'f', 2));
}

QString payoutsText(int paidCount) {
    return QStringLiteral("%1 payout%2").arg(paidCount).arg(paidCount == 1 ? "" : "s");
}

RefereesTab readReferees(const QJsonObject& reply) {
    RefereesTab tab;
    const QJsonValue dataValue = reply.value(QStringLiteral("data"));
    // Without a data object the tab keeps its defaults: no referees and both counts "0".
    if (!dataValue.isObject())
        return tab;
    const QJsonObject data = dataValue.toObject();
    // Shown as the server sent them, so a decimal count keeps its decimals.
    tab.total = textAt(data, QStringLiteral("total"), QStringLiteral("0"));
    tab.activeCount = textAt(data, QStringLiteral("activeCount"), QStringLiteral("0"));
    // The counts above come from the reply and are not tied to the length of this list.
    for (const QJsonObject& r : mapsIn(data.value(QStringLiteral("referees")))) {
        Referee ref;
        ref.email = textAt(r, QStringLiteral("email"), QStringLiteral("-"));
        // The email must be read first, since it stands in for a missing name and then also
        // supplies the initial.
        ref.name = textAt(r, QStringLiteral("name"), ref.email);
        ref.initial = ref.name.isEmpty() ? QStringLiteral("?") : ref.name.left(1).toUpper();
        ref.kycStatus = textAt(r, QStringLiteral("kycStatus"), QStringLiteral("UNKNOWN"));
        ref.joined =
            dateText(r.value(QStringLiteral("joinedAt")), QStringLiteral("MMM d, yyyy"), "-");
        ref.lots30d = numberAt(r, {QStringLiteral("lots30d")});
        ref.lotsLifetime = numberAt(r, {QStringLiteral("lotsLifetime")});
        ref.rebateEarned = numberAt(r, {QStringLiteral("rebateEarned")});
        ref.isActive = isTrue(r.value(QStringLiteral("isActive")));
        // A missing time and one that does not parse both end as "Never traded".
        const auto last = readDateTime(r.value(QStringLiteral("lastTradeAt")));
        ref.lastTrade = last ? QStringLiteral("Last: ") + formatDate(*last, QStringLiteral("MMM d"))
                             : QStringLiteral("Never traded");
        tab.referees << ref;
    }
    return tab;
}

} // namespace partner_page
