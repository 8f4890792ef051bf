/*
 * Checks the phone chart's indicator functions against worked values and against the desktop
 * chart's functions. Small builders make candle series, and data rows pair a series or a stored
 * computation with the line it should give. The test slots run the computation and compare lines
 * value by value, gaps included, or reduce a line to the index ranges that hold values. The last
 * two slot pairs feed the same candles to both charts: one pins the results that differ on
 * purpose, the other demands equal values from the same index. Nothing is shared between slots, so
 * rows and tests do not depend on run order.
 */
#include "chart/indicators.h"
#include "phone_chart/phone_indicators.h"
#include "support/suite_registry.h"

#include <QDateTime>
#include <QtTest>

#include <cmath>
#include <functional>

namespace phone_indicators_suite {

using namespace phone_chart;

using Line = IndicatorLine;
using Compute = std::function<Line()>;

namespace {

// Lets a gap be written inside a braced line, as in {none, 1.5}.
constexpr auto none = std::nullopt;

// A line made of gaps alone, the expected result when a period is refused or the input is too
// short. Its length still matters, since compareLines also checks the size.
Line nones(qsizetype count) {
    return Line(count, none);
}

// Takes the first line by value, so the append changes a copy. Used to put a warm-up of gaps
// before the values.
Line concat(Line a, const Line& b) {
    a.append(b);
    return a;
}

// Gaps print as "-", so a line that starts one slot early or late is easy to tell from one with
// wrong numbers.
QString show(const Line& v) {
    QStringList parts;
    for (const auto& x : v)
        parts << (x ? QString::number(*x, 'g', 12) : QStringLiteral("-"));
    return parts.join(", ");
}

// Same length, values at the same places, equal within 1e-9 (or 1e-3 relative for the hand
// rounded figures).
void compareLines(const Line& actual, const Line& expected, double tolerance = 1e-9) {
    QString why;
    bool same = actual.size() == expected.size();
    // A size mismatch has already cleared the flag, so the loop never indexes past the shorter
    // line. It stops at the first difference.
    for (qsizetype i = 0; same && i < actual.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        // The order matters: presence must agree first, then two gaps pass, and the values are
        // read only when both exist. The tolerance is absolute, and a NaN fails because its
        // comparison is false.
        same = a.has_value() == e.has_value() && (!a || std::abs(*a - *e) <= tolerance);
    }
    // QFAIL returns from this helper alone. The calling test goes on, so a test with several lines
    // can report each one that differs.
    if (!same)
        QFAIL(qPrintable(
            QStringLiteral("\n  got:      %1\n  expected: %2").arg(show(actual), show(expected))));
}

// The indexes holding a value, as ranges: "14-28" or "27-28" or "" when none.
QString presence(const Line& line) {
    QStringList ranges;
    // -1 means no run of values is open.
    qsizetype start = -1;
    // Goes one step past the end on purpose: that extra step counts as a gap and closes a run that
    // reaches the last slot. For {none, 1, 2} the run opens at 1 and is written as "1-2" at i = 3.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        // The bound is tested first, so the extra step does not read the line.
        const bool present = i < line.size() && line[i].has_value();
        if (present && start < 0)
            start = i;
        if (!present && start >= 0) {
            // The run ended on the slot before this one. A single value gives the same index
            // twice, such as "15-15".
            ranges << QStringLiteral("%1-%2").arg(start).arg(i - 1);
            start = -1;
        }
    }
    return ranges.join(',');
}

// The open is set to the close. Mind the argument order, high, low, close and then time, which
// differs from the order of the CandleX fields.
CandleX bar(double high, double low, double close, qint64 t = 0) {
    return {t, close, high, low, close};
}

// Each candle two wide around its close, one step higher than the last: every true range is 2.
QList<CandleX> steadyRise(int count) {
    // The next high is 2 above the previous close and the next low equals it, so a gap between
    // candles never widens the true range beyond the candle's own 2.
    QList<CandleX> out;
    for (int i = 0; i < count; ++i)
        out.append(bar(10 + i, 8 + i, 9 + i, qint64(i) * 60000));
    return out;
}

// High, low and close are equal, so range, true range and directional movement are all 0. This
// drives the divide-by-zero cases of the indicators.
QList<CandleX> flat(int count, double price = 5) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i)
        out.append(bar(price, price, price, qint64(i) * 60000));
    return out;
}

// Highs, lows and closes moving enough to give every indicator values.
QList<CandleX> wavy(int count) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i) {
        // A sine wave on a slow rise gives moves in both directions, so gains and losses as well
        // as both directional sides occur.
        const double c = 100 + 5 * std::sin(i * 0.3) + 0.1 * i;
        // The range cycles through 1.3, 1.4 and 1.5 and so is never 0, which keeps flat-window
        // rules out of the tests that use this series.
        out.append({qint64(i) * 60000, c - 0.2, c + 0.7 + 0.1 * (i % 3), c - 0.6, c});
    }
    return out;
}

// Three candles with distinct moves, small enough to follow by hand.
QList<CandleX> threeBars() {
    // All three share time 0, so these suit computations that ignore the time. As an example, the
    // first two bars span 8 to 12, and the close 11 gives a Williams %R of -100 * (12 - 11) / 4 =
    // -25.
    return {bar(10, 8, 9), bar(12, 9, 11), bar(11, 7, 8)};
}

QList<double> closesOf(const QList<CandleX>& candles) {
    QList<double> out;
    for (const CandleX& c : candles)
        out.append(c.close);
    return out;
}

// Copies the same prices and times field by field, so a difference between the two charts comes
// from their computations and not from the input.
chart::Candles desktopCandles(const QList<CandleX>& candles) {
    chart::Candles out;
    for (const CandleX& c : candles)
        out.append({c.t, c.open, c.high, c.low, c.close});
    return out;
}

// Candles without any range, one minute apart and starting at 60000 because the time is raised
// before use. They suit indicators that read closes alone.
QList<CandleX> fromCloses(const QList<double>& closes) {
    QList<CandleX> out;
    qint64 t = 0;
    for (const double c : closes)
        out.append(bar(c, c, c, t += 60000));
    return out;
}

// Milliseconds since the epoch. The time is built in UTC so the VWAP day rows give the same result
// in any time zone of the test machine.
qint64 utc(int y, int m, int d, int h) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC).toMSecsSinceEpoch();
}

// The price VWAP averages, kept here so that expected values are worked out apart from the tested
// function.
double typical(const CandleX& c) {
    return (c.high + c.low + c.close) / 3;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. ichimokuValues has
// no such partner and runs once, so a new table needs both slots declared here.
class TestPhoneIndicators : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void bollinger_data();
    void bollinger();
    void stochastic_data();
    void stochastic();
    void macdLines_data();
    void macdLines();
    void ichimokuValues();
    void adxLines_data();
    void adxLines();
    void shapes_data();
    void shapes();
    void differsFromDesktop_data();
    void differsFromDesktop();
    void agreesWithDesktop_data();
    void agreesWithDesktop();
};

// Single-line computations: one row per vector, grouped by computation.
void TestPhoneIndicators::lines_data() {
    // The column holds a function rather than a result, so one table can mix indicators with
    // different arguments, and the computation runs inside the test and not while the table is
    // built.
    QTest::addColumn<Compute>("compute");
    QTest::addColumn<Line>("expected");

    // Moving averages.
    QTest::newRow("sma 2") << Compute([] {
        return sma({1, 2, 3, 4}, 2);
    }) << Line{none, 1.5, 2.5, 3.5};
    // The window moves by one close at a time: 60 / 3 = 20, 90 / 3 = 30, 120 / 3 = 40.
    QTest::newRow("sma 3 carries the sum") << Compute([] {
        return sma({10, 20, 30, 40, 50}, 3);
    }) << Line{none, none, 20, 30, 40};
    // A period of 1 is refused like 0 and negative ones: the result is gaps, not the input handed
    // back.
    QTest::newRow("sma 1") << Compute([] { return sma({1, 2, 3, 4}, 1); }) << nones(4);
    QTest::newRow("sma 0") << Compute([] { return sma({1, 2, 3, 4}, 0); }) << nones(4);
    QTest::newRow("sma -3") << Compute([] { return sma({1, 2, 3, 4}, -3); }) << nones(4);
    QTest::newRow("sma longer than the list") << Compute([] { return sma({1, 2}, 5); }) << nones(2);
    // Unlike the simple average, a period longer than the input still gives values, because the
    // first close is the seed: (10 + 20) / 2 = 15.
    QTest::newRow("ema 3 of two") << Compute([] { return ema({10, 20}, 3); }) << Line{10, 15};
    // The weight is 2 / (3 + 1) = 0.5, so the steps are 1, (1 + 2) / 2 = 1.5, (1.5 + 3) / 2 = 2.25
    // and (2.25 + 4) / 2 = 3.125.
    QTest::newRow("ema seeded, no warm-up") << Compute([] {
        return ema({1, 2, 3, 4}, 3);
    }) << Line{1, 1.5, 2.25, 3.125};
    // A refused period gives gaps here too, which is what leaves the MACD rows with a fast period
    // of 1 without values.
    QTest::newRow("ema 1") << Compute([] { return ema({1, 2, 3}, 1); }) << nones(3);
    QTest::newRow("ema 0") << Compute([] { return ema({1, 2, 3}, 0); }) << nones(3);
    QTest::newRow("ema of nothing") << Compute([] { return ema({}, 3); }) << Line{};

    // VWAP: range-weighted typical price, restarting on a new UTC day of the month.
    QTest::newRow("vwap restarts after midnight UTC") << Compute([] {
        // The candles are two hours apart but fall on the 9th and the 10th, so the second value is
        // that candle's own typical price, 1.4, with nothing carried over from 1.1.
        return vwap(
            {bar(1.2, 1.0, 1.1, utc(2026, 3, 9, 23)), bar(1.5, 1.3, 1.4, utc(2026, 3, 10, 1))});
    }) << Line{(1.2 + 1.0 + 1.1) / 3, (1.5 + 1.3 + 1.4) / 3};
    {
        // Same day: weights 200 and 100 (range x 1000).
        const CandleX a = bar(1.2, 1.0, 1.1, utc(2026, 3, 9, 1));
        const CandleX b = bar(1.5, 1.4, 1.45, utc(2026, 3, 9, 2));
        // Typical prices 1.1 and 1.45 give (1.1 * 200 + 1.45 * 100) / 300, about 1.217. An
        // unweighted mean would be 1.275, so the row tells the two apart.
        QTest::newRow("vwap weights by range") << Compute([=] {
            return vwap({a, b});
        }) << Line{typical(a), (typical(a) * 200 + typical(b) * 100) / 300};
        // A flat candle still weighs 1.
        const CandleX c = bar(2, 2, 2, utc(2026, 3, 9, 3));
        const CandleX d = bar(4, 4, 4, utc(2026, 3, 9, 4));
        // With weight 0 there would be nothing to divide by. Weight 1 for both gives (2 + 4) / 2 =
        // 3.
        QTest::newRow("vwap of flat candles") << Compute([=] {
            return vwap({c, d});
        }) << Line{2, 3};
        // Monthly candles all open on the 1st: one running average over the whole series; so
        // does a month later on the same day of the month.
        const CandleX m1 = bar(2, 2, 2, utc(2026, 1, 1, 0));
        const CandleX m2 = bar(4, 4, 4, utc(2026, 2, 1, 0));
        const CandleX m3 = bar(9, 9, 9, utc(2026, 3, 1, 0));
        // The day of the month is 1 for all three, so the average runs on: 2, then 6 / 2 = 3, then
        // 15 / 3 = 5.
        QTest::newRow("vwap of monthly candles never restarts") << Compute([=] {
            return vwap({m1, m2, m3});
        }) << Line{2, 3, 5};
        // 5 January and 5 February share the day number, so the second candle joins the first
        // one's average instead of starting anew.
        const CandleX s1 = bar(2, 2, 2, utc(2026, 1, 5, 10));
        const CandleX s2 = bar(4, 4, 4, utc(2026, 2, 5, 10));
        QTest::newRow("vwap: same day of another month") << Compute([=] {
            return vwap({s1, s2});
        }) << Line{2, 3};
    }
    QTest::newRow("vwap of nothing") << Compute([] { return vwap({}); }) << Line{};

    // RSI (Wilder).
    QTest::newRow("rsi 10 of eleven rising") << Compute([] {
        // Eleven closes give the ten changes the seed needs, so the single value sits at index 10.
        // Without any loss the result is capped at 99.9999, not 100.
        return rsi({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10);
    }) << concat(nones(10), {99.9999});
    // Flat closes have no loss either and land on the same cap, not on a neutral 50.
    QTest::newRow("rsi of flat closes") << Compute([] {
        return rsi({5, 5, 5}, 2);
    }) << Line{none, none, 99.9999};
    // No gain at all gives 0, both from the seed and after smoothing.
    QTest::newRow("rsi of falling closes") << Compute([] {
        return rsi({5, 4, 3, 2}, 2);
    }) << Line{none, none, 0, 0};
    // Seed g = s = 0.5 gives 50; then a rise: g = 0.75, s = 0.25, RS 3.
    QTest::newRow("rsi smooths") << Compute([] {
        // The last step is (0.5 * 1 + 1) / 2 = 0.75 for gains and (0.5 * 1 + 0) / 2 = 0.25 for
        // losses, hence 100 - 100 / (1 + 3) = 75.
        return rsi({1, 2, 1, 2}, 2);
    }) << Line{none, none, 50, 75};
    // Three closes hold two changes, one short of the period. The input needs at least period + 1
    // closes.
    QTest::newRow("rsi too short") << Compute([] { return rsi({1, 2, 3}, 3); }) << nones(3);
    QTest::newRow("rsi 1") << Compute([] { return rsi({1, 2, 3}, 1); }) << nones(3);
    QTest::newRow("rsi 0") << Compute([] { return rsi({1, 2, 3}, 0); }) << nones(3);

    // ATR (Wilder). True ranges of threeBars: 2 (its own range), 3 (from the close 9 up to 12),
    // 4 (from the close 11 down to 7).
    QTest::newRow("atr 2") << Compute([] { return atr(threeBars(), 2); }) << Line{none, 2.5, 3.25};
    // Unlike the moving averages and RSI, a period of 1 is valid here: the previous value gets
    // weight 0.
    QTest::newRow("atr 1 is the true range")
        << Compute([] { return atr(threeBars(), 1); }) << Line{2, 3, 4};
    // Fourteen true ranges exist, yet nothing is given: the series must be longer than the period.
    QTest::newRow("atr 14 over 14 candles")
        << Compute([] { return atr(steadyRise(14), 14); }) << nones(14);
    // One more candle unlocks the line, and the first value then sits at index 13, not 14.
    QTest::newRow("atr 14 over 15 candles")
        << Compute([] { return atr(steadyRise(15), 14); }) << concat(nones(13), {2, 2});
    // Would read index -1 as written.
    QTest::newRow("atr 0") << Compute([] { return atr(threeBars(), 0); }) << nones(3);
    QTest::newRow("atr -1") << Compute([] { return atr(threeBars(), -1); }) << nones(3);

    // Williams %R.
    QTest::newRow("williams 2") << Compute([] { return williamsR(threeBars(), 2); })
                                << Line{none, -25, -80};
    // Highest high and lowest low are equal, so the formula has no range to divide by and the
    // slots stay empty.
    QTest::newRow("williams of a flat window")
        << Compute([] { return williamsR(flat(4), 2); }) << nones(4);
    QTest::newRow("williams too short")
        << Compute([] { return williamsR(threeBars(), 4); }) << nones(3);
    QTest::newRow("williams 0") << Compute([] { return williamsR(threeBars(), 0); }) << nones(3);
}

void TestPhoneIndicators::lines() {
    QFETCH(Compute, compute);
    QFETCH(Line, expected);
    compareLines(compute(), expected);
}

void TestPhoneIndicators::bollinger_data() {
    QTest::addColumn<QList<double>>("closes");
    QTest::addColumn<int>("period");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<Line>("low");
    QTest::addColumn<Line>("mid");
    QTest::addColumn<Line>("up");

    // Population deviation: sqrt(2 / 3), not sqrt(1).
    const double sd = std::sqrt(2.0 / 3.0);
    // The mean is 2 and the squared deviations 1, 0 and 1 are divided by 3, the full count.
    QTest::newRow("3 and 2") << QList<double>{1, 2, 3} << 3 << 2.0 << Line{none, none, 2 - 2 * sd}
                             << Line{none, none, 2} << Line{none, none, 2 + 2 * sd};
    // The windows {1, 3}, {3, 3} and {3, 7} have means 2, 3, 5 and deviations 1, 0, 2. The middle
    // one shows the three lines meeting at 3 when nothing varies.
    QTest::newRow("sliding window") << QList<double>{1, 3, 3, 7} << 2 << 1.0 << Line{none, 1, 3, 3}
                                    << Line{none, 2, 3, 5} << Line{none, 3, 3, 7};
    QTest::newRow("period 1") << QList<double>{1, 2, 3} << 1 << 2.0 << nones(3) << nones(3)
                              << nones(3);
    QTest::newRow("period 0") << QList<double>{1, 2, 3} << 0 << 2.0 << nones(3) << nones(3)
                              << nones(3);
    QTest::newRow("longer than the list")
        << QList<double>{1, 2, 3} << 4 << 2.0 << nones(3) << nones(3) << nones(3);
}

void TestPhoneIndicators::bollinger() {
    QFETCH(QList<double>, closes);
    QFETCH(int, period);
    QFETCH(double, multiplier);
    const BollingerLines lines = bbands(closes, period, multiplier);
    QFETCH(Line, low);
    QFETCH(Line, mid);
    QFETCH(Line, up);
    compareLines(lines.low, low);
    compareLines(lines.mid, mid);
    compareLines(lines.up, up);
}

void TestPhoneIndicators::stochastic_data() {
    QTest::addColumn<QList<CandleX>>("candles");
    QTest::addColumn<int>("kPeriod");
    QTest::addColumn<int>("dPeriod");
    QTest::addColumn<Line>("k");
    QTest::addColumn<Line>("d");

    const QList<CandleX> moving{bar(3, 1, 2), bar(4, 2, 4), bar(5, 3, 4)};
    // %D starts once it has %D-period values of %K to average.
    QTest::newRow("flat window") << flat(4) << 3 << 2 << Line{none, none, 50, 50}
                                 << Line{none, none, none, 50};
    // At index 1 the window spans 1 to 4 and the close 4 gives 100. At index 2 it spans 2 to 5 and
    // the close 4 gives 2 / 3 of 100. Their mean, 250 / 3, is the first %D.
    QTest::newRow("moving") << moving << 2 << 2 << Line{none, 100, 200.0 / 3}
                            << Line{none, none, 250.0 / 3};
    // A refused %D period leaves %K intact, while a refused %K period, as in the next row, empties
    // both lines.
    QTest::newRow("%D period 1") << moving << 2 << 1 << Line{none, 100, 200.0 / 3} << nones(3);
    QTest::newRow("%K period 1") << moving << 1 << 2 << nones(3) << nones(3);
    QTest::newRow("periods 0") << moving << 0 << 0 << nones(3) << nones(3);
    QTest::newRow("too short") << moving << 4 << 2 << nones(3) << nones(3);
}

void TestPhoneIndicators::stochastic() {
    QFETCH(QList<CandleX>, candles);
    QFETCH(int, kPeriod);
    QFETCH(int, dPeriod);
    QFETCH(Line, k);
    QFETCH(Line, d);
    // stoch takes highs, lows and closes as separate lists, so all three must be built in the same
    // candle order.
    QList<double> highs;
    QList<double> lows;
    for (const CandleX& c : candles) {
        highs.append(c.high);
        lows.append(c.low);
    }
    const StochLines lines = stoch(highs, lows, closesOf(candles), kPeriod, dPeriod);
    compareLines(lines.k, k);
    compareLines(lines.d, d);
}

void TestPhoneIndicators::macdLines_data() {
    QTest::addColumn<int>("fast");
    QTest::addColumn<int>("slow");
    QTest::addColumn<int>("signalPeriod");
    QTest::addColumn<Line>("macdLine");
    QTest::addColumn<Line>("signalLine");

    // The fast average has weight 2 / 3 and the slow one 1 / 2. Both start at the first close, so
    // MACD starts at 0 without a gap; the second value is 1.6667 - 1.5 = 0.1667, and the signal
    // there is 2 / 3 of it, 0.1111.
    QTest::newRow("2, 3, 2") << 2 << 3 << 2
                             << Line{0, 0.16666666666666652, 0.30555555555555536,
                                     0.39351851851851816}
                             << Line{0, 0.11111111111111101, 0.24074074074074056,
                                     0.3425925925925923};
    // No MACD value at all: the signal still averages the gaps as zeros.
    QTest::newRow("fast 1") << 1 << 3 << 3 << nones(4) << Line{0, 0, 0, 0};
    // The signal is an average with the same period rule, so a signal period of 1 leaves it empty
    // as well.
    QTest::newRow("fast 1, signal 1") << 1 << 3 << 1 << nones(4) << nones(4);
}

void TestPhoneIndicators::macdLines() {
    QFETCH(int, fast);
    QFETCH(int, slow);
    QFETCH(int, signalPeriod);
    QFETCH(Line, macdLine);
    QFETCH(Line, signalLine);
    const MacdLines lines = macd({1, 2, 3, 4}, fast, slow, signalPeriod);
    compareLines(lines.macd, macdLine);
    compareLines(lines.signal, signalLine);
}

void TestPhoneIndicators::ichimokuValues() {
    // Midpoints of threeBars: one bar (9, 10.5, 9), two bars (10, 9.5); the spans run two slots
    // into the future, the lagging line two slots back.
    IchimokuLines lines = ichimoku(threeBars(), 1, 2, 2);
    compareLines(lines.tenkan, {9, 10.5, 9});
    compareLines(lines.kijun, {none, 10, 9.5});
    // A slot holds the mean of the two lines above, moved on by two: (10.5 + 10) / 2 = 10.25 goes
    // from index 1 to 3, and (9 + 9.5) / 2 = 9.25 from 2 to 4. The line is therefore longer than
    // the candles.
    compareLines(lines.senkouA, {none, none, none, 10.25, 9.25});
    compareLines(lines.senkouB, {none, none, none, 10, 9.5});
    // The close 8 of the last candle lands on slot 0; the two newest slots have no later close to
    // show.
    compareLines(lines.chikou, {8, none, none});

    // One refused period empties all five lines, even the lagging one that needs just closes, and
    // the spans get no future slots.
    lines = ichimoku(threeBars(), 1, 0, 2);
    compareLines(lines.tenkan, nones(3));
    compareLines(lines.kijun, nones(3));
    compareLines(lines.senkouA, nones(3));
    compareLines(lines.senkouB, nones(3));
    compareLines(lines.chikou, nones(3));
}

// Where the longer computations start and end, over candle series large enough to reach them.
void TestPhoneIndicators::shapes_data() {
    QTest::addColumn<Compute>("compute");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("present");

    // The member pointer picks which of the three lines a row looks at. The closure must hold
    // copies, since it runs after this function has returned.
    auto adxOf = [](QList<CandleX> candles, int period, Line AdxLines::*field) {
        return Compute([=] { return adx(candles, period).*field; });
    };
    auto ichimokuOf = [](Line IchimokuLines::*field) {
        return Compute([=] { return ichimoku(wavy(100), 9, 26, 52).*field; });
    };
    // 29 is 2 * 14 + 1 candles. The first DI needs 14 changes and so sits at index 14; the ADX
    // averages the 14 DX values from 14 to 27 and starts at 27.
    QTest::newRow("adx 14 over 29: +DI")
        << adxOf(wavy(29), 14, &AdxLines::plusDI) << qsizetype(29) << "14-28";
    QTest::newRow("adx 14 over 29: -DI")
        << adxOf(wavy(29), 14, &AdxLines::minusDI) << qsizetype(29) << "14-28";
    QTest::newRow("adx 14 over 29: ADX")
        << adxOf(wavy(29), 14, &AdxLines::adx) << qsizetype(29) << "27-28";
    // One candle fewer and even the DI lines, which could start at 14, stay empty.
    QTest::newRow("adx 14 over 28")
        << adxOf(wavy(28), 14, &AdxLines::plusDI) << qsizetype(28) << "";
    QTest::newRow("adx of flat candles: +DI")
        << adxOf(flat(40), 3, &AdxLines::plusDI) << qsizetype(40) << "";
    // The DIs are missing but the ADX still starts at 2 * 3 - 1 = 5, with the missing DX values
    // counted as 0.
    QTest::newRow("adx of flat candles: ADX")
        << adxOf(flat(40), 3, &AdxLines::adx) << qsizetype(40) << "5-39";
    QTest::newRow("adx 0") << adxOf(wavy(29), 0, &AdxLines::adx) << qsizetype(29) << "";
    QTest::newRow("ichimoku tenkan")
        << ichimokuOf(&IchimokuLines::tenkan) << qsizetype(100) << "8-99";
    QTest::newRow("ichimoku kijun")
        << ichimokuOf(&IchimokuLines::kijun) << qsizetype(100) << "25-99";
    // Both source lines exist from index 25, and the shift of 26 moves them to 51. The last
    // candle, 99, lands on 125, hence a length of 126.
    QTest::newRow("ichimoku senkouA")
        << ichimokuOf(&IchimokuLines::senkouA) << qsizetype(126) << "51-125";
    // The 52-candle midpoint starts at index 51 and is moved on by 26 to 77.
    QTest::newRow("ichimoku senkouB")
        << ichimokuOf(&IchimokuLines::senkouB) << qsizetype(126) << "77-125";
    // The last close, at index 99, is drawn at 73; the 26 slots after it stay empty.
    QTest::newRow("ichimoku chikou")
        << ichimokuOf(&IchimokuLines::chikou) << qsizetype(100) << "0-73";
    QTest::newRow("vwap over wavy")
        << Compute([] { return vwap(wavy(50)); }) << qsizetype(50) << "0-49";
}

void TestPhoneIndicators::shapes() {
    QFETCH(Compute, compute);
    QFETCH(qsizetype, length);
    QFETCH(QString, present);
    const Line line = compute();
    // Checked apart from the ranges, because presence says nothing about gaps at the end of a
    // line.
    QCOMPARE(line.size(), length);
    QCOMPARE(presence(line), present);
}

// In the first row bar two rises 2 over a true range of 3, giving +DI 66.7, and bar three falls 2
// over 4, giving -DI 50. One side is 0 each time, so DX is 100 for both.
void TestPhoneIndicators::adxLines_data() {
    QTest::addColumn<QList<CandleX>>("candles");
    QTest::addColumn<int>("period");
    QTest::addColumn<Line>("plusDI");
    QTest::addColumn<Line>("minusDI");
    QTest::addColumn<Line>("adxLine");

    // +DM 2 then -DM 2 over true ranges 3 and 4.
    QTest::newRow("period 1") << threeBars() << 1 << Line{none, 200.0 / 3, 0} << Line{none, 0, 50}
                              << Line{none, 100, 100};
    // Ranges but no directional move: both DIs 0, so DX and ADX are 0.
    const QList<CandleX> still(5, bar(10, 8, 9));
    // The true range is 2, so the DIs can be computed and are 0 rather than missing, unlike the
    // flat row below.
    QTest::newRow("no direction") << still << 2 << Line{none, none, 0, 0, 0}
                                  << Line{none, none, 0, 0, 0} << Line{none, none, none, 0, 0};
    // No true range at all: no DIs, and the missing DX counts as 0 in the ADX.
    QTest::newRow("flat") << flat(5) << 2 << nones(5) << nones(5) << Line{none, none, none, 0, 0};
}

void TestPhoneIndicators::adxLines() {
    QFETCH(QList<CandleX>, candles);
    QFETCH(int, period);
    QFETCH(Line, plusDI);
    QFETCH(Line, minusDI);
    QFETCH(Line, adxLine);
    const AdxLines lines = adx(candles, period);
    compareLines(lines.plusDI, plusDI);
    compareLines(lines.minusDI, minusDI);
    compareLines(lines.adx, adxLine);
}

// The same input through both charts' computations: the phone chart keeps its own rules.
void TestPhoneIndicators::differsFromDesktop_data() {
    QTest::addColumn<Compute>("phone");
    QTest::addColumn<Compute>("desktop");
    QTest::addColumn<Line>("phoneExpected");
    QTest::addColumn<Line>("desktopExpected");

    const QList<CandleX> oneToFour = fromCloses({1, 2, 3, 4});
    // The desktop line waits for three closes and seeds with their mean, 2, then (2 + 4) / 2 = 3.
    // The phone line starts at the first close.
    QTest::newRow("ema 3") << Compute([=] { return ema(closesOf(oneToFour), 3); }) << Compute([=] {
        return chart::computeEma(desktopCandles(oneToFour), 3);
    }) << Line{1, 1.5, 2.25, 3.125}
                           << Line{none, none, 2, 3};

    QList<double> rising;
    for (int i = 0; i < 15; ++i)
        rising.append(1 + i);
    const QList<CandleX> risingBars = fromCloses(rising);
    // The two caps differ by 0.0001, well above the 1e-9 tolerance, so swapping one rule for the
    // other would fail.
    QTest::newRow("rsi 14") << Compute([=] { return rsi(rising, 14); }) << Compute([=] {
        return chart::computeRsi(desktopCandles(risingBars), 14);
    }) << concat(nones(14), {99.9999})
                            << concat(nones(14), {100});

    const QList<CandleX> fifteen = steadyRise(15);
    // The values agree, but the phone line begins at index 13 and the desktop line one candle
    // later.
    QTest::newRow("atr 14") << Compute([=] { return atr(fifteen, 14); }) << Compute([=] {
        return chart::computeAtr(desktopCandles(fifteen), 14);
    }) << concat(nones(13), {2, 2})
                            << concat(nones(14), {2});

    const QList<CandleX> flatBars = flat(3);
    // For a window without range the phone chart leaves a gap where the desktop chart gives the
    // midpoint, -50.
    QTest::newRow("williams flat window")
        << Compute([=] { return williamsR(flatBars, 2); })
        << Compute([=] { return chart::computeWilliamsR(desktopCandles(flatBars), 2); }) << nones(3)
        << Line{none, -50, -50};
}

void TestPhoneIndicators::differsFromDesktop() {
    QFETCH(Compute, phone);
    QFETCH(Compute, desktop);
    QFETCH(Line, phoneExpected);
    QFETCH(Line, desktopExpected);
    // Both sides are checked against their own figures, so a change to either chart's rule shows
    // up here.
    compareLines(phone(), phoneExpected);
    compareLines(desktop(), desktopExpected);
}

// Where both charts define an indicator the same way they give the same values from the same
// index, also after a flat opening and over a history barely long enough.
void TestPhoneIndicators::agreesWithDesktop_data() {
    QTest::addColumn<Compute>("phone");
    QTest::addColumn<Compute>("desktop");
    QTest::addColumn<QString>("present");

    // Returns the phone and desktop computations over one series, so a row cannot give the two
    // charts different candles or periods.
    auto adxOf = [](QList<CandleX> candles, Line AdxLines::*field,
                    chart::IndicatorValues chart::AdxResult::*desktopField) {
        return std::pair{Compute([=] { return adx(candles, 14).*field; }), Compute([=] {
                             return chart::computeAdx(desktopCandles(candles), 14).*desktopField;
                         })};
    };
    auto stochOf = [](QList<CandleX> candles, Line StochLines::*field,
                      chart::IndicatorValues chart::StochasticResult::*desktopField) {
        return std::pair{Compute([=] {
                             QList<double> highs;
                             QList<double> lows;
                             for (const CandleX& c : candles) {
                                 highs.append(c.high);
                                 lows.append(c.low);
                             }
                             return stoch(highs, lows, closesOf(candles), 14, 3).*field;
                         }),
                         Compute([=] {
                             return chart::computeStochastic(desktopCandles(candles), 14, 3).*
                                    desktopField;
                         })};
    };
    const auto row = [](const char* name, std::pair<Compute, Compute> both, const char* present) {
        QTest::newRow(name) << both.first << both.second << QString::fromLatin1(present);
    };
    // 40 candles at one price, then the market moves.
    QList<CandleX> longFlat = flat(40, 100);
    // The times continue from the list's current size, since wavy starts again at 0 and would
    // otherwise repeat the flat part's times.
    for (const CandleX& c : wavy(60))
        longFlat.append({qint64(longFlat.size()) * 60000, c.open, c.high, c.low, c.close});
    // A flat stretch inside the ADX seed window only.
    QList<CandleX> partlyFlat = flat(20, 100);
    for (const CandleX& c : wavy(30))
        partlyFlat.append({qint64(partlyFlat.size()) * 60000, c.open, c.high, c.low, c.close});
    // The whole ADX seed window, slots 14 to 27, is flat. Both charts must still start at 27
    // instead of waiting for the first move.
    row("adx after a long flat opening", adxOf(longFlat, &AdxLines::adx, &chart::AdxResult::adx),
        "27-99");
    // Here slots 14 to 19 of the seed window have no DX and 20 to 27 do, so the charts must treat
    // the missing ones alike to agree.
    row("adx after a partly flat opening",
        adxOf(partlyFlat, &AdxLines::adx, &chart::AdxResult::adx), "27-49");
    row("adx +DI of the shortest history",
        adxOf(wavy(29), &AdxLines::plusDI, &chart::AdxResult::plusDI), "14-28");
    row("stochastic %K", stochOf(wavy(40), &StochLines::k, &chart::StochasticResult::k), "13-39");
    row("stochastic %D", stochOf(wavy(40), &StochLines::d, &chart::StochasticResult::d), "15-39");
    // Fourteen candles for %K and two more for a %D period of 3 make 16, which leaves exactly one
    // value, at index 15.
    row("stochastic %D of the shortest history",
        stochOf(wavy(16), &StochLines::d, &chart::StochasticResult::d), "15-15");
    row("stochastic %D after a flat opening",
        stochOf(longFlat, &StochLines::d, &chart::StochasticResult::d), "15-99");
}

void TestPhoneIndicators::agreesWithDesktop() {
    QFETCH(Compute, phone);
    QFETCH(Compute, desktop);
    QFETCH(QString, present);
    const Line phoneLine = phone();
    // Pins the range first, because two lines that are both empty would otherwise count as
    // agreeing.
    QCOMPARE(presence(phoneLine), present);
    compareLines(phoneLine, desktop());
}

BRENVOX_TEST_GUILESS_MAIN(TestPhoneIndicators)

} // namespace phone_indicators_suite

#include "tst_phone_indicators.moc"
