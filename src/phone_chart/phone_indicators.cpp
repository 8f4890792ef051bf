/*
 * Computes the chart's indicators as pure functions: each takes candles or price lists, oldest
 * first, and returns new lines, keeping no state between calls. Each begins with lines full of
 * gaps and fills the indices where its formula is defined, so a guard can return early with a
 * result of the right length. stoch(), williamsR() and ichimoku() share windowExtremes(), while
 * atr() and adx() share trueRange(). The smoothed indicators carry a running value from candle to
 * candle, so their later entries depend on earlier ones.
 */
#include "phone_chart/phone_indicators.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace phone_chart {

namespace {

IndicatorLine noValues(qsizetype count) {
    return IndicatorLine(count, std::nullopt);
}

// A gap counts towards the range: with the previous close at 100, a candle from 103 to 105 has a
// true range of 5, not 2. Index 0 has no previous close and falls back to high minus low.
double trueRange(const QList<CandleX>& candles, qsizetype i) {
    const CandleX& c = candles[i];
    double range = c.high - c.low;
    if (i == 0)
        return range;
    const double prevClose = candles[i - 1].close;
    return std::max({range, std::abs(c.high - prevClose), std::abs(c.low - prevClose)});
}

// Highest high and lowest low of the n candles ending at i. Recomputed per index on purpose: the
// periods are short and the candle list is at most a few thousand long.
struct Extremes {
    double highest;
    double lowest;
};

// Needs i >= n - 1, or the window would reach below index 0; the callers start their loops there.
// Candle i itself is the starting value, so j can stop before it.
Extremes windowExtremes(const QList<double>& highs, const QList<double>& lows, qsizetype i,
                        qsizetype n) {
    Extremes e{highs[i], lows[i]};
    for (qsizetype j = i - n + 1; j < i; ++j) {
        e.highest = std::max(e.highest, highs[j]);
        e.lowest = std::min(e.lowest, lows[j]);
    }
    return e;
}

Extremes windowExtremes(const QList<CandleX>& candles, qsizetype i, qsizetype n) {
    Extremes e{candles[i].high, candles[i].low};
    for (qsizetype j = i - n + 1; j < i; ++j) {
        e.highest = std::max(e.highest, candles[j].high);
        e.lowest = std::min(e.lowest, candles[j].low);
    }
    return e;
}

// floor rounds towards the past, so a time before 1970 still falls on its own day: -1 ms gives 31,
// where truncation would give 1.
int utcDayOfMonth(qint64 ms) {
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    return static_cast<int>(static_cast<unsigned>(year_month_day(day).day()));
}

// The fixed ratio avoids a division by zero and also applies to a flat window. A gain of 1 against
// a loss of 0.5 gives rs = 2 and an RSI of 66.67.
double rsiOf(double avgGain, double avgLoss) {
    const double rs = avgLoss == 0 ? 999999.0 : avgGain / avgLoss;
    return 100.0 - 100.0 / (rs + 1.0);
}

} // namespace

IndicatorLine sma(const QList<double>& values, int period) {
    IndicatorLine out = noValues(values.size());
    if (period <= 1)
        return out;
    double sum = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        sum += values[i];
        // Dropping the value that left the window before dividing keeps exactly period values in
        // sum. For period 3 over 1, 2, 3, 4, index 3 holds 10 - 1 = 9 and yields 3.
        if (i >= period)
            sum -= values[i - period];
        if (i >= period - 1)
            out[i] = sum / period;
    }
    return out;
}

IndicatorLine ema(const QList<double>& values, int period) {
    IndicatorLine out = noValues(values.size());
    if (period <= 1 || values.isEmpty())
        return out;
    // Period 3 gives k = 0.5, so a first value of 10 followed by 12 yields 11.
    const double k = 2.0 / (period + 1.0);
    double prev = values[0];
    out[0] = prev;
    for (qsizetype i = 1; i < values.size(); ++i) {
        prev = values[i] * k + prev * (1 - k);
        out[i] = prev;
    }
    return out;
}

BollingerLines bbands(const QList<double>& closes, int period, double multiplier) {
    const qsizetype count = closes.size();
    BollingerLines out{noValues(count), noValues(count), noValues(count)};
    if (period <= 1 || count < period)
        return out;
    for (qsizetype i = period - 1; i < count; ++i) {
        // Both sums start afresh for each window, so no rounding error is carried along. Closes 1,
        // 2, 3 with period 3 give mid 2 and sd = sqrt(2 / 3) = 0.816; a multiplier of 2 puts the
        // bands at 0.367 and 3.633.
        double sum = 0;
        for (qsizetype j = i - period + 1; j <= i; ++j)
            sum += closes[j];
        const double mid = sum / period;
        double squares = 0;
        for (qsizetype j = i - period + 1; j <= i; ++j)
            squares += (closes[j] - mid) * (closes[j] - mid);
        const double sd = std::sqrt(squares / period);
        out.mid[i] = mid;
        out.up[i] = mid + multiplier * sd;
        out.low[i] = mid - multiplier * sd;
    }
    return out;
}

IndicatorLine vwap(const QList<CandleX>& candles) {
    IndicatorLine out = noValues(candles.size());
    double sumW = 0;
    double sumPW = 0;
    int prevDay = 0;
    for (qsizetype i = 0; i < candles.size(); ++i) {
        const CandleX& c = candles[i];
        const int day = utcDayOfMonth(c.t);
        if (i > 0 && day != prevDay) {
            sumW = 0;
            sumPW = 0;
        }
        prevDay = day;
        // No volume on these candles: the range stands in for it, and a flat candle still counts.
        const double w = std::max(std::abs(c.high - c.low) * 1000.0, 1.0);
        const double p = (c.high + c.low + c.close) / 3.0;
        // w is at least 1, so the division below cannot meet a zero sum.
        sumW += w;
        sumPW += p * w;
        out[i] = sumPW / sumW;
    }
    return out;
}

IndicatorLine rsi(const QList<double>& closes, int period) {
    const qsizetype count = closes.size();
    IndicatorLine out = noValues(count);
    // It takes period + 1 closes to form period changes. Widening to qsizetype before the + 1
    // keeps the largest int period from overflowing.
    if (period <= 1 || count < qsizetype(period) + 1)
        return out;
    double gains = 0;
    double losses = 0;
    for (qsizetype j = 1; j <= period; ++j) {
        const double d = closes[j] - closes[j - 1];
        if (d >= 0)
            gains += d;
        else
            losses -= d;
    }
    double g = gains / period;
    double s = losses / period;
    out[period] = rsiOf(g, s);
    for (qsizetype i = period + 1; i < count; ++i) {
        const double d = closes[i] - closes[i - 1];
        const double gain = d > 0 ? d : 0;
        const double loss = d < 0 ? -d : 0;
        // With period 14, an average gain of 1 followed by a gain of 15 becomes (13 + 15) / 14 =
        // 2. Both averages move at every candle, so the side without a change decays.
        g = (g * (period - 1) + gain) / period;
        s = (s * (period - 1) + loss) / period;
        out[i] = rsiOf(g, s);
    }
    return out;
}

StochLines stoch(const QList<double>& highs, const QList<double>& lows, const QList<double>& closes,
                 int kPeriod, int dPeriod) {
    // The shortest list bounds the reads, while the results keep the length of closes; entries
    // past count stay empty.
    const qsizetype count = std::min({highs.size(), lows.size(), closes.size()});
    StochLines out{noValues(closes.size()), noValues(closes.size())};
    if (kPeriod <= 1 || count < kPeriod)
        return out;
    for (qsizetype i = kPeriod - 1; i < count; ++i) {
        const Extremes e = windowExtremes(highs, lows, i, kPeriod);
        const double range = e.highest - e.lowest;
        out.k[i] = range > 0 ? (closes[i] - e.lowest) / range * 100.0 : 50.0;
    }
    // %D averages only %K values that exist: counting the warm-up as 0 would draw it deep in the
    // oversold zone for the first candles.
    if (dPeriod <= 1)
        return out;
    double sum = 0;
    for (qsizetype i = kPeriod - 1; i < count; ++i) {
        sum += *out.k[i];
        // Nothing is subtracted until a %K that exists has left the window. For periods 14 and 3,
        // %K begins at index 13 and %D at 15; index 16 is the first to subtract, taking out index
        // 13.
        if (i - dPeriod >= kPeriod - 1)
            sum -= *out.k[i - dPeriod];
        if (i >= kPeriod - 1 + dPeriod - 1)
            out.d[i] = sum / dPeriod;
    }
    return out;
}

IndicatorLine atr(const QList<CandleX>& candles, int period) {
    const qsizetype count = candles.size();
    IndicatorLine out = noValues(count);
    // A period of 0 would seed at index -1.
    if (period <= 0 || count < qsizetype(period) + 1)
        return out;
    double sum = 0;
    for (qsizetype i = 0; i < period; ++i)
        sum += trueRange(candles, i);
    double value = sum / period;
    out[period - 1] = value;
    for (qsizetype i = period; i < count; ++i) {
        value = (value * (period - 1) + trueRange(candles, i)) / period;
        out[i] = value;
    }
    return out;
}

AdxLines adx(const QList<CandleX>& candles, int period) {
    const qsizetype count = candles.size();
    AdxLines out{noValues(count), noValues(count), noValues(count)};
    if (period <= 0 || count < 2 * qsizetype(period) + 1)
        return out;
    // One pass: the directional moves and true ranges are folded into the smoothed sums as they
    // are read, and the DX values into the ADX, so no per-candle scratch lists are kept.
    const qsizetype n = period;
    double sumPlus = 0;
    double sumMinus = 0;
    double sumTr = 0;
    // DX values at n .. 2n - 1. A window without any true range has no DX and counts as 0 here
    // as it does in the smoothing after the seed: averaging only the DX values present would
    // start the ADX far too high after a flat opening, and never after a long one.
    double seedSum = 0;
    std::optional<double> value;
    // For period 14, the sums fill over candles 1 to 14, the directional indicators can begin at
    // 14, the DX values at 14 to 27 seed the ADX at 27, and smoothing takes over from 28.
    for (qsizetype k = 1; k < count; ++k) {
        const double up = candles[k].high - candles[k - 1].high;
        const double down = candles[k - 1].low - candles[k].low;
        // Only the larger move counts: up 3 and down 1 give plusDm 3 and minusDm 0, while equal
        // moves give 0 for both.
        const double plusDm = up > down && up > 0 ? up : 0;
        const double minusDm = down > up && down > 0 ? down : 0;
        const double tr = trueRange(candles, k);
        if (k <= n) {
            sumPlus += plusDm;
            sumMinus += minusDm;
            sumTr += tr;
            if (k < n)
                continue;
        } else {
            // These are smoothed sums, not averages: with n = 14, a sum of 28 and a new 5 become
            // 28 - 2 + 5 = 31. The factor n cancels in the ratios below as long as all three are
            // treated alike.
            sumPlus = sumPlus - sumPlus / n + plusDm;
            sumMinus = sumMinus - sumMinus / n + minusDm;
            sumTr = sumTr - sumTr / n + tr;
        }
        std::optional<double> dx;
        if (sumTr > 0) {
            const double plus = sumPlus / sumTr * 100.0;
            const double minus = sumMinus / sumTr * 100.0;
            out.plusDI[k] = plus;
            out.minusDI[k] = minus;
            dx = plus + minus > 0 ? std::abs(plus - minus) / (plus + minus) * 100.0 : 0.0;
        }
        if (k < 2 * n) {
            seedSum += dx.value_or(0.0);
            if (k == 2 * n - 1)
                value = seedSum / n;
        } else {
            // value was set at k = 2n - 1, so it exists by now.
            value = (*value * (n - 1) + dx.value_or(0.0)) / n;
        }
        if (value)
            out.adx[k] = value;
    }
    return out;
}

IndicatorLine williamsR(const QList<CandleX>& candles, int period) {
    const qsizetype count = candles.size();
    IndicatorLine out = noValues(count);
    if (period <= 0 || count < period)
        return out;
    for (qsizetype i = period - 1; i < count; ++i) {
        const Extremes e = windowExtremes(candles, i, period);
        const double range = e.highest - e.lowest;
        // Highest 110, lowest 100 and close 107 give -30; a close at the window's low gives -100.
        if (range > 0)
            out[i] = (e.highest - candles[i].close) / range * -100.0;
    }
    return out;
}

IchimokuLines ichimoku(const QList<CandleX>& candles, int conversionPeriod, int basePeriod,
                       int spanBPeriod) {
    const qsizetype count = candles.size();
    const qsizetype shift = std::max(basePeriod, 0);
    IchimokuLines out{noValues(count), noValues(count), noValues(count + shift),
                      noValues(count + shift), noValues(count)};
    if (conversionPeriod <= 0 || basePeriod <= 0 || spanBPeriod <= 0)
        return out;
    auto midpoint = [&](qsizetype i, qsizetype n) {
        const Extremes e = windowExtremes(candles, i, n);
        return (e.highest + e.lowest) / 2.0;
    };
    for (qsizetype i = conversionPeriod - 1; i < count; ++i)
        out.tenkan[i] = midpoint(i, conversionPeriod);
    for (qsizetype i = basePeriod - 1; i < count; ++i)
        out.kijun[i] = midpoint(i, basePeriod);
    // The slower of the two lines decides the start: with periods 9, 26 and 52, senkouA begins at
    // 25 + 26 = 51 and senkouB at 51 + 26 = 77.
    for (qsizetype i = 0; i < count; ++i) {
        if (out.tenkan[i] && out.kijun[i])
            out.senkouA[i + shift] = (*out.tenkan[i] + *out.kijun[i]) / 2.0;
    }
    for (qsizetype i = spanBPeriod - 1; i < count; ++i)
        out.senkouB[i + shift] = midpoint(i, spanBPeriod);
    // Closes move back by the base period: with 26, the close at index 26 lands at 0 and the last
    // 26 entries stay empty.
    for (qsizetype i = shift; i < count; ++i)
        out.chikou[i - shift] = candles[i].close;
    return out;
}

MacdLines macd(const QList<double>& closes, int fast, int slow, int signal) {
    // The three EMAs of ema() folded into one pass, without the intermediate lists.
    const qsizetype count = closes.size();
    MacdLines out{noValues(count), noValues(count)};
    if (count == 0)
        return out;
    // Follows ema(), which has no values for a period of 1 or less. One such period empties the
    // whole MACD line, and the signal then runs over zeros.
    const bool hasMacd = fast > 1 && slow > 1;
    const double kFast = 2.0 / (fast + 1.0);
    const double kSlow = 2.0 / (slow + 1.0);
    const double kSignal = 2.0 / (signal + 1.0);
    double fastEma = closes[0];
    double slowEma = closes[0];
    double signalEma = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            fastEma = closes[i] * kFast + fastEma * (1 - kFast);
            slowEma = closes[i] * kSlow + slowEma * (1 - kSlow);
        }
        const double line = hasMacd ? fastEma - slowEma : 0.0; // a gap counts as 0 for the signal
        if (hasMacd)
            out.macd[i] = line;
        signalEma = i == 0 ? line : line * kSignal + signalEma * (1 - kSignal);
        if (signal > 1)
            out.signal[i] = signalEma;
    }
    return out;
}

} // namespace phone_chart
