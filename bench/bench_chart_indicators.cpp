// The nine chart indicators as the canvas computes them on every layout: default lengths over a
// loaded history (1 000 candles) and over a long one (100 000), and the rescanning kinds with a
// long period. Targets: 1 000 candles <= 0.2 ms for all nine, 100 000 <= 20 ms, linear growth;
// period 500 over 1 000 candles <= 1 ms. A live tick folded into all nine running indicators over
// 50 000 candles <= 0.5 ms, whether it moves the newest candle or opens a new one.

#include "chart/indicators.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace chart;

namespace {

Candles makeCandles(int count) {
    Candles out;
    out.reserve(count);
    quint32 state = 12345;
    double close = 1.1;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const double step = (double(state >> 8) / double(1 << 24) - 0.5) * 0.002;
        const double open = close;
        close = std::max(0.01, close + step + 0.0005 * std::sin(i / 50.0));
        const double wick = std::abs(step) / 2;
        out.append({qint64(i) * 60000, open, std::max(open, close) + wick,
                    std::min(open, close) - wick, close});
    }
    return out;
}

IndicatorConfig cfg(IndicatorKind kind, int period) {
    IndicatorConfig c;
    c.kind = kind;
    c.period = period;
    return c;
}

// The chart's default lengths: SMA 20, EMA 50, BB 20 x 2, MACD 12/26/9, %D 3, the rest 14.
const QList<IndicatorConfig>& defaultConfigs() {
    static const QList<IndicatorConfig> configs{
        cfg(IndicatorKind::sma, 20),       cfg(IndicatorKind::ema, 50),
        cfg(IndicatorKind::bb, 20),        cfg(IndicatorKind::rsi, 14),
        cfg(IndicatorKind::macd, 14),      cfg(IndicatorKind::stochastic, 14),
        cfg(IndicatorKind::williamsR, 14), cfg(IndicatorKind::atr, 14),
        cfg(IndicatorKind::adx, 14)};
    return configs;
}

void allNineDefault(benchmark::State& state) {
    const Candles candles = makeCandles(int(state.range(0)));
    for (auto _ : state) {
        for (const auto& config : defaultConfigs()) {
            auto series = IndicatorSeries::from(config, candles);
            benchmark::DoNotOptimize(series);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(allNineDefault)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

void period500(benchmark::State& state, IndicatorKind kind) {
    const Candles candles = makeCandles(1000);
    const IndicatorConfig config = cfg(kind, 500);
    for (auto _ : state) {
        auto series = IndicatorSeries::from(config, candles);
        benchmark::DoNotOptimize(series);
    }
}
BENCHMARK_CAPTURE(period500, bollinger, IndicatorKind::bb)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(period500, stochastic, IndicatorKind::stochastic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(period500, williamsR, IndicatorKind::williamsR)->Unit(benchmark::kMicrosecond);

// A live chart's tick: the newest close moves (or, every tenth tick, a new candle opens) and all
// nine indicators fold it in. The candle list grows during the run, as on a live chart.
void liveTickAllNine(benchmark::State& state) {
    Candles candles = makeCandles(int(state.range(0)));
    std::vector<IndicatorRun> runs;
    for (const auto& config : defaultConfigs())
        runs.emplace_back(config, candles);
    int tick = 0;
    for (auto _ : state) {
        const bool opens = ++tick % 10 == 0;
        if (opens) {
            const DCandle& last = candles.constLast();
            candles.append({last.time + 60000, last.close, last.close, last.close, last.close});
        } else {
            DCandle& last = candles.last();
            const double close = last.close + ((tick & 1) ? 0.0001 : -0.00007);
            last = last.copyWith(close, std::max(last.high, close), std::min(last.low, close));
        }
        for (IndicatorRun& run : runs) {
            if (opens)
                run.appendNewest(candles);
            else
                run.updateNewest(candles);
        }
        benchmark::DoNotOptimize(runs.front().series().mainValues.constLast());
    }
}
BENCHMARK(liveTickAllNine)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
