// The workspace's one-second update at 1440 x 900, signed in against the stand-in back end: a
// new quote map reaching the markets sidebar, the order ticket, a trades table with 50, 100 or
// 2 000 open positions (opened within a few pips of the market, so that every chart shows its
// symbol's share of them as lines and its positions chip values them at the quotes) and four
// charts in the grid, applied and painted. The time runs from the moment the new map is published
// to the end of the painted frame (the request itself is not counted). Target: <= 16 ms median,
// and with 2 000 positions within 1.5 times the figure with 100.

#include "desktop/trades/trades_fixture.h"

#include "platform/preferences.h"
#include "providers/market_providers.h"
#include "screens/desktop/shell/desktop_shell.h"

#include "bench_fixture.h"
#include "trade_rows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using trades_testing::okBody;
using trades_testing::TradesFixture;

using bench::kTradeSymbols;
using bench::openPositionRows;

// `count` positions over the trade symbols, each opened within 25 pips of its symbol's price.
QJsonArray positionsAtMarket(testing::SimBackend& sim, int count) {
    QJsonArray rows = openPositionRows(count);
    QHash<QString, double> bids;
    for (const QString& s : kTradeSymbols)
        bids.insert(s,
                    sim.control("POST", "/price", {{"symbol", s}, {"delta", 0}})["bid"].toDouble());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows[i].toObject();
        const double bid = bids.value(row["symbol"].toString());
        row["open_price"] = bid * (1 + (int(i % 51) - 25) * 1e-5);
        row["sl"] = 0.0;
        row["tp"] = 0.0;
        rows[i] = row;
    }
    return rows;
}

void BM_OneSecondUpdate(benchmark::State& state) {
    TradesFixture f;
    if (!f.startSuite(31) || !f.freshSignedIn()) {
        state.SkipWithError("no session");
        return;
    }
    f.sim->freeze(true);
    // Every poll of the open positions answers the same list.
    f.sim->injectFault({{"path", "/trades/open"},
                        {"method", "GET"},
                        {"status", 200},
                        {"body", okBody(positionsAtMarket(*f.sim, int(state.range(0))))}});
    platform::Preferences::instance().setStringList("desktop_open_charts",
                                                    {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"});
    platform::Preferences::instance().setInt("desktop_chart_split", 4);

    // Watching before the workspace is built, this sees each new map before the panes do.
    QObject probe;
    QElapsedTimer sincePublished;
    bool published = false;
    f.scope->watch(marketFeedProvider, &probe, [&](const auto&) {
        sincePublished.start();
        published = true;
    });

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* shell = new DesktopShell;
    column->addWidget(shell);
    window.resize(1440, 900);
    window.show();
    // Quotes, history and the first position poll in place before measuring.
    for (int i = 0; i < 5; ++i) {
        published = false;
        f.clock->advance(1000ms);
        (void)QTest::qWaitFor([&] { return published; }, 3000);
        QTest::qWait(100);
    }
    if (shell->chartWindowCount() != 4) {
        state.SkipWithError("charts missing");
        return;
    }

    int n = 0;
    for (auto _ : state) {
        for (const QString& s : kTradeSymbols)
            f.sim->control("POST", "/price",
                           {{"symbol", s}, {"delta", (++n % 2 ? 1 : -1) * 0.0001}});
        published = false;
        // A period that finds the previous request still running asks nothing: then the next
        // period asks.
        for (int period = 0; !published && period < 10; ++period) {
            f.clock->advance(1000ms);
            QElapsedTimer wait;
            wait.start();
            while (!published && wait.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!published) {
            state.SkipWithError("no quote map");
            break;
        }
        // The frame the panes asked for: what they marked dirty, as the window would paint it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        state.SetIterationTime(double(sincePublished.nsecsElapsed()) / 1e9);
        // The trades table's and the charts' own polls answer between frames.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneSecondUpdate)
    ->Arg(50)
    ->Arg(100)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
