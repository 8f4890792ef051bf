// A positions poll's answer, 2 000 records in the back end's envelope, read as the next of a
// run of polls whose live prices and profits move: by Qt's reader alone, and against the answer
// before.

#include "services/repeated_list.h"

#include "trade_rows.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Successive answers: every record's price and profit move from one to the next.
std::vector<QByteArray> answers(int count) {
    std::vector<QByteArray> out;
    for (int tick = 0; tick < 8; ++tick)
        out.push_back(QJsonDocument(QJsonObject{{"status", "ok"},
                                                {"data", bench::backEndPositionRows(count, tick)}})
                          .toJson(QJsonDocument::Compact));
    return out;
}

void BM_PositionsAnswerByQt(benchmark::State& state) {
    const std::vector<QByteArray> polls = answers(int(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        QJsonDocument read = QJsonDocument::fromJson(polls[next++ % polls.size()]);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PositionsAnswerByQt)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PositionsAnswerAgainstTheLast(benchmark::State& state) {
    const std::vector<QByteArray> polls = answers(int(state.range(0)));
    json::RepeatedList reader;
    reader.read(polls.back());
    std::size_t next = 0;
    for (auto _ : state) {
        auto read = reader.read(polls[next++ % polls.size()]);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PositionsAnswerAgainstTheLast)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
