#pragma once

// The phone chart's own indicator arithmetic. The phone chart computes its indicators from the
// candle list it paints, at every paint, and its rules (warm-up, seeding, flat ranges) are not the
// desktop chart's: an EMA here is seeded with the first value and has no warm-up, a flat Williams
// %R window has no value, the RSI of a window without losses is 99.9999. Keep these apart from
// chart/indicators.h even where both compute "the same" indicator.
//
// Every result is index for index with its input, one entry per candle, with no value where the
// indicator is not defined; only the Ichimoku leading spans run further, into the future. A period
// of 0 or less gives no values at all.

#include "phone_chart/phone_chart_records.h"

#include <QList>

#include <optional>

namespace phone_chart {

using IndicatorLine = QList<std::optional<double>>;

struct BollingerLines {
    IndicatorLine low;
    IndicatorLine mid;
    IndicatorLine up;
};

struct StochLines {
    IndicatorLine d;
    IndicatorLine k;
};

struct AdxLines {
    IndicatorLine adx;
    IndicatorLine minusDI;
    IndicatorLine plusDI;
};

struct IchimokuLines {
    IndicatorLine chikou;
    IndicatorLine kijun;
    IndicatorLine senkouA; // L + base period entries: shifted forward by the base period
    IndicatorLine senkouB; // likewise
    IndicatorLine tenkan;
};

struct MacdLines {
    IndicatorLine macd;
    IndicatorLine signal;
};

// Running-sum average; a period of 1 or less gives no values.
IndicatorLine sma(const QList<double>& values, int period);
// Seeded with the first value, so every index has one; a period of 1 or less gives none.
IndicatorLine ema(const QList<double>& values, int period);
// Population deviation (divided by the period) around the simple mean.
BollingerLines bbands(const QList<double>& closes, int period, double multiplier);
// Weighted by each candle's range (x1000, at least 1); restarts whenever the UTC day of the month
// changes from one candle to the next.
IndicatorLine vwap(const QList<CandleX>& candles);
// Wilder's RSI; a window without losses reads 99.9999.
IndicatorLine rsi(const QList<double>& closes, int period);
// %K is 50 over a flat window; %D averages the last %D-period values of %K, so it starts once
// that many exist.
StochLines stoch(const QList<double>& highs, const QList<double>& lows, const QList<double>& closes,
                 int kPeriod, int dPeriod);
// Wilder's ATR, first value at index period - 1 once there are period + 1 candles.
IndicatorLine atr(const QList<CandleX>& candles, int period);
// Wilder's ADX with its directional indicators; needs 2 * period + 1 candles.
AdxLines adx(const QList<CandleX>& candles, int period);
// No value over a flat window.
IndicatorLine williamsR(const QList<CandleX>& candles, int period);
IchimokuLines ichimoku(const QList<CandleX>& candles, int conversionPeriod, int basePeriod,
                       int spanBPeriod);
// Fast EMA minus slow EMA, and the EMA of that line with its gaps taken as 0. No histogram.
MacdLines macd(const QList<double>& closes, int fast, int slow, int signal);

} // namespace phone_chart
