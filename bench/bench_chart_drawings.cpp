// Storing and reading a symbol's drawings: encodeDrawings and decodeDrawings of 1 000 drawings
// of every kind. Target: <= 2 ms each.

#include "chart/drawings.h"

#include <benchmark/benchmark.h>

using namespace chart;

namespace {

// Builds a fixed, repeatable list of drawings and times turning it into text and back. The kind
// cycles with the index, so the 1 000 drawings both benchmarks ask for hold 100 of each of the ten
// kinds. Both build their input before the timed loop, so only the conversion is measured.
Drawings makeDrawings(int count) {
    Drawings out;
    out.reserve(count);
    const qint64 t0 = 1700000000000;
    for (int i = 0; i < count; ++i) {
        // Anchors step by one minute and 0.00013 in price, so no two drawings share a position:
        // index 999 starts 59 940 000 ms after the first, at about 1.20987.
        const qint64 t = t0 + qint64(i) * 60000;
        const double p = 1.08 + i * 0.00013;
        // The index keeps every id distinct. Widths cycle through 1.4, 1.7 and 2.0; the last flag
        // is true for indexes ending in 0 or 5, so only horizontal lines and rays carry it.
        const DrawingStyle s{QStringLiteral("d-%1").arg(1700000000000000 + i), 0xFFFFD54F,
                             1.4 + (i % 3) * 0.3, i % 5 == 0};
        switch (i % 10) {
        case 0:
            out.append(std::make_shared<HorizontalLineDrawing>(s, p));
            break;
        case 1:
            out.append(std::make_shared<VerticalLineDrawing>(s, t));
            break;
        case 2:
            out.append(std::make_shared<TrendlineDrawing>(s, t, p, t + 600000, p + 0.001));
            break;
        case 3:
            out.append(std::make_shared<RectangleDrawing>(s, t, p, t + 600000, p - 0.002));
            break;
        case 4:
            out.append(std::make_shared<FibonacciDrawing>(s, t, p, t + 900000, p + 0.004));
            break;
        case 5:
            out.append(std::make_shared<RayDrawing>(s, t, p, t + 60000, p + 0.0001));
            break;
        case 6:
            out.append(std::make_shared<ArrowDrawing>(s, t, p, t + 120000, p + 0.0003));
            break;
        case 7:
            out.append(std::make_shared<EllipseDrawing>(s, t, p, t + 300000, p + 0.0007));
            break;
        case 8:
            // The third point lies midway in time, where the line through the first two is at p +
            // 0.0005, so it sits 0.0015 off that line and the channel has width.
            out.append(std::make_shared<ChannelDrawing>(s, t, p, t + 600000, p + 0.001, t + 300000,
                                                        p + 0.002));
            break;
        default:
            out.append(
                std::make_shared<TextLabelDrawing>(s, t, p, QStringLiteral("Note %1").arg(i)));
            break;
        }
    }
    return out;
}

void encode1000(benchmark::State& state) {
    const Drawings drawings = makeDrawings(1000);
    for (auto _ : state) {
        QString text = encodeDrawings(drawings);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(encode1000)->Unit(benchmark::kMicrosecond);

void decode1000(benchmark::State& state) {
    const QString text = encodeDrawings(makeDrawings(1000));
    for (auto _ : state) {
        // The decoded list is destroyed at the end of each pass, so the time includes freeing its
        // drawings.
        Drawings drawings = decodeDrawings(text);
        benchmark::DoNotOptimize(drawings);
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(decode1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
