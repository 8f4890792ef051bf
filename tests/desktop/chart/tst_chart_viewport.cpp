// The chart window's viewport arithmetic: candle-width zoom from the toolbar and the wheel,
// panning, the price stretch, the right gap, the view coordinates, and the controller.

#include "screens/desktop/chart/chart_view_controller.h"
#include "support/suite_registry.h"

#include <QtTest>

#include <cmath>

namespace chart_viewport_suite {

using namespace chart;

namespace {

// `count` flat-ish candles one minute apart: candle i spans 1.0 + i * 0.001 +/- 0.0005.
Candles rising(int count) {
    Candles out;
    for (int i = 0; i < count; ++i) {
        // With 1000 candles the newest has a middle of 1.999 and a high of 1.9995. As prices only
        // rise, the oldest visible candle sets the lowest low, which the range tests below rely
        // on.
        const double mid = 1.0 + i * 0.001;
        out.append(DCandle{i * 60000LL, mid, mid + 0.0005, mid - 0.0005, mid});
    }
    return out;
}

} // namespace

// The viewport is plain arithmetic on a few public fields, so these tests set the fields, call one
// method and read them back, with no widget involved. The defaults they lean on are a candle width
// of 8, a right gap of 64, a price zoom of 1 and a scroll of 0.
class TestChartViewport : public QObject {
    Q_OBJECT
private slots:
    // The newest slot starts at 800 - 64 = 736. For a pointer at 400 that is 336 / 8 = 42 slots
    // away, and half a slot makes 42.5; widening by 1.15 then gives a scroll of 42.5 * 0.15 =
    // 6.375.
    void wheelZoomKeepsTheCandleUnderThePointer_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<bool>("away");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expectedWidth");
        QTest::addColumn<double>("expectedScroll");
        QTest::addColumn<bool>("changed");
        // Plot width 800, right gap 64, 1000 candles.
        QTest::newRow("away, pointer mid-plot")
            << 8.0 << 0.0 << true << 400.0 << 9.2 << 6.375 << true;
        // 740 is the middle of the newest slot, which spans 736 to 744. The distance is zero, so
        // the scroll stays 0.
        QTest::newRow("away, pointer on the newest slot")
            << 8.0 << 0.0 << true << 740.0 << 9.2 << 0.0 << true;
        // Narrowing would push the scroll below zero, 42.5 * (1 / 1.15 - 1), and it is held at 0.
        QTest::newRow("towards the user at the live edge stays live")
            << 8.0 << 0.0 << false << 400.0 << 8 / 1.15 << 0.0 << true;
        QTest::newRow("scrolled back, scroll scales with the width")
            << 8.0 << 10.0 << true << 736.0 << 9.2 << 10 * 1.15 + 0.5 * 0.15 << true;
        // At a limit the whole step is refused: the scroll stays too, and the result is false.
        QTest::newRow("already widest") << 60.0 << 5.0 << true << 400.0 << 60.0 << 5.0 << false;
        QTest::newRow("already narrowest") << 2.0 << 5.0 << false << 400.0 << 2.0 << 5.0 << false;
    }
    void wheelZoomKeepsTheCandleUnderThePointer() {
        QFETCH(double, width);
        QFETCH(double, scroll);
        QFETCH(bool, away);
        QFETCH(double, x);
        QFETCH(double, expectedWidth);
        QFETCH(double, expectedScroll);
        QFETCH(bool, changed);
        ChartViewport v;
        v.candleWidth = width;
        v.scrollBars = scroll;
        QCOMPARE(v.wheelZoom(away, x, 800, 1000), changed);
        QVERIFY(qFuzzyCompare(v.candleWidth, expectedWidth));
        // An absolute tolerance, because several rows expect 0, where a relative comparison such
        // as qFuzzyCompare is of no use.
        QVERIFY2(std::abs(v.scrollBars - expectedScroll) < 1e-9,
                 qPrintable(QString::number(v.scrollBars, 'g', 17)));
    }

    void toolbarZoomScalesTheScrollAndStopsAtTheLimits() {
        ChartViewport v;
        v.scrollBars = 10;
        QVERIFY(v.zoomCandleBy(ChartViewport::kToolbarZoomFactor, 1000));
        QVERIFY(qFuzzyCompare(v.candleWidth, 11.2));
        // The toolbar has no pointer to zoom around, so the scroll is simply multiplied by the
        // same factor as the width: 10 * 1.4 = 14.
        QVERIFY(qFuzzyCompare(v.scrollBars, 14.0));

        ChartViewport widest;
        widest.candleWidth = 60;
        widest.scrollBars = 3;
        QVERIFY(!widest.zoomCandleBy(ChartViewport::kToolbarZoomFactor, 1000));
        QCOMPARE(widest.candleWidth, 60.0);
        QCOMPARE(widest.scrollBars, 3.0);

        ChartViewport narrowest;
        narrowest.candleWidth = 2;
        QVERIFY(!narrowest.zoomCandleBy(1 / ChartViewport::kToolbarZoomFactor, 1000));

        // The scroll never passes the oldest candle.
        ChartViewport deep;
        deep.scrollBars = 90;
        deep.zoomCandleBy(ChartViewport::kToolbarZoomFactor, 100);
        // 90 * 1.4 would be 126, but with 100 candles the scroll ends at 99, one less than the
        // count.
        QCOMPARE(deep.scrollBars, 99.0);
    }

    void aSingleCandleCannotBeScrolled() {
        ChartViewport v;
        QCOMPARE(ChartViewport::maxScroll(1), 0.0);
        // An empty chart gives 0 and not -1, so the upper limit of the scroll never falls below
        // the lower one.
        QCOMPARE(ChartViewport::maxScroll(0), 0.0);
        // The result is true although the scroll is held at 0, so it does not prove that the view
        // moved. A drag of zero pixels gives false.
        QVERIFY(v.panBy(50, 1));
        QCOMPARE(v.scrollBars, 0.0);
        v.wheelZoom(false, 0, 800, 1);
        QCOMPARE(v.scrollBars, 0.0);
    }

    void panningRightGoesBackInTime() {
        ChartViewport v;
        QVERIFY(!v.panBy(0, 100));
        QVERIFY(v.panBy(40, 100));
        // 40 pixels at a width of 8 are 5 candles. The next drag, of -80, would lead to -5 and
        // stops at the live edge.
        QCOMPARE(v.scrollBars, 5.0);
        v.panBy(-80, 100);
        QCOMPARE(v.scrollBars, 0.0);
        v.panBy(1e6, 100);
        QCOMPARE(v.scrollBars, 99.0);
    }

    void priceStretchIsClamped() {
        ChartViewport v;
        v.stretchPrices(-100); // up narrows the range
        // The zoom is multiplied by e for every 100 pixels of upward drag. The two huge drags
        // after it run into the limits of 6 and 0.25.
        QVERIFY(qFuzzyCompare(v.priceZoom, std::exp(1.0)));
        v.stretchPrices(-10000);
        QCOMPARE(v.priceZoom, 6.0);
        v.stretchPrices(10000);
        QCOMPARE(v.priceZoom, 0.25);
    }

    void rightGapStaysInsideThePlot() {
        ChartViewport v;
        v.moveRightGap(-1000, 800); // dragging left widens
        // The gap would be 64 + 1000, but it must leave 40 pixels of an 800 pixel plot. In the 30
        // pixel plot below that limit would be -10, and the gap becomes 0 instead.
        QCOMPARE(v.rightGap, 760.0);
        v.moveRightGap(2000, 800);
        QCOMPARE(v.rightGap, 0.0);
        ChartViewport narrow;
        narrow.moveRightGap(-50, 30);
        QCOMPARE(narrow.rightGap, 0.0);
    }

    void resetsLeaveTheGap() {
        ChartViewport v;
        v.candleWidth = 20;
        v.priceZoom = 3;
        v.scrollBars = 12;
        v.rightGap = 100;
        v.resetToLive();
        QCOMPARE(v.scrollBars, 0.0);
        QCOMPARE(v.candleWidth, 20.0);
        // Scrolls back once more, so the zero found after resetZoom() is its own work and not left
        // from resetToLive().
        v.scrollBars = 12;
        v.resetZoom();
        QCOMPARE(v.candleWidth, 8.0);
        QCOMPARE(v.priceZoom, 1.0);
        QCOMPARE(v.scrollBars, 0.0);
        QCOMPARE(v.rightGap, 100.0);
    }

    void livePillThreshold() {
        ChartViewport v;
        v.scrollBars = 0.51;
        QVERIFY(!v.showsLivePill());
        v.scrollBars = 0.52;
        QVERIFY(v.showsLivePill());
    }

    void coordsPlaceTheNewestSlotBeforeTheGap() {
        const Candles k = rising(1000);
        ChartViewport v;
        // Of the 872 by 400 pixels, 72 go to the price axis and 26 to the bottom, which leaves a
        // plot of 800 by 374.
        const auto c = v.coordsFor({872, 400}, k, 0, 0, 0);
        QVERIFY(c);
        QCOMPARE(c->plotHeight(), 374.0);
        // floor(999 + 64 / 8 - 800 / 8) = 907: the newest candle's slot starts 64 px (less than
        // a slot's rounding) before the axis.
        QCOMPARE(c->firstIndex, 907);
        // Taking half a slot, 4 pixels, from the centre gives the slot's left edge: (999 - 907) *
        // 8 = 736.
        QCOMPARE(c->candleCenterX(999) - 4, 800.0 - 64);

        const auto panels = v.coordsFor({872, 400}, k, 2, 0, 0);
        QVERIFY(panels);
        QCOMPARE(panels->plotHeight(), 146.0);

        // These sizes leave a plot of zero width, then of zero height, and the third call has no
        // candles. Each gives an empty result, so callers have to test it before use.
        QVERIFY(!v.coordsFor({72, 400}, k, 0, 0, 0));
        QVERIFY(!v.coordsFor({872, 26}, k, 0, 0, 0));
        QVERIFY(!v.coordsFor({872, 400}, {}, 0, 0, 0));
    }

    void priceRangeHoldsTheLivePricesWithAMargin() {
        const Candles k = rising(1000); // newest high 1.9995
        ChartViewport v;
        const double ask = 2.5;
        const auto c = v.coordsFor({872, 400}, k, 0, 1.9990, ask);
        QVERIFY(c);
        // The visible lows start at candle 907: low = 1.907 - 0.0005.
        const double low = 1.907 - 0.0005;
        // The ask lies above every visible high and so sets the top. The margin is 8% of 2.5 -
        // 1.9065, about 0.047, added at both ends.
        const double margin = (ask - low) * 0.08;
        QVERIFY(std::abs(c->maxPrice - (ask + margin)) < 1e-12);
        QVERIFY(std::abs(c->minPrice - (low - margin)) < 1e-12);

        // Scrolled far back the last close and the live bid still count.
        v.scrollBars = 900;
        const auto back = v.coordsFor({872, 400}, k, 0, 2.2, 0);
        QVERIFY(back);
        QVERIFY(back->maxPrice > 2.2);
        // The view now starts near candle 7, whose low is 1.0065. The margin below it, 8% of about
        // 1.19, takes the bottom under 1.
        QVERIFY(back->minPrice < 1.0);
        // A point of the plot converts to the price the axis shows at its height.
        const double y = 150;
        QVERIFY(std::abs(back->priceToY(back->yToPrice(y)) - y) < 1e-9);
    }

    void priceZoomNarrowsAroundTheMiddle() {
        const Candles k = rising(50);
        ChartViewport v;
        const auto plain = v.coordsFor({872, 400}, k, 0, 0, 0);
        v.priceZoom = 2;
        const auto zoomed = v.coordsFor({872, 400}, k, 0, 0, 0);
        QVERIFY(plain && zoomed);
        const double mid = (plain->minPrice + plain->maxPrice) / 2;
        QVERIFY(std::abs((zoomed->minPrice + zoomed->maxPrice) / 2 - mid) < 1e-12);
        // A zoom of 2 halves the span while the middle stays, so twice the zoomed span equals the
        // plain one.
        QVERIFY(std::abs((zoomed->maxPrice - zoomed->minPrice) * 2 -
                         (plain->maxPrice - plain->minPrice)) < 1e-12);
    }

    void flatPricesStillGiveARange() {
        Candles k;
        k.append(DCandle{0, 5, 5, 5, 5});
        ChartViewport v;
        const auto c = v.coordsFor({872, 400}, k, 0, 0, 0);
        QVERIFY(c);
        // High and low are equal here, so a margin taken as a share of the span would be zero as
        // well. The range still has to have some height, or converting a price to a position would
        // divide by zero.
        QVERIFY(c->maxPrice > c->minPrice);
        QVERIFY(std::isfinite(c->priceToY(5)));
    }

    // The toolbar may be used before a canvas exists, so each call has to be harmless on its own.
    // Apart from isAttached() nothing is compared; getting to the end is the test.
    void controllerDoesNothingUntilACanvasAttaches() {
        ChartViewController controller;
        QVERIFY(!controller.isAttached());
        controller.zoomIn();
        controller.zoomOut();
        controller.reset(); // nothing to call, nothing happens
    }
};

BRENVOX_TEST_MAIN(TestChartViewport)

} // namespace chart_viewport_suite

#include "tst_chart_viewport.moc"
