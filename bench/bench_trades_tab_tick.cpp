// One quote tick of the phone trades tab at 390 x 844 (offscreen) with 200 open positions and
// 100 pending orders: the positions sorted by profit, the dashboard's figures, the summary, the
// cards near the view refreshed with their prices, P&L and distances, and the page painted.
// Target: <= 4 ms median.

#include "screens/trades/trade_card.h"
#include "screens/trades/trades_screen.h"

#include "bench_fixture.h"
#include "bench_page_state.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// The account list, the snapshot and the call to buildFrom all take this one id, so they agree on
// the account.
constexpr qint64 kTradesAccount = 42;

const QStringList tradedSymbols{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "BTCUSD",
                                "US30",   "AUDUSD", "USDCAD", "ETHUSD", "NZDUSD"};

// The tab fed directly, as its providers would feed it.
class LoadedTrades : public TradesScreen {
public:
    // Calls buildFrom directly with the account fixed, so a tick is one plain call whose cost
    // falls wholly inside the timed loop.
    void tick(const QJsonArray& accounts, const OverviewSnapshotRecord& snapshot,
              const trades_tab::QuoteMap& quotes) {
        buildFrom(accounts, kTradesAccount, snapshot, quotes);
    }
};

OverviewSnapshotRecord tradesSnapshot() {
    OverviewSnapshotRecord s;
    s.accountId = kTradesAccount;
    s.account = QJsonObject{{"id", kTradesAccount}, {"balance", 25000}, {"leverage", 100}};
    // Ten symbols and two sides alternate in step, so a symbol's positions all lie on one side:
    // EURUSD is always BUY, GBPUSD always SELL. Profits cycle through 37 values from -60 to 66,
    // which leaves ties for the sort. The minute is padded to two digits to keep the time valid: i
    // = 65 gives 09:05.
    for (int i = 0; i < 200; ++i) {
        s.openTrades.append(QJsonObject{
            {"id", 1000 + i},
            {"symbol", tradedSymbols.at(i % tradedSymbols.size())},
            {"side", i % 2 ? "SELL" : "BUY"},
            {"volume_lots", 0.01 * (1 + i % 20)},
            {"open_price", 1.08 + (i % 50) * 0.0003},
            {"profit", (i % 37) * 3.5 - 60},
            {"swap", -0.3},
            {"commission", -0.7},
            {"tp", 1.1},
            {"sl", 1.06},
            {"open_time", QString("2024-03-07T09:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'))}});
    }
    // Ids start at 5000, clear of the positions' 1000 to 1199. Every third order is a STOP, 34 of
    // the 100.
    for (int i = 0; i < 100; ++i) {
        s.pendingOrders.append(QJsonObject{{"id", 5000 + i},
                                           {"symbol", tradedSymbols.at(i % tradedSymbols.size())},
                                           {"side", i % 2 ? "SELL" : "BUY"},
                                           {"order_type", i % 3 ? "LIMIT" : "STOP"},
                                           {"entry_price", 1.075 + (i % 40) * 0.001},
                                           {"volume_lots", 0.2},
                                           {"tp", 1.1},
                                           {"sl", 1.06}});
    }
    return s;
}

trades_tab::QuoteMap tradesQuotes(double shift) {
    trades_tab::QuoteMap quotes;
    for (int i = 0; i < tradedSymbols.size(); ++i) {
        // Bids rise by 0.01 per symbol, from 1.08 for EURUSD to 1.17 for NZDUSD, and the shift
        // moves them all together.
        const double bid = 1.08 + i * 0.01 + shift;
        quotes.insert(tradedSymbols.at(i), QJsonObject{{"bid", bid}, {"ask", bid + 0.00012}});
    }
    return quotes;
}

void BM_TradesTick(benchmark::State& state) {
    // Declared before the page and so destroyed after it.
    bench::PageState surroundings;
    LoadedTrades page;
    // Set before the first tick, so that the sort is already chosen when the page is first built.
    page.setSort(QStringLiteral("profit"), false);
    const QJsonArray accounts{QJsonObject{{"id", kTradesAccount},
                                          {"type", "live"},
                                          {"accountTypeName", "Standard"},
                                          {"balance", 25000}}};
    const OverviewSnapshotRecord snapshot = tradesSnapshot();
    // Builds the page once outside the timing; the loop then measures updates, not the first
    // build.
    page.tick(accounts, snapshot, tradesQuotes(0));
    bench::PageState::showAtPhoneSize(page);
    double shift = 0;
    for (auto _ : state) {
        // Grows before each tick, so no quote map equals the last one, nor the unshifted one of
        // the first build.
        shift += 0.00001;
        page.tick(accounts, snapshot, tradesQuotes(shift));
        // Paints at once, where update() would only post a request that this loop never processes.
        page.repaint();
    }
    // Counts the card widgets that exist after the last tick, to be read against the 300 items
    // supplied.
    state.counters["cards"] = double(page.findChildren<trades_tab::ItemCard*>().size());
}
// Each repetition runs the function afresh with a new page. Only aggregates are printed, among
// them the median that the target refers to.
BENCHMARK(BM_TradesTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
