#include "screens/chart/chart_candles.h"

#include "screens/chart/chart_prices.h"

#include <cmath>

namespace chart_screen {

namespace {

// The quote's text read as a real, 0 when absent or not a number.
double quoteNumber(const QJsonObject& quote, const QString& key) {
    const QJsonValue value = quote.value(key);
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

} // namespace

double CandleState::takeQuote(const QMap<QString, QJsonObject>& quotes, const QString& symbol) {
    const auto it = quotes.constFind(symbol);
    if (it == quotes.constEnd())
        return 0;
    const double bid = quoteNumber(*it, QStringLiteral("bid"));
    if (bid <= 0)
        return 0;
    const double ask = quoteNumber(*it, QStringLiteral("ask"));
    liveBid = bid;
    if (ask > 0)
        liveAsk = ask;
    return bid;
}

double CandleState::bid() const {
    if (liveBid > 0)
        return liveBid;
    return candles.isEmpty() ? 0 : candles.last().close;
}

double CandleState::ask(const QString& symbol) const {
    if (liveAsk > 0)
        return liveAsk;
    return bid() + 12 * pointValue(symbol);
}

QString CandleState::candleRemainingText() const {
    // The countdown itself comes with the live candle updates.
    return QStringLiteral("--:--");
}

} // namespace chart_screen
