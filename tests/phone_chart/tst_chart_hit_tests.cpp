// The drawing hit tests of the phone chart as pure functions over one fixed geometry: a price
// panel from (0, 8) to (800, 508) showing prices 2 at the top to 1 at the bottom (so a price p
// lies at y = 8 + (2 - p) * 500) and candle slots 10 px wide, slot i centred at x = 10 i + 5.

#include "screens/chart/chart_hit_tests.h"
#include "support/suite_registry.h"

#include <QTest>

#include <functional>

namespace chart_hit_tests_suite {

using namespace chart_screen;
using namespace phone_chart;

namespace {

HitView fixedView() {
    HitView v;
    v.panel = QRectF(0, 8, 800, 500);
    v.scroll = 0;
    v.barWidth = 10;
    v.range = {2.0, 1.0};
    return v;
}

// The price at screen y.
double priceAtY(double y) {
    return 2.0 - (y - 8) / 500;
}

HLineObj hLine(double price) {
    return {price, Qt::white, 1.2, false};
}

template <class Obj> Obj twoPoint(double x1, double y1, double x2, double y2) {
    Obj o;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    o.color = Qt::white;
    return o;
}

// A hit of an index-only test, as a handle hit with handle 0.
HandleHit indexHit(int index) {
    return {0, index};
}

} // namespace

class TestChartHitTests : public QObject {
    Q_OBJECT

private slots:
    void segmentDistance_data() {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("distance");
        QTest::newRow("beside the middle")
            << QPointF(50, 10) << QPointF(0, 0) << QPointF(100, 0) << 10.0;
        QTest::newRow("beyond an end: to the end")
            << QPointF(103, 4) << QPointF(0, 0) << QPointF(100, 0) << 5.0;
        QTest::newRow("no length: to the point")
            << QPointF(3, 4) << QPointF(0, 0) << QPointF(0.005, 0) << 5.0;
    }
    void segmentDistance() {
        QFETCH(QPointF, p);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, distance);
        QCOMPARE(pointToSegmentDistance(p, a, b), distance);
    }

    void hits_data() {
        QTest::addColumn<std::function<HandleHit()>>("run");
        QTest::addColumn<HandleHit>("expected");
        const HitView v = fixedView();
        const double y15 = v.yOf(1.5); // 258

        QTest::newRow("h-line 24 px away hits") << std::function<HandleHit()>([v, y15] {
            return indexHit(hitTestHLine({hLine(1.5)}, {100, y15 + 24}, v));
        }) << indexHit(0);
        QTest::newRow("h-line 24.01 px away misses") << std::function<HandleHit()>([v, y15] {
            return indexHit(hitTestHLine({hLine(1.5)}, {100, y15 + 24.01}, v));
        }) << indexHit(-1);
        QTest::newRow("two h-lines at one price: the earlier") << std::function<HandleHit()>([v,
                                                                                              y15] {
            return indexHit(hitTestHLine({hLine(1.9), hLine(1.5), hLine(1.5)}, {100, y15 - 3}, v));
        }) << indexHit(1);
        QTest::newRow("h-line below the panel (a sub-panel) misses")
            << std::function<HandleHit()>([v] {
                   return indexHit(hitTestHLine({hLine(1.0)}, {100, 512}, v));
               })
            << indexHit(-1);
        QTest::newRow("v-line by x alone") << std::function<HandleHit()>([v] {
            return indexHit(
                hitTestVLine({VLineObj{10, std::nullopt, Qt::white, 1, false}}, {125, 400}, v));
        }) << indexHit(0);
        QTest::newRow("text label by its anchor") << std::function<HandleHit()>([v, y15] {
            const TextLabelObj far{1, 1.5, std::nullopt, "Label", Qt::white, 12, false};
            const TextLabelObj near{30, 1.5, std::nullopt, "Label", Qt::white, 12, false};
            return indexHit(hitTestTextLabel({far, near}, {300, y15 + 10}, v));
        }) << indexHit(1);

        // A trend line from (5, 58) to (305, 458): its middle is far from both points.
        QTest::newRow("middle of a long trend line misses") << std::function<HandleHit()>([v] {
            return hitTestTrend({twoPoint<TrendLineObj>(0, 1.9, 30, 1.1)}, {155, 258}, v);
        }) << HandleHit{};
        QTest::newRow("trend line's second point") << std::function<HandleHit()>([v] {
            return hitTestTrend({twoPoint<TrendLineObj>(0, 1.9, 30, 1.1)}, {300, 450}, v);
        }) << HandleHit{2, 0};
        QTest::newRow("ray: only its points") << std::function<HandleHit()>([v] {
            return hitTestRay({twoPoint<RayObj>(0, 1.9, 30, 1.1)}, {6, 60}, v);
        }) << HandleHit{1, 0};
        QTest::newRow("middle of an arrow: the shaft") << std::function<HandleHit()>([v] {
            return hitTestArrow({twoPoint<ArrowObj>(0, 1.9, 30, 1.1)}, {155, 258}, v);
        }) << HandleHit{0, 0};
        QTest::newRow("past an arrow's head: the head") << std::function<HandleHit()>([v] {
            return hitTestArrow({twoPoint<ArrowObj>(0, 1.9, 30, 1.1)}, {310, 466}, v);
        }) << HandleHit{2, 0};

        // An ellipse from slot 5 to 25 (x 55 to 255) whose height on screen is 8 px: only the
        // corners; at 10 px high its outline is hit too.
        QTest::newRow("flat ellipse: outline misses") << std::function<HandleHit()>([v, y15] {
            auto e = twoPoint<EllipseObj>(5, 1.5, 25, priceAtY(y15 - 8));
            return hitTestEllipse({e}, {155, y15 - 8}, v);
        }) << HandleHit{};
        QTest::newRow("flat ellipse: a corner") << std::function<HandleHit()>([v, y15] {
            auto e = twoPoint<EllipseObj>(5, 1.5, 25, priceAtY(y15 - 8));
            return hitTestEllipse({e}, {254, y15 - 7}, v);
        }) << HandleHit{4, 0};
        QTest::newRow("taller ellipse: the outline") << std::function<HandleHit()>([v, y15] {
            auto e = twoPoint<EllipseObj>(5, 1.5, 25, priceAtY(y15 - 10));
            return hitTestEllipse({e}, {155, y15 - 10}, v);
        }) << HandleHit{0, 0};

        // Points at x 55 and 105, prices 1.8 and 1.2: the 0.5 level at 1.5.
        QTest::newRow("fib 0.5 level 300 px right of both points")
            << std::function<HandleHit()>([v, y15] {
                   return hitTestFib({twoPoint<FibObj>(5, 1.8, 10, 1.2)}, {405, y15 + 2}, v);
               })
            << HandleHit{2, 0};
        QTest::newRow("fib: a disabled level is not hit") << std::function<HandleHit()>([v, y15] {
            auto fib = twoPoint<FibObj>(5, 1.8, 10, 1.2);
            for (FibLevel& level : fib.levels)
                level.enabled = level.value != 0.5;
            return hitTestFib({fib}, {405, y15 + 2}, v);
        }) << HandleHit{};
        QTest::newRow("channel: the parallel line's handle") << std::function<HandleHit()>([v] {
            auto c = twoPoint<ChannelObj>(0, 1.5, 20, 1.5);
            c.yOffset = 0.2; // the parallel line at 1.7, y 158
            return hitTestChannel({c}, {105, 160}, v);
        }) << HandleHit{3, 0};
        QTest::newRow("eq channel: the base line between its points")
            << std::function<HandleHit()>([v, y15] {
                   EqChannelObj c;
                   c.x1 = 0;
                   c.y1 = 1.5;
                   c.x2 = 40;
                   c.y2 = 1.5;
                   c.x3 = 20;
                   c.y3 = 1.8;
                   return hitTestEqChannel({c}, {205, y15 + 5}, v);
               })
            << HandleHit{0, 0};
        // Placed from the lower right (slot 20, 1.2) to the upper left (slot 5, 1.8): the
        // upper-left corner on screen is (x2, y2).
        QTest::newRow("rectangle placed backwards: upper-left corner is 3")
            << std::function<HandleHit()>([v] {
                   return hitTestBox({twoPoint<BoxObj>(20, 1.2, 5, 1.8)}, {57, v.yOf(1.8) + 2}, v);
               })
            << HandleHit{3, 0};
        QTest::newRow("rectangle: its inside is not hit") << std::function<HandleHit()>([v, y15] {
            return hitTestBox({twoPoint<BoxObj>(20, 1.2, 5, 1.8)}, {130, y15}, v);
        }) << HandleHit{};
    }
    void hits() {
        QFETCH(std::function<HandleHit()>, run);
        QFETCH(HandleHit, expected);
        const HandleHit got = run();
        QCOMPARE(got.index, expected.index);
        QCOMPARE(got.handle, expected.handle);
    }

    // The view of a layout pass maps a point where the painter draws it: the candle slot's
    // centre, shifted by the scroll.
    void viewFollowsScroll() {
        HitView v = fixedView();
        v.scroll = 35;
        QCOMPARE(v.xOf(10), 70.0);
        QCOMPARE(hitTestVLine({VLineObj{10, std::nullopt, Qt::white, 1, false}}, {70, 300}, v), 0);
        QCOMPARE(hitTestVLine({VLineObj{10, std::nullopt, Qt::white, 1, false}}, {105, 300}, v),
                 -1);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestChartHitTests)

} // namespace chart_hit_tests_suite

#include "tst_chart_hit_tests.moc"
