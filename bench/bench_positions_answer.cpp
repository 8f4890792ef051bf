// A positions poll's answer, 2 000 records in the back end's envelope, read as the next of a
// run of polls whose live prices and profits move: by Qt's reader alone, and against the answer
// before. Then the steps around that reading on the decoding thread: inflating the answer as it
// comes (gzip), and reading its records into the trades pane's rows against the rows before.

#include "screens/desktop/trades/trades_table_state.h"
#include "services/api_client.h"
#include "services/repeated_list.h"

#include "trade_rows.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <zlib.h>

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

QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

void BM_PositionsAnswerInflated(benchmark::State& state) {
    const QByteArray raw = gzipped(answers(int(state.range(0))).front());
    for (auto _ : state) {
        QString failure;
        auto bytes = inflateAnswer(raw, "gzip", failure);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PositionsAnswerInflated)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// The records of each poll into rows, against the rows of the poll before, as the trades pane
// reads them.
void BM_PositionRowsAgainstTheLast(benchmark::State& state) {
    std::vector<QJsonArray> polls;
    json::RepeatedList reader;
    for (const QByteArray& answer : answers(int(state.range(0))))
        polls.push_back(reader.read(answer)->toObject().value("data").toArray());
    using trades_table::ListRead;
    using trades_table::TradeRows;
    SymbolSpecTable specs;
    std::shared_ptr<const TradeRows> shown =
        ListRead::read(TradeRows::Kind::positions, polls.back(), nullptr, specs).rows;
    std::size_t next = 0;
    for (auto _ : state) {
        ListRead read =
            ListRead::read(TradeRows::Kind::positions, polls[next++ % polls.size()], shown, specs);
        shown = read.rows;
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_PositionRowsAgainstTheLast)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
