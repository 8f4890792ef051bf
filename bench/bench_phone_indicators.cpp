// The phone chart recomputes every enabled indicator at each paint over its whole candle list (at
// most 2 000 candles). Targets: each computation over 2 000 candles <= 0.5 ms median; the
// stochastic, Williams %R and Ichimoku with period 52 <= 2 ms. A frame at 400 x 800 with 2 000
// candles, every overlay and all six sub-panels <= 10 ms median.

#include "bench_fixture.h"
#include "phone_chart/chart_painter.h"
#include "phone_chart/phone_indicators.h"
#include "platform/undivided_paint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace phone_chart;

namespace {

constexpr int kCandles = 2000;

// The list is built on the first call and shared by every benchmark in the program, so all of them
// measure the same candles. Later calls only return the reference.
const QList<CandleX>& candles() {
    static const QList<CandleX> list = [] {
        QList<CandleX> out;
        out.reserve(kCandles);
        bench::randomWalk(kCandles, 1.1, 1, [&](int i, double o, double h, double l, double c) {
            out.append({1'700'000'000'000 + qint64(i) * 60'000, o, h, l, c});
        });
        return out;
    }();
    return list;
}

// Copies one member of every candle in candle order, for example field(&CandleX::close) for the
// closes. Callers do this before the timed loop, so the copying is not measured.
QList<double> field(double CandleX::*member) {
    QList<double> out;
    for (const CandleX& c : candles())
        out.append(c.*member);
    return out;
}

// Times one computation per round. The result is destroyed at the end of each round, so freeing it
// is measured too, and DoNotOptimize keeps the compiler from dropping an unused result.
template <class F> void run(benchmark::State& state, F&& compute) {
    for (auto _ : state) {
        auto result = compute();
        benchmark::DoNotOptimize(result);
    }
}

void smaBench(benchmark::State& s) {
    const QList<double> closes = field(&CandleX::close);
    // The closes are captured by reference, which is sound because run() calls the lambda only
    // before it returns.
    run(s, [&] { return sma(closes, 20); });
}
void emaBench(benchmark::State& s) {
    const QList<double> closes = field(&CandleX::close);
    run(s, [&] { return ema(closes, 50); });
}
void bbandsBench(benchmark::State& s) {
    const QList<double> closes = field(&CandleX::close);
    run(s, [&] { return bbands(closes, 20, 2); });
}
void vwapBench(benchmark::State& s) {
    // No capture is needed, as candles() reaches a static list. The first call may come from
    // candles() inside the loop, in which case that one round also builds the list.
    run(s, [] { return vwap(candles()); });
}
void rsiBench(benchmark::State& s) {
    const QList<double> closes = field(&CandleX::close);
    run(s, [&] { return rsi(closes, 14); });
}
void macdBench(benchmark::State& s) {
    const QList<double> closes = field(&CandleX::close);
    run(s, [&] { return macd(closes, 12, 26, 9); });
}
void atrBench(benchmark::State& s) {
    run(s, [] { return atr(candles(), 14); });
}
void adxBench(benchmark::State& s) {
    run(s, [] { return adx(candles(), 14); });
}
// The window scans: period from the argument (14 is the default, 52 the long case).
void stochBench(benchmark::State& s) {
    // The three lists run in parallel: the same index in each belongs to the same candle.
    const QList<double> highs = field(&CandleX::high);
    const QList<double> lows = field(&CandleX::low);
    const QList<double> closes = field(&CandleX::close);
    // range(0) is the value given with Arg() at registration, as a 64-bit integer, hence the cast.
    const int period = int(s.range(0));
    run(s, [&] { return stoch(highs, lows, closes, period, 3); });
}
void williamsRBench(benchmark::State& s) {
    const int period = int(s.range(0));
    run(s, [&] { return williamsR(candles(), period); });
}
void ichimokuBench(benchmark::State& s) {
    run(s, [] { return ichimoku(candles(), 9, 26, 52); });
}

BENCHMARK(smaBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(emaBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(bbandsBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(vwapBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(rsiBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(macdBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(atrBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(adxBench)->Unit(benchmark::kMicrosecond);
// Each Arg() registers a separate run, so periods 14 and 52 are reported on their own lines.
BENCHMARK(stochBench)->Arg(14)->Arg(52)->Unit(benchmark::kMicrosecond);
BENCHMARK(williamsRBench)->Arg(14)->Arg(52)->Unit(benchmark::kMicrosecond);
BENCHMARK(ichimokuBench)->Unit(benchmark::kMicrosecond);

// A whole frame with every overlay and all six sub-panels; the argument is the slot width, 8 px
// (the newest 42 candles in view) or 0.168 px (all 2 000).
void frameBench(benchmark::State& state) {
    const QSize size(400, 800);
    ChartPainterInputs in;
    in.candles = candles();
    // Benchmark arguments are whole numbers and cannot carry 0.168, so 0 stands for "fit all":
    // 336.0 / 2000 = 0.168 px.
    in.barWidth = state.range(0) == 0 ? 336.0 / kCandles : double(state.range(0));
    // Puts the newest candle at the right edge of 336 px: at 8 px the scroll is 16000 - 336 =
    // 15664. With all candles fitted it comes to about 0, and max() keeps rounding from making it
    // negative.
    in.scroll = std::max(0.0, kCandles * in.barWidth - 336);
    in.indicatorOpacity = 0.85;
    in.smaOn = in.emaOn = in.bbOn = in.vwapOn = in.ichimokuOn = true;
    in.rsiOn = in.stochOn = in.macdOn = in.atrOn = in.adxOn = in.willROn = true;
    // The list holds pointers so that the assignment reaches the fields of in and not copies of
    // them.
    for (QColor* c :
         {&in.smaColor, &in.emaColor, &in.bbColor, &in.vwapColor, &in.tenkanColor, &in.kijunColor,
          &in.senkouAColor, &in.senkouBColor, &in.rsiColor, &in.stochKColor, &in.stochDColor,
          &in.macdColor, &in.macdSignalColor, &in.atrColor, &in.adxColor, &in.plusDiColor,
          &in.minusDiColor, &in.willRColor})
        *c = QColor(0xFF42A5F5u);
    // The painter is built once, so the loop leaves out its construction and times the frame with
    // its QPainter set-up.
    const ChartPainter painter(in);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        platform::paintUndivided([&] {
            QPainter p(&image);
            // A new QPainter starts with its default hints, so antialiasing has to be set again
            // for each frame.
            p.setRenderHint(QPainter::Antialiasing);
            painter.paint(p, QSizeF(size));
        });
    }
}
BENCHMARK(frameBench)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
