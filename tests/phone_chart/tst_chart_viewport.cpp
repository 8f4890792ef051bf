// The phone chart page's viewport without a window: its rectangles, scroll limits and price
// range, the conversions between prices, candle indices and pixels (held against the painter's
// own geometry), the crosshair, the wheel zoom and going back to the newest candle.

#include "phone_chart/chart_painter.h"
#include "screens/chart/chart_viewport.h"
#include "support/suite_registry.h"

#include <QtTest>

#include <cmath>

namespace chart_viewport_suite {

using namespace chart_screen;
using phone_chart::CandleX;
using phone_chart::SubPanels;

namespace {

// n candles a minute apart rising from `from` by `step`, each 0.002 high.
QList<CandleX> rising(int n, double from = 1.0, double step = 0.001) {
    QList<CandleX> out;
    for (int i = 0; i < n; ++i) {
        const double mid = from + i * step;
        out.append({i * 60000LL, mid, mid + 0.001, mid - 0.001, mid + 0.0005});
    }
    return out;
}

SubPanels subPanels(const QString& names) {
    SubPanels s;
    s.rsi = names.contains("rsi");
    s.stoch = names.contains("stoch");
    s.macd = names.contains("macd");
    s.atr = names.contains("atr");
    s.adx = names.contains("adx");
    s.willR = names.contains("willr");
    return s;
}

// The painter as the page hands it these viewport values.
phone_chart::ChartPainterInputs painterInputs(const ViewportState& v, const QList<CandleX>& c,
                                              const SubPanels& s) {
    phone_chart::ChartPainterInputs in;
    in.candles = c;
    in.scroll = v.scroll;
    in.barWidth = v.barWidth;
    in.rightShift = v.rightShift;
    in.priceZoom = v.priceZoom;
    in.subPanelFraction = v.subPanelFraction;
    in.rsiOn = s.rsi;
    in.stochOn = s.stoch;
    in.macdOn = s.macd;
    in.atrOn = s.atr;
    in.adxOn = s.adx;
    in.willROn = s.willR;
    return in;
}

} // namespace

class TestChartViewport : public QObject {
    Q_OBJECT

private slots:
    // --- Rectangles and limits ---------------------------------------------------------------

    void rectangles() {
        const QList<CandleX> candles = rising(50);
        ViewportState v;
        // A chart area 300 px high with three sub-panels: each takes its least 80 px, which
        // leaves the price panel its least 80 px, as drawn (0.22 × 300 = 66 would give 102).
        const ChartView three{{390, 334}, candles, subPanels("rsi macd atr")};
        QCOMPARE(v.priceRect(three), QRectF(0, 8, 326, 80));
        QCOMPARE(v.mainRect(three), v.priceRect(three));
        QCOMPARE(v.priceScaleRect(three), QRectF(326, 8, 64, 80));
        QCOMPARE(ViewportState::chartAreaRect({390, 334}), QRectF(0, 8, 326, 300));
        QCOMPARE(ViewportState::timeScaleRect({390, 334}), QRectF(0, 308, 326, 26));
        const phone_chart::ChartPainter painter(painterInputs(v, candles, three.subPanels));
        QCOMPARE(painter.splitPanels({390, 334}).price, v.priceRect(three));

        // Without sub-panels the price panel is the whole chart area.
        const ChartView none{{390, 334}, candles, {}};
        QCOMPARE(v.priceRect(none), QRectF(0, 8, 326, 300));
    }

    void scrollLimits() {
        ViewportState v;
        v.barWidth = 10;
        v.rightShift = 140;
        const QSizeF size(390, 700);
        QCOMPARE(ViewportState::plotWidthForScroll(size), 326.0);
        QCOMPARE(ViewportState::plotWidthForScroll({40, 700}), 1.0);
        QCOMPARE(v.maxScroll(size, 0), 140.0);  // no candles: the right shift alone
        QCOMPARE(v.maxScroll(size, 20), 140.0); // candles narrower than the plot
        QCOMPARE(v.maxScroll(size, 100), 1000 - 326 + 140.0);
        v.rightShift = -5;
        QCOMPARE(v.maxScroll(size, 100), 1000 - 326.0);
        v.rightShift = 140;
        v.scroll = v.maxScroll(size, 100) - 18;
        QVERIFY(v.isAtLive(size, 100));
        v.scroll -= 0.5;
        QVERIFY(!v.isAtLive(size, 100));
    }

    // --- Visible price range -----------------------------------------------------------------

    void priceRange_data() {
        QTest::addColumn<double>("price"); // every candle's open, high, low and close; 0: none
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("maxP");
        QTest::addColumn<double>("minP");
        QTest::newRow("no candles") << 0.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("flat, padded") << 100.0 << 1.0 << 100.00012 << 99.99988;
        QTest::newRow("flat, zoom 2") << 100.0 << 2.0 << 100.00006 << 99.99994;
        QTest::newRow("zoom 10 acts as 6") << 100.0 << 10.0 << 100.00002 << 99.99998;
        QTest::newRow("zoom 0.1 acts as 0.25") << 100.0 << 0.1 << 100.00048 << 99.99952;
    }
    void priceRange() {
        QFETCH(double, price);
        QFETCH(double, zoom);
        QFETCH(double, maxP);
        QFETCH(double, minP);
        QList<CandleX> candles;
        for (int i = 0; price > 0 && i < 40; ++i)
            candles.append({i * 60000LL, price, price, price, price});
        ViewportState v;
        v.priceZoom = zoom;
        const ChartView view{{390, 700}, candles, {}};
        const PriceRange r = v.visiblePriceRange(view);
        QVERIFY2(std::abs(r.maxP - maxP) < 1e-9, qPrintable(QString::number(r.maxP, 'g', 12)));
        QVERIFY2(std::abs(r.minP - minP) < 1e-9, qPrintable(QString::number(r.minP, 'g', 12)));
        QVERIFY(std::abs(v.pricePerPixel(view) - (maxP - minP) / v.priceRect(view).height()) <
                1e-15);
    }

    // Zoomed out so far that fewer than six candles are in view: the range is still that of the
    // candles in view, as drawn, not of the series' last candles.
    void priceRangeOfTheCandlesInView() {
        QList<CandleX> candles = rising(10, 1.0, 0.0);
        candles += rising(40, 2.0, 0.0);
        ViewportState v;
        v.barWidth = 28;
        v.scroll = 0;
        const ChartView view{{164, 700}, candles, {}}; // a 100 px panel: candles 0 to 4
        const PriceRange r = v.visiblePriceRange(view);
        QVERIFY(r.maxP < 1.01);
        QVERIFY(r.minP > 0.99);
    }

    // --- Conversions, held against the painter -----------------------------------------------

    void sameAsPainter_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("panels");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<int>("count");
        QTest::newRow("no sub-panels")
            << QSizeF(390, 700) << "" << 0.22 << 1.0 << 10.0 << 600.0 << 200;
        QTest::newRow("three, area 300")
            << QSizeF(390, 334) << "rsi macd atr" << 0.22 << 1.0 << 10.0 << 600.0 << 200;
        QTest::newRow("one, clamped to 160")
            << QSizeF(390, 900) << "stoch" << 0.22 << 1.0 << 8.0 << 300.0 << 200;
        QTest::newRow("all six past the bottom")
            << QSizeF(400, 800) << "rsi stoch macd atr adx willr" << 0.22 << 2.0 << 10.0 << 0.0
            << 200;
        QTest::newRow("large fraction")
            << QSizeF(844, 390) << "rsi adx" << 0.5 << 0.5 << 12.0 << 900.0 << 200;
        QTest::newRow("zoom 10") << QSizeF(390, 700) << "willr" << 0.22 << 10.0 << 10.0 << 100.0
                                 << 200;
        QTest::newRow("few candles in view")
            << QSizeF(164, 700) << "" << 0.22 << 1.0 << 28.0 << 0.0 << 50;
        QTest::newRow("scrolled past the data")
            << QSizeF(390, 700) << "macd" << 0.22 << 1.0 << 10.0 << 5000.0 << 50;
        QTest::newRow("three candles")
            << QSizeF(390, 700) << "rsi" << 0.22 << 0.25 << 1.5 << 0.0 << 3;
    }
    void sameAsPainter() {
        QFETCH(QSizeF, size);
        QFETCH(QString, panels);
        QFETCH(double, fraction);
        QFETCH(double, zoom);
        QFETCH(double, barWidth);
        QFETCH(double, scroll);
        QFETCH(int, count);
        // A series that rises steeply, so that the range depends on which candles are in view.
        const QList<CandleX> candles = rising(count, 1.0, 0.01);
        ViewportState v;
        v.subPanelFraction = fraction;
        v.priceZoom = zoom;
        v.barWidth = barWidth;
        v.scroll = scroll;
        const ChartView view{size, candles, subPanels(panels)};
        const auto frame =
            phone_chart::ChartPainter(painterInputs(v, candles, view.subPanels)).layoutFrame(size);
        QVERIFY(frame);
        QCOMPARE(v.priceRect(view), frame->P);
        QCOMPARE(v.priceScaleRect(view), frame->A);
        for (const double price : {frame->lo, frame->hi, (frame->lo + frame->hi) / 2,
                                   frame->hi + 0.5, candles.last().close}) {
            QVERIFY2(std::abs(v.yOfPrice(view, price) - frame->yOf(price)) <= 0.5,
                     qPrintable(QStringLiteral("price %1: %2 against %3")
                                    .arg(price)
                                    .arg(v.yOfPrice(view, price))
                                    .arg(frame->yOf(price))));
        }
        for (const double y : {frame->P.top(), frame->P.center().y(), frame->P.bottom() - 1}) {
            const double price = v.priceFromY(view, y);
            QVERIFY(std::abs(frame->yOf(price) - y) <= 0.5);
        }
        // A touch at x lands on the candle slot drawn under it.
        for (const double x : {0.0, 37.0, frame->P.width() / 2}) {
            const double index = v.indexFromX(view, x);
            QVERIFY(std::abs(frame->xOfIndex(index) - barWidth / 2 - x) < 1e-9);
        }
    }

    void indexAtTheEdges() {
        const QList<CandleX> candles = rising(200);
        ViewportState v;
        v.barWidth = 10;
        v.scroll = 250;
        const ChartView view{{390, 700}, candles, {}};
        QCOMPARE(v.indexFromX(view, 326), (250 + 326) / 10.0); // the panel's right edge
        QCOMPARE(v.indexFromX(view, 389), (250 + 326) / 10.0); // over the axis: held at it
        QCOMPARE(v.indexFromX(view, -20), 25.0);
    }

    // --- Crosshair -----------------------------------------------------------------------------

    void crosshair_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("mode");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("index"); // -1: no crosshair
        QTest::newRow("in the panel") << 100 << true << QPointF(45, 100) << 14;
        QTest::newRow("past the newest candle") << 10 << true << QPointF(300, 100) << 9;
        QTest::newRow("crosshair mode off") << 100 << false << QPointF(45, 100) << -1;
        QTest::newRow("no candles") << 0 << true << QPointF(45, 100) << -1;
        QTest::newRow("on the price axis") << 100 << true << QPointF(330, 100) << -1;
        QTest::newRow("on the time axis") << 100 << true << QPointF(45, 690) << -1;
        QTest::newRow("on a sub-panel") << 100 << true << QPointF(45, 600) << -1;
        QTest::newRow("above the panel") << 100 << true << QPointF(45, 7.5) << -1;
    }
    void crosshair() {
        QFETCH(int, count);
        QFETCH(bool, mode);
        QFETCH(QPointF, pos);
        QFETCH(int, index);
        const QList<CandleX> candles = rising(count);
        ViewportState v;
        v.barWidth = 10;
        v.scroll = 100;
        const ChartView view{{390, 700}, candles, subPanels("rsi")};
        QCOMPARE(v.setCrossFromLocal(pos, view, mode), index >= 0);
        if (index < 0) {
            QVERIFY(!v.crossPos);
            QVERIFY(!v.crossIndex);
            return;
        }
        QCOMPARE(*v.crossPos, pos); // where the pointer is, not snapped to the candle
        QCOMPARE(*v.crossIndex, index);
        QVERIFY(!v.setCrossFromLocal(pos, view, mode)); // the same point changes nothing
    }

    // --- Wheel and going live ----------------------------------------------------------------

    void wheel_data() {
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<bool>("away");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<double>("newWidth");
        QTest::newRow("towards the user narrows")
            << 10.0 << false << QPointF(100, 100) << true << 9.0;
        QTest::newRow("away widens") << 10.0 << true << QPointF(100, 100) << true << 11.0;
        QTest::newRow("at 28 keeps 28") << 28.0 << true << QPointF(100, 100) << true << 28.0;
        QTest::newRow("never below 1.5") << 2.0 << false << QPointF(100, 100) << true << 1.5;
        QTest::newRow("over the price axis") << 10.0 << true << QPointF(340, 100) << false << 10.0;
        QTest::newRow("over the time axis") << 10.0 << true << QPointF(100, 690) << false << 10.0;
        QTest::newRow("over a sub-panel") << 10.0 << true << QPointF(100, 600) << false << 10.0;
    }
    void wheel() {
        QFETCH(double, barWidth);
        QFETCH(bool, away);
        QFETCH(QPointF, pos);
        QFETCH(bool, applies);
        QFETCH(double, newWidth);
        const QList<CandleX> candles = rising(300);
        ViewportState v;
        v.barWidth = barWidth;
        v.scroll = 100;
        v.autoFollow = true;
        const ChartView view{{390, 700}, candles, subPanels("macd")};
        const double indexUnder = v.indexFromX(view, pos.x());
        QCOMPARE(v.wheelNotch(away, pos, view), applies);
        QCOMPARE(v.barWidth, newWidth);
        if (!applies || newWidth == barWidth) {
            QCOMPARE(v.scroll, 100.0);
            QCOMPARE(v.autoFollow, applies ? v.isAtLive(view.size, 300) : true);
            return;
        }
        // The candle under the pointer stays under it, and following ends away from the edge.
        QVERIFY(std::abs(v.indexFromX(view, pos.x()) - indexUnder) < 1e-9);
        QVERIFY(!v.autoFollow);
    }

    void wheelAtTheLiveEdge() {
        const QList<CandleX> candles = rising(300);
        ViewportState v;
        const ChartView view{{390, 700}, candles, {}};
        v.autoFollow = false;
        v.scroll = v.maxScroll(view.size, 300);
        // Widening around the right edge pushes the view past the end: it is held at the end,
        // which is the live edge.
        QVERIFY(v.wheelNotch(true, {325, 100}, view));
        QCOMPARE(v.scroll, v.maxScroll(view.size, 300));
        QVERIFY(v.autoFollow);
        // Narrowing near the left edge of a short series: the scroll never goes below 0.
        v.scroll = 0;
        QVERIFY(v.wheelNotch(false, {0, 100}, view));
        QCOMPARE(v.scroll, 0.0);
    }

    void goToLive() {
        ViewportState v;
        v.scroll = 10;
        v.autoFollow = false;
        v.crossPos = QPointF(5, 5);
        v.crossIndex = 2;
        v.goToLive({390, 700}, 300);
        QCOMPARE(v.scroll, v.maxScroll({390, 700}, 300));
        QVERIFY(v.autoFollow);
        QVERIFY(!v.crossPos);
        QVERIFY(!v.crossIndex);
    }
};

BRENVOX_TEST_MAIN(TestChartViewport)

} // namespace chart_viewport_suite

#include "tst_chart_viewport.moc"
