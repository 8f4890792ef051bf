// The trades table's grids with large lists: a poll's answers applied and painted, a quote
// update repainting the rows in view, and scrolling by one page.

#include "bench_fixture.h"
#include "trade_rows.h"

#include "app/app_theme.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "screens/desktop/trades/trades_grid.h"
#include "screens/desktop/trades/trades_table_state.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>

namespace {

using bench::kTradeSymbols;
using bench::openPositionRows;

QJsonArray orders(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"id", 20000 + i},
                                {"symbol", kTradeSymbols[i % kTradeSymbols.size()]},
                                {"order_type", i % 2 ? "buy_limit" : "sell_stop"},
                                {"volume_lots", 0.1},
                                {"entry_price", 1.07 + i * 0.0001},
                                {"created_at", "2026-12-14T09:31:00Z"}});
    return rows;
}

QuoteMap quotes(double shift) {
    QuoteMap map;
    double base = 1.08;
    for (const QString& s : kTradeSymbols) {
        map.insert(s, QJsonObject{{"bid", base + shift}, {"ask", base + shift + 0.00012}});
        base += 0.1;
    }
    return map;
}

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    AppTheme::installStyle();
    AppTheme::instance().apply(AppTheme::darkTheme());
}

// A poll of 500 positions and 200 orders: both grids rebuilt, the strip's figures computed, and
// the positions grid painted at 1440 x 300.
void BM_ApplyPoll(benchmark::State& state) {
    setUp();
    trades_table::TradesGrid open(trades_table::TradesGrid::Kind::positions);
    trades_table::TradesGrid pending(trades_table::TradesGrid::Kind::orders);
    open.resize(1440, 300);
    pending.resize(1440, 300);
    const QJsonArray trades = openPositionRows(500);
    const QJsonArray pendings = orders(200);
    const QuoteMap q = quotes(0);
    open.setQuotes(q);
    const QJsonObject account{{"balance", 10000}, {"credit", 50}, {"leverage", 200}};
    QImage image(1440, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        open.setRecords(trades, &digitsForSymbol);
        pending.setRecords(pendings, &digitsForSymbol);
        const auto figures = trades_table::accountFigures(
            account, trades, trades_table::sumProfit(trades), q, &::toUsd);
        benchmark::DoNotOptimize(trades_table::summaryCells(figures));
        open.render(&image);
    }
}
BENCHMARK(BM_ApplyPoll)->Unit(benchmark::kMillisecond);

// The pane's own share of a poll with 100, 1 000 and 2 000 positions as the back end lists them
// (no network): the answer read into rows once, the positions grid given them, the strip's
// figures, and the grid painted at 1440 x 300. Target: well within the 4 ms of a whole poll.
void BM_ReadAndShow(benchmark::State& state) {
    setUp();
    trades_table::TradesGrid open(trades_table::TradesGrid::Kind::positions);
    open.resize(1440, 300);
    const QJsonArray first = bench::backEndPositionRows(int(state.range(0)), 0);
    const QJsonArray second = bench::backEndPositionRows(int(state.range(0)), 1);
    const QuoteMap q = quotes(0);
    open.setQuotes(q);
    const QJsonObject account{{"balance", 10000}, {"credit", 50}, {"leverage", 200}};
    QImage image(1440, 300, QImage::Format_ARGB32_Premultiplied);
    SymbolSpecTable specs;
    int tick = 0;
    for (auto _ : state) {
        const QJsonArray& answer = ++tick % 2 ? first : second;
        const auto rows =
            trades_table::TradeRows::read(trades_table::TradeRows::Kind::positions, answer, specs);
        open.setRows(rows);
        const auto figures =
            trades_table::accountFigures(account, *rows, rows->floating, q, &::toUsd);
        benchmark::DoNotOptimize(trades_table::summaryCells(figures));
        open.render(&image);
    }
}
BENCHMARK(BM_ReadAndShow)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A poll whose records all equal those on show, as with the market at rest, read against the
// rows on show (off the UI thread, as the pane reads its polls). The records are equal copies,
// as the reader makes them of an answer read whole.
void BM_ReadPollAtRest(benchmark::State& state) {
    using trades_table::TradeRows;
    const QJsonArray shown = bench::backEndPositionRows(int(state.range(0)), 0);
    const QJsonArray answer = QJsonDocument::fromJson(QJsonDocument(shown).toJson()).array();
    SymbolSpecTable specs;
    const std::shared_ptr<const TradeRows> base =
        TradeRows::read(TradeRows::Kind::positions, shown, specs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            trades_table::ListRead::read(TradeRows::Kind::positions, answer, base, specs));
    }
}
BENCHMARK(BM_ReadPollAtRest)->Arg(2000)->Unit(benchmark::kMillisecond);

// A one-second quote update over 500 positions: the rows in view painted again.
void BM_QuoteUpdate(benchmark::State& state) {
    setUp();
    trades_table::TradesGrid grid(trades_table::TradesGrid::Kind::positions);
    grid.resize(1440, 300);
    grid.setRecords(openPositionRows(500), &digitsForSymbol);
    QImage image(1440, 300, QImage::Format_ARGB32_Premultiplied);
    int tick = 0;
    for (auto _ : state) {
        grid.setQuotes(quotes(0.00001 * (++tick % 10)));
        grid.render(&image);
    }
}
BENCHMARK(BM_QuoteUpdate)->Unit(benchmark::kMillisecond);

// Scrolling a list of 500 positions by one page per frame.
void BM_ScrollPage(benchmark::State& state) {
    setUp();
    trades_table::TradesGrid grid(trades_table::TradesGrid::Kind::positions);
    grid.resize(1440, 300);
    grid.setRecords(openPositionRows(500), &digitsForSymbol);
    grid.setQuotes(quotes(0));
    QScrollBar* bar = grid.verticalScrollBar();
    QImage image(1440, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        grid.render(&image);
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
