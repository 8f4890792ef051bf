// Price ticks, time ticks and the time-axis labels of the desktop chart painter.

#include "chart/desktop_chart_painter.h"
#include "support/suite_registry.h"

#include <QDateTime>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

namespace chart_scales_suite {

using namespace chart;

namespace {

// Lists of different length never match, so a missing or extra tick fails before any value is
// read. The tolerance of 1e-9 is absolute: it absorbs rounding in ticks that lie 0.001 apart,
// while a wrong step is still far outside it.
bool sameValues(const QList<double>& actual, const QList<double>& expected) {
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1e-9)
            return false;
    }
    return true;
}

// Local time is used because the expected labels and quarter hours are wall-clock times; built
// this way they hold in whatever time zone the test runs.
qint64 localMs(int y, int m, int d, int hh, int mm) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and QFETCH
// reads the columns by name and type. The slots call static functions of DesktopChartPainter, so
// no painter is created and nothing is drawn.
class TestChartScales : public QObject {
    Q_OBJECT
private slots:
    // The rows fit one tick per 50 px, rounded and held within 2 to 12: 146 / 50 = 2.92 gives 3,
    // 30 / 50 = 0.6 is raised to 2, and 2000 / 50 = 40 is cut to 12.
    void requestedTickCountFollowsPlotHeight_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("count");
        QTest::newRow("300 px asks for 6") << 300.0 << 6;
        QTest::newRow("146 px asks for 3") << 146.0 << 3;
        // An exact half must go up; rounding halves to the even number would give 2 here.
        QTest::newRow("125 px rounds 2.5 up to 3") << 125.0 << 3;
        QTest::newRow("100 px asks for the minimum 2") << 100.0 << 2;
        QTest::newRow("30 px still asks for 2") << 30.0 << 2;
        QTest::newRow("600 px asks for the maximum 12") << 600.0 << 12;
        QTest::newRow("2000 px stays at 12") << 2000.0 << 12;
    }
    void requestedTickCountFollowsPlotHeight() {
        QFETCH(double, height);
        QFETCH(int, count);
        QCOMPARE(DesktopChartPainter::requestedPriceTickCount(height), count);
    }

    // The range spans 0.0083. A 300 px plot asks for 6 ticks, and 0.0083 / 6 = 0.00138 becomes a
    // step of 0.001, so eight ticks fit although six were asked. A 146 px plot asks for 3, and
    // 0.00277 becomes 0.002. Ticks start at the first multiple of the step inside the range,
    // 1.084, not at the low price 1.0832.
    void priceTicksOfAEurusdRange_data() {
        QTest::addColumn<double>("plotHeight");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("plot 300: step 0.001, eight ticks")
            << 300.0 << QList<double>{1.084, 1.085, 1.086, 1.087, 1.088, 1.089, 1.090, 1.091};
        QTest::newRow("plot 146: step 0.002") << 146.0 << QList<double>{1.084, 1.086, 1.088, 1.090};
    }
    void priceTicksOfAEurusdRange() {
        QFETCH(double, plotHeight);
        QFETCH(QList<double>, ticks);
        // The size covers the whole chart, so 26 px are added to leave a plot of exactly
        // plotHeight.
        const ChartCoords c(QSizeF(700, plotHeight + 26), 0, 1.0832, 1.0915, 0, 8);
        const QList<double> actual = DesktopChartPainter::priceTicks(c);
        QVERIFY2(sameValues(actual, ticks), qPrintable(QDebug::toString(actual)));
    }

    void niceTicksWithoutARangeAreEmpty_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("flat range") << 6 << 1.5 << 1.5;
        QTest::newRow("flat at 1e16") << 12 << 1e16 << 1e16;
        QTest::newRow("no ticks asked") << 0 << 1.0 << 2.0;
        // Both ends are finite, but their difference of 2e308 overflows to infinity, so testing
        // the ends alone would not catch this row.
        QTest::newRow("range beyond doubles") << 12 << -1e308 << 1e308;
        QTest::newRow("infinite end") << 6 << 1.0 << inf;
        // Comparisons with NaN are false, so a guard that only asks whether low >= high lets this
        // row through.
        QTest::newRow("not a number") << 6 << nan << 2.0;
        // A reversed range has a span but no value from its start up to its top.
        QTest::newRow("reversed range") << 6 << 2.0 << 1.0;
    }
    void niceTicksWithoutARangeAreEmpty() {
        QFETCH(int, count);
        QFETCH(double, low);
        QFETCH(double, high);
        QVERIFY(DesktopChartPainter::niceTicks(count, low, high).isEmpty());
    }

    // Adding a step of 0.5 to 1e16 leaves the value unchanged; a tick loop that waits for the
    // value to pass the top never ends. The count is fixed before the values are made.
    void niceTicksAreBoundedAtThePrecisionLimit_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Doubles near 1e16 lie 2 apart, so only 1e16, 1e16 + 2 and 1e16 + 4 exist in this range.
        // The nine half steps from bottom to top cannot become nine different ticks.
        QTest::newRow("1e16 with a step of 0.5") << 6 << 1e16 << 1e16 + 4;
        QTest::newRow("1e16 with a step of 0.2") << 12 << 1e16 << 1e16 + 2;
        // Doubles near 1e17 lie 16 apart, so the two ends are neighbours with no value between
        // them.
        QTest::newRow("1e17 with a step below one ulp") << 12 << 1e17 << 1e17 + 16;
        QTest::newRow("0 to 1e308") << 12 << 0.0 << 1e308;
        QTest::newRow("tiny range far from zero") << 12 << 12345.678 << 12345.678000001;
    }
    void niceTicksAreBoundedAtThePrecisionLimit() {
        QFETCH(int, count);
        QFETCH(double, low);
        QFETCH(double, high);
        const QList<double> ticks = DesktopChartPainter::niceTicks(count, low, high);
        // A loose ceiling, well above the 12 ticks asked for at most. An empty list passes this
        // slot; the next slot is the one that demands ticks.
        QVERIFY(ticks.size() <= 64);
        // Strictly ascending also rules out duplicates, which appear when a step is too small to
        // change the value.
        for (qsizetype i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i] > ticks[i - 1]);
        for (const double t : ticks)
            QVERIFY(std::isfinite(t));
    }

    void niceTicksOfAWideRangeStayInside() {
        const QList<double> ticks = DesktopChartPainter::niceTicks(12, 0, 1e308);
        QVERIFY(!ticks.isEmpty());
        QCOMPARE(ticks.first(), 0.0);
        // The last tick may pass the top by a millionth, which leaves room for rounding. The bound
        // itself stays finite, as the largest double is about 1.8e308.
        QVERIFY(ticks.last() <= 1e308 * (1 + 1e-6));
    }

    // The target is 90 px divided by the candle width, rounded and capped at 5000: 90 / 8 = 11.25
    // gives 11. The stride then moves up to a round candle count, 11 to 15 and 45 to 60.
    void candleStrideCoversAbout90Pixels_data() {
        QTest::addColumn<double>("candleWidth");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("stride");
        QTest::newRow("width 8: target 11, stride 15") << 8.0 << 11 << 15;
        QTest::newRow("width 60: 1.5 rounds to 2") << 60.0 << 2 << 2;
        QTest::newRow("width 2: target 45, stride 60") << 2.0 << 45 << 60;
        QTest::newRow("width 90: every candle") << 90.0 << 1 << 1;
        QTest::newRow("target above 1440 is its own stride") << 0.05 << 1800 << 1800;
        QTest::newRow("target clamped at 5000") << 0.001 << 5000 << 5000;
    }
    void candleStrideCoversAbout90Pixels() {
        QFETCH(double, candleWidth);
        QFETCH(int, target);
        QFETCH(int, stride);
        QCOMPARE(DesktopChartPainter::timeTickTarget(candleWidth), target);
        // The stride is computed from the target in the row, not from the result of
        // timeTickTarget, so each of the two functions is checked on its own.
        QCOMPARE(DesktopChartPainter::niceCandleStride(target), stride);
    }

    void timeTicksSitOnRoundTimes_data() {
        QTest::addColumn<int>("candleCount");
        QTest::addColumn<QList<int>>("ticks");
        // Minute candles from 10:07 local time: stride 15 ticks the quarter hours, at 10:15
        // (candle 8) plus multiples of 15 candles, whatever index the list starts at.
        QTest::newRow("long history") << 1000 << QList<int>{113, 128, 143, 158, 173};
        // The last candle has index 149, so the tick at 143 stays and the next one, 158, has no
        // candle.
        QTest::newRow("history ends inside the view") << 150 << QList<int>{113, 128, 143};
        // The view still starts at candle 100, so the empty list must be handled before any candle
        // is read.
        QTest::newRow("no candles") << 0 << QList<int>{};
    }
    void timeTicksSitOnRoundTimes() {
        QFETCH(int, candleCount);
        QFETCH(QList<int>, ticks);
        Candles candles;
        // The start is off the quarter hour on purpose. Ticks counted by list index would land on
        // 105, 120 and 135, while ticks counted by time land on 113 (12:00), 128 and 143.
        const qint64 start = localMs(2024, 3, 4, 10, 7);
        for (int i = 0; i < candleCount; ++i)
            candles.append(DCandle{start + qint64(i) * 60000, 1, 1, 1, 1});
        // Plot 628 px wide, from candle 100, 8 px per candle: candles 100 .. 179 reach the plot.
        const ChartCoords c(QSizeF(700, 400), 0, 1, 2, 100, 8);
        QCOMPARE(DesktopChartPainter::timeTicks(c, candles, 60), ticks);
    }

    void timeTicksStayThroughReloads() {
        // Three reloads of 1000 minute candles, each dropping the oldest and adding a new one,
        // shown at the live edge: the ticks that remain in view carry the same times, and every
        // tick falls on a whole multiple of stride x timeframe.
        const qint64 start = localMs(2024, 3, 4, 10, 7);
        const ChartCoords base(QSizeF(1280, 600), 0, 1, 2, 0, 8);
        const double visible = std::ceil(base.plotRect().width() / 8);
        const int stride =
            DesktopChartPainter::niceCandleStride(DesktopChartPainter::timeTickTarget(8));
        QList<QSet<qint64>> seen;
        // These bounds shrink to the times that all three views share. The wide starting values
        // let the first pass set both.
        qint64 commonFrom = 0, commonTo = std::numeric_limits<qint64>::max();
        for (int shift = 0; shift < 3; ++shift) {
            Candles candles;
            for (int i = 0; i < 1000; ++i)
                candles.append(DCandle{start + qint64(shift + i) * 60000, 1, 1, 1, 1});
            // The view starts 8 candles later than one that ends at the last candle, which leaves
            // 8 empty candle widths at the right, as at a live edge.
            const ChartCoords c(base.size, 0, 1, 2, 1000 - int(visible) + 8, 8);
            QSet<qint64> times;
            for (const int i : DesktopChartPainter::timeTicks(c, candles, 60)) {
                times.insert(candles[i].time);
                QCOMPARE(DesktopChartPainter::timeSlot(candles[i].time, 60) % stride, 0);
                // The wall clock is checked apart from timeSlot, so an error inside timeSlot
                // cannot hide itself. The fixed 15 is the stride for 8 px candles.
                const QTime t = QDateTime::fromMSecsSinceEpoch(candles[i].time).time();
                QCOMPARE(t.minute() % 15, 0);
            }
            // Without a minimum, empty sets would compare equal below and the test would prove
            // nothing.
            QVERIFY(times.size() >= 4);
            seen.append(times);
            commonFrom = std::max(commonFrom, candles[c.firstIndex].time);
            commonTo = std::min(commonTo, candles.last().time);
        }
        // The lambda reads the bounds by reference, so it may only run after the loop has narrowed
        // them over all three reloads.
        const auto within = [&](const QSet<qint64>& all) {
            QSet<qint64> out;
            for (const qint64 t : all)
                if (t >= commonFrom && t <= commonTo)
                    out.insert(t);
            return out;
        };
        QCOMPARE(within(seen[1]), within(seen[0]));
        QCOMPARE(within(seen[2]), within(seen[0]));
    }

    void timeTicksOfLongerTimeframes_data() {
        QTest::addColumn<int>("tfSeconds");
        QTest::addColumn<int>("stepDays");
        QTest::addColumn<int>("dayOfWeek"); // of every candle, 0 for any
        QTest::newRow("weeks open on Mondays") << 7 * 86400 << 7 << 1;
        QTest::newRow("days") << 86400 << 1 << 0;
    }
    void timeTicksOfLongerTimeframes() {
        QFETCH(int, tfSeconds);
        QFETCH(int, stepDays);
        QFETCH(int, dayOfWeek);
        Candles candles;
        QDate day(2023, 1, 2); // a Monday
        for (int i = 0; i < 300; ++i, day = day.addDays(stepDays)) {
            // The loop header still advances the day after continue, so the daily row gets fewer
            // than 300 candles and its slots jump by three from Friday to Monday.
            if (dayOfWeek == 0 && day.dayOfWeek() >= 6)
                continue; // no candles at weekends
            candles.append(DCandle{QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch(),
                                   1, 1, 1, 1});
        }
        // 60 px candles: stride 2 (days or weeks); ticks on even slots, and after a weekend the
        // first candle of a new period.
        const ChartCoords c(QSizeF(1272, 400), 0, 1, 2, 20, 60);
        const QList<int> ticks = DesktopChartPainter::timeTicks(c, candles, tfSeconds);
        QVERIFY(ticks.size() >= 8);
        for (const int i : ticks) {
            const qint64 slot = DesktopChartPainter::timeSlot(candles[i].time, tfSeconds);
            // The view starts at candle 20, so a tick in it has a candle before it.
            const qint64 before = DesktopChartPainter::timeSlot(candles[i - 1].time, tfSeconds);
            // Integer division by the stride numbers the two-slot periods. With Friday in slot 10
            // and Monday in slot 13 the periods are 5 and 6, so Monday may carry the tick although
            // its slot is odd; a test for even slots would reject it.
            QVERIFY2(slot / 2 != before / 2, qPrintable(QString::number(i)));
        }
        if (tfSeconds == 7 * 86400) {
            // Weekly slots count whole weeks from a Monday: consecutive candles differ by one.
            QCOMPARE(DesktopChartPainter::timeSlot(candles[21].time, tfSeconds) -
                         DesktopChartPainter::timeSlot(candles[20].time, tfSeconds),
                     1);
        }
    }

    // A label is a date when its day differs from that of the previous label, not of the previous
    // candle. Candle 3 reads 04:45 after candle 2, but 12 Mar when the pass jumps to it from
    // candle 1. The last candle falls on the 12th again, a month later, so comparing the day
    // number alone would miss the change.
    void timeLabelsShowTheDateAtEveryDayChange() {
        const Candles candles = {
            DCandle{localMs(2024, 3, 11, 22, 30), 1, 1, 1, 1},
            DCandle{localMs(2024, 3, 11, 23, 15), 1, 1, 1, 1},
            DCandle{localMs(2024, 3, 12, 0, 15), 1, 1, 1, 1},
            DCandle{localMs(2024, 3, 12, 4, 45), 1, 1, 1, 1},
            DCandle{localMs(2024, 4, 12, 10, 0), 1, 1, 1, 1},
        };
        QCOMPARE(DesktopChartPainter::timeLabels(candles, {0, 1, 2, 3, 4}),
                 QStringList({"11 Mar", "23:15", "12 Mar", "04:45", "12 Apr"}));
        // The first label of a pass is always a date, wherever the pass starts.
        QCOMPARE(DesktopChartPainter::timeLabels(candles, {1, 3}),
                 QStringList({"11 Mar", "12 Mar"}));
    }

    // The pass crosses the new year and skips a candle, so both labels are dates. The year appears
    // only when the third argument is true; by default it is left out.
    void datesCarryTheYearWhenAsked() {
        const Candles candles = {
            DCandle{localMs(2024, 12, 30, 0, 0), 1, 1, 1, 1},
            DCandle{localMs(2024, 12, 31, 0, 0), 1, 1, 1, 1},
            DCandle{localMs(2025, 1, 2, 0, 0), 1, 1, 1, 1},
        };
        QCOMPARE(DesktopChartPainter::timeLabels(candles, {0, 2}, true),
                 QStringList({"30 Dec 2024", "02 Jan 2025"}));
        QCOMPARE(DesktopChartPainter::timeLabels(candles, {0, 2}),
                 QStringList({"30 Dec", "02 Jan"}));
    }

    // Single-digit values show the zero padding, and 4 March tells day-first order from
    // month-first. 23:59 requires a 24-hour clock.
    void crosshairTimeIsDayMonthHourMinute() {
        QCOMPARE(DesktopChartPainter::crosshairTimeText(localMs(2024, 3, 4, 9, 5)),
                 QStringLiteral("04/03 09:05"));
        QCOMPARE(DesktopChartPainter::crosshairTimeText(localMs(2023, 12, 31, 23, 59)),
                 QStringLiteral("31/12 23:59"));
        // Daily and longer timeframes show the year.
        QCOMPARE(DesktopChartPainter::crosshairTimeText(localMs(2023, 12, 31, 0, 0), true),
                 QStringLiteral("31/12/2023 00:00"));
    }
};

BRENVOX_TEST_MAIN(TestChartScales)

} // namespace chart_scales_suite

#include "tst_chart_scales.moc"
