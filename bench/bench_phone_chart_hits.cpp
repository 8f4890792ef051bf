// The phone chart's hit tests that a gesture start runs, over 500 drawings of all kinds and 50
// pending orders spread over the price panel of a 390 x 844 page (target: every test once
// <= 0.5 ms). Each test walks every object of its kind whatever it finds, so the point's place
// does not shorten it.

#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_pending.h"

#include <benchmark/benchmark.h>

using namespace chart_screen;
using namespace phone_chart;

namespace {

struct Objects {
    QList<HLineObj> hLines;
    QList<VLineObj> vLines;
    QList<TrendLineObj> trendLines;
    QList<BoxObj> boxes;
    QList<FibObj> fibs;
    QList<RayObj> rays;
    QList<ChannelObj> channels;
    QList<EllipseObj> ellipses;
    QList<TextLabelObj> textLabels;
    QList<ArrowObj> arrows;
    QList<EqChannelObj> eqChannels;
    QList<PendingOrder> pendingOrders;
};

// 500 objects, the eleven kinds in turn; coordinates over slots 0..300 and prices 1.0..2.0.
Objects fiveHundred() {
    Objects o;
    const QColor c(Qt::white);
    for (int i = 0; i < 500; ++i) {
        const double x = (i * 37) % 300;
        const double y = 1.0 + ((i * 53) % 100) / 100.0;
        const double x2 = x + 12;
        const double y2 = y + 0.07;
        switch (i % 11) {
        case 0:
            o.hLines.append({y, c, 1.2, false});
            break;
        case 1:
            o.vLines.append({x, std::nullopt, c, 1.2, false});
            break;
        case 2:
            o.trendLines.append({x, y, x2, y2, std::nullopt, std::nullopt, c, 1.2, false});
            break;
        case 3:
            o.boxes.append({x, y, x2, y2, std::nullopt, std::nullopt, c, 1.2, false, true});
            break;
        case 4:
            o.fibs.append(FibObj{x, y, x2, y2, std::nullopt, std::nullopt, c, false,
                                 FibObj::defaultLevels()});
            break;
        case 5:
            o.rays.append({x, y, x2, y2, std::nullopt, std::nullopt, c, 1.2, false});
            break;
        case 6:
            o.channels.append({x, y, x2, y2, 0.03, std::nullopt, std::nullopt, c, 1.2, false});
            break;
        case 7:
            o.ellipses.append({x, y, x2, y2, std::nullopt, std::nullopt, c, 1.2, false, true});
            break;
        case 8:
            o.textLabels.append({x, y, std::nullopt, "Label", c, 12, false});
            break;
        case 9:
            o.arrows.append({x, y, x2, y2, std::nullopt, std::nullopt, c, 1.6, false});
            break;
        default:
            o.eqChannels.append({x, y, x2, y2, x + 6, y + 0.12, std::nullopt, std::nullopt,
                                 std::nullopt, c, 1.2, false, true});
            break;
        }
    }
    // And 50 pending orders with both levels, whose lines the gesture start tests first.
    for (int i = 0; i < 50; ++i) {
        PendingOrder order;
        order.type = i % 2 ? PendingType::sellLimit : PendingType::buyStop;
        order.price = 1.0 + ((i * 29) % 100) / 100.0;
        order.lots = 0.1;
        order.id = QString::number(1000 + i);
        order.tp = order.price + 0.05;
        order.sl = order.price - 0.05;
        o.pendingOrders.append(order);
    }
    return o;
}

void gestureStartHitTests(benchmark::State& state) {
    const Objects o = fiveHundred();
    HitView v;
    v.panel = QRectF(0, 8, 326, 690);
    v.scroll = 1500;
    v.barWidth = 10;
    v.range = {2.2, 0.8};
    const QPointF p(320, 30);
    for (auto _ : state) {
        int found = hitTestPendingLines(o.pendingOrders, p, v).index;
        found += hitTestHLine(o.hLines, p, v);
        found += hitTestVLine(o.vLines, p, v);
        found += hitTestTrend(o.trendLines, p, v).index;
        found += hitTestBox(o.boxes, p, v).index;
        found += hitTestFib(o.fibs, p, v).index;
        found += hitTestRay(o.rays, p, v).index;
        found += hitTestChannel(o.channels, p, v).index;
        found += hitTestEllipse(o.ellipses, p, v).index;
        found += hitTestArrow(o.arrows, p, v).index;
        found += hitTestEqChannel(o.eqChannels, p, v).index;
        found += hitTestTextLabel(o.textLabels, p, v);
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(gestureStartHitTests)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
