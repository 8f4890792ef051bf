#include "screens/desktop/chart/canvas_candles.h"

#include "screens/desktop/trades/symbol_specs.h"
#include "services/json_util.h"
#include "services/record_fields.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace chart {

int symbolDigits(const QString& symbol) {
    return digitsForSymbol(symbol);
}

namespace {

// The text form of a JSON value for the lenient readers; empty for absent or null.
QString valueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A number written as text: an integer, else a decimal number (the words for infinity and
// not-a-number included, so that the time check below sees them).
std::optional<double> parseNumber(const QString& raw) {
    const QString text = raw.trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return double(n);
    const double d = text.toDouble(&ok);
    // A number too large for a double reads as infinite (and fails the time check below).
    if (ok || std::isinf(d))
        return d;
    static const QStringList infinities{QStringLiteral("Infinity"), QStringLiteral("+Infinity"),
                                        QStringLiteral("inf"), QStringLiteral("+inf")};
    if (infinities.contains(text, Qt::CaseInsensitive))
        return std::numeric_limits<double>::infinity();
    if (text.compare(QLatin1String("-Infinity"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    if (text.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// A candle value: a number as it is, else its text read as a number; missing or unreadable
// values count as 0.
double candleValue(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isUndefined() || value.isNull())
        return 0;
    return parseNumber(valueText(value)).value_or(0);
}

} // namespace

std::optional<double> asDouble(const QJsonValue& value) {
    // The terminal's one lenient reader: "Infinity" and "NaN" given as text are not numbers.
    return ::json::toNumber(value);
}

Candles candlesFromHistory(const QJsonArray& rows) {
    Candles candles;
    candles.reserve(rows.size());
    enum Field { t, open, high, low, close };
    ::json::RecordFields<5> fields({QLatin1StringView("t"), QLatin1StringView("open"),
                                    QLatin1StringView("high"), QLatin1StringView("low"),
                                    QLatin1StringView("close")});
    // The back end answers oldest first: the sort is only needed when it did not.
    bool ascending = true;
    const QCborArray list = QCborArray::fromJsonArray(rows);
    for (auto it = list.constBegin(), end = list.constEnd(); it != end; ++it) {
        const QCborValueConstRef row = *it;
        if (!row.isMap())
            continue;
        // A missing value counts as 0.
        std::array<double, 5> v{};
        fields.read(row.toMap(), [&v](int field, QCborValueConstRef value) {
            if (value.isDouble())
                v[field] = value.toDouble();
            else if (value.isInteger())
                v[field] = double(value.toInteger());
            else
                v[field] = candleValue(QCborValue(value).toJsonValue());
        });
        const double time = v[t] * 1000;
        // 2^63 ms lies far beyond any real time; anything larger cannot be a time either.
        if (!std::isfinite(time) || std::abs(time) >= 9.2e18)
            throw std::runtime_error("candle time is not a finite number");
        const DCandle candle{qint64(time), v[open], v[high], v[low], v[close]};
        // One broken bar ("NaN", an overflow, a price no instrument has) would void or stretch
        // the price axis of all the others: it is left out. 0 stays, as for a missing price.
        const auto usable = [](double price) { return price == 0 || ::json::isPrice(price); };
        if (!usable(candle.open) || !usable(candle.high) || !usable(candle.low) ||
            !usable(candle.close))
            continue;
        if (ascending && !candles.isEmpty() && candle.time < candles.constLast().time)
            ascending = false;
        candles.append(candle);
    }
    if (!ascending)
        std::stable_sort(candles.begin(), candles.end(),
                         [](const DCandle& a, const DCandle& b) { return a.time < b.time; });
    return candles;
}

qint64 bucketStart(qint64 nowMs, int tfSeconds) {
    const qint64 length = qint64(tfSeconds) * 1000;
    if (length <= 0)
        return nowMs;
    qint64 q = nowMs / length;
    if (nowMs % length != 0 && nowMs < 0)
        --q; // towards minus infinity
    return q * length;
}

TickFold foldLiveTick(Candles& candles, double price, qint64 nowMs, int tfSeconds) {
    if (candles.isEmpty() || !(price > 0) || !std::isfinite(price))
        return TickFold::unchanged;
    const qint64 bucket = bucketStart(nowMs, tfSeconds);
    const DCandle& last = candles.constLast();
    if (last.time == bucket) {
        const double high = std::max(price, last.high);
        const double low = std::min(price, last.low);
        if (high == last.high && low == last.low && price == last.close)
            return TickFold::unchanged;
        candles.last() = last.copyWith(price, high, low);
        return TickFold::updated;
    }
    if (last.time < bucket) {
        const double open = last.close;
        candles.append(DCandle{bucket, open, std::max(price, open), std::min(price, open), price});
        return TickFold::appended;
    }
    // The server's clock runs ahead of ours: wait for ours to reach its newest candle.
    return TickFold::unchanged;
}

} // namespace chart
