/*
 * Reshapes alert records into the flat objects the tab keeps, reads the shown parts back out of
 * them, and settles the price and direction of a new alert. A record passes through alertMap
 * first; symbolText, priceText, pointsDown and deleteId then read the keys it wrote. For a new
 * alert, directionFor weighs a target against a price such as currentPrice returns, where 0 means
 * unknown. No function here keeps state between calls.
 */
#include "screens/markets/price_alerts.h"

#include "screens/markets/market_catalogue.h"
#include "services/json_util.h"
#include "widgets/typed_number.h"

namespace price_alerts {

namespace {

// A present value keeps its JSON type, which is why symbolText converts with json::toText: a plain
// toString() would turn a number into an empty string.
QJsonValue orEmptyText(const QJsonValue& value) {
    return json::isPresent(value) ? value : QJsonValue(QString());
}

double alertQuoteNumber(const QJsonObject& quote, const char* key) {
    return json::toNumber(quote.value(QLatin1String(key))).value_or(0);
}

} // namespace

QJsonObject alertMap(const QJsonObject& record) {
    const QJsonValue target = record.value(QLatin1String("target_price"));
    QJsonObject alert;
    // An absent id reads as Undefined, and inserting Undefined leaves the key out, so deleteId
    // still finds it missing.
    alert.insert(QStringLiteral("id"), record.value(QLatin1String("id")));
    alert.insert(QStringLiteral("symbol"), orEmptyText(record.value(QLatin1String("symbol"))));
    alert.insert(QStringLiteral("price"),
                 json::isPresent(target) ? json::toText(target).value_or(QString()) : QString());
    alert.insert(QStringLiteral("target_price"), target);
    alert.insert(QStringLiteral("direction"),
                 orEmptyText(record.value(QLatin1String("direction"))));
    return alert;
}

QJsonArray alertMaps(const QJsonArray& records) {
    QJsonArray alerts;
    // An entry that is no object becomes an empty one and still yields an alert, so count and
    // order match the input.
    for (const QJsonValue& record : records)
        alerts.append(alertMap(record.toObject()));
    return alerts;
}

QString symbolText(const QJsonObject& alert) {
    return json::toText(alert.value(QLatin1String("symbol"))).value_or(QString());
}

QString priceText(const QJsonObject& alert) {
    return alert.value(QLatin1String("price")).toString();
}

bool pointsDown(const QJsonObject& alert) {
    // The match is exact, so other casing or a value that is not text counts as not down.
    return alert.value(QLatin1String("direction")) == QJsonValue(below);
}

std::optional<qint64> deleteId(const QJsonObject& alert) {
    const QJsonValue id = alert.value(QLatin1String("id"));
    if (!json::isPresent(id))
        return std::nullopt;
    return json::toInteger(id).value_or(0);
}

double parseTarget(const QString& text) {
    return ui_kit::readTypedNumber(text, ui_kit::TypedNumberRules{.allowSign = true}).value_or(0);
}

double currentPrice(const QuoteMap& quotes, const QString& symbol) {
    auto it = quotes.constFind(symbol);
    if (it == quotes.constEnd())
        it = quotes.constFind(symbol + QLatin1Char('m'));
    // A quote found under the plain symbol ends the search, even if its prices read 0.
    if (it == quotes.constEnd())
        return 0;
    const double bid = alertQuoteNumber(*it, "bid");
    return bid > 0 ? bid : alertQuoteNumber(*it, "price");
}

QString directionFor(double target, double currentPrice) {
    // With a price of 1.09, a target of 1.08 gives below and 1.09 gives above; a price of 0 gives
    // above for every target.
    return currentPrice > 0 && target < currentPrice ? below : above;
}

QString quickDirection(double target, double price) {
    // Has no guard for an unknown price: against 0, a target of -1 gives below here but above in
    // directionFor.
    return target >= price ? above : below;
}

QStringList suggestions(const QString& typed) {
    // Every string contains the empty one, so without this exit an empty field would list the
    // whole catalogue.
    if (typed.isEmpty())
        return {};
    const QString needle = typed.toUpper();
    QStringList found;
    for (const QString& symbol : markets::allAssets()) {
        if (symbol.contains(needle))
            found << symbol;
    }
    return found;
}

QString alertSetMessage(const QString& symbol, const QString& direction, double target,
                        int digits) {
    // Any direction other than the exact above text shows as ≤.
    const QString sign = direction == above ? QStringLiteral("≥") : QStringLiteral("≤");
    return QStringLiteral("Alert set: ") + symbol + QLatin1Char(' ') + sign + QLatin1Char(' ') +
           QString::number(target, 'f', digits);
}

} // namespace price_alerts
