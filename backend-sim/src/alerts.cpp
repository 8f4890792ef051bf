/*
 * Keeps price alerts in a map keyed by id and hands them out as JSON. Bad input leaves as an
 * ApiError with status 400, and an id the user does not hold as a 404. Changes and removals reach
 * an alert through owned(), while list() filters by user itself.
 */
#include "alerts.h"

#include "api_error.h"
#include "instruments.h"
#include "json_util.h"

#include <cmath>

namespace sim {

namespace {

QString checkedDirection(const QString& direction) {
    const QString d = direction.trimmed().toUpper();
    // Compared after trimming and upper-casing, so " below " is accepted and stored as "BELOW".
    if (d != QLatin1String("ABOVE") && d != QLatin1String("BELOW"))
        throw ApiError(400, QStringLiteral("Invalid direction"));
    return d;
}

double checkedPrice(double price) {
    // NaN needs the finite test: NaN <= 0 is false, so the second condition alone would let it
    // through.
    if (!std::isfinite(price) || price <= 0)
        throw ApiError(400, QStringLiteral("Invalid target price"));
    return price;
}

} // namespace

QJsonObject Alert::toJson() const {
    const Instrument& ins = instruments()[instrument];
    return QJsonObject{
        {"id", id},
        {"user_id", userId},
        {"symbol", ins.symbol},
        {"target_price", roundTo(targetPrice, ins.digits)},
        {"direction", direction},
        {"status", "ACTIVE"},
        {"created_at", isoTime(createdMs)},
        {"updated_at", isoTime(updatedMs)},
    };
}

QJsonArray AlertBook::list(qint64 userId) const {
    QJsonArray out;
    // QMap iterates in key order, so alerts come out by ascending id, which is the order of
    // creation.
    for (const auto& a : alerts_)
        if (a.userId == userId)
            out.append(a.toJson());
    return out;
}

QJsonObject AlertBook::create(qint64 userId, const QString& symbol, double targetPrice,
                              const QString& direction, qint64 nowMs) {
    const int idx = instrumentIndex(symbol);
    if (idx < 0)
        throw ApiError(400, QStringLiteral("Unknown symbol"));
    Alert a;
    // The id is used up before the price and direction are checked, so a refusal there leaves a
    // gap in the numbering.
    a.id = nextId_++;
    a.userId = userId;
    a.instrument = idx;
    a.targetPrice = checkedPrice(targetPrice);
    a.direction = checkedDirection(direction);
    a.createdMs = a.updatedMs = nowMs;
    alerts_.insert(a.id, a);
    return a.toJson();
}

QJsonObject AlertBook::update(qint64 userId, qint64 alertId, double targetPrice,
                              const QString& direction, qint64 nowMs) {
    Alert& a = owned(userId, alertId);
    // Both checks finish before the first write, because `a` refers to the stored alert and a
    // throw in between would leave it half changed.
    const double price = checkedPrice(targetPrice);
    const QString d = checkedDirection(direction);
    a.targetPrice = price;
    a.direction = d;
    a.updatedMs = nowMs;
    return a.toJson();
}

void AlertBook::remove(qint64 userId, qint64 alertId) {
    // Called only for its throw: an id that is absent or belongs to another user never reaches the
    // removal.
    owned(userId, alertId);
    alerts_.remove(alertId);
}

Alert& AlertBook::owned(qint64 userId, qint64 alertId) {
    auto it = alerts_.find(alertId);
    if (it == alerts_.end() || it->userId != userId)
        throw ApiError(404, QStringLiteral("Alert not found"));
    return it.value();
}

} // namespace sim
