// The desktop trades pane with 100, 1 000 and 2 000 open positions, signed in against the
// stand-in back end, counted in CPU time of the UI thread (the thread the pane runs on; the
// stand-in runs in a process of its own and the network in Qt's own thread):
// - BM_PanePoll: one poll whose answer differs from the last (the live prices and profits move),
//   from the request to the painted frame: reading the answer, applying the lists, the strip,
//   the tab bar and the grid, and on every third poll the account figures read with it up to
//   the strip that shows them. Target: <= 4 ms with 2 000 positions.
// - BM_PaneQuote: one new quote map, from its publication to the painted frame: the positions
//   valued once at it for the grid, Total P/L and the strip. Target: with 2 000 positions within
//   1.5 times the figure with 100.
// - BM_FetchAnswer: the open-positions read of a poll alone, and BM_ParseAnswer the decoding of
//   its answer alone: the share of BM_PanePoll that lies in the network layer, not the pane.
// The pane's CPU per idle second is about BM_PaneQuote + BM_PanePoll / 3 (a poll every 3 s).

#include "desktop/trades/trades_fixture.h"

#include "providers/desktop_account_state.h"
#include "providers/market_providers.h"
#include "services/api_service.h"

#include "bench_fixture.h"
#include "trade_rows.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <chrono>
#include <ctime>

namespace {

using namespace std::chrono_literals;
using trades_testing::okBody;
using trades_testing::TradesFixture;

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop, asleep between events, until `done` holds or 10 s have passed.
template <class F> bool waitFor(F&& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// The frame the pane asked for, as the window would paint it.
void paintFrame(QWidget* window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// The next answer of the open positions: `count` rows at `tick`.
void serveOpen(TradesFixture& f, int count, int tick) {
    f.sim->injectFault({{"path", "/trades/open"},
                        {"method", "GET"},
                        {"status", 200},
                        {"count", 1},
                        {"body", okBody(bench::backEndPositionRows(count, tick))}});
}

struct Pane {
    TradesFixture f;
    bool ready = false;

    explicit Pane(int positions) {
        if (!f.startSuite(41) || !f.freshSignedIn())
            return;
        f.sim->freeze(true);
        serveOpen(f, positions, 0);
        if (!f.showTable(QSize(1440, 420)))
            return;
        ready = f.table->openTrades().size() == positions;
    }
};

void BM_PanePoll(benchmark::State& state) {
    const int positions = int(state.range(0));
    Pane pane(positions);
    if (!pane.ready) {
        state.SkipWithError("no pane");
        return;
    }
    TradesFixture& f = pane.f;
    int tick = 0;
    for (auto _ : state) {
        serveOpen(f, positions, ++tick);
        const int before = f.polls;
        const double start = threadSeconds();
        f.table->fetchOnce();
        // Every third poll reads the account figures along with the positions.
        auto& account = f.scope->notifier(desktopAccountProvider);
        if (!waitFor([&] { return f.polls > before && !account.isReading(); })) {
            state.SkipWithError("no answer");
            break;
        }
        paintFrame(f.window.get());
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(BM_PanePoll)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_PaneQuote(benchmark::State& state) {
    const int positions = int(state.range(0));
    // Watching before the pane exists, this sees each new map before the pane does.
    QObject probe;
    double publishedAt = 0;
    bool published = false;
    Pane pane(positions);
    if (!pane.ready) {
        state.SkipWithError("no pane");
        return;
    }
    TradesFixture& f = pane.f;
    f.scope->watch(marketFeedProvider, &probe, [&](const auto&) {
        publishedAt = threadSeconds();
        published = true;
    });
    // The pane watches the feed already: rebuild it so that the probe comes first.
    f.closeTable();
    serveOpen(f, positions, 0);
    if (!f.showTable(QSize(1440, 420)) || f.table->openTrades().size() != positions) {
        state.SkipWithError("no pane");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        for (const QString& s : bench::kTradeSymbols)
            f.sim->control("POST", "/price",
                           {{"symbol", s}, {"delta", (++n % 2 ? 1 : -1) * 0.0001}});
        // A timer poll on the way answers with the same rows.
        serveOpen(f, positions, 0);
        published = false;
        for (int period = 0; !published && period < 10; ++period) {
            f.clock->advance(1000ms);
            waitFor([&] { return published; });
        }
        if (!published) {
            state.SkipWithError("no quote map");
            break;
        }
        paintFrame(f.window.get());
        state.SetIterationTime(threadSeconds() - publishedAt);
        // Whatever poll the period started answers between frames.
        waitFor([&] { return !f.table->isFetching(); });
    }
}
BENCHMARK(BM_PaneQuote)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The open-positions read alone, as the pane's poll makes it: the request, the answer's transfer
// and decoding on the UI thread, and the check that it is a list of records.
void BM_FetchAnswer(benchmark::State& state) {
    const int positions = int(state.range(0));
    TradesFixture f;
    if (!f.startSuite(41) || !f.freshSignedIn()) {
        state.SkipWithError("no session");
        return;
    }
    const qint64 account = f.accountId("STANDARD");
    int tick = 0;
    for (auto _ : state) {
        serveOpen(f, positions, ++tick);
        const double start = threadSeconds();
        qsizetype count = -1;
        auto read = [&]() -> QCoro::Task<> {
            try {
                const QJsonArray rows =
                    co_await ApiService::instance().getOpenTradesStrict(account);
                count = rows.size();
            } catch (...) {
                count = 0;
            }
        };
        auto running = read();
        waitFor([&] { return count >= 0; });
        state.SetIterationTime(threadSeconds() - start);
        if (count != positions) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_FetchAnswer)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_ParseAnswer(benchmark::State& state) {
    const QByteArray body = okBody(bench::backEndPositionRows(int(state.range(0)), 1)).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson('[' + body + ']'));
}
BENCHMARK(BM_ParseAnswer)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
