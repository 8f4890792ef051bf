// The price layer: candle bodies and wicks, the close line and area, Heikin-Ashi candles.

#include "chart/price_series_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace price_series_suite {

using namespace chart;
using testing::near;

namespace {

const QColor kGreen(0xFF00FF00u), kRed(0xFFFF0000u), kBlack(0xFF000000u), kBrand(0xFFFF00FFu);

bool sameCandle(const DCandle& a, const DCandle& b) {
    return a.time == b.time && qFuzzyCompare(a.open, b.open) && qFuzzyCompare(a.high, b.high) &&
           qFuzzyCompare(a.low, b.low) && qFuzzyCompare(a.close, b.close);
}

} // namespace

class TestPriceSeries : public QObject {
    Q_OBJECT
private slots:
    void bodyWidthIsSevenTenthsOfTheSlot_data() {
        QTest::addColumn<double>("candleWidth");
        QTest::addColumn<double>("body");
        QTest::newRow("width 8") << 8.0 << 5.6;
        QTest::newRow("width 60") << 60.0 << 42.0;
        QTest::newRow("never below 1 px") << 1.0 << 1.0;
        QTest::newRow("never above 100 px") << 200.0 << 100.0;
    }
    void bodyWidthIsSevenTenthsOfTheSlot() {
        QFETCH(double, candleWidth);
        QFETCH(double, body);
        QVERIFY(qFuzzyCompare(candleBodyWidth(candleWidth), body));
    }

    void heikinAshiDerivesEachCandleFromThePrevious() {
        QVERIFY(heikinAshi({}).isEmpty());
        const Candles source = testing::probeCandles({{1.0, 1.4, 0.8, 1.2}, {1.2, 1.5, 1.1, 1.3}});
        const Candles ha = heikinAshi(source);
        QCOMPARE(ha.size(), 2);
        QVERIFY(sameCandle(ha[0], DCandle{source[0].time, 1.1, 1.4, 0.8, 1.1}));
        // The second open is the mean of the first derived open and close; high and low take in
        // the derived open and close.
        QVERIFY(sameCandle(ha[1], DCandle{source[1].time, 1.1, 1.5, 1.1, 1.275}));
        QCOMPARE(source[0].open, 1.0); // the source is left alone
    }

    // Plot 400 x 200 showing 1 .. 2: y = (2 - price) * 200; slots 20 px wide, centres 10, 30, 50.
    void candlesPaintBodiesAndWicksInTheirColours() {
        const ChartPaintInputs in = testing::probeInputs(testing::probeCandles({
            {1.2, 1.8, 1.1, 1.6}, // bull: body y 80 .. 160, wick 40 .. 180
            {1.6, 1.9, 1.3, 1.4}, // bear: body y 80 .. 120, wick 20 .. 140
            {1.5, 1.7, 1.3, 1.5}, // open = close: green, body 1 px from y 100
        }));
        const testing::Probe probe = testing::renderProbe(in);
        QVERIFY(near(probe.at(10, 120), kGreen));
        QVERIFY(near(probe.at(4, 120), kGreen));   // body edge at 10 - 2.8 * 2.5 = 3
        QVERIFY(near(probe.at(2.5, 120), kBlack)); // outside the 14 px body
        QVERIFY(near(probe.at(10, 50), kGreen));   // wick above the body
        QVERIFY(near(probe.at(12, 50), kBlack));   // the wick is thin
        QVERIFY(near(probe.at(10, 185), kBlack));  // wick ends at the low

        QVERIFY(near(probe.at(30, 100), kRed));
        QVERIFY(near(probe.at(30, 25), kRed));
        QVERIFY(near(probe.at(30, 130), kRed));
        QVERIFY(near(probe.at(30, 145), kBlack));

        QVERIFY(near(probe.at(45, 100.25), kGreen)); // the 1 px doji body, beside the wick
        QVERIFY(near(probe.at(45, 101.5), kBlack));
        QVERIFY(near(probe.at(45, 98.5), kBlack));
    }

    void wickIsTheBodysCentreColumnAtOneX_data() {
        QTest::addColumn<double>("candleWidth");
        QTest::addColumn<double>("scale");
        QTest::newRow("8 px slots at 1x") << 8.0 << 1.0;
        QTest::newRow("9 px slots at 1x") << 9.0 << 1.0;
        QTest::newRow("12.5 px slots at 1x") << 12.5 << 1.0;
        QTest::newRow("60 px slots at 1x") << 60.0 << 1.0;
        QTest::newRow("7 px slots at 2x") << 7.0 << 2.0;
    }
    void wickIsTheBodysCentreColumnAtOneX() {
        QFETCH(double, candleWidth);
        QFETCH(double, scale);
        ChartPaintInputs in = testing::probeInputs(testing::probeCandles(
            {{1.2, 1.8, 1.1, 1.6}, {1.6, 1.9, 1.3, 1.4}, {1.3, 1.7, 1.2, 1.5}}));
        in.coords = ChartCoords(in.coords.size, 0, 1, 2, 0, candleWidth);
        const testing::Probe probe = testing::renderProbe(in, scale);
        const QColor colors[] = {kGreen, kRed, kGreen};
        for (int i = 0; i < 3; ++i) {
            // A row through the body and one through the wick alone.
            const auto columns = [&](double y) {
                QList<int> xs;
                const int row = int(std::floor(y * scale));
                for (int x = 0; x < probe.image.width(); ++x) {
                    const QColor c = probe.image.pixelColor(x, row);
                    if (near(c, colors[i], 3) &&
                        std::abs(x / scale - in.coords.candleCenterX(i)) < candleWidth / 2)
                        xs.append(x);
                }
                return xs;
            };
            const QList<int> body = columns(i == 1 ? 110 : 125);
            const QList<int> wick = columns(i == 2 ? 80 : 60);
            QVERIFY(!body.isEmpty());
            // Whole columns at full colour only, the wick in the middle of the body.
            QCOMPARE(body.last() - body.first() + 1, body.size());
            QCOMPARE(wick.last() - wick.first() + 1, wick.size());
            QCOMPARE(wick.size(), int(std::lround(scale)));
            QCOMPARE(wick.first() - body.first(), body.last() - wick.last());
            // Nothing half-covered beside them.
            QVERIFY(near(probe.image.pixelColor(body.first() - 1, int(125 * scale)), kBlack, 3) ||
                    i == 1);
        }
    }

    void heikinAshiStyleColoursByTheDerivedCandle() {
        // Falling raw candle (1.2 -> 1.19) whose derived close (1.3475) is above its derived open
        // (1.195): red as a candle, green in Heikin-Ashi.
        ChartPaintInputs in = testing::probeInputs(testing::probeCandles({{1.2, 1.9, 1.1, 1.19}}));
        QVERIFY(near(testing::renderProbe(in).at(10, 160.5), kRed));
        in.chartType = ChartType::heikinAshi;
        const testing::Probe ha = testing::renderProbe(in);
        QVERIFY(near(ha.at(6, 140), kGreen)); // derived body y 130.5 .. 161
        QVERIFY(near(ha.at(6, 125), kBlack));
    }

    void lineAndAreaNeedTwoCandles() {
        for (const ChartType type : {ChartType::line, ChartType::area}) {
            ChartPaintInputs in =
                testing::probeInputs(testing::probeCandles({{1.5, 1.6, 1.4, 1.5}}));
            in.chartType = type;
            QVERIFY(!testing::renderProbe(in).contains(QRectF(0, 0, 400, 200), kBrand, 60));
        }
    }

    void closeLineRunsThroughTheCloses() {
        ChartPaintInputs in = testing::probeInputs(testing::probeCandles(
            {{1.5, 1.5, 1.5, 1.5}, {1.5, 1.5, 1.5, 1.5}, {1.5, 1.5, 1.5, 1.25}}));
        in.chartType = ChartType::line;
        const testing::Probe probe = testing::renderProbe(in);
        QVERIFY(near(probe.at(20, 100), kBrand, 30));
        QVERIFY(near(probe.at(20, 104), kBlack));
        QVERIFY(near(probe.at(49, 147.5), kBrand, 30)); // towards the last close, 1.25
        QVERIFY(near(probe.at(5, 100), kBlack));        // nothing before the first centre
    }

    // The fill's gradient belongs to the plot, not to the line: strong at the top, faint at the
    // bottom.
    void areaGradientIsTiedToThePlot() {
        ChartPaintInputs in = testing::probeInputs(testing::probeCandles(
            {{1.9, 1.9, 1.9, 1.9}, {1.9, 1.9, 1.9, 1.9}, {1.9, 1.9, 1.9, 1.9}}));
        in.chartType = ChartType::area;
        const testing::Probe high = testing::renderProbe(in);
        const QColor nearTop = high.at(30, 25);
        const QColor nearBottom = high.at(30, 195);
        QVERIFY(nearTop.red() > 60 && nearTop.blue() > 60);
        QVERIFY(nearBottom.red() < 20);
        QVERIFY(near(high.at(5, 100), kBlack)); // left of the first candle's centre

        // A line close to the bottom only gets the faint end.
        in.candles = testing::probeCandles({{1.05, 1.05, 1.05, 1.05}, {1.05, 1.05, 1.05, 1.05}});
        QVERIFY(testing::renderProbe(in).at(20, 195).red() < 20);
    }
};

BRENVOX_TEST_MAIN(TestPriceSeries)

} // namespace price_series_suite

#include "tst_price_series.moc"
