// Painting one phone chart frame into a QImage (ARGB32 premultiplied, offscreen): 2 000
// one-minute candles with 120 of them in view at 400 x 800, grid on and the inputs' other
// settings as they come: <= 2 ms median.

#include "phone_chart/chart_painter.h"
#include "platform/undivided_paint.h"

#include "bench_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kStartMs = 1765800000000;

phone_chart::ChartPainterInputs frameInputs(int count, int inView, QSizeF size) {
    phone_chart::ChartPainterInputs in;
    in.palette = phone_chart::ChartPalette::dark();
    bench::randomWalk(count, 1.085, 1,
                      [&in](int i, double open, double high, double low, double close) {
                          in.candles.append(phone_chart::CandleX{kStartMs + qint64(i) * 60000, open,
                                                                 high, low, close});
                      });
    const double panelWidth = size.width() - phone_chart::ChartPainter::priceAxisWidth;
    in.barWidth = panelWidth / inView;
    in.scroll = count * in.barWidth - panelWidth; // the newest candle at the right edge
    in.digits = 5;
    in.bid = in.candles.last().close;
    in.ask = in.bid + 0.00012;
    return in;
}

// Paints `in` into a 400 x 800 image once per iteration.
void paintFrames(benchmark::State& state, const phone_chart::ChartPainterInputs& in) {
    const QSize size(400, 800);
    const phone_chart::ChartPainter painter(in);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        platform::paintUndivided([&] {
            QPainter p(&image);
            painter.paint(p, QSizeF(size));
        });
        benchmark::DoNotOptimize(image.constBits());
    }
}

void oneFrame2000Candles(benchmark::State& state) {
    paintFrames(state, frameInputs(2000, 120, QSizeF(400, 800)));
}
BENCHMARK(oneFrame2000Candles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The frame and the candles alone: no moving average, no bid and ask lines.
void candlesOnly2000Candles(benchmark::State& state) {
    phone_chart::ChartPainterInputs in = frameInputs(2000, 120, QSizeF(400, 800));
    in.smaOn = false;
    in.showBidAsk = false;
    paintFrames(state, in);
}
BENCHMARK(candlesOnly2000Candles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
