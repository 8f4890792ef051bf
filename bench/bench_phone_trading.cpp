// Painting a phone chart frame with its whole trading state into a QImage (ARGB32 premultiplied,
// offscreen): 20 alerts, 10 pending orders and 10 open positions (one selected, with TP and SL),
// bid and ask and the crosshair over 2 000 candles at 400 x 800: <= 4 ms median per frame.

#include "phone_chart/chart_painter.h"
#include "platform/undivided_paint.h"

#include "bench_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace phone_chart;

namespace {

// Opening time of candle 0 in milliseconds; each later candle opens 60000 ms after the one before.
constexpr qint64 kStartMs = 1710144000000;
const QSizeF kCanvas(400, 800);

ChartPainterInputs tradingFrame() {
    ChartPainterInputs in;
    in.palette = ChartPalette::dark();
    bench::randomWalk(
        2000, 1.085, 1, [&in](int i, double open, double high, double low, double close) {
            in.candles.append(CandleX{kStartMs + qint64(i) * 60000, open, high, low, close});
        });
    in.barWidth = 8;
    in.rightShift = 60;
    // The 60 repeats rightShift, so the two must change together. It leaves that many pixels
    // between the newest candle and the price axis.
    in.scroll = 2000 * in.barWidth - (kCanvas.width() - ChartPainter::priceAxisWidth - 60);
    in.smaOn = false;
    in.digits = 5;

    // Everything spread over the newest candles' range, so that it is in view.
    double lo = in.candles.last().low, hi = in.candles.last().high;
    // Starts 30 candles from the end, so the series must hold at least that many.
    for (qsizetype i = in.candles.size() - 30; i < in.candles.size(); ++i) {
        lo = std::min(lo, in.candles[i].low);
        hi = std::max(hi, in.candles[i].high);
    }
    // A share of 0 gives the low of those candles and 1 the high; shares outside that span give
    // prices beyond it.
    const auto at = [lo, hi](double share) { return lo + share * (hi - lo); };

    // Shares run from 0.02 to 0.932, which spreads the alerts over nearly the whole range. ABOVE
    // and BELOW simply alternate here and do not depend on the price.
    for (int i = 0; i < 20; ++i)
        in.alerts.append(AlertObj{i,
                                  QStringLiteral("EURUSD"),
                                  at(0.02 + i * 0.048),
                                  i % 2 ? QStringLiteral("ABOVE") : QStringLiteral("BELOW"),
                                  {}});
    for (int i = 0; i < 10; ++i) {
        PendingOrder order;
        order.type = PendingType(i % 4);
        order.price = at(0.05 + i * 0.09);
        order.lots = 0.1;
        // Target and stop lie a tenth of the range from the order. The first order, at share 0.05,
        // therefore has its stop at -0.05, slightly under the low.
        order.tp = order.price + (hi - lo) * 0.1;
        order.sl = order.price - (hi - lo) * 0.1;
        in.pendingOrders.append(order);
        // Entry i of both lists goes with order i, so they are filled in the same step as the
        // orders.
        in.pendingTpPnl.append(10.0 * i);
        in.pendingSlPnl.append(-5.0 * i);
    }
    // The palette is copied into the function because in is a local that is returned; a reference
    // to it could dangle.
    in.pendingColorOf = [palette = in.palette](const PendingOrder& order) {
        return order.isBuy() ? palette.bull : palette.bear;
    };
    // Index 3 is the order at share 0.32.
    in.selected = SelectedObject{SelectedKind::pending, 3};
    for (int i = 0; i < 10; ++i) {
        const double open = at(0.08 + i * 0.085);
        // The target is given as text with five decimals and the stop as a number, so the frame
        // has prices in both JSON forms.
        in.openTrades.append(QJsonObject{{"id", 500 + i},
                                         {"open_price", open},
                                         {"side", i % 3 ? "BUY" : "SELL"},
                                         {"tp", QString::number(at(0.95 - i * 0.05), 'f', 5)},
                                         {"sl", at(0.01 + i * 0.04)},
                                         {"volume_lots", 0.1 * (i + 1)},
                                         {"profit", 3.5 * i - 10}});
        // Both maps use the id from the JSON above as their key.
        in.tradeTpPnl.insert(500 + i, 12.5 * i);
        in.tradeSlPnl.insert(500 + i, -7.5 * i);
    }
    // Must be one of the ids 500 to 509. 504 is the position for i = 4: a buy opened at share
    // 0.42, with its target at 0.75 and its stop at 0.17.
    in.selectedTradeId = 504;

    in.bid = in.candles.last().close;
    in.ask = in.bid + 0.00012;
    in.showBidAsk = true;
    in.showGhost = true;
    in.showCrosshair = true;
    // Nine candles before the newest, index 1999. The position below is in pixels and is set
    // separately from the index.
    in.crossIndex = 1990;
    in.crossPos = QPointF(200, 300);
    return in;
}

void tradingLayersOver2000Candles(benchmark::State& state) {
    // Candles and trading state are prepared here once, so their making stays out of the measured
    // time.
    const ChartPainter painter(tradingFrame());
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        platform::paintUndivided([&] {
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            painter.paint(canvas, kCanvas);
        });
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Five repetitions reported as aggregates give a median to hold against the target.
BENCHMARK(tradingLayersOver2000Candles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
