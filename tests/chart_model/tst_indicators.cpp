/*
 * Checks the indicator calculations and the configuration that selects them, partly on candle
 * lists short enough to work out by hand and partly against a stored reference. fromCloses() and
 * rising() build candles, a compute function or IndicatorSeries::from() turns them into lists with
 * one optional per candle, and COMPARE_VALUES hands both lists to sameValues(), which also wants
 * the gaps at the same places. A slot ending in _data fills a table whose rows Qt Test passes one
 * by one to the slot of the same name. The running-update test takes the full computation as its
 * yardstick, so an error shared by both shows only in the tests with fixed numbers.
 */
#include "chart/indicators.h"
#include "support/suite_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <climits>
#include <cmath>

namespace indicators_suite {

using namespace chart;

using Values = IndicatorValues;

namespace {

// Stands for "no value at this candle" in the expected lists, so that gaps and numbers can be
// mixed in one braced list.
constexpr auto none = std::nullopt;

// Open, high, low and close all equal the given close, so each candle has no range of its own. The
// time is advanced before it is stored: the first candle lies one minute after the start value,
// the rest a minute apart.
Candles fromCloses(const QList<double>& closes) {
    Candles out;
    qint64 t = 1700000000000;
    for (const double c : closes)
        out.append({t += 60000, c, c, c, c});
    return out;
}

// Closes rise at each step but not evenly: 1.000, 1.013, 1.026, 1.030, so the steps run +0.013,
// +0.013, +0.004 and repeat. The high is 0.004 above the close and the low 0.005 below it, which
// gives the range-based kinds something to measure.
Candles rising(int count) {
    Candles out;
    for (int i = 0; i < count; ++i) {
        const double c = 1.0 + 0.01 * i + 0.003 * (i % 3);
        out.append({qint64(i) * 60000, c - 0.002, c + 0.004, c - 0.005, c});
    }
    return out;
}

// Prints 17 significant digits, enough to tell any two different doubles apart, so a failure
// within a tiny tolerance still shows two different numbers.
QString show(const Values& v) {
    QStringList parts;
    for (const auto& x : v)
        parts << (x ? QString::number(*x, 'g', 17) : QStringLiteral("-"));
    return parts.join(", ");
}

// Same length, values at the same places, equal within the tolerance.
bool sameValues(const Values& actual, const Values& expected, double tolerance, QString* why) {
    // The lengths have to agree before the loop starts, because it runs over actual and reads
    // expected at the same index.
    if (actual.size() != expected.size()) {
        *why = QStringLiteral("length %1, expected %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        // A gap on one side only is a mismatch, whatever the tolerance. Two gaps match, and a is
        // tested before it is dereferenced. A difference equal to the tolerance still passes, so
        // tolerance 0 asks for equal numbers.
        if (a.has_value() != e.has_value() || (a && std::abs(*a - *e) > tolerance)) {
            *why = QStringLiteral("index %1: got %2, expected %3\n  got:      %4\n  expected: %5")
                       .arg(i)
                       .arg(a ? QString::number(*a, 'g', 17) : "-")
                       .arg(e ? QString::number(*e, 'g', 17) : "-")
                       .arg(show(actual), show(expected));
            return false;
        }
    }
    return true;
}

// A macro rather than a function because QVERIFY2 returns from the function it stands in and
// reports that line: a failure has to end the test slot itself. A braced list with commas needs
// parentheses round it, as in (Values{none, 1.0}), or the preprocessor splits it into several
// arguments.
#define COMPARE_VALUES(actual, expected, tolerance)                                                \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(sameValues(actual, expected, tolerance, &why), qPrintable(why));                  \
    } while (false)

// Round brackets select the constructor that takes a size and leaves each optional empty. With
// braces the count would become the single element of the list.
Values allNone(int count) {
    return Values(count);
}

int valueCount(const Values& v) {
    return int(std::count_if(v.begin(), v.end(), [](auto x) { return x.has_value(); }));
}

// Fields not set here keep the defaults of IndicatorConfig, and several tests lean on them:
// displayNames() expects a band width of 2.0, MACD lengths 12, 26, 9 and a %D length of 3 from
// configurations made this way.
IndicatorConfig config(IndicatorKind kind, int period = 14) {
    IndicatorConfig c;
    c.kind = kind;
    c.period = period;
    return c;
}

} // namespace

class TestIndicators : public QObject {
    Q_OBJECT
private slots:
    // Values computed by tests/chart_model/fixtures/make_indicator_reference.py, a separate
    // implementation of the same definitions.
    void matchesIndependentReference() {
        // The adjacent literals are joined at compile time into a path in the source tree, so the
        // test does not depend on the directory it is started from.
        QFile file(QStringLiteral(BRENVOX_SOURCE_DIR
                                  "/tests/chart_model/fixtures/indicator_reference.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject ref = QJsonDocument::fromJson(file.readAll()).object();
        Candles candles;
        for (const QJsonValue v : ref.value("candles").toArray()) {
            const QJsonObject o = v.toObject();
            // Braced order is time, open, high, low, close, as in the other candle literals here.
            // The time is read as a 64-bit integer because milliseconds since 1970 do not fit an
            // int.
            candles.append({o.value("time").toInteger(), o.value("open").toDouble(),
                            o.value("high").toDouble(), o.value("low").toDouble(),
                            o.value("close").toDouble()});
        }
        // Text that cannot be parsed gives an empty object and so no candles, and empty lists
        // would then match empty lists below. The count also leaves room for the longest warm-up:
        // the MACD signal needs 26 + 9 - 1 = 34 candles before its first value.
        QVERIFY(candles.size() >= 60);
        const QJsonObject series = ref.value("series").toObject();
        // A null in the reference becomes a gap, not 0. A name that is not in the file yields an
        // empty list, which fails on its length instead of passing unnoticed.
        const auto expected = [&](const char* name) {
            Values out;
            const QJsonArray a = series.value(QLatin1StringView(name)).toArray();
            for (const QJsonValue v : a)
                out.append(v.isNull() ? std::optional<double>() : v.toDouble());
            return out;
        };
        constexpr double tol = 1e-9;

        COMPARE_VALUES(computeSma(candles, 10), expected("sma10"), tol);
        COMPARE_VALUES(computeEma(candles, 10), expected("ema10"), tol);
        const auto bb = computeBollingerBands(candles, 20, 2.0);
        COMPARE_VALUES(bb.lower, expected("bb20_2_lower"), tol);
        COMPARE_VALUES(bb.mid, expected("bb20_2_mid"), tol);
        COMPARE_VALUES(bb.upper, expected("bb20_2_upper"), tol);
        COMPARE_VALUES(computeRsi(candles, 14), expected("rsi14"), tol);
        const auto macd = computeMacd(candles, 12, 26, 9);
        COMPARE_VALUES(macd.hist, expected("macd12_26_9_hist"), tol);
        COMPARE_VALUES(macd.macd, expected("macd12_26_9_macd"), tol);
        COMPARE_VALUES(macd.signal, expected("macd12_26_9_signal"), tol);
        const auto stoch = computeStochastic(candles, 14, 3);
        COMPARE_VALUES(stoch.d, expected("stoch14_3_d"), tol);
        COMPARE_VALUES(stoch.k, expected("stoch14_3_k"), tol);
        COMPARE_VALUES(computeWilliamsR(candles, 14), expected("williams14"), tol);
        COMPARE_VALUES(computeAtr(candles, 14), expected("atr14"), tol);
        const auto adx = computeAdx(candles, 14);
        COMPARE_VALUES(adx.adx, expected("adx14_adx"), tol);
        COMPARE_VALUES(adx.minusDI, expected("adx14_minusDI"), tol);
        COMPARE_VALUES(adx.plusDI, expected("adx14_plusDI"), tol);
    }

    void closeOnlyComputations_data() {
        QTest::addColumn<QString>("computation");
        QTest::addColumn<QList<double>>("closes");
        QTest::addColumn<int>("period");
        QTest::addColumn<Values>("expected");
        const QList<double> oneToFour{1, 2, 3, 4};
        // The first value stands at index period - 1: (1 + 2 + 3) / 3 = 2 at index 2, then (2 + 3
        // + 4) / 3 = 3.
        QTest::newRow("sma over a short list")
            << "sma" << oneToFour << 3 << Values{none, none, 2.0, 3.0};
        QTest::newRow("sma longer than the list") << "sma" << oneToFour << 5 << allNone(4);
        // A period that cannot be used still gives a list as long as the candles, only without
        // values, so callers may index it by candle.
        QTest::newRow("sma of period 0") << "sma" << oneToFour << 0 << allNone(4);
        QTest::newRow("sma of period 1") << "sma" << oneToFour << 1 << Values{1.0, 2.0, 3.0, 4.0};
        // The seed at index 2 is the mean of the first three closes, 2. The weight for period 3 is
        // 2 / (3 + 1) = 0.5, so the next value is 0.5 * 4 + 0.5 * 2 = 3.
        QTest::newRow("ema seeded by the mean")
            << "ema" << oneToFour << 3 << Values{none, none, 2.0, 3.0};
        QTest::newRow("ema of the whole list")
            << "ema" << oneToFour << 4 << Values{none, none, none, 2.5};
        QTest::newRow("ema longer than the list") << "ema" << oneToFour << 5 << allNone(4);
        QTest::newRow("ema of a negative period") << "ema" << oneToFour << -3 << allNone(4);

        QList<double> up;
        QList<double> flat;
        for (int i = 0; i < 15; ++i) {
            // Fifteen closes hold fourteen changes, exactly what RSI(14) needs, so only index 14
            // can have a value.
            up << 1.0 + i * 0.1;
            flat << 1.5;
        }
        Values onlyLast = allNone(15);
        onlyLast[14] = 100.0;
        QTest::newRow("rsi of rising closes") << "rsi" << up << 14 << onlyLast;
        // Without gains or losses the ratio of the two would be 0 / 0. The expected answer is 100,
        // the same as for closes that only rise, and not the middle value 50.
        QTest::newRow("rsi of equal closes") << "rsi" << flat << 14 << onlyLast;
        // Fourteen closes give thirteen changes, one fewer than the period, so no value appears.
        QTest::newRow("rsi one candle short") << "rsi" << up.mid(0, 14) << 14 << allNone(14);
        // Changes +1, -1 then Wilder smoothing: gains 1/2, losses 1/2 -> 50; then +2:
        // gains (0.5 + 2) / 2 = 1.25, losses 0.25 -> 100 - 100 / 6.
        QTest::newRow("rsi smoothing") << "rsi" << QList<double>{1, 2, 1, 3} << 2
                                       << Values{none, none, 50.0, 100.0 - 100.0 / 6.0};
    }
    void closeOnlyComputations() {
        QFETCH(QString, computation);
        QFETCH(QList<double>, closes);
        QFETCH(int, period);
        QFETCH(Values, expected);
        const Candles candles = fromCloses(closes);
        // Each text other than "sma" and "ema" ends up at the RSI, so a new computation needs its
        // own branch here as well as its rows.
        const Values actual = computation == "sma"   ? computeSma(candles, period)
                              : computation == "ema" ? computeEma(candles, period)
                                                     : computeRsi(candles, period);
        COMPARE_VALUES(actual, expected, 1e-12);
    }

    // With the highest high equal to the lowest low, the place of the close within the range would
    // be 0 / 0. The expected lists fix the middle instead: 50 for %K and -50 for Williams %R, at
    // tolerance 0.
    void flatWindowsGiveMiddleValues() {
        const Candles flat = fromCloses({2, 2, 2, 2, 2});
        const auto stoch = computeStochastic(flat, 3, 2);
        COMPARE_VALUES(stoch.k, (Values{none, none, 50.0, 50.0, 50.0}), 0);
        COMPARE_VALUES(stoch.d, (Values{none, none, none, 50.0, 50.0}), 0);
        COMPARE_VALUES(computeWilliamsR(flat, 3), (Values{none, none, -50.0, -50.0, -50.0}), 0);
        // No range at all: ATR 0, DI 0, DX 0.
        const Candles longFlat = fromCloses(QList<double>(9, 2.0));
        // Nine candles are 2 * 4 + 1. The DI lines start at index 4, and ADX, which averages four
        // DX values from there, at index 7. The zeros are real values and must not turn into gaps.
        const auto adx = computeAdx(longFlat, 4);
        COMPARE_VALUES(adx.plusDI, (Values{none, none, none, none, 0.0, 0.0, 0.0, 0.0, 0.0}), 0);
        COMPARE_VALUES(adx.adx, (Values{none, none, none, none, none, none, none, 0.0, 0.0}), 0);
        COMPARE_VALUES(computeAtr(longFlat, 4),
                       (Values{none, none, none, none, 0.0, 0.0, 0.0, 0.0, 0.0}), 0);
    }

    void stochasticAndWilliamsOnKnownWindows() {
        // Window of 3 candles with highs up to 12 and lows down to 8; closes at the top, bottom
        // and middle of the range.
        const Candles c{
            {0, 10, 11, 9, 10}, {1, 10, 12, 9, 12}, {2, 12, 12, 8, 8}, {3, 8, 11, 9, 10}};
        // At index 2 the window spans 8 to 12 and the close is 8, so %K is 0. At index 3 it again
        // spans 8 to 12 with a close of 10, so %K is 50. %D over two values is then (0 + 50) / 2 =
        // 25, and Williams %R is %K minus 100.
        const auto stoch = computeStochastic(c, 3, 2);
        COMPARE_VALUES(stoch.k, (Values{none, none, 0.0, 50.0}), 1e-12);
        COMPARE_VALUES(stoch.d, (Values{none, none, none, 25.0}), 1e-12);
        COMPARE_VALUES(computeWilliamsR(c, 3), (Values{none, none, -100.0, -50.0}), 1e-12);
        // %D of length 0 has no values while %K is there.
        QCOMPARE(valueCount(computeStochastic(c, 3, 0).k), 2);
        // The %D list keeps its length of four, so it can still be read by candle index.
        QCOMPARE(computeStochastic(c, 3, 0).d, allNone(4));
    }

    // The first candle has no close before it and so no true range. Its range of 1 to 50 is made
    // large on purpose: if it were counted, the averages below would be far off.
    void atrUsesTrueRangeFromTheSecondCandle() {
        // TR[1] = max(2, |13 - 10|, |11 - 10|) = 3; TR[2] = max(1, |11 - 12|, |10 - 12|) = 2;
        // TR[3] = 4. ATR(2) = 2.5 at index 2, then (2.5 + 4) / 2.
        const Candles c{
            {0, 10, 50, 1, 10}, {1, 10, 13, 11, 12}, {2, 12, 11, 10, 10}, {3, 10, 14, 10, 13}};
        COMPARE_VALUES(computeAtr(c, 2), (Values{none, none, 2.5, 3.25}), 1e-12);
        // The mean of 3, 2 and 4 is 3, first possible at index 3. ATR(4) would need a fourth true
        // range and thus a fifth candle, so the next check expects gaps alone.
        COMPARE_VALUES(computeAtr(c, 3), (Values{none, none, none, 3.0}), 1e-12);
        COMPARE_VALUES(computeAtr(c, 4), allNone(4), 0);
    }

    // The threshold is 2 * period + 1 = 29 candles for period 14. One candle below it all three
    // lines stay empty, the DI lines included, although their first place, index 14, would already
    // exist.
    void adxNeedsTwoPeriodsAndOne() {
        const auto adx28 = computeAdx(rising(28), 14);
        QCOMPARE(valueCount(adx28.adx) + valueCount(adx28.plusDI) + valueCount(adx28.minusDI), 0);
        QCOMPARE(adx28.adx.size(), 28);
        const auto adx29 = computeAdx(rising(29), 14);
        QVERIFY(!adx29.plusDI[13] && adx29.plusDI[14] && adx29.minusDI[14]);
        // The DI lines run from index 14 to 28, which is 15 values. ADX needs 14 DX values, the
        // first at index 14, so it begins at 14 + 14 - 1 = 27 and has two.
        QCOMPARE(valueCount(adx29.plusDI), 15);
        QVERIFY(!adx29.adx[26] && adx29.adx[27] && adx29.adx[28]);
        QCOMPARE(valueCount(adx29.adx), 2);
    }

    void macdSignalAndHistogram() {
        const Candles c = rising(40);
        // A signal length of 0 turns off the signal and the histogram built on it, while the line
        // itself remains. With lengths 3 and 5 the line starts at index 4, leaving 40 - 4 = 36
        // values.
        const auto noSignal = computeMacd(c, 3, 5, 0);
        QCOMPARE(valueCount(noSignal.macd), 36);
        QVERIFY(noSignal.macd[4] && !noSignal.macd[3]);
        QCOMPARE(noSignal.signal, allNone(40));
        QCOMPARE(noSignal.hist, allNone(40));
        // Too few line values for the signal's seed.
        QCOMPARE(valueCount(computeMacd(rising(8), 3, 5, 5).signal), 0);
        // The line has its first value at index 4, and a signal of length 5 is seeded by five of
        // them, so index 8, the ninth candle, carries the first one. Eight candles hold only four
        // line values.
        QCOMPARE(valueCount(computeMacd(rising(9), 3, 5, 5).signal), 1);
        // The fast average may be the longer one.
        QCOMPARE(valueCount(computeMacd(c, 5, 3, 2).macd), 36);
        // The signal of length 4 starts at index 4 + 4 - 1 = 7, and the histogram can only exist
        // where line and signal both do.
        const auto m = computeMacd(c, 3, 5, 4);
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(m.hist[i].has_value(), i >= 7);
            if (m.hist[i])
                QCOMPARE(*m.hist[i], *m.macd[i] - *m.signal[i]);
        }
    }

    // The deviation of a single close tells nothing about spread, so period 1 keeps the middle
    // line and leaves both bands as gaps rather than laying them on top of it.
    void bollingerOfPeriodOneHasNoBands() {
        const Candles c = fromCloses({1, 2, 3});
        const auto bb = computeBollingerBands(c, 1, 2.0);
        COMPARE_VALUES(bb.mid, (Values{1.0, 2.0, 3.0}), 0);
        QCOMPARE(bb.upper, allNone(3));
        QCOMPARE(bb.lower, allNone(3));
        // Population deviation of 1, 2, 3 is sqrt(2/3).
        const auto bb3 = computeBollingerBands(c, 3, 1.5);
        // The mean is 2 and the squared distances are 1, 0 and 1, so the deviation is about 0.8165
        // and the bands lie near 3.2247 and 0.7753. Dividing by n - 1 would give a deviation of 1
        // and bands at 3.5 and 0.5.
        COMPARE_VALUES(bb3.upper, (Values{none, none, 2.0 + 1.5 * std::sqrt(2.0 / 3.0)}), 1e-12);
        COMPARE_VALUES(bb3.lower, (Values{none, none, 2.0 - 1.5 * std::sqrt(2.0 / 3.0)}), 1e-12);
    }

    void seriesListShapes() {
        const Candles c = rising(40);
        for (const IndicatorKind kind : kAllIndicatorKinds) {
            const auto s = IndicatorSeries::from(config(kind, 5), c);
            QVERIFY(s.config == config(kind, 5));
            QCOMPARE(s.mainValues.size(), 40);
            // A kind that draws one line leaves its second and third lists empty, not filled with
            // gaps. The stochastic has two lines, %K and %D, and the other kinds named here have
            // three.
            const bool two = kind == IndicatorKind::bb || kind == IndicatorKind::macd ||
                             kind == IndicatorKind::stochastic || kind == IndicatorKind::adx;
            const bool three = two && kind != IndicatorKind::stochastic;
            QCOMPARE(s.secondValues.size(), two ? 40 : 0);
            QCOMPARE(s.thirdValues.size(), three ? 40 : 0);
            QVERIFY2(valueCount(s.mainValues) > 0, qPrintable(valueName(kind)));
        }
        // Which list holds which line.
        const auto bb = IndicatorSeries::from(config(IndicatorKind::bb, 5), c);
        // Index 10 is well past the first band at index 4, so dereferencing the optionals is
        // allowed. The order is middle, upper, lower.
        QVERIFY(*bb.secondValues[10] > *bb.mainValues[10] &&
                *bb.thirdValues[10] < *bb.mainValues[10]);
        const auto adx = IndicatorSeries::from(config(IndicatorKind::adx, 5), c);
        QCOMPARE(adx.secondValues, computeAdx(c, 5).plusDI);
        const auto stoch = IndicatorSeries::from(config(IndicatorKind::stochastic, 5), c);
        // The 3 is the default %D length, which config() leaves untouched.
        QCOMPARE(stoch.secondValues, computeStochastic(c, 5, 3).d);
        // Empty input gives empty lists for the kind's lines, never a failure.
        const auto empty = IndicatorSeries::from(config(IndicatorKind::adx), {});
        QVERIFY(empty.mainValues.isEmpty() && empty.secondValues.isEmpty());
    }

    // Lengths far beyond the candle count (up to the largest int) give lists without values
    // and never overflow their index arithmetic.
    void extremeLengthsGiveNoValues_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("int max") << INT_MAX;
        // This is 2^30, the smallest int whose double no longer fits an int. It reaches sums such
        // as 2 * period that the largest int might fail to get to.
        QTest::newRow("half int max") << INT_MAX / 2 + 1;
        QTest::newRow("int min") << INT_MIN;
        QTest::newRow("just above the count") << 41;
    }
    void extremeLengthsGiveNoValues() {
        QFETCH(int, length);
        const Candles c = rising(40);
        for (const IndicatorKind kind : kAllIndicatorKinds) {
            IndicatorConfig cfg = config(kind, length);
            // MACD has three lengths of its own, so setting the period alone would leave it at its
            // defaults, and those do give values on 40 candles.
            cfg = cfg.copyWith({.macdFast = length, .macdSlow = length, .macdSignal = length});
            const auto s = IndicatorSeries::from(cfg, c);
            QCOMPARE(valueCount(s.mainValues) + valueCount(s.secondValues) +
                         valueCount(s.thirdValues),
                     0);
        }
        // A huge smoothing length leaves the main line in place.
        QCOMPARE(valueCount(computeStochastic(c, 3, length).d), 0);
        QCOMPARE(valueCount(computeMacd(c, 3, 5, length).signal), 0);
        // The line needs only the lengths 3 and 5, so its 36 values must not depend on a signal
        // length that is out of reach.
        QCOMPARE(valueCount(computeMacd(c, 3, 5, length).macd), 36);
    }

    // ---- configuration

    void displayNames_data() {
        QTest::addColumn<IndicatorConfig>("config");
        QTest::addColumn<QString>("name");
        QTest::newRow("sma") << config(IndicatorKind::sma, 20) << "SMA(20)";
        QTest::newRow("ema") << config(IndicatorKind::ema, 50) << "EMA(50)";
        // The band width is shown with a decimal even when it is whole: 2 prints as 2.0 and 3 as
        // 3.0.
        QTest::newRow("bb") << config(IndicatorKind::bb, 20) << "BB(20, 2.0)";
        QTest::newRow("bb 2.5") << config(IndicatorKind::bb, 20).copyWith({.bbStdDev = 2.5})
                                << "BB(20, 2.5)";
        QTest::newRow("bb 3") << config(IndicatorKind::bb, 20).copyWith({.bbStdDev = 3})
                              << "BB(20, 3.0)";
        QTest::newRow("rsi") << config(IndicatorKind::rsi) << "RSI(14)";
        QTest::newRow("macd") << config(IndicatorKind::macd) << "MACD(12, 26, 9)";
        QTest::newRow("stochastic") << config(IndicatorKind::stochastic) << "Stoch(14, 3)";
        QTest::newRow("williams") << config(IndicatorKind::williamsR) << "Williams %R(14)";
        QTest::newRow("atr") << config(IndicatorKind::atr, 7) << "ATR(7)";
        QTest::newRow("adx") << config(IndicatorKind::adx) << "ADX(14)";
    }
    void displayNames() {
        // The fetched variable hides the helper config() for the rest of this function. QFETCH
        // also needs the name to match the column.
        QFETCH(IndicatorConfig, config);
        QTEST(config.displayName(), "name");
    }

    // Compared byte for byte, since a QJsonObject would sort its keys by name and this order could
    // not come from one. Colours are written as unsigned decimals, 0xFF4DD0E1 as 4283289825, and
    // colours that are not set leave out their key.
    void writesKeysInOrder() {
        IndicatorConfig c = config(IndicatorKind::macd);
        c.color = 0xFF4DD0E1;
        QCOMPARE(c.toJson(), QByteArray(R"({"kind":"macd","period":14,"bbStdDev":2,"macdFast":12,)"
                                        R"("macdSlow":26,"macdSignal":9,"stochD":3,)"
                                        R"("color":4283289825})"));
        c = c.copyWith(
            {.bbStdDev = 2.5, .secondaryColor = 0xFFFF8A65, .tertiaryColor = 0x80000000});
        QVERIFY(c.toJson().endsWith(R"("color":4283289825,"secondaryColor":4294937189,)"
                                    R"("tertiaryColor":2147483648})"));
        QVERIFY(c.toJson().contains(R"("bbStdDev":2.5,)"));
        // fromJson() does not take the kind from the object, as readsOverABase() shows, so the
        // base must already be a MACD for the round trip to come out equal.
        const auto back = IndicatorConfig::fromJson(QJsonDocument::fromJson(c.toJson()).object(),
                                                    config(IndicatorKind::macd));
        QVERIFY(back && *back == c);
    }

    void readsOverABase_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<IndicatorConfig>("expected");
        // The same base is built again in readsOverABase(), and both must stay alike, because the
        // expected values here are copies of this one with changes.
        IndicatorConfig base = config(IndicatorKind::ema, 50);
        base.color = 0xFF42A5F5;
        QTest::newRow("period") << QByteArray(R"({"period":30})") << true
                                << base.copyWith({.period = 30});
        QTest::newRow("period as text") << QByteArray(R"({"period":"30"})") << true << base;
        QTest::newRow("period with a fraction") << QByteArray(R"({"period":14.5})") << true << base;
        QTest::newRow("period null") << QByteArray(R"({"period":null})") << true << base;
        QTest::newRow("zero period is kept as stored")
            << QByteArray(R"({"period":0})") << true << base.copyWith({.period = 0});
        QTest::newRow("period beyond the bound")
            << QByteArray(R"({"period":100001})") << true << base;
        // 4294967310 is 2^32 + 14. Cut down to 32 bits it would become 14, a believable period, so
        // the range has to be checked before the number is narrowed.
        QTest::newRow("period beyond int")
            << QByteArray(R"({"period":4294967310})") << true << base;
        QTest::newRow("huge period") << QByteArray(R"({"period":1e300})") << true << base;
        QTest::newRow("lengths")
            << QByteArray(R"({"macdFast":5,"macdSlow":35,"macdSignal":4,"stochD":6})") << true
            << base.copyWith({.macdFast = 5, .macdSlow = 35, .macdSignal = 4, .stochD = 6});
        QTest::newRow("kind is not read")
            << QByteArray(R"({"kind":"rsi","period":9})") << true << base.copyWith({.period = 9});
        QTest::newRow("integer width")
            << QByteArray(R"({"bbStdDev":3})") << true << base.copyWith({.bbStdDev = 3.0});
        QTest::newRow("width null") << QByteArray(R"({"bbStdDev":null})") << true << base;
        // Unlike a period or colour of the wrong type, which leaves the base value, a width given
        // as text makes the whole read fail. The expected column is only filler in this row.
        QTest::newRow("width as text fails")
            << QByteArray(R"({"bbStdDev":"2.5"})") << false << base;
        // A colour may arrive unsigned or as a signed 32-bit number: -16777216 has the same bits
        // as 0xFF000000.
        QTest::newRow("colours") << QByteArray(R"({"color":4294967295,"tertiaryColor":-16777216})")
                                 << true
                                 << base.copyWith(
                                        {.color = 0xFFFFFFFF, .tertiaryColor = 0xFF000000});
        // 4311744511 is 2^32 + 0x00FFFFFF. Only the low 32 bits count for colours, whereas a
        // period out of range is ignored altogether.
        QTest::newRow("colour beyond 32 bits") << QByteArray(R"({"color":4311744511})") << true
                                               << base.copyWith({.color = 0x00FFFFFF});
        QTest::newRow("colour as text") << QByteArray(R"({"color":"4294967295"})") << true << base;
    }
    void readsOverABase() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(IndicatorConfig, expected);
        IndicatorConfig base = config(IndicatorKind::ema, 50);
        base.color = 0xFF42A5F5;
        const auto read = IndicatorConfig::fromJson(QJsonDocument::fromJson(json).object(), base);
        QCOMPARE(read.has_value(), readable);
        if (read)
            QVERIFY2(*read == expected, read->toJson().constData());
    }

    // A field left out of the changes means "keep it", also for an optional colour: the secondary
    // colour survives although the change names only the period.
    void copyWithKeepsKindAndSetColours() {
        IndicatorConfig c = config(IndicatorKind::adx);
        c.secondaryColor = 0xFF00E676;
        const IndicatorConfig d = c.copyWith({.period = 21});
        QCOMPARE(d.kind, IndicatorKind::adx);
        QCOMPARE(d.period, 21);
        QCOMPARE(d.secondaryColor, std::optional<QRgb>(0xFF00E676));
    }

    // A live chart folds ticks into the newest candle and now and then opens a new one; the
    // running lists must equal a full computation after every step, for every kind, including
    // lengths that put the first value right at the edge of the history.
    void runningUpdatesEqualFullComputation_data() {
        QTest::addColumn<IndicatorConfig>("config");
        QTest::addColumn<int>("start");
        const auto add = [](const char* name, IndicatorConfig c, int start) {
            QTest::newRow(name) << c << start;
        };
        // The start of 5 lies below several thresholds: RSI(5) needs 6 closes and gets its first
        // value with the first new candle, ADX(5) needs 11 candles and gets there after six more.
        // The run must switch from no values to values in the midst of updating.
        for (const IndicatorKind kind : kAllIndicatorKinds) {
            IndicatorConfig c;
            c.kind = kind;
            add(qPrintable(valueName(kind) + QStringLiteral(" 14")), c, 120);
            add(qPrintable(valueName(kind) + QStringLiteral(" 1")), c.copyWith({.period = 1}), 40);
            // Starts with too few candles and crosses the threshold while ticking.
            add(qPrintable(valueName(kind) + QStringLiteral(" crossing")),
                c.copyWith({.period = 5}), 5);
        }
        IndicatorConfig macd;
        macd.kind = IndicatorKind::macd;
        add("macd signal off", macd.copyWith({.macdSignal = 0}), 60);
        add("macd slow first", macd.copyWith({.macdFast = 30, .macdSlow = 5}), 60);
        IndicatorConfig stoch;
        stoch.kind = IndicatorKind::stochastic;
        add("stochastic without %D", stoch.copyWith({.stochD = 0}), 60);
        IndicatorConfig sma;
        add("period 0", sma.copyWith({.period = 0}), 30);
        add("period beyond history", sma.copyWith({.period = INT_MAX}), 30);
    }
    void runningUpdatesEqualFullComputation() {
        QFETCH(IndicatorConfig, config);
        QFETCH(int, start);
        // A deterministic walk; highs and lows move apart from the close so every kind sees
        // ranges, gaps and flat stretches.
        Candles all;
        quint32 seed = 7;
        double price = 1.1;
        for (int i = 0; i < start + 40; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so the walk is the same on each platform and
            // a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, and dividing by 2^24 gives a number from 0 up to but not
            // including 1, so a move lies between -0.002 and +0.002.
            const double move = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.004;
            const double open = price;
            // Each 17th candle closes where it opened. The offsets below repeat every 4 and every
            // 3 candles, so highs and lows vary independently.
            price = i % 17 == 0 ? price : price + move;
            all.append({qint64(i) * 60000, open, std::max(open, price) + 0.0007 * (i % 4),
                        std::min(open, price) - 0.0005 * (i % 3), price});
        }

        Candles candles = all.mid(0, start);
        IndicatorRun run(config, candles);
        QCOMPARE(run.series(), IndicatorSeries::from(config, candles));
        for (int i = start; i < all.size(); ++i) {
            // Three ticks move the newest candle, then the next candle opens.
            for (const double delta : {0.0003, -0.0011, 0.0002}) {
                // The deltas add up: after three ticks the close is 0.0006 below where the walk
                // had it. The next candle still opens at the walk's own price, which makes a gap
                // between the two. High and low only ever stretch, as in a live candle.
                DCandle& last = candles.last();
                last = last.copyWith(last.close + delta, std::max(last.high, last.close + delta),
                                     std::min(last.low, last.close + delta));
                // The list has the same length as at the last call and differs in its last candle
                // alone. Comparing after each tick also shows whether an earlier tick of the same
                // candle was folded in twice.
                run.updateNewest(candles);
                QCOMPARE(run.series(), IndicatorSeries::from(config, candles));
            }
            candles.append(all[i]);
            // The candle has to be in the list before the call, since the run reads it from there.
            run.appendNewest(candles);
            QCOMPARE(run.series(), IndicatorSeries::from(config, candles));
        }
        // A reload that drops the oldest candle is not a tick: the run starts again.
        candles.removeFirst();
        run.updateNewest(candles);
        QCOMPARE(run.series(), IndicatorSeries::from(config, candles));
        candles.removeFirst();
        // One candle leaves and one arrives, so the list is no longer than before although
        // appendNewest() is called, and the candle at the end bears the oldest time of all. The
        // run must not carry on from its old state.
        candles.append(all.first());
        run.appendNewest(candles);
        QCOMPARE(run.series(), IndicatorSeries::from(config, candles));
    }

    void kindNamesAndAxes() {
        QCOMPARE(valueName(IndicatorKind::williamsR), QStringLiteral("williamsR"));
        QCOMPARE(indicatorKindFromName(u"stochastic"), std::optional(IndicatorKind::stochastic));
        // Names are matched with their case: "rsi" is the stored name, and "RSI" is refused just
        // like an unknown one.
        QVERIFY(!indicatorKindFromName(u"RSI"));
        QVERIFY(!indicatorKindFromName(u"vwap"));
        QCOMPARE(axis(IndicatorKind::bb), IndicatorAxis::overlay);
        QCOMPARE(axis(IndicatorKind::rsi), IndicatorAxis::panel);
    }
};

// The class sits in a .cpp file and uses Q_OBJECT, so the .moc include at the end has to stay
// after its definition.
BRENVOX_TEST_MAIN(TestIndicators)

} // namespace indicators_suite

#include "tst_indicators.moc"
