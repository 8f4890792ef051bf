/*
 * Checks the arithmetic that ties prices, candle indices and pixels together, against numbers
 * worked out by hand. The helper below builds every object, so a case names just the arguments it
 * cares about. The axes take 72 from the width and 26 from the height: 700 wide leaves a plot of
 * 628, and 226 high leaves 200. Slots ending in _data fill a table, and Qt Test runs the slot of
 * the same name once per row.
 */
#include "chart/chart_coords.h"
#include "support/suite_registry.h"

#include <QtTest>

#include <limits>

namespace chart_coords_suite {

using namespace chart;

namespace {
ChartCoords coords(QSizeF size = {700, 400}, int panels = 0, double minPrice = 1.0,
                   double maxPrice = 2.0, int firstIndex = 0, double candleWidth = 8) {
    return ChartCoords(size, ChartCoords::panelsHeightFor(panels), minPrice, maxPrice, firstIndex,
                       candleWidth);
}
} // namespace

class TestChartCoords : public QObject {
    Q_OBJECT
private slots:
    void plotLeavesRoomForAxesAndPanels() {
        // Height left over: 400 - 26 for the time axis - 228 for two panels = 146.
        const ChartCoords c = coords({700, 400}, 2);
        QCOMPARE(c.panelsHeight, 228.0);
        QCOMPARE(c.plotRect(), QRectF(0, 0, 628, 146));
        QCOMPARE(c.plotHeight(), 146.0);
        QCOMPARE(c.priceAxisWidth, 72.0);
        QCOMPARE(c.timeAxisHeight, 26.0);
        // A small canvas gives an empty (negative) plot rather than a clamped one.
        QVERIFY(coords({50, 100}, 1).plotRect().height() < 0);
    }

    void pricesMapToPlotEdgesWithoutClamping() {
        const ChartCoords c = coords({700, 226}); // plot height 200
        QCOMPARE(c.priceToY(2.0), 0.0);
        QCOMPARE(c.priceToY(1.0), 200.0);
        QCOMPARE(c.priceToY(1.5), 100.0);
        QCOMPARE(c.priceToY(2.5), -100.0);
        QCOMPARE(c.priceToY(0.5), 300.0);
        // A flat range puts every price in the middle.
        const ChartCoords flat = coords({700, 226}, 0, 1.5, 1.5);
        QCOMPARE(flat.priceToY(1.5), 100.0);
        QCOMPARE(flat.priceToY(9.0), 100.0);
    }

    void positionsMapBackToClampedPrices_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("price");
        QTest::newRow("top") << 0.0 << 2.0;
        QTest::newRow("middle") << 100.0 << 1.5;
        // Unlike priceToY, the way back clamps: -30 reads as the top edge and 500, past the plot's
        // 200, as the bottom.
        QTest::newRow("above the plot") << -30.0 << 2.0;
        QTest::newRow("below the plot") << 500.0 << 1.0;
    }
    void positionsMapBackToClampedPrices() {
        QFETCH(double, y);
        QFETCH(double, price);
        QCOMPARE(coords({700, 226}).yToPrice(y), price);
    }

    void plotWithoutHeightReadsMinPrice() {
        // Heights 26 and 10 leave plots of 0 and -16, which cannot scale a position, so the
        // minimum price is the answer.
        QCOMPARE(coords({700, 26}).yToPrice(0), 1.0);
        QCOMPARE(coords({700, 10}).yToPrice(-5), 1.0);
    }

    void candleSlots() {
        const ChartCoords c = coords({700, 400}, 0, 1, 2, 100, 8);
        QCOMPARE(c.candleCenterX(100), 4.0);
        // Centre = slots from the first index * width + half a width: (105 - 100) * 8 + 4 = 44.
        QCOMPARE(c.candleCenterX(105), 44.0);
        QCOMPARE(c.candleCenterX(99), -4.0);
        QCOMPARE(c.indexAtX(44), std::optional<int>(105));
        QCOMPARE(c.indexAtX(47.9), std::optional<int>(105));
        // The slot is rounded down, not towards zero: -4 / 8 = -0.5 gives slot -1 and index 99,
        // where truncation would give 100.
        QCOMPARE(c.indexAtX(-4), std::optional<int>(99));
        // Positions that cannot give an index give none instead of an undefined conversion.
        QVERIFY(!c.indexAtX(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!c.indexAtX(std::numeric_limits<double>::infinity()));
        QVERIFY(!c.indexAtX(1e300));
        QVERIFY(!coords({700, 400}, 0, 1, 2, 0, 0).indexAtX(10));
    }

    void visibleWindow_data() {
        QTest::addColumn<int>("firstIndex");
        QTest::addColumn<double>("candleWidth");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Plot 628 wide: ceil(628 / 8) = 79 slots, plus two.
        QTest::newRow("long history") << 100 << 8.0 << 700.0 << 1000 << 100 << 181;
        QTest::newRow("end of history") << 100 << 8.0 << 700.0 << 150 << 100 << 150;
        QTest::newRow("first index past the end") << 200 << 8.0 << 700.0 << 150 << 149 << 150;
        // The end counts from the unclamped index, -5 + 79 + 2 = 76, while the start is raised to
        // 0.
        QTest::newRow("negative first index") << -5 << 8.0 << 700.0 << 1000 << 0 << 76;
        QTest::newRow("no candles") << 0 << 8.0 << 700.0 << 0 << 0 << 0;
        // 10 - 72 leaves a plot of -62, and the window is empty: start equals end.
        QTest::newRow("plot narrower than nothing") << 10 << 8.0 << 10.0 << 100 << 10 << 10;
        // A zero width cannot divide the plot into slots, so the window runs to the last candle.
        QTest::newRow("no candle width") << 10 << 0.0 << 700.0 << 100 << 10 << 100;
    }
    void visibleWindow() {
        QFETCH(int, firstIndex);
        QFETCH(double, candleWidth);
        QFETCH(double, width);
        QFETCH(int, count);
        const auto w = coords({width, 400}, 0, 1, 2, firstIndex, candleWidth).visibleWindow(count);
        QTEST(w.start, "start");
        QTEST(w.end, "end");
    }

    void withSizeKeepsEverythingElse() {
        const ChartCoords c = coords({700, 400}, 1, 1.1, 1.2, 7, 12);
        const ChartCoords d = c.withSize({900, 500});
        QCOMPARE(d.size, QSizeF(900, 500));
        QCOMPARE(d.withSize(c.size), c);
    }
};

// The .moc include below stays outside the namespace because moc writes the class by its qualified
// name.
BRENVOX_TEST_MAIN(TestChartCoords)

} // namespace chart_coords_suite

#include "tst_chart_coords.moc"
