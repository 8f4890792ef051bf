#pragma once

// What the chart benchmarks share: a random walk of one-minute candles that is the same on every
// run, and the program's entry point, which runs offscreen unless told otherwise.

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace bench {

// `count` candles walking from `base`, each moving by up to 0.0004 x `scale` with wicks of up to
// 0.0002 x `scale`; `candle(i, open, high, low, close)` receives them oldest first.
template <class F> void randomWalk(int count, double base, double scale, F&& candle) {
    quint32 s = 12345;
    const auto rnd = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s % 20000) / 10000.0 - 1.0;
    };
    double price = base;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        const double close = open + rnd() * 0.0004 * scale;
        const double high = std::max(open, close) + std::abs(rnd()) * 0.0002 * scale;
        const double low = std::min(open, close) - std::abs(rnd()) * 0.0002 * scale;
        candle(i, open, high, low, close);
        price = close;
    }
}

// Runs the benchmarks given on the command line under an `App` (QGuiApplication or, for
// widgets, QApplication).
template <class App> int runBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
