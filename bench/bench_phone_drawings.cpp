// The phone chart's drawing objects at 400 x 800: 55 objects (five of each kind, one selected)
// with a Fibonacci retracement being placed (target <= 5 ms median), and the full phone frame
// (2000 candles, every indicator with the six sub-panels, 55 objects, 20 alerts, 10 pending
// orders, 10 positions, bid, ask and crosshair; target <= 16 ms median).

#include "bench_fixture.h"
#include "phone_chart/chart_painter.h"
#include "platform/undivided_paint.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>

using namespace phone_chart;

namespace {

// The scroll, the spread of the drawings and the image all derive from this size, so what is
// placed in view stays in view when it changes.
const QSizeF kSize(400, 800);
constexpr double kBarWidth = 8;

// Gives the plain frame that the other helpers add to, with the SMA, bid and ask lines and
// crosshair off. count must be at least 1, because the last candle's close becomes the bid.
ChartPainterInputs candleInputs(int count) {
    ChartPainterInputs in;
    in.palette = ChartPalette::dark();
    bench::randomWalk(count, 1.08, 1.0, [&in](int i, double o, double h, double l, double c) {
        in.candles.append(CandleX{1700000000000 + qint64(i) * 60000, o, h, l, c});
    });
    in.barWidth = kBarWidth;
    in.rightShift = 40;
    // The newest candle in view, 40 px from the price axis.
    in.scroll = count * kBarWidth - (kSize.width() - ChartPainter::priceAxisWidth) + in.rightShift;
    in.digits = 5;
    in.smaOn = false;
    in.showBidAsk = false;
    in.showCrosshair = false;
    // Bid and ask are filled even though their lines are off here; addEverythingElse() only has to
    // switch them on.
    in.bid = in.candles.last().close;
    in.ask = in.bid + 0.00012;
    return in;
}

// Five objects of each of the eleven kinds over the visible candles, a trend line selected, and
// a Fibonacci retracement being placed with the cursor inside the price panel.
void addDrawings(ChartPainterInputs& in) {
    const int n = int(in.candles.size());
    const int visible = int((kSize.width() - ChartPainter::priceAxisWidth) / kBarWidth);
    // With fewer candles than fit across the panel, the difference would be negative, so the first
    // index is held at 0.
    const int first = std::max(0, n - visible);
    // The price range is taken from the visible candles alone; the older ones may have wandered
    // far from it and would push the objects out of view.
    double lo = in.candles[first].low;
    double hi = in.candles[first].high;
    for (int i = first; i < n; ++i) {
        lo = std::min(lo, in.candles[i].low);
        hi = std::max(hi, in.candles[i].high);
    }
    const double span = hi - lo;
    // p turns a share of the visible price range into a price, and x a share of the visible
    // candles into a fractional index: 0 is the low or the first candle, 1 the high or the newest.
    const auto p = [lo, span](double share) { return lo + span * share; };
    const auto x = [first, n](double share) { return first + (n - 1 - first) * share; };
    const QColor colour = QColor::fromRgba(0xFF29B6F6);
    for (int k = 0; k < 5; ++k) {
        // a takes the values 0.1, 0.25, 0.4, 0.55 and 0.7. The offsets added below reach at most
        // 0.9 across and the prices at most 0.95, so every anchor lies within the visible candles
        // and their range.
        const double a = 0.1 + 0.15 * k;
        in.hLines.append(HLineObj{p(a), colour, 1.2, false});
        in.vLines.append(VLineObj{x(a), {}, colour, 1, false});
        // The empty braces leave the optional times unset; the indices already say where the
        // object stands.
        in.trendLines.append(
            TrendLineObj{x(a), p(a), x(a + 0.2), p(a + 0.1), {}, {}, colour, 1.4, false});
        // The last flag is set for k = 0, 2 and 4, so boxes with and without it are both painted.
        // The ellipses below do the same with k = 1 and 3.
        in.boxes.append(
            BoxObj{x(a), p(a), x(a + 0.1), p(a + 0.08), {}, {}, colour, 1.2, false, k % 2 == 0});
        in.fibs.append(FibObj{x(a), p(0.05), x(a + 0.2), p(0.95), {}, {}, colour});
        in.rays.append(RayObj{x(a), p(a), x(a + 0.05), p(a + 0.02), {}, {}, colour, 1.4, false});
        in.channels.append(ChannelObj{
            x(a), p(a), x(a + 0.2), p(a + 0.05), span * 0.08, {}, {}, colour, 1.4, false});
        in.ellipses.append(
            EllipseObj{x(a), p(a), x(a + 0.1), p(a + 0.1), {}, {}, colour, 1.4, false, k % 2 == 1});
        in.eqChannels.append(EqChannelObj{x(a),
                                          p(a),
                                          x(a + 0.2),
                                          p(a + 0.05),
                                          x(a + 0.1),
                                          p(a + 0.1),
                                          {},
                                          {},
                                          {},
                                          colour,
                                          1.4,
                                          false,
                                          true});
        in.arrows.append(ArrowObj{x(a), p(a + 0.1), x(a + 0.1), p(a), {}, {}, colour, 1.6, false});
        in.textLabels.append(TextLabelObj{
            x(a), p(a + 0.05), {}, QStringLiteral("Level %1 to watch").arg(k), colour, 12, false});
    }
    // The index must stay below the five trend lines appended above; 2 is the one made with a =
    // 0.4.
    in.selected = SelectedObject{SelectedKind::trendLine, 2};
    in.drawTool = DrawTool::fib;
    // ChartPoint takes the price first and the index second, the reverse of the two-point objects
    // above.
    in.fibP1 = ChartPoint{p(0.5), x(0.6)};
    in.cursor = QPointF(250, 40);
}

// Every indicator, the six sub-panels, 20 alerts, 10 pending orders, 10 positions, bid and ask
// lines and the crosshair.
void addEverythingElse(ChartPainterInputs& in) {
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    const auto c = [](QRgb argb) { return QColor::fromRgba(argb); };
    in.smaOn = in.emaOn = in.bbOn = in.vwapOn = in.ichimokuOn = true;
    in.rsiOn = in.stochOn = in.macdOn = in.atrOn = in.adxOn = in.willROn = true;
    in.smaColor = c(0xFFFFEB3B);
    in.emaColor = c(0xFF29B6F6);
    in.bbColor = c(0xFFAB47BC);
    in.vwapColor = c(0xFFFF7043);
    in.rsiColor = c(0xFFFFCA28);
    in.stochKColor = c(0xFF42A5F5);
    in.stochDColor = c(0xFFEF5350);
    in.macdColor = c(0xFF26A69A);
    in.macdSignalColor = c(0xFFEF5350);
    in.atrColor = c(0xFF8D6E63);
    in.adxColor = c(0xFFFFFFFF);
    in.plusDiColor = c(0xFF66BB6A);
    in.minusDiColor = c(0xFFEF5350);
    in.willRColor = c(0xFF7E57C2);
    in.tenkanColor = c(0xFF42A5F5);
    in.kijunColor = c(0xFFEF5350);
    in.senkouAColor = c(0xFF66BB6A);
    in.senkouBColor = c(0xFFEF5350);
    in.indicatorOpacity = 0.9;

    // Alerts, orders and positions are all placed around the last close, so the candles must
    // already be in the inputs.
    const double last = in.candles.last().close;
    for (int i = 0; i < 20; ++i) {
        // Prices run from 0.0020 below the last close to 0.0018 above it. At i = 10 the price
        // equals the close, and the strict comparison makes that alert BELOW.
        const double price = last + (i - 10) * 0.0002;
        in.alerts.append(AlertObj{1000 + i, QStringLiteral("EURUSD"), price,
                                  price > last ? QStringLiteral("ABOVE") : QStringLiteral("BELOW"),
                                  QString()});
    }
    for (int i = 0; i < 10; ++i) {
        // The cast cycles through the values 0 to 3, so ten orders give three each of the first
        // two types and two each of the others.
        const PendingType type = PendingType(i % 4);
        const double price = last + (i - 5) * 0.0003;
        in.pendingOrders.append(PendingOrder{type, price, 0.1 * (i + 1), QString::number(500 + i),
                                             price + 0.001, price - 0.001, false});
        // These lists have no key: entry i belongs to pending order i, so each order appended
        // needs one entry in both.
        in.pendingTpPnl.append(10.0 * (i + 1));
        in.pendingSlPnl.append(-10.0 * (i + 1));
    }
    // The palette is captured by value, so the function stays valid when the inputs are copied or
    // outlive this call.
    in.pendingColorOf = [pal = in.palette](const PendingOrder& o) {
        return o.isBuy() ? pal.bull : pal.bear;
    };
    for (int i = 0; i < 10; ++i) {
        const double open = last + (i - 5) * 0.00025;
        // Even positions are buys with the stop 0.002 below the open and the target 0.002 above;
        // the odd ones are sells with the two swapped.
        const bool buy = i % 2 == 0;
        in.openTrades.append(
            QJsonObject{{QStringLiteral("id"), 9000 + i},
                        {QStringLiteral("symbol"), QStringLiteral("EURUSD")},
                        {QStringLiteral("side"), buy ? "BUY" : "SELL"},
                        {QStringLiteral("volume_lots"), 0.5},
                        {QStringLiteral("open_price"), open},
                        {QStringLiteral("sl"), buy ? open - 0.002 : open + 0.002},
                        {QStringLiteral("tp"), buy ? open + 0.002 : open - 0.002}});
        // Unlike the pending lists, these maps are keyed by trade id, so the key must match the id
        // given in the JSON above.
        in.tradeTpPnl.insert(9000 + i, 100);
        in.tradeSlPnl.insert(9000 + i, -100);
    }
    in.showBidAsk = true;
    in.showCrosshair = true;
    in.showGhost = true;
    in.crossPos = QPointF(200, 50);
    // With 2000 candles this is index 1980; the subtraction needs at least 20 candles to stay in
    // range.
    in.crossIndex = int(in.candles.size()) - 20;
}

// The painter object is made anew in each round, so its construction counts towards the time. The
// image is allocated once and painted over.
void paintLoop(benchmark::State& state, const ChartPainterInputs& in) {
    QImage image(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // As the chart page paints: on a pool thread, so that no fill is split across threads.
        platform::paintUndivided([&] {
            // The QPainter lives inside the callback, so it has finished with the image before the
            // bits are read below.
            QPainter painter(&image);
            ChartPainter(in).paint(painter, kSize);
        });
        benchmark::DoNotOptimize(image.constBits());
    }
}

void drawings55(benchmark::State& state) {
    // drawingsBaseline uses the same candle count; the difference between the two results is the
    // cost of the objects only while both counts agree.
    ChartPainterInputs in = candleInputs(300);
    addDrawings(in);
    paintLoop(state, in);
}
BENCHMARK(drawings55)->Unit(benchmark::kMillisecond);

// The same candles and frame without the drawings, for what the objects themselves cost.
void drawingsBaseline(benchmark::State& state) {
    paintLoop(state, candleInputs(300));
}
BENCHMARK(drawingsBaseline)->Unit(benchmark::kMillisecond);

void fullPhoneFrame(benchmark::State& state) {
    ChartPainterInputs in = candleInputs(2000);
    addDrawings(in);
    addEverythingElse(in);
    paintLoop(state, in);
}
BENCHMARK(fullPhoneFrame)->Unit(benchmark::kMillisecond);

} // namespace

// Drawing text into a QImage needs the font support of QGuiApplication, but no widgets.
int main(int argc, char** argv) {
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
