// The charts' share of one positions poll, with the market running: 2 000 open positions over
// eight symbols and four charts of four of them. Every poll delivers a new list, read from the
// answer's text, in which every position's current price and profit moved and nothing the lines
// show did; the pending orders come again alike in a list of their own. Each chart takes its
// symbol's share of the positions and then of the orders, as its layer does when the two streams
// deliver, and finds that only its chip moved, then nothing. Wall time on this machine is noisy:
// count the instructions of pollShares (valgrind --tool=callgrind), 12.8 M a poll when the shown
// fields were held as JSON values, 5.7 M since.

#include "screens/desktop/chart/trade_lines_layer.h"

#include "bench_fixture.h"
#include "trade_rows.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <array>

namespace {

const QStringList kShareSymbols{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD",
                                "BTCUSD", "US30",   "AUDUSD", "USTEC"};

// Parsed from text, as the stream reads the back end's answer.
QJsonArray parsed(const QJsonArray& rows) {
    return QJsonDocument::fromJson(QJsonDocument(rows).toJson(QJsonDocument::Compact)).array();
}

// The positions as the back end lists them; `tick` moves every current price and profit.
QJsonArray positionList(int count, int tick) {
    return parsed(bench::backEndPositionRows(count, tick, kShareSymbols));
}

QJsonArray orderList(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{"id", 50000 + i},
                                {"account_id", 5002},
                                {"symbol", kShareSymbols[i % kShareSymbols.size()]},
                                {"side", i % 2 ? "BUY" : "SELL"},
                                {"order_type", i % 3 ? "LIMIT" : "STOP"},
                                {"entry_price", 1.07 + i * 0.0001},
                                {"volume_lots", 0.1},
                                {"sl", 0.0},
                                {"tp", 0.0},
                                {"status", "PENDING"},
                                {"created_at", "2026-12-14T09:31:00.000Z"},
                                {"current_price", 1.08}});
    }
    return parsed(rows);
}

using Change = chart::ChartShares::Change;

// One poll: each chart takes its share of the new positions with the orders it holds, then of
// the new orders; true when each found only its chip moved. Not inlined, so that a profile can
// count the instructions of one poll.
[[gnu::noinline]] bool pollShares(std::array<chart::ChartShares, 4>& charts,
                                  const QStringList& symbols, const QJsonArray& positions,
                                  const QJsonArray& heldOrders, const QJsonArray& orders) {
    bool asExpected = true;
    for (int c = 0; c < 4; ++c)
        asExpected &= charts[c].take(symbols[c], true, positions, heldOrders) == Change::chip;
    for (int c = 0; c < 4; ++c)
        asExpected &= charts[c].take(symbols[c], true, positions, orders) == Change::none;
    return asExpected;
}

void BM_PositionsPollShares(benchmark::State& state) {
    // Two polls' lists taken in turn: every poll's list is new and moved from the one before.
    const std::array<QJsonArray, 2> positions{positionList(2000, 0), positionList(2000, 1)};
    const std::array<QJsonArray, 2> orders{orderList(64), orderList(64)};
    const QStringList shown{"EURUSD", "XAUUSD", "BTCUSD", "US30"};
    std::array<chart::ChartShares, 4> charts;
    for (int c = 0; c < 4; ++c)
        charts[c].take(shown[c], true, positions[1], orders[1]);
    int poll = 0;
    bool asExpected = true;
    for (auto _ : state) {
        asExpected &= pollShares(charts, shown, positions[poll % 2], orders[(poll + 1) % 2],
                                 orders[poll % 2]);
        ++poll;
    }
    if (!asExpected)
        state.SkipWithError("a chart found a change other than its chip's");
    for (int c = 0; c < 4; ++c) {
        if (charts[c].summary().count != 250)
            state.SkipWithError("a chart holds the wrong positions");
    }
}
BENCHMARK(BM_PositionsPollShares)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A quote map reaching the four charts' positions chips: each values its symbol's share of 100
// or 2 000 positions at it, as the trades table values its rows (the symbol's quote, rate to the
// dollar and contract size looked up once, then a few multiplications a position).
void BM_ChipsAtAQuoteMap(benchmark::State& state) {
    const QJsonArray positions = positionList(int(state.range(0)), 0);
    const QJsonArray orders = orderList(64);
    const QStringList shown{"EURUSD", "XAUUSD", "USDJPY", "US30"};
    std::array<chart::ChartShares, 4> charts;
    for (int c = 0; c < 4; ++c)
        charts[c].take(shown[c], true, positions, orders);
    std::array<QuoteMap, 2> quotes;
    for (int q = 0; q < 2; ++q) {
        for (int i = 0; i < kShareSymbols.size(); ++i) {
            const double bid = 1.08 + q * 0.0003 + i * 0.01;
            quotes[q].insert(kShareSymbols[i], QJsonObject{{"bid", bid}, {"ask", bid + 0.0002}});
        }
    }
    int tick = 0;
    for (auto _ : state) {
        const QuoteMap& map = quotes[++tick % 2];
        for (int c = 0; c < 4; ++c)
            benchmark::DoNotOptimize(charts[c].summary(map));
    }
}
BENCHMARK(BM_ChipsAtAQuoteMap)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
