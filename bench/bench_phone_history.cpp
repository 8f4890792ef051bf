// The phone chart's history answer read into candles: 1 000 rows as the stand-in sends them
// ("t" in seconds, prices as numbers), each value read leniently, then sorted by time.
// Target: <= 1 ms.

#include "screens/chart/chart_candles.h"

#include "bench_fixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

QJsonArray historyRows(int count) {
    QJsonArray rows;
    bench::randomWalk(count, 1.085, 1,
                      [&rows](int i, double open, double high, double low, double close) {
                          rows.append(QJsonObject{{"t", qint64(1710144000) + i * 60},
                                                  {"open", open},
                                                  {"high", high},
                                                  {"low", low},
                                                  {"close", close},
                                                  {"volume", 100 + i % 50}});
                      });
    return rows;
}

void BM_ReadHistory(benchmark::State& state) {
    const QJsonArray rows = historyRows(1000);
    for (auto _ : state) {
        auto candles = chart_screen::CandleState::readHistory(rows);
        benchmark::DoNotOptimize(candles.data());
    }
}
BENCHMARK(BM_ReadHistory)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
