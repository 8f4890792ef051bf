#include "screens/chart/chart_candles.h"

#include "screens/chart/chart_prices.h"
#include "services/json_util.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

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

std::function<qint64()>& clock() {
    static std::function<qint64()> c;
    return c;
}

// Seconds to milliseconds, 0 when the product does not fit.
qint64 secondsToMs(qint64 seconds) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    return seconds > limit || seconds < -limit ? 0 : seconds * 1000;
}

// A candle's open time: an integer text is taken exactly, anything else as a real truncated to
// whole seconds; a value that is not finite or lies beyond 64 bits gives 0.
qint64 candleTimeMs(const QJsonValue& value) {
    if (value.isString()) {
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return secondsToMs(whole);
    }
    const auto number = json::toNumber(value);
    if (!number)
        return 0;
    const double seconds = std::trunc(*number);
    // 2^63: every double strictly inside converts to qint64 without overflow.
    constexpr double bound = 9223372036854775808.0;
    if (!(seconds > -bound && seconds < bound))
        return 0;
    return secondsToMs(static_cast<qint64>(seconds));
}

// A candle price: missing or no number at all reads as 0; a number that is no price (not
// finite, below 0, beyond any instrument's) is nothing, and its row is left out, for one broken
// bar would void or stretch the price axis of all the others.
std::optional<double> priceOf(const QJsonObject& row, const QString& key) {
    const auto number = json::toRawNumber(row.value(key));
    if (!number || *number == 0)
        return 0.0;
    return json::isPrice(*number) ? number : std::nullopt;
}

} // namespace

QList<phone_chart::CandleX> CandleState::readHistory(const QJsonArray& rows) {
    QList<phone_chart::CandleX> out;
    out.reserve(rows.size());
    static const QString t = QStringLiteral("t");
    static const QString open = QStringLiteral("open");
    static const QString high = QStringLiteral("high");
    static const QString low = QStringLiteral("low");
    static const QString close = QStringLiteral("close");
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        const auto o = priceOf(row, open);
        const auto h = priceOf(row, high);
        const auto l = priceOf(row, low);
        const auto c = priceOf(row, close);
        if (!o || !h || !l || !c)
            continue;
        out.append({candleTimeMs(row.value(t)), *o, *h, *l, *c});
    }
    std::stable_sort(
        out.begin(), out.end(),
        [](const phone_chart::CandleX& a, const phone_chart::CandleX& b) { return a.t < b.t; });
    return out;
}

CandleState::Fold CandleState::onLivePriceUpdate(double x) {
    if (candles.isEmpty())
        return Fold::ignored;
    const qint64 now = nowSec();
    const phone_chart::CandleX last = candles.last();
    const qint64 s = chart::seconds(tf);
    Fold fold = Fold::updated;
    if (now < last.t / 1000 + s) {
        candles.last() = {last.t, last.open, std::max(last.high, x), std::min(last.low, x), x};
    } else {
        if (candles.size() >= maxCandles)
            candles.removeFirst();
        candles.append({now / s * s * 1000, x, x, x, x});
        fold = Fold::opened;
    }
    lastPrice = x;
    return fold;
}

qint64 CandleState::nowSec() {
    const auto& c = clock();
    return c ? c() : QDateTime::currentMSecsSinceEpoch() / 1000;
}

void CandleState::setClock(std::function<qint64()> secondsSinceEpoch) {
    clock() = std::move(secondsSinceEpoch);
}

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

void CandleState::clearSeries() {
    candles.clear();
    lastPrice = 0;
    liveBid = 0;
    liveAsk = 0;
}

double CandleState::bid() const {
    if (liveBid > 0)
        return liveBid;
    return candles.isEmpty() ? 0 : candles.last().close;
}

double CandleState::ask(const QString& symbol) const {
    if (liveAsk > 0)
        return liveAsk;
    const double b = bid();
    return b > 0 ? b + 12 * pointValue(symbol) : 0;
}

QString CandleState::candleRemainingText() const {
    if (candles.isEmpty())
        return QStringLiteral("--:--");
    return fmtRemain(candles.last().t / 1000 + chart::seconds(tf) - nowSec());
}

QString CandleState::fmtRemain(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    const qint64 h = s / 3600;
    const qint64 m = s % 3600 / 60;
    const qint64 r = s % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h > 0)
        return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(r);
    return two(m) + QLatin1Char(':') + two(r);
}

} // namespace chart_screen
