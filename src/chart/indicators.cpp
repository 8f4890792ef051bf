/*
 * Turns candle history into indicator values: a list holds one optional number per candle, at the
 * candle's own index, and stays empty of numbers until the indicator has enough history. The
 * compute functions do a whole history in one go, and IndicatorSeries::from picks one by kind and
 * sorts its results into main, second and third lists. IndicatorRun reaches the same values
 * through step, which carries a small running state from candle to candle, so a changed or added
 * newest candle costs one or two steps instead of a full pass. Because both routes must agree, a
 * change to a formula, a seed or a first index has to be made in both. The configuration part
 * names, copies and converts the settings to and from JSON.
 */
#include "chart/indicators.h"

#include "chart/chart_json.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Indexed by int(kind), so the order must follow the enum. The same strings are written by toJson
// and matched by indicatorKindFromName, so changing one stops previously written JSON from being
// recognised.
constexpr const char16_t* kKindNames[] = {u"sma",        u"ema",       u"bb",  u"rsi", u"macd",
                                          u"stochastic", u"williamsR", u"atr", u"adx"};

// All index arithmetic below runs in 64 bits: lengths come from outside and may be as large as
// int allows, so expressions such as 2n + 1 must not overflow.
using Index = qint64;

// A list of `count` entries without a number, so that a result stays as long as the candle list
// even when nothing can be computed.
IndicatorValues noValues(Index count) {
    return IndicatorValues(count);
}

// Builds one output list front to back in a single pass: every entry is written once, which
// keeps long histories cheap (no clearing pass over memory that is overwritten right after).
class ValuesBuilder {
public:
    // Only reserves; the size stays 0, and the position of an entry follows purely from how many
    // were written before it.
    explicit ValuesBuilder(Index count) { values_.reserve(count); }
    void none() { values_.emplaceBack(); }
    // `index` itself is not written: noneUpTo(3) on a fresh builder fills 0, 1 and 2, and the next
    // add lands at 3. Does nothing when that many entries already exist.
    void noneUpTo(Index index) {
        while (values_.size() < index)
            values_.emplaceBack();
    }
    void add(double value) { values_.emplaceBack(value); }
    // An entry already written (earlier in the pass).
    double at(Index i) const { return *values_[i]; }
    // Moves the list out, so it has to be the last call on the builder.
    IndicatorValues take() { return std::move(values_); }

private:
    IndicatorValues values_;
};

double closeAt(const Candles& c, Index i) {
    return c[i].close;
}

// Needs i >= 1, as it reads the previous close. The gap from that close counts too: high 12, low
// 10 after a close of 8 gives max(2, 4, 2) = 4.
double trueRange(const Candles& c, Index i) {
    const double prevClose = c[i - 1].close;
    return std::max(
        {c[i].high - c[i].low, std::abs(c[i].high - prevClose), std::abs(c[i].low - prevClose)});
}

// EMA with k = 2 / (n + 1) over value(first) ... value(count - 1), seeded by the mean of its
// first n values at index first + n - 1; the caller has checked that n values exist.
template <class ValueAt>
IndicatorValues exponentialAverage(Index first, Index count, Index n, ValueAt value) {
    ValuesBuilder out(count);
    // With first 0 and n 3, entries 0 and 1 stay without a number and the seed lands at 2.
    out.noneUpTo(first + n - 1);
    double sum = 0;
    for (Index i = first; i < first + n; ++i)
        sum += value(i);
    double ema = sum / double(n);
    out.add(ema);
    // For n = 3, k is 0.5: values 1, 2, 3, 7 give the seed 2 and then 7 * 0.5 + 2 * 0.5 = 4.5.
    const double k = 2.0 / (double(n) + 1.0);
    for (Index j = first + n; j < count; ++j) {
        ema = value(j) * k + ema * (1 - k);
        out.add(ema);
    }
    return out.take();
}

// Highest high and lowest low of the n candles ending at i, rescanned for every window.
std::pair<double, double> extremes(const Candles& c, Index i, Index n) {
    // Candle i supplies the starting values, so the loop stops before it. The caller must ensure i
    // >= n - 1, or the window would begin before the first candle.
    double hh = c[i].high;
    double ll = c[i].low;
    for (Index j = i - n + 1; j < i; ++j) {
        hh = std::max(hh, c[j].high);
        ll = std::min(ll, c[j].low);
    }
    return {hh, ll};
}

} // namespace

IndicatorAxis axis(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::sma:
    case IndicatorKind::ema:
    case IndicatorKind::bb:
        return IndicatorAxis::overlay;
    // Any kind not listed above gets its own panel, so a new overlay kind has to be added to the
    // cases.
    default:
        return IndicatorAxis::panel;
    }
}

QString valueName(IndicatorKind kind) {
    return QString::fromUtf16(kKindNames[int(kind)]);
}

// The match is exact, including case; an unknown name gives nullopt rather than a default kind.
std::optional<IndicatorKind> indicatorKindFromName(QStringView name) {
    for (const IndicatorKind kind : kAllIndicatorKinds) {
        if (name == QStringView(kKindNames[int(kind)]))
            return kind;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Configuration

QString IndicatorConfig::displayName() const {
    const auto n = [](int v) { return QString::number(v); };
    switch (kind) {
    case IndicatorKind::sma:
        return QStringLiteral("SMA(%1)").arg(n(period));
    case IndicatorKind::ema:
        return QStringLiteral("EMA(%1)").arg(n(period));
    case IndicatorKind::bb:
        // The width is shown with one decimal, so period 20 and width 2 read "BB(20, 2.0)".
        return QStringLiteral("BB(%1, %2)").arg(n(period), QString::number(bbStdDev, 'f', 1));
    case IndicatorKind::rsi:
        return QStringLiteral("RSI(%1)").arg(n(period));
    case IndicatorKind::macd:
        return QStringLiteral("MACD(%1, %2, %3)").arg(n(macdFast), n(macdSlow), n(macdSignal));
    case IndicatorKind::stochastic:
        return QStringLiteral("Stoch(%1, %2)").arg(n(period), n(stochD));
    case IndicatorKind::williamsR:
        // Only % followed by a number is a place marker for arg, so "%R" stays in the text as it
        // is.
        return QStringLiteral("Williams %R(%1)").arg(n(period));
    case IndicatorKind::atr:
        return QStringLiteral("ATR(%1)").arg(n(period));
    case IndicatorKind::adx:
        return QStringLiteral("ADX(%1)").arg(n(period));
    }
    return {};
}

// Works on a copy and overwrites just the fields that are set in the changes; the kind is carried
// over untouched.
IndicatorConfig IndicatorConfig::copyWith(const Changes& c) const {
    IndicatorConfig r = *this;
    if (c.period)
        r.period = *c.period;
    if (c.bbStdDev)
        r.bbStdDev = *c.bbStdDev;
    if (c.macdFast)
        r.macdFast = *c.macdFast;
    if (c.macdSlow)
        r.macdSlow = *c.macdSlow;
    if (c.macdSignal)
        r.macdSignal = *c.macdSignal;
    if (c.stochD)
        r.stochD = *c.stochD;
    if (c.color)
        r.color = *c.color;
    if (c.secondaryColor)
        r.secondaryColor = *c.secondaryColor;
    if (c.tertiaryColor)
        r.tertiaryColor = *c.tertiaryColor;
    return r;
}

QByteArray IndicatorConfig::toJson() const {
    json::ObjectWriter w;
    w.add(u"kind", valueName(kind))
        .add(u"period", period)
        .add(u"bbStdDev", bbStdDev)
        .add(u"macdFast", macdFast)
        .add(u"macdSlow", macdSlow)
        .add(u"macdSignal", macdSignal)
        .add(u"stochD", stochD)
        .add(u"color", quint32(color));
    // An unset optional colour is left out of the object altogether, and fromJson then keeps
    // whatever its base has for it.
    if (secondaryColor)
        w.add(u"secondaryColor", quint32(*secondaryColor));
    if (tertiaryColor)
        w.add(u"tertiaryColor", quint32(*tertiaryColor));
    return w.take();
}

std::optional<IndicatorConfig> IndicatorConfig::fromJson(const QJsonObject& object,
                                                         const IndicatorConfig& base) {
    // Starting from the base means a missing or unusable length or colour silently keeps the
    // base's value. The kind is not read here either: it comes from the base.
    IndicatorConfig r = base;
    const auto readLength = [&](QLatin1StringView key, int& field) {
        const auto v = json::integerOf(object.value(key));
        // The range is checked before narrowing to int. Zero and negative lengths pass, and the
        // computations answer them with entries that hold no number.
        if (v && *v >= -kMaxIndicatorLength && *v <= kMaxIndicatorLength)
            field = int(*v);
    };
    readLength(QLatin1StringView("period"), r.period);
    readLength(QLatin1StringView("macdFast"), r.macdFast);
    readLength(QLatin1StringView("macdSlow"), r.macdSlow);
    readLength(QLatin1StringView("macdSignal"), r.macdSignal);
    readLength(QLatin1StringView("stochD"), r.stochD);

    const QJsonValue width = object.value(QLatin1StringView("bbStdDev"));
    // A missing or null width keeps the base's; one that is present but not a number rejects the
    // whole configuration, unlike the lengths and colours.
    if (!width.isUndefined() && !width.isNull()) {
        const auto v = json::numberOf(width);
        if (!v)
            return std::nullopt;
        r.bbStdDev = *v;
    }

    // The field is `auto&` so that one reader serves both the plain colour and the optional ones.
    // Keeping the low 32 bits accepts signed notation as well: -16776961 becomes 0xFF0000FF.
    const auto readColor = [&](QLatin1StringView key, auto& field) {
        if (const auto v = json::integerOf(object.value(key)))
            field = QRgb(quint64(*v) & 0xFFFFFFFFu);
    };
    readColor(QLatin1StringView("color"), r.color);
    readColor(QLatin1StringView("secondaryColor"), r.secondaryColor);
    readColor(QLatin1StringView("tertiaryColor"), r.tertiaryColor);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Computations

IndicatorValues computeSma(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    // Also keeps the division below away from n = 0.
    if (n <= 0 || count < n)
        return noValues(count);
    ValuesBuilder out(count);
    double sum = 0;
    for (Index i = 0; i < count; ++i) {
        // Add the new close first, then take off the one leaving the window; step does it in the
        // same order, which matters because floating-point rounding depends on it. For closes 1,
        // 2, 3 and n = 2, the sum at index 2 is 3 + 3 - 1 = 5, giving 2.5.
        sum += closeAt(candles, i);
        if (i >= n)
            sum -= closeAt(candles, i - n);
        if (i >= n - 1)
            out.add(sum / double(n));
        else
            out.none();
    }
    return out.take();
}

IndicatorValues computeEma(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    if (n <= 0 || count < n)
        return noValues(count);
    return exponentialAverage(0, count, n, [&](Index i) { return closeAt(candles, i); });
}

BollingerBands computeBollingerBands(const Candles& candles, int period, double width) {
    const Index count = candles.size();
    const Index n = period;
    // One close has no spread, so a period of 1 gives a middle line without bands. For a period of
    // 0 or less, or too few candles, computeSma returns no numbers either.
    if (n <= 1 || count < n)
        return {noValues(count), computeSma(candles, period), noValues(count)};
    // The middle band is the SMA's running sum, built in the same pass as the bands so that a
    // long history is read once.
    ValuesBuilder mid(count);
    ValuesBuilder upper(count);
    ValuesBuilder lower(count);
    double sum = 0;
    for (Index i = 0; i < count; ++i) {
        sum += closeAt(candles, i);
        if (i >= n)
            sum -= closeAt(candles, i - n);
        if (i < n - 1) {
            mid.none();
            upper.none();
            lower.none();
            continue;
        }
        const double m = sum / double(n);
        // Computed afresh for each window, as a population variance around the window's mean.
        double squares = 0;
        // Closes 2, 4, 6 have mean 4 and squares 4 + 0 + 4 = 8; the deviation is sqrt(8 / 3),
        // about 1.63, so a width of 2 puts the bands at about 7.27 and 0.73. The work per candle
        // grows with the period.
        for (Index j = i - n + 1; j <= i; ++j) {
            const double diff = closeAt(candles, j) - m;
            squares += diff * diff;
        }
        const double dev = std::sqrt(squares / double(n)) * width;
        mid.add(m);
        upper.add(m + dev);
        lower.add(m - dev);
    }
    // Filled by position: lower, middle, upper.
    return {lower.take(), mid.take(), upper.take()};
}

IndicatorValues computeRsi(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    // n price changes take n + 1 closes, so the first value lies at index n, not n - 1.
    if (n <= 0 || count < n + 1)
        return noValues(count);
    const auto rsi = [](double avgGain, double avgLoss) {
        // Without any loss the ratio would divide by zero, so the result is set to 100; this
        // covers a window of unchanged closes too. Averages of 1 gained and 0.5 lost give 100 -
        // 100 / 3, about 66.7.
        return avgLoss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + avgGain / avgLoss);
    };
    double gain = 0;
    double loss = 0;
    for (Index i = 1; i <= n; ++i) {
        const double change = closeAt(candles, i) - closeAt(candles, i - 1);
        if (change > 0)
            gain += change;
        else
            loss += std::abs(change);
    }
    double avgGain = gain / double(n);
    double avgLoss = loss / double(n);
    ValuesBuilder out(count);
    out.noneUpTo(n);
    out.add(rsi(avgGain, avgLoss));
    for (Index i = n + 1; i < count; ++i) {
        const double change = closeAt(candles, i) - closeAt(candles, i - 1);
        const double g = change > 0 ? change : 0;
        const double l = change < 0 ? -change : 0;
        // Wilder smoothing: the old average weighs n - 1 parts and the new change one. With n = 2,
        // an average of 1 and a gain of 4 become (1 * 1 + 4) / 2 = 2.5.
        avgGain = (avgGain * double(n - 1) + g) / double(n);
        avgLoss = (avgLoss * double(n - 1) + l) / double(n);
        out.add(rsi(avgGain, avgLoss));
    }
    return out.take();
}

MacdResult computeMacd(const Candles& candles, int fast, int slow, int signal) {
    const Index count = candles.size();
    const Index f = fast;
    const Index sl = slow;
    const Index s = signal;
    // A fast or slow length that is not positive, or longer than the history, empties all three
    // lists. The signal length is not tested here, as the line can exist without a signal.
    if (f <= 0 || sl <= 0 || count < f || count < sl)
        return {noValues(count), noValues(count), noValues(count)};
    // The two averages run side by side (each seeded by the mean of its first closes, as
    // computeEma does); both exist from the longer one's first value on.
    const Index first = std::max(f, sl) - 1;
    const auto seed = [&](Index length) {
        double sum = 0;
        for (Index i = 0; i < length; ++i)
            sum += closeAt(candles, i);
        return sum / double(length);
    };
    // The seed has already used closes 0 .. length - 1, so smoothing goes on at index `length`.
    // For lengths 12 and 26 the common index is 25: the fast average advances over 12 .. 25.
    const auto advance = [&](double& ema, Index length, Index upTo) {
        const double k = 2.0 / (double(length) + 1.0);
        for (Index j = length; j <= upTo; ++j)
            ema = closeAt(candles, j) * k + ema * (1 - k);
    };
    double emaFast = seed(f);
    double emaSlow = seed(sl);
    // Bring the shorter average up to the first common index.
    advance(emaFast, f, first);
    // Does nothing when the slow average is the longer one, since its loop would start past
    // `first`. It is needed when the fast length is the larger.
    advance(emaSlow, sl, first);
    const double kFast = 2.0 / (double(f) + 1.0);
    const double kSlow = 2.0 / (double(sl) + 1.0);

    // The signal is an EMA of the line seeded by the mean of its first `signal` values; it and
    // the histogram are built in the same pass as the line.
    const bool withSignal = s > 0;
    const double kSignal = withSignal ? 2.0 / (double(s) + 1.0) : 0;
    ValuesBuilder line(count);
    ValuesBuilder sig(count);
    ValuesBuilder hist(count);
    line.noneUpTo(first);
    sig.noneUpTo(first);
    hist.noneUpTo(first);
    double signalValue = 0;
    for (Index j = first; j < count; ++j) {
        // At `first` both averages already include the close, so folding it in again would count
        // it twice.
        if (j > first) {
            const double c = closeAt(candles, j);
            emaFast = c * kFast + emaFast * (1 - kFast);
            emaSlow = c * kSlow + emaSlow * (1 - kSlow);
        }
        const double value = emaFast - emaSlow;
        line.add(value);
        const Index seen = j - first + 1; // line values so far
        // Until s line values have been seen, signalValue is a plain sum, not yet an average. With
        // lengths 12, 26 and 9 the line starts at index 25 and the signal and histogram at 33.
        if (!withSignal || seen < s) {
            signalValue += value;
            sig.none();
            hist.none();
            continue;
        }
        if (seen == s)
            signalValue = (signalValue + value) / double(s);
        else
            signalValue = value * kSignal + signalValue * (1 - kSignal);
        sig.add(signalValue);
        hist.add(value - signalValue);
    }
    // Filled by position: histogram, line, signal.
    return {hist.take(), line.take(), sig.take()};
}

StochasticResult computeStochastic(const Candles& candles, int kLength, int dLength) {
    const Index count = candles.size();
    const Index kn = kLength;
    const Index dn = dLength;
    if (kn <= 0 || count < kn)
        return {noValues(count), noValues(count)};
    ValuesBuilder k(count);
    ValuesBuilder d(count);
    k.noneUpTo(kn - 1);
    const bool withD = dn > 0;
    // %K may exist while the history is still too short for %D, so the fill is capped at the
    // candle count. With 14 candles, kLength 14 and dLength 3, %D would start at 15, and the list
    // must still end at 14 entries.
    if (withD)
        d.noneUpTo(std::min(count, kn - 1 + dn - 1));
    double sum = 0;
    for (Index i = kn - 1; i < count; ++i) {
        // The window is rescanned for each candle, so the cost grows with kLength.
        const auto [hh, ll] = extremes(candles, i, kn);
        const double range = hh - ll;
        // A window without any range has no position to measure and gets the midpoint 50.
        // Otherwise a close of 17 between 10 and 20 gives 70; the clamp holds a close outside the
        // window's extremes, or a rounding error, to 0 .. 100.
        const double value =
            range > 0 ? std::clamp((closeAt(candles, i) - ll) / range * 100.0, 0.0, 100.0) : 50.0;
        k.add(value);
        if (!withD)
            continue;
        // A running sum of the last dn values of %K.
        sum += value;
        // The test makes i - dn at least kn - 1, the first index with a %K, so at() does not read
        // an entry without a number.
        if (i - (kn - 1) >= dn)
            sum -= k.at(i - dn);
        if (i >= kn - 1 + dn - 1)
            d.add(sum / double(dn));
    }
    IndicatorValues dValues = d.take();
    // Without a %D length nothing was added to d, so its list is replaced by one of full length.
    if (!withD)
        dValues = noValues(count);
    return {std::move(dValues), k.take()};
}

IndicatorValues computeWilliamsR(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    if (n <= 0 || count < n)
        return noValues(count);
    ValuesBuilder out(count);
    out.noneUpTo(n - 1);
    for (Index i = n - 1; i < count; ++i) {
        const auto [hh, ll] = extremes(candles, i, n);
        const double range = hh - ll;
        // Measured down from the highest high: a close of 17 between 10 and 20 gives -30. A window
        // without any range gets the midpoint -50.
        out.add(range > 0 ? std::clamp((hh - closeAt(candles, i)) / range * -100.0, -100.0, 0.0)
                          : -50.0);
    }
    return out.take();
}

IndicatorValues computeAtr(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    // The first candle has no previous close and thus no true range, so n ranges take n + 1
    // candles.
    if (n <= 0 || count < n + 1)
        return noValues(count);
    double sum = 0;
    for (Index i = 1; i <= n; ++i)
        sum += trueRange(candles, i);
    double atr = sum / double(n);
    ValuesBuilder out(count);
    out.noneUpTo(n);
    out.add(atr);
    for (Index i = n + 1; i < count; ++i) {
        // Wilder smoothing, as in computeRsi: n - 1 parts old average, one part new range.
        atr = (atr * double(n - 1) + trueRange(candles, i)) / double(n);
        out.add(atr);
    }
    return out.take();
}

AdxResult computeAdx(const Candles& candles, int period) {
    const Index count = candles.size();
    const Index n = period;
    // The directional lines could start at index n, but they too are withheld until 2n + 1 candles
    // exist. For n = 14 that is 29 candles, and ADX then has values at 27 and 28. minimumCount
    // relies on the same limit.
    if (n <= 0 || count < 2 * n + 1)
        return {noValues(count), noValues(count), noValues(count)};

    const auto movement = [&](Index i) {
        const double up = candles[i].high - candles[i - 1].high;
        const double down = candles[i - 1].low - candles[i].low;
        // Only the larger of the two moves counts, and equal moves count for neither side. Highs
        // 10 then 12 with lows 5 then 4 give up 2 and down 1, so plus 2 and minus 0.
        const double plus = (up > down && up > 0) ? up : 0;
        const double minus = (down > up && down > 0) ? down : 0;
        return std::pair{plus, minus};
    };

    double sTr = 0;
    double sPlus = 0;
    double sMinus = 0;
    for (Index i = 1; i <= n; ++i) {
        sTr += trueRange(candles, i);
        const auto [plus, minus] = movement(i);
        sPlus += plus;
        sMinus += minus;
    }

    ValuesBuilder adxOut(count);
    ValuesBuilder plusOut(count);
    ValuesBuilder minusOut(count);
    adxOut.noneUpTo(2 * n - 1);
    plusOut.noneUpTo(n);
    minusOut.noneUpTo(n);
    const double nd = double(n);
    double dxSum = 0;
    double adx = 0;
    for (Index k = n; k < count; ++k) {
        // Candle n is already part of the seed sums, so the first pass only reads them.
        if (k > n) {
            const auto [plus, minus] = movement(k);
            // These stay smoothed sums rather than averages: a share of 1 / n is dropped and the
            // new value added in full. The ratios below are the same as with averages, since the
            // factor n cancels out.
            sTr = sTr - sTr / nd + trueRange(candles, k);
            sPlus = sPlus - sPlus / nd + plus;
            sMinus = sMinus - sMinus / nd + minus;
        }
        // Without any range there is no direction to measure, so both lines are 0 instead of a
        // division by zero.
        const double plusDi = sTr == 0 ? 0 : 100.0 * sPlus / sTr;
        const double minusDi = sTr == 0 ? 0 : 100.0 * sMinus / sTr;
        const double diSum = plusDi + minusDi;
        // Directional values of 30 and 10 give 100 * 20 / 40 = 50; when both are 0 there is no
        // trend to measure and DX is 0.
        const double dx = diSum == 0 ? 0 : 100.0 * std::abs(plusDi - minusDi) / diSum;
        plusOut.add(plusDi);
        minusOut.add(minusDi);
        // The first ADX is the mean of DX over n .. 2n - 1; Wilder smoothing after it.
        if (k < 2 * n - 1) {
            dxSum += dx;
        } else if (k == 2 * n - 1) {
            adx = (dxSum + dx) / nd;
            adxOut.add(adx);
        } else {
            adx = (adx * (nd - 1) + dx) / nd;
            adxOut.add(adx);
        }
    }
    // Filled by position: ADX, minus line, plus line.
    return {adxOut.take(), minusOut.take(), plusOut.take()};
}

// The order of main, second and third set here is also the order in which step appends, so the two
// must stay alike. Lists a kind does not use keep size 0 instead of being filled with entries
// without a number.
IndicatorSeries IndicatorSeries::from(const IndicatorConfig& config, const Candles& candles) {
    IndicatorSeries s{config, {}, {}, {}};
    switch (config.kind) {
    case IndicatorKind::sma:
        s.mainValues = computeSma(candles, config.period);
        break;
    case IndicatorKind::ema:
        s.mainValues = computeEma(candles, config.period);
        break;
    case IndicatorKind::bb: {
        auto bands = computeBollingerBands(candles, config.period, config.bbStdDev);
        s.mainValues = std::move(bands.mid);
        s.secondValues = std::move(bands.upper);
        s.thirdValues = std::move(bands.lower);
        break;
    }
    case IndicatorKind::rsi:
        s.mainValues = computeRsi(candles, config.period);
        break;
    case IndicatorKind::macd: {
        auto macd = computeMacd(candles, config.macdFast, config.macdSlow, config.macdSignal);
        s.mainValues = std::move(macd.macd);
        s.secondValues = std::move(macd.signal);
        s.thirdValues = std::move(macd.hist);
        break;
    }
    case IndicatorKind::stochastic: {
        auto stoch = computeStochastic(candles, config.period, config.stochD);
        s.mainValues = std::move(stoch.k);
        s.secondValues = std::move(stoch.d);
        break;
    }
    case IndicatorKind::williamsR:
        s.mainValues = computeWilliamsR(candles, config.period);
        break;
    case IndicatorKind::atr:
        s.mainValues = computeAtr(candles, config.period);
        break;
    case IndicatorKind::adx: {
        auto adx = computeAdx(candles, config.period);
        s.mainValues = std::move(adx.adx);
        s.secondValues = std::move(adx.plusDI);
        s.thirdValues = std::move(adx.minusDI);
        break;
    }
    }
    return s;
}

} // namespace chart

// ---------------------------------------------------------------------------------------------
// Running computation
//
// The same arithmetic as the computations above, in the same order, one candle at a time, so the
// values agree to the last bit and a live tick can be folded in from the previous candle's state.

namespace chart {

namespace {

void put(IndicatorValues& list, std::optional<double> value) {
    list.emplaceBack(value);
}

// The fewest candles with which the computations above give any value; below it they give none
// at all (for ADX even the directional lines stay empty), which a running state cannot express.
Index minimumCount(const IndicatorConfig& c) {
    const Index n = c.period;
    switch (c.kind) {
    case IndicatorKind::sma:
    case IndicatorKind::ema:
    case IndicatorKind::bb:
    case IndicatorKind::stochastic:
    case IndicatorKind::williamsR:
        // At least 1 even for a length of 0 or less, so an empty history never reaches the
        // stepping path. For the stochastic only the %K length counts, as %D may still be missing.
        return std::max<Index>(n, 1);
    case IndicatorKind::rsi:
    case IndicatorKind::atr:
        return std::max<Index>(n + 1, 1);
    case IndicatorKind::macd:
        // The signal length is left out: the line has values before the signal does.
        return std::max<Index>({Index(c.macdFast), Index(c.macdSlow), 1});
    case IndicatorKind::adx:
        // With n = 14 and 20 candles, step would already give directional values at 14 .. 19,
        // where computeAdx gives none.
        return std::max<Index>(2 * n + 1, 1);
    }
    return 1;
}

// Written as the same expression as in the full computations, so that rounding gives identical
// results.
double emaStep(double value, double previous, Index n) {
    const double k = 2.0 / (double(n) + 1.0);
    return value * k + previous * (1 - k);
}

// Folds candle i into the state and appends the values at i to the series' lists.
void step(const IndicatorConfig& cfg, IndicatorRunState& st, const Candles& candles, Index i,
          IndicatorSeries& out) {
    const Index n = cfg.period;
    // Candles must be folded in ascending order from 0, with `st` holding the state after candle i
    // - 1: the index alone decides whether a candle is summed for the seed, completes it or is
    // smoothed in.
    switch (cfg.kind) {
    case IndicatorKind::sma:
    case IndicatorKind::bb: {
        const bool bands = cfg.kind == IndicatorKind::bb && n > 1;
        if (n <= 0) {
            put(out.mainValues, std::nullopt);
        } else {
            st.sum += closeAt(candles, i);
            if (i >= n)
                st.sum -= closeAt(candles, i - n);
            if (i >= n - 1)
                put(out.mainValues, st.sum / double(n));
            else
                put(out.mainValues, std::nullopt);
        }
        if (cfg.kind == IndicatorKind::sma)
            return;
        // A middle line without bands, for a period of 1 or less, still needs entries here to keep
        // the lists equally long.
        if (!bands || i < n - 1) {
            put(out.secondValues, std::nullopt);
            put(out.thirdValues, std::nullopt);
            return;
        }
        const double m = st.sum / double(n);
        double squares = 0;
        for (Index j = i - n + 1; j <= i; ++j) {
            const double diff = closeAt(candles, j) - m;
            squares += diff * diff;
        }
        const double dev = std::sqrt(squares / double(n)) * cfg.bbStdDev;
        put(out.secondValues, m + dev);
        put(out.thirdValues, m - dev);
        return;
    }
    case IndicatorKind::ema: {
        if (n <= 0) {
            put(out.mainValues, std::nullopt);
            return;
        }
        const double v = closeAt(candles, i);
        // Candle n - 1 completes the sum and sets the seed; from candle n on the sum is no longer
        // used.
        if (i < n) {
            st.sum += v;
            if (i < n - 1) {
                put(out.mainValues, std::nullopt);
                return;
            }
            st.ema = st.sum / double(n);
        } else {
            st.ema = emaStep(v, st.ema, n);
        }
        put(out.mainValues, st.ema);
        return;
    }
    case IndicatorKind::rsi: {
        if (n <= 0 || i == 0) {
            put(out.mainValues, std::nullopt);
            return;
        }
        const auto rsi = [](double avgGain, double avgLoss) {
            return avgLoss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + avgGain / avgLoss);
        };
        const double change = closeAt(candles, i) - closeAt(candles, i - 1);
        // Changes 1 .. n are summed and averaged at candle n; later ones go into the smoothed
        // averages.
        if (i <= n) {
            if (change > 0)
                st.gain += change;
            else
                st.loss += std::abs(change);
            if (i < n) {
                put(out.mainValues, std::nullopt);
                return;
            }
            st.avgGain = st.gain / double(n);
            st.avgLoss = st.loss / double(n);
        } else {
            const double g = change > 0 ? change : 0;
            const double l = change < 0 ? -change : 0;
            st.avgGain = (st.avgGain * double(n - 1) + g) / double(n);
            st.avgLoss = (st.avgLoss * double(n - 1) + l) / double(n);
        }
        put(out.mainValues, rsi(st.avgGain, st.avgLoss));
        return;
    }
    case IndicatorKind::macd: {
        const Index f = cfg.macdFast;
        const Index sl = cfg.macdSlow;
        const Index s = cfg.macdSignal;
        const auto none = [&] {
            put(out.mainValues, std::nullopt);
            put(out.secondValues, std::nullopt);
            put(out.thirdValues, std::nullopt);
        };
        if (f <= 0 || sl <= 0) {
            none();
            return;
        }
        const double c = closeAt(candles, i);
        // Seeds or advances one average. The two reach their seeds at different candles, so both
        // must run from candle 0, even while the line has no value yet.
        const auto average = [&](double& sum, double& ema, Index length) {
            if (i < length) {
                sum += c;
                if (i == length - 1)
                    ema = sum / double(length);
            } else {
                ema = emaStep(c, ema, length);
            }
        };
        average(st.sum, st.ema, f);
        average(st.sum2, st.ema2, sl);
        const Index first = std::max(f, sl) - 1;
        if (i < first) {
            none();
            return;
        }
        const double value = st.ema - st.ema2;
        put(out.mainValues, value);
        const Index seen = i - first + 1;
        // st.signal holds a running sum here and turns into the average once s line values are in.
        if (s <= 0 || seen < s) {
            st.signal += value;
            put(out.secondValues, std::nullopt);
            put(out.thirdValues, std::nullopt);
            return;
        }
        if (seen == s)
            st.signal = (st.signal + value) / double(s);
        else
            st.signal = emaStep(value, st.signal, s);
        put(out.secondValues, st.signal);
        put(out.thirdValues, value - st.signal);
        return;
    }
    case IndicatorKind::stochastic: {
        const Index dn = cfg.stochD;
        if (n <= 0 || i < n - 1) {
            put(out.mainValues, std::nullopt);
            put(out.secondValues, std::nullopt);
            return;
        }
        const auto [hh, ll] = extremes(candles, i, n);
        const double range = hh - ll;
        const double value =
            range > 0 ? std::clamp((closeAt(candles, i) - ll) / range * 100.0, 0.0, 100.0) : 50.0;
        put(out.mainValues, value);
        if (dn <= 0) {
            put(out.secondValues, std::nullopt);
            return;
        }
        st.sum += value;
        // The value leaving the window is read back from the output, not from the state, so the
        // main list must hold one entry per candle from index 0.
        if (i - (n - 1) >= dn)
            st.sum -= *out.mainValues[i - dn];
        if (i >= n - 1 + dn - 1)
            put(out.secondValues, st.sum / double(dn));
        else
            put(out.secondValues, std::nullopt);
        return;
    }
    case IndicatorKind::williamsR: {
        if (n <= 0 || i < n - 1) {
            put(out.mainValues, std::nullopt);
            return;
        }
        const auto [hh, ll] = extremes(candles, i, n);
        const double range = hh - ll;
        put(out.mainValues,
            range > 0 ? std::clamp((hh - closeAt(candles, i)) / range * -100.0, -100.0, 0.0)
                      : -50.0);
        return;
    }
    case IndicatorKind::atr: {
        if (n <= 0 || i == 0) {
            put(out.mainValues, std::nullopt);
            return;
        }
        if (i <= n) {
            st.sum += trueRange(candles, i);
            if (i < n) {
                put(out.mainValues, std::nullopt);
                return;
            }
            // st.sum serves only the seed; from here on the average lives in st.tr.
            st.tr = st.sum / double(n);
        } else {
            st.tr = (st.tr * double(n - 1) + trueRange(candles, i)) / double(n);
        }
        put(out.mainValues, st.tr);
        return;
    }
    case IndicatorKind::adx: {
        const auto none = [&] {
            put(out.mainValues, std::nullopt);
            put(out.secondValues, std::nullopt);
            put(out.thirdValues, std::nullopt);
        };
        if (n <= 0 || i == 0) {
            none();
            return;
        }
        const double up = candles[i].high - candles[i - 1].high;
        const double down = candles[i - 1].low - candles[i].low;
        const double plus = (up > down && up > 0) ? up : 0;
        const double minus = (down > up && down > 0) ? down : 0;
        const double nd = double(n);
        // Here st.sum is the true range total that goes with plusDm and minusDm: plain sums up to
        // candle n, smoothed sums afterwards.
        if (i <= n) {
            st.sum += trueRange(candles, i);
            st.plusDm += plus;
            st.minusDm += minus;
            if (i < n) {
                none();
                return;
            }
        } else {
            st.sum = st.sum - st.sum / nd + trueRange(candles, i);
            st.plusDm = st.plusDm - st.plusDm / nd + plus;
            st.minusDm = st.minusDm - st.minusDm / nd + minus;
        }
        const double plusDi = st.sum == 0 ? 0 : 100.0 * st.plusDm / st.sum;
        const double minusDi = st.sum == 0 ? 0 : 100.0 * st.minusDm / st.sum;
        const double diSum = plusDi + minusDi;
        const double dx = diSum == 0 ? 0 : 100.0 * std::abs(plusDi - minusDi) / diSum;
        put(out.secondValues, plusDi);
        put(out.thirdValues, minusDi);
        // DX is collected over n .. 2n - 2, and candle 2n - 1 adds the last one and forms the
        // mean. With n = 1 the first DX is itself the seed.
        if (i < 2 * n - 1) {
            st.dxSum += dx;
            put(out.mainValues, std::nullopt);
        } else if (i == 2 * n - 1) {
            st.adx = (st.dxSum + dx) / nd;
            put(out.mainValues, st.adx);
        } else {
            st.adx = (st.adx * (nd - 1) + dx) / nd;
            put(out.mainValues, st.adx);
        }
        return;
    }
    }
}

} // namespace

IndicatorRun::IndicatorRun(const IndicatorConfig& config, const Candles& candles) {
    // Must come before recompute, which takes the configuration from series_.
    series_.config = config;
    recompute(candles);
}

void IndicatorRun::recompute(const Candles& candles) {
    // A copy, as series_ is replaced as a whole below.
    const IndicatorConfig config = series_.config;
    count_ = candles.size();
    beforeNewest_ = {};
    // Too short a history goes through the full computations and leaves beforeNewest_ at its
    // default. updateNewest and appendNewest test the same limit, so that default state is not
    // stepped from.
    if (count_ < minimumCount(config)) {
        series_ = IndicatorSeries::from(config, candles);
        return;
    }
    series_ = IndicatorSeries{config, {}, {}, {}};
    // Reserves just the lists that step will fill for this kind.
    const bool extraLists =
        config.kind == IndicatorKind::bb || config.kind == IndicatorKind::macd ||
        config.kind == IndicatorKind::stochastic || config.kind == IndicatorKind::adx;
    series_.mainValues.reserve(count_);
    if (extraLists) {
        series_.secondValues.reserve(count_);
        if (config.kind != IndicatorKind::stochastic)
            series_.thirdValues.reserve(count_);
    }
    IndicatorRunState st;
    for (Index i = 0; i < count_; ++i) {
        // Keeps the state from just before the newest candle: with 100 candles, after folding 0 ..
        // 98. It lets candle 99 be folded again each time it changes.
        if (i == count_ - 1)
            beforeNewest_ = st;
        step(config, st, candles, i, series_);
    }
}

void IndicatorRun::dropNewest() {
    for (IndicatorValues* list :
         {&series_.mainValues, &series_.secondValues, &series_.thirdValues}) {
        // A list the kind does not use has no entries, and removing from an empty list is not
        // allowed.
        if (!list->isEmpty())
            list->removeLast();
    }
}

void IndicatorRun::updateNewest(const Candles& candles) {
    // Only the count is compared, so a change to an older candle goes unnoticed here and needs a
    // recompute.
    if (candles.size() != count_ || count_ < minimumCount(series_.config)) {
        recompute(candles);
        return;
    }
    dropNewest();
    // Stepping a copy leaves beforeNewest_ as it was; otherwise the next update would fold the
    // same candle in twice.
    IndicatorRunState st = beforeNewest_;
    step(series_.config, st, candles, count_ - 1, series_);
}

void IndicatorRun::appendNewest(const Candles& candles) {
    // The old count is tested, so growing from 19 to 20 candles with SMA(20) recomputes once and
    // sets up the state for later steps.
    if (count_ == 0 || candles.size() != count_ + 1 || count_ < minimumCount(series_.config)) {
        recompute(candles);
        return;
    }
    // The former newest candle may have changed since it was last folded, so its entry is dropped
    // and computed again before the new candle is added.
    dropNewest();
    IndicatorRunState st = beforeNewest_;
    step(series_.config, st, candles, count_ - 1, series_);
    // Saved between the two steps: with count_ at 100, the state now covers candles 0 .. 99, which
    // is what comes before the new newest candle 100.
    beforeNewest_ = st;
    step(series_.config, st, candles, count_, series_);
    // Raised last, because both steps above index by the old count.
    ++count_;
}

} // namespace chart
