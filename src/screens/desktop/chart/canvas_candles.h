#pragma once

// What the desktop chart reads from the back end's candle history and how a live price folds into
// its newest candle, apart from any widget.

#include "chart/candle.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace chart {

// Decimals of the prices of a symbol, by the first rule its upper-cased name meets: JPY 3, XAU 2,
// XAG 3, BTC 2, ETH 2, the indices 2, OIL 3, XNG 3, the smaller crypto coins 4, else 5.
int symbolDigits(const QString& symbol);

// A record value as a number: a JSON number as it is, anything else read from its text; nothing
// for an absent or null value and for text that is not a number.
std::optional<double> asDouble(const QJsonValue& value);

// The candles of a history answer, oldest first: each object row becomes a candle ("t" seconds
// times 1000, "open", "high", "low", "close"; a missing or unreadable value counts as 0), other
// rows are skipped, nothing is merged. Throws std::runtime_error when a row's time is not a
// finite number, which fails the whole answer.
Candles candlesFromHistory(const QJsonArray& rows);

// The start of the bucket of `tfSeconds` holding `nowMs`, counted from the epoch for every
// timeframe (weeks and 30-day months included).
qint64 bucketStart(qint64 nowMs, int tfSeconds);

enum class TickFold { unchanged, updated, appended };

// Folds a live price into the candles at `nowMs`: within the newest candle's bucket it moves its
// close (and high or low); in a later bucket it opens a new candle at the previous close. Nothing
// without candles, for a price not above 0, for a price that changes nothing, or while the
// newest candle lies ahead of the local clock.
TickFold foldLiveTick(Candles& candles, double price, qint64 nowMs, int tfSeconds);

} // namespace chart
