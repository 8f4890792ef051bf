// Drawing on the chart without widgets: which drawing and which handle lie under a point, how a
// handle drag moves an anchor, and how the clicks of each tool place a drawing.

#include "screens/desktop/chart/drawing_tools_layer.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace drawing_geometry_suite {

using namespace chart;

namespace {

// Fifteen candles one minute apart in slots 20 px wide from candle 0 (centres 10, 30 ... 290),
// on a plot of 400 x 200 px showing prices 1 .. 2; x 300 .. 400 is the gap right of the newest
// candle.
constexpr int kCount = 15;

// Flat prices are enough, since the tests take only the times from the candles and the price scale
// from view(). The series is built anew on each call, so t() relies on getting the same times
// every time.
Candles candles() {
    QList<std::array<double, 4>> ohlc;
    for (int i = 0; i < kCount; ++i)
        ohlc.append({1.5, 1.5, 1.5, 1.5});
    return testing::probeCandles(ohlc);
}

// 472 x 226 less the 400 x 200 plot leaves 72 px at the right for the price axis and 26 px below.
// x() fits the default arguments only; a test passing others has to work out its pixels itself.
ChartCoords view(int firstIndex = 0, double candleWidth = 20) {
    return ChartCoords(QSizeF(472, 226), 0, 1.0, 2.0, firstIndex, candleWidth);
}

qint64 t(int index) {
    return candles()[index].time;
}
// Candle 5, for example, covers x 100 to 120 and has its centre at 110.
double x(int index) {
    return 20.0 * index + 10;
}
// Price 2 is at the top, y 0, and price 1 at y 200. So 0.01 in price is 2 px, and 1.7 lies at y
// 60.
double y(double price) {
    return (2 - price) * 200;
}

// The width is 2.5 and not the 1.4 of a newly placed drawing, so a drag that fell back to the
// defaults would show up when styles are compared.
DrawingStyle style(const QString& id = QStringLiteral("d"), bool locked = false) {
    return DrawingStyle{id, 0xFF112233, 2.5, locked};
}

DrawingPtr hline(double price, const QString& id = QStringLiteral("h")) {
    return std::make_shared<HorizontalLineDrawing>(style(id), price);
}
DrawingPtr vline(qint64 time) {
    return std::make_shared<VerticalLineDrawing>(style(), time);
}
// K is a class built from a style and two pairs of time and price. The anchors keep the order they
// are passed in, so a test can put the right-hand one first.
template <class K>
DrawingPtr two(int i1, double p1, int i2, double p2, const QString& id = QStringLiteral("d"),
               bool locked = false) {
    return std::make_shared<K>(style(id, locked), t(i1), p1, t(i2), p2);
}
// The first two points span the base line; the third is a point the parallel line runs through.
DrawingPtr channel(int i1, double p1, int i2, double p2, int i3, double p3) {
    return std::make_shared<ChannelDrawing>(style(), t(i1), p1, t(i2), p2, t(i3), p3);
}
DrawingPtr label(int i, double p, const QString& text = QStringLiteral("Note")) {
    return std::make_shared<TextLabelDrawing>(style(), t(i), p, text);
}

} // namespace

// The functions under test take drawings, candles and view as arguments, so no window is needed
// and a table row describes its case completely.
class TestDrawingGeometry : public QObject {
    Q_OBJECT
private slots:
    // The rows with distance 5 are 3-4-5 triangles. (13, 4) is 3 px past the end (10, 0) and 4 px
    // to the side, which gives 5; measured to the endless line it would be 4. With both ends equal
    // there is no direction to project on, so the distance to that one point counts.
    void distanceToSegment_data() {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("distance");
        QTest::newRow("beside the middle")
            << QPointF(5, 3) << QPointF(0, 0) << QPointF(10, 0) << 3.0;
        QTest::newRow("beyond the second end")
            << QPointF(13, 4) << QPointF(0, 0) << QPointF(10, 0) << 5.0;
        QTest::newRow("before the first end")
            << QPointF(-3, -4) << QPointF(0, 0) << QPointF(10, 0) << 5.0;
        QTest::newRow("segment of no length")
            << QPointF(3, 4) << QPointF(0, 0) << QPointF(0, 0) << 5.0;
    }
    void distanceToSegment() {
        QFETCH(QPointF, p);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, distance);
        QCOMPARE(distPointToSegment(p, a, b), distance);
    }

    // Lines are hit from up to 6 px away, and several rows sit just on and just past that limit.
    // The points are pixels of the default view.
    void hitTest_data() {
        QTest::addColumn<DrawingPtr>("drawing");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("hit");

        const DrawingPtr trend = two<TrendlineDrawing>(2, 1.8, 8, 1.2);
        const QPointF mid((x(2) + x(8)) / 2, (y(1.8) + y(1.2)) / 2);
        QTest::newRow("trend line: on the segment") << trend << mid << true;
        // The anchors are at (50, 40) and (170, 160). The point (210, 200) lies exactly on the
        // line's extension, so only the end of the segment makes it a miss.
        QTest::newRow("trend line: beyond its end") << trend << QPointF(x(10), y(1.0)) << false;
        // Both anchors are at (90, 100). The line shrinks to a dot, which can still be hit within
        // the usual 6 px.
        const DrawingPtr dot = two<TrendlineDrawing>(4, 1.5, 4, 1.5);
        QTest::newRow("zero-length trend line: 6 px away")
            << dot << QPointF(x(4) + 6, y(1.5)) << true;
        QTest::newRow("zero-length trend line: 7 px away")
            << dot << QPointF(x(4) + 7, y(1.5)) << false;
        QTest::newRow("arrow: near the shaft")
            << two<ArrowDrawing>(1, 1.5, 9, 1.5) << QPointF(x(5), y(1.5) - 5) << true;

        QTest::newRow("horizontal line: 6 px above") << hline(1.5) << QPointF(50, 94) << true;
        QTest::newRow("horizontal line: 6.5 px above") << hline(1.5) << QPointF(50, 93.5) << false;
        // Price 2.01 lies at y -2. The point at y 0 is only 2 px away, yet a line outside the plot
        // cannot be hit.
        QTest::newRow("horizontal line above the view") << hline(2.01) << QPointF(50, 0) << false;
        QTest::newRow("horizontal line: the point in the price axis")
            << hline(1.5) << QPointF(420, 100) << false;
        QTest::newRow("vertical line: near its x") << vline(t(5)) << QPointF(x(5) - 6, 20) << true;
        QTest::newRow("vertical line: 7 px away") << vline(t(5)) << QPointF(x(5) + 7, 20) << false;

        // The anchors are the bottom right corner (170, 160) and then the top left one (50, 40),
        // so the result must not depend on which corner comes first. Only the outline counts; the
        // middle is a miss.
        const DrawingPtr box = two<RectangleDrawing>(8, 1.2, 2, 1.8);
        QTest::newRow("rectangle: near its left edge") << box << QPointF(x(2) + 4, 100) << true;
        QTest::newRow("rectangle: near its bottom edge") << box << QPointF(100, y(1.2) + 5) << true;
        QTest::newRow("rectangle: its middle") << box << QPointF(x(5), y(1.5)) << false;

        // The outline spans x 50 to 170 and y 40 to 160, so (110, 45) is 5 px inside its top.
        const DrawingPtr ell = two<EllipseDrawing>(2, 1.8, 8, 1.2); // centre (110, 100), 60 x 60
        QTest::newRow("ellipse: on its outline") << ell << QPointF(110 + 60, 100) << true;
        QTest::newRow("ellipse: 5 px inside the outline") << ell << QPointF(110, 45) << true;
        QTest::newRow("ellipse: its centre") << ell << QPointF(110, 100) << false;
        // Both anchors share a price, which leaves the ellipse without height. Even a point right
        // on an anchor is a miss.
        QTest::newRow("flat ellipse never hits")
            << two<EllipseDrawing>(2, 1.5, 8, 1.5) << QPointF(x(2), y(1.5)) << false;

        // Runs from (50, 100) through (90, 80), climbing 0.05 in price per candle. Ten candles
        // past its origin, at candle 12, it has reached price 2.0, the top of the plot.
        const DrawingPtr ray = two<RayDrawing>(2, 1.5, 4, 1.6); // rises to the right
        QTest::newRow("ray: far beyond its through-point")
            << ray << QPointF(x(12), y(1.5 + 0.05 * 10)) << true;
        // The point (10, 120) lies on the ray's extension backwards, so this row fails if the ray
        // is treated as a line without ends.
        QTest::newRow("ray: behind its origin") << ray << QPointF(x(0), y(1.4)) << false;
        const DrawingPtr leftRay = two<RayDrawing>(10, 1.5, 8, 1.5);
        QTest::newRow("ray pointing left: at the plot's left edge")
            << leftRay << QPointF(1, y(1.5)) << true;
        // The anchors are at x 130, the origin at y 100 and the through-point above it at y 60.
        // The point at y 190 is on the side the ray points away from and still hits, so an upright
        // ray counts in both directions.
        QTest::newRow("ray on one candle: anywhere along its x")
            << two<RayDrawing>(6, 1.5, 6, 1.7) << QPointF(x(6) + 5, 190) << true;

        // The range is 0.5 from 1.2 up, so level 0.618 is 1.2 + 0.309 = 1.509, at about y 98. That
        // level starts at the left anchor, x 50, and runs on past the right one at x 130: x 390
        // hits, x 30 does not.
        const DrawingPtr fib = two<FibonacciDrawing>(2, 1.2, 6, 1.7);
        const double level618 = y(1.2 + 0.618 * 0.5);
        QTest::newRow("Fibonacci level beyond the right anchor")
            << fib << QPointF(390, level618) << true;
        QTest::newRow("Fibonacci level left of the left anchor")
            << fib << QPointF(x(1), level618) << false;
        // Levels 0 and 0.236 lie at y 160 and y 136.4. The point halfway, at y 148.2, is 11.8 px
        // from both and so out of reach, and the diagonal ends far to the left at x 130.
        QTest::newRow("Fibonacci: between levels, away from the diagonal")
            << fib << QPointF(380, (y(1.2) + y(1.2 + 0.236 * 0.5)) / 2) << false;

        // Base (x 50, y 100) - (x 170, y 100); the parallel line through candle 5 at y 60.
        const DrawingPtr ch = channel(2, 1.5, 8, 1.5, 5, 1.7);
        QTest::newRow("channel: on the parallel line") << ch << QPointF(x(7), y(1.7) + 4) << true;
        QTest::newRow("channel: on the base line") << ch << QPointF(x(3), y(1.5) - 4) << true;
        // The point at y 80 is 20 px from either line; the area between them does not count.
        QTest::newRow("channel: between its lines") << ch << QPointF(x(5), y(1.6)) << false;
        // Two base points on one spot give the lines no direction, so even a point right on them
        // is a miss.
        QTest::newRow("channel with one base point never hits")
            << channel(4, 1.5, 4, 1.5, 6, 1.7) << QPointF(x(4), y(1.5)) << false;

        // The anchor is at x 70. The area that can be hit reaches 8 px left of it, that edge
        // included: x 62 hits, x 61 does not.
        const DrawingPtr note = label(3, 1.5);
        QTest::newRow("text label: inside its box") << note << QPointF(x(3) + 10, y(1.5)) << true;
        QTest::newRow("text label: 8 px left of its anchor")
            << note << QPointF(x(3) - 8, y(1.5)) << true;
        QTest::newRow("text label: 9 px left of its anchor")
            << note << QPointF(x(3) - 9, y(1.5)) << false;

        // Both times are earlier than candle 0, so both anchors land on its centre, x 10, and the
        // line becomes a dot there. Continued at 20 px a minute, the nearer one would be off the
        // plot at x -10.
        QTest::newRow("anchored before the first candle: at the first slot")
            << DrawingPtr(std::make_shared<TrendlineDrawing>(style(), t(0) - 3600000, 1.5,
                                                             t(0) - 60000, 1.5))
            << QPointF(x(0), y(1.5)) << true;
        // One and two minutes past candle 14 both land on x 290 instead of running on to x 310 and
        // x 330 in the gap.
        QTest::newRow("anchored after the newest candle: at the newest slot")
            << DrawingPtr(std::make_shared<TrendlineDrawing>(style(), t(14) + 60000, 1.5,
                                                             t(14) + 120000, 1.5))
            << QPointF(x(14), y(1.5)) << true;
    }
    void hitTest() {
        QFETCH(DrawingPtr, drawing);
        QFETCH(QPointF, point);
        QFETCH(bool, hit);
        const DrawingPtr found = hitTestDrawing({drawing}, candles(), view(), point);
        // Compares pointers, not contents: a hit has to return the very object from the list, and
        // a miss returns null.
        QCOMPARE(found.get() == drawing.get(), hit);
        if (!hit)
            QVERIFY(!found);
    }

    void hitTestFollowsTheView() {
        // A vertical line just outside the plot is not hit from just inside it: candle 14 lies
        // at x 406 with 28 px slots, candle 0 at x -4 with 8 px slots from candle 1.
        QVERIFY(!hitTestDrawing({vline(t(14))}, candles(), view(0, 28), QPointF(400, 20)));
        // The counterpart to the miss above: candle 13 is at 28 * 13 + 14 = 378, inside the plot.
        // Candle 14 was only 6 px from its point, so there the plot's edge decided and not the
        // distance.
        QVERIFY(hitTestDrawing({vline(t(13))}, candles(), view(0, 28), QPointF(380, 20)));
        // The point is just 4 px from the line at x -4, so again only its place outside the plot
        // makes this a miss.
        QVERIFY(!hitTestDrawing({vline(t(0))}, candles(), view(1, 8), QPointF(0, 20)));
        // Nothing can be hit without candles to place times on.
        QVERIFY(!hitTestDrawing({two<TrendlineDrawing>(2, 1.5, 8, 1.5)}, {}, view(),
                                QPointF(x(5), y(1.5))));
    }

    // Both lines run along y 100 straight under the point. Swapping the list swaps the result, so
    // the order decides, not the kind or the distance.
    void firstDrawingInTheListWins() {
        const DrawingPtr first = hline(1.5, QStringLiteral("first"));
        const DrawingPtr second = two<TrendlineDrawing>(0, 1.5, 14, 1.5, QStringLiteral("second"));
        QCOMPARE(hitTestDrawing({first, second}, candles(), view(), QPointF(x(5), y(1.5))), first);
        QCOMPARE(hitTestDrawing({second, first}, candles(), view(), QPointF(x(5), y(1.5))), second);
    }

    // Handles 1, 2 and 3 are the anchors in order; 0 is the single handle of horizontal lines,
    // vertical lines and text labels. The reach is 7 px, one more than for hitting a line, and a
    // text label's anchor is still caught at 11 px.
    void handles_data() {
        QTest::addColumn<DrawingPtr>("drawing");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("handle"); // -1: none

        const DrawingPtr trend = two<TrendlineDrawing>(2, 1.8, 8, 1.2);
        QTest::newRow("first anchor") << trend << QPointF(x(2) + 7, y(1.8)) << 1;
        QTest::newRow("second anchor") << trend << QPointF(x(8), y(1.2) - 5) << 2;
        QTest::newRow("the middle of the line is no handle")
            << trend << QPointF((x(2) + x(8)) / 2, 100) << -1;
        QTest::newRow("anchors on one spot: the first")
            << two<RectangleDrawing>(4, 1.5, 4, 1.5) << QPointF(x(4), y(1.5)) << 1;
        QTest::newRow("horizontal line: anywhere along it")
            << hline(1.5) << QPointF(390, y(1.5) + 7) << 0;
        QTest::newRow("horizontal line: 8 px away") << hline(1.5) << QPointF(390, y(1.5) + 8) << -1;
        QTest::newRow("vertical line: anywhere along it")
            << vline(t(6)) << QPointF(x(6) + 7, 199) << 0;
        QTest::newRow("text label: 11 px from its anchor")
            << label(3, 1.5) << QPointF(x(3), y(1.5) - 11) << 0;
        QTest::newRow("text label: its box is no handle")
            << label(3, 1.5) << QPointF(x(3) + 30, y(1.5)) << -1;
        QTest::newRow("channel: third point")
            << channel(2, 1.5, 8, 1.5, 5, 1.7) << QPointF(x(5), y(1.7)) << 3;
        QTest::newRow("channel: second point")
            << channel(2, 1.5, 8, 1.5, 5, 1.7) << QPointF(x(8), y(1.5)) << 2;
        // The lock is not looked at here. A caller that wants a locked drawing to stay put has to
        // check locked() itself.
        QTest::newRow("locked drawings have handles too")
            << two<TrendlineDrawing>(2, 1.8, 8, 1.2, QStringLiteral("d"), true)
            << QPointF(x(2), y(1.8)) << 1;
        // The point is at the line's own height but in the price axis, right of x 400.
        QTest::newRow("outside the plot") << hline(1.5) << QPointF(430, y(1.5)) << -1;
    }
    void handles() {
        QFETCH(DrawingPtr, drawing);
        QFETCH(QPointF, point);
        QFETCH(int, handle);
        const auto hit = hitTestDrawingHandle({drawing}, candles(), view(), point);
        // An expected -1 means an empty result, so the test has to end before the result is
        // dereferenced.
        if (handle < 0) {
            QVERIFY(!hit);
            return;
        }
        QVERIFY(hit);
        QCOMPARE(hit->drawing, drawing);
        QCOMPARE(hit->handle, handle);
    }

    void overlappingHandlesGoToTheEarlierDrawing() {
        const DrawingPtr a = two<TrendlineDrawing>(2, 1.5, 8, 1.5, QStringLiteral("a"));
        const DrawingPtr b = two<ArrowDrawing>(8, 1.5, 2, 1.6, QStringLiteral("b"));
        const auto hit = hitTestDrawingHandle({a, b}, candles(), view(), QPointF(x(2), y(1.5)));
        QVERIFY(hit);
        QCOMPARE(hit->drawing, a);
        QCOMPARE(hit->handle, 1);
    }

    // The expected drawings repeat the untouched anchors, so a drag that moves the wrong one, or
    // more than one, fails.
    void dragMovesOneAnchor_data() {
        QTest::addColumn<DrawingPtr>("drawing");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<DrawingPtr>("expected");

        const DrawingPtr trend = two<TrendlineDrawing>(2, 1.8, 8, 1.2);
        // x 113 lies in candle 5's slot (centre 110); y 60 is price 1.7.
        QTest::newRow("trend line, first anchor")
            << trend << 1 << QPointF(113, 60) << two<TrendlineDrawing>(5, 1.7, 8, 1.2);
        QTest::newRow("trend line, second anchor")
            << trend << 2 << QPointF(113, 60) << two<TrendlineDrawing>(2, 1.8, 5, 1.7);
        // (900, -50) is first brought to the corner (400, 0). That gives price 2.0, and an x in
        // the gap right of the last slot counts as candle 14.
        QTest::newRow("beyond the plot: clamped to its corner, the newest candle")
            << trend << 2 << QPointF(900, -50) << two<TrendlineDrawing>(2, 1.8, 14, 2.0);
        QTest::newRow("left of and below the plot: first candle, lowest price")
            << trend << 1 << QPointF(-40, 500) << two<TrendlineDrawing>(0, 1.0, 8, 1.2);
        QTest::newRow("horizontal line: the price only")
            << hline(1.5) << 0 << QPointF(113, 60) << hline(1.7);
        QTest::newRow("vertical line: the time only")
            << vline(t(2)) << 0 << QPointF(113, 60) << vline(t(5));
        QTest::newRow("text label keeps its text")
            << label(2, 1.5, QStringLiteral("Breakout")) << 0 << QPointF(113, 60)
            << label(5, 1.7, QStringLiteral("Breakout"));
        const DrawingPtr ch = channel(2, 1.5, 8, 1.5, 5, 1.7);
        // x 53 lies in candle 2's slot, 40 to 60, and y 25 is price 2 - 25 / 200 = 1.875.
        QTest::newRow("channel, third point")
            << ch << 3 << QPointF(53, 25) << channel(2, 1.5, 8, 1.5, 2, 1.875);
        QTest::newRow("channel, first point")
            << ch << 1 << QPointF(13, 40) << channel(0, 1.8, 8, 1.5, 5, 1.7);
        // x 293 lies in the last slot, 280 to 300, so the time is candle 14's; y 150 is price
        // 1.25.
        QTest::newRow("channel, second point")
            << ch << 2 << QPointF(293, 150) << channel(2, 1.5, 14, 1.25, 5, 1.7);
    }
    void dragMovesOneAnchor() {
        QFETCH(DrawingPtr, drawing);
        QFETCH(int, handle);
        QFETCH(QPointF, point);
        QFETCH(DrawingPtr, expected);
        const DrawingPtr moved = applyDrawingDrag(*drawing, handle, point, view(), candles());
        QVERIFY(moved);
        // On failure the message shows the moved drawing as JSON, since the comparison alone would
        // not tell which anchor is off.
        QVERIFY2(*moved == *expected, moved->toJson().constData());
        QCOMPARE(moved->style(), drawing->style()); // id, colour, width, lock kept
    }

    // Without candles there is no time to snap to, so the anchor keeps its own. The price needs
    // only the view and still follows the pointer to 1.7.
    void dragWithoutCandlesKeepsTheTime() {
        const DrawingPtr trend = two<TrendlineDrawing>(2, 1.8, 8, 1.2);
        const DrawingPtr moved = applyDrawingDrag(*trend, 1, QPointF(113, 60), view(), {});
        const auto& d = static_cast<const TwoPointDrawing&>(*moved);
        QCOMPARE(d.time1, t(2));
        QCOMPARE(d.price1, 1.7);
    }

    // ---- placing ----

    void oneClickTools() {
        // The same anchors go through every click of this test. One-click tools must leave them
        // empty, which the last line checks.
        PlacementAnchors anchors;
        PlacementStep step = placeDrawingTap(anchors, DrawingTool::horizontalLine, QPointF(50, 60),
                                             candles(), view());
        QCOMPARE(step.action, PlacementStep::Action::created);
        const auto& h = static_cast<const HorizontalLineDrawing&>(*step.drawing);
        QCOMPARE(h.price, 1.7);
        // The rest of the id is generated, so only its prefix can be compared.
        QVERIFY(h.id().startsWith(QLatin1String("h-")));
        QCOMPARE(h.color(), kDefaultDrawingColor);
        QCOMPARE(h.strokeWidth(), 1.4);
        QVERIFY(!h.locked());
        // A horizontal line may go anywhere on the plot, also beside the candles.
        QCOMPARE(placeDrawingTap(anchors, DrawingTool::horizontalLine, QPointF(380, 60), candles(),
                                 view())
                     .action,
                 PlacementStep::Action::created);

        step = placeDrawingTap(anchors, DrawingTool::verticalLine, QPointF(113, 60), candles(),
                               view());
        QCOMPARE(step.action, PlacementStep::Action::created);
        QCOMPARE(static_cast<const VerticalLineDrawing&>(*step.drawing).time, t(5));
        QVERIFY(step.drawing->id().startsWith(QLatin1String("v-")));
        // In the gap right of the newest candle there is no candle to put it on.
        QCOMPARE(
            placeDrawingTap(anchors, DrawingTool::verticalLine, QPointF(350, 60), candles(), view())
                .action,
            PlacementStep::Action::none);

        step =
            placeDrawingTap(anchors, DrawingTool::textLabel, QPointF(113, 60), candles(), view());
        // No drawing exists yet. The step carries the time and price, so that the caller can ask
        // for the text first and then hand the three to makeTextLabel().
        QCOMPARE(step.action, PlacementStep::Action::promptText);
        QCOMPARE(step.time, t(5));
        QCOMPARE(step.price, 1.7);
        const DrawingPtr made = makeTextLabel(step.time, step.price, QStringLiteral("Top"));
        QCOMPARE(made->color(), kDefaultTextLabelColor);
        QVERIFY(made->id().startsWith(QLatin1String("txt-")));
        QVERIFY(!anchors.anchor1 && !anchors.anchor2);
    }

    void twoClickTools_data() {
        QTest::addColumn<DrawingTool>("tool");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("trend line") << DrawingTool::trendline << "tr-";
        QTest::newRow("rectangle") << DrawingTool::rectangle << "box-";
        QTest::newRow("Fibonacci") << DrawingTool::fibonacci << "fib-";
        QTest::newRow("ray") << DrawingTool::ray << "ray-";
        QTest::newRow("arrow") << DrawingTool::arrow << "arr-";
        QTest::newRow("ellipse") << DrawingTool::ellipse << "ell-";
    }
    // The first click is stored as the raw pixel position; the second turns both into times and
    // prices and clears the anchor. (53, 40) is candle 2 at 1.8, and (171, 160) is candle 8 at
    // 1.2.
    void twoClickTools() {
        QFETCH(DrawingTool, tool);
        QFETCH(QString, prefix);
        PlacementAnchors anchors;
        PlacementStep step = placeDrawingTap(anchors, tool, QPointF(53, 40), candles(), view());
        QCOMPARE(step.action, PlacementStep::Action::anchored);
        QCOMPARE(anchors.anchor1, QPointF(53, 40));

        step = placeDrawingTap(anchors, tool, QPointF(171, 160), candles(), view());
        QCOMPARE(step.action, PlacementStep::Action::created);
        QVERIFY(!anchors.anchor1);
        // Dereferencing relies on the tools in this table each having a drawing kind.
        QCOMPARE(step.drawing->kind(), *drawingKindOf(tool));
        QVERIFY(step.drawing->id().startsWith(prefix));
        // The kind was compared above, and a mismatch would have ended the test there, so the cast
        // is reached only with the expected kind.
        const auto& d = static_cast<const TwoPointDrawing&>(*step.drawing);
        QCOMPARE(d.time1, t(2));
        QCOMPARE(d.price1, 1.8);
        QCOMPARE(d.time2, t(8));
        QCOMPARE(d.price2, 1.2);
    }

    void clicksBesideTheCandlesCancel() {
        PlacementAnchors anchors;
        // A second click in the gap right of the newest candle: nothing, anchor cleared.
        placeDrawingTap(anchors, DrawingTool::trendline, QPointF(50, 40), candles(), view());
        QCOMPARE(
            placeDrawingTap(anchors, DrawingTool::trendline, QPointF(360, 40), candles(), view())
                .action,
            PlacementStep::Action::cancelled);
        QVERIFY(!anchors.anchor1);
        // A first click in the gap is taken; the second click cancels.
        QCOMPARE(
            placeDrawingTap(anchors, DrawingTool::rectangle, QPointF(360, 40), candles(), view())
                .action,
            PlacementStep::Action::anchored);
        // The candle under the first click is looked up only now. There is none at x 360, so the
        // placement is dropped although this second click is right on candle 2.
        QCOMPARE(
            placeDrawingTap(anchors, DrawingTool::rectangle, QPointF(50, 40), candles(), view())
                .action,
            PlacementStep::Action::cancelled);
        QVERIFY(!anchors.anchor1);
        // A click outside the plot is ignored and keeps the first click.
        placeDrawingTap(anchors, DrawingTool::arrow, QPointF(50, 40), candles(), view());
        // x 430 is in the price axis. The result none leaves the anchors alone, whereas cancelled
        // clears them.
        QCOMPARE(placeDrawingTap(anchors, DrawingTool::arrow, QPointF(430, 40), candles(), view())
                     .action,
                 PlacementStep::Action::none);
        QCOMPARE(anchors.anchor1, QPointF(50, 40));
    }

    // The first click is kept in pixels, so its candle depends on the view at the last click. x 53
    // was candle 2 when clicked; with 10 px slots from candle 4 it becomes 4 + 5 = 9, and x 25
    // becomes 4 + 2 = 6.
    void zoomBetweenClicksUsesTheViewOfTheLastClick() {
        PlacementAnchors anchors;
        placeDrawingTap(anchors, DrawingTool::trendline, QPointF(53, 40), candles(), view());
        // Candles now 10 px wide from candle 4: x 53 lies on candle 9.
        const PlacementStep step = placeDrawingTap(anchors, DrawingTool::trendline,
                                                   QPointF(25, 100), candles(), view(4, 10));
        QCOMPARE(step.action, PlacementStep::Action::created);
        const auto& d = static_cast<const TwoPointDrawing&>(*step.drawing);
        // The later candle comes first here: the anchors keep the order of the clicks and are not
        // sorted by time.
        QCOMPARE(d.time1, t(9));
        QCOMPARE(d.time2, t(6));
    }

    // The second click only anchors as well, filling anchor2; the third one creates the channel
    // and clears both.
    void channelTakesThreeClicks() {
        PlacementAnchors anchors;
        QCOMPARE(placeDrawingTap(anchors, DrawingTool::channel, QPointF(50, 100), candles(), view())
                     .action,
                 PlacementStep::Action::anchored);
        QCOMPARE(
            placeDrawingTap(anchors, DrawingTool::channel, QPointF(170, 100), candles(), view())
                .action,
            PlacementStep::Action::anchored);
        QCOMPARE(anchors.anchor2, QPointF(170, 100));
        const PlacementStep step =
            placeDrawingTap(anchors, DrawingTool::channel, QPointF(110, 60), candles(), view());
        QCOMPARE(step.action, PlacementStep::Action::created);
        QVERIFY(!anchors.anchor1 && !anchors.anchor2);
        // The expected channel borrows the new drawing's style, because the generated id cannot be
        // known beforehand. What is left to compare are the points: (50, 100) is candle 2 at 1.5,
        // (170, 100) candle 8 at 1.5 and (110, 60) candle 5 at 1.7.
        QVERIFY(*step.drawing ==
                ChannelDrawing(step.drawing->style(), t(2), 1.5, t(8), 1.5, t(5), 1.7));
        QVERIFY(step.drawing->id().startsWith(QLatin1String("ch-")));

        // A third click beside the candles drops all three.
        placeDrawingTap(anchors, DrawingTool::channel, QPointF(50, 100), candles(), view());
        // The finished channel left the anchors empty, so the clicks count from one again and this
        // is the second.
        placeDrawingTap(anchors, DrawingTool::channel, QPointF(170, 100), candles(), view());
        QCOMPARE(placeDrawingTap(anchors, DrawingTool::channel, QPointF(380, 60), candles(), view())
                     .action,
                 PlacementStep::Action::cancelled);
        QVERIFY(!anchors.anchor1 && !anchors.anchor2);
    }
};

BRENVOX_TEST_MAIN(TestDrawingGeometry)

} // namespace drawing_geometry_suite

#include "tst_drawing_geometry.moc"
