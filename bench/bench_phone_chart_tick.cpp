// One quote tick of the phone chart page at 390 x 844 (offscreen): the quote taken and folded,
// the overview's pending orders merged, the P&L maps and the painter inputs made anew, and the
// chart box painted; with 2 000 candles, 10 positions, 10 pending orders and 100 drawings.
// Target: <= 4 ms median.

#include "platform/preferences.h"
#include "screens/chart/chart_screen.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The snapshot carries this id and tick() passes it to takeOverview(), so both sides name the same
// account; change it here rather than in one place.
constexpr qint64 kAccount = 42;

// The page with its parts filled the way a busy chart has them.
class LoadedChart : public ChartScreen {
public:
    LoadedChart()
        : ChartScreen(QStringLiteral("EURUSD")) {
        // Candle i opens i minutes after the first, with its time in milliseconds, so candle 1999
        // opens at 1710263940 s. BM_QuoteTick sets its fixed clock from the same start and step,
        // so the two must change together.
        bench::randomWalk(2000, 1.085, 1,
                          [this](int i, double open, double high, double low, double close) {
                              candles_.candles.append(
                                  {qint64(1710144000 + i * 60) * 1000, open, high, low, close});
                          });
        // i % 4 deals out 25 objects of each kind. The horizontal lines get prices from 1.08 (i =
        // 0) to 1.0896 (i = 96); the other kinds keep the values their types start with.
        for (int i = 0; i < 100; ++i) {
            switch (i % 4) {
            case 0:
                drawings_.hLines.append(phone_chart::HLineObj{});
                drawings_.hLines.last().price = 1.08 + i * 0.0001;
                break;
            case 1:
                drawings_.trendLines.append(phone_chart::TrendLineObj{});
                break;
            case 2:
                drawings_.boxes.append(phone_chart::BoxObj{});
                break;
            default:
                drawings_.fibs.append(phone_chart::FibObj{});
                break;
            }
        }
    }

    // Quotes go in before the overview, and neither call is followed by a paint here: the
    // benchmark loop asks for that itself.
    void tick(const QMap<QString, QJsonObject>& quotes, const OverviewSnapshotRecord& snapshot) {
        takeQuotes(quotes);
        takeOverview(snapshot, kAccount);
    }

protected:
    // The series above stands in for the history; no back end answers here.
    void loadHistory() override {}
};

OverviewSnapshotRecord snapshot() {
    OverviewSnapshotRecord s;
    s.accountId = kAccount;
    s.account = QJsonObject{{"id", kAccount}, {"balance", 10000}};
    // Trade ids run from 100 to 109 and order ids from 200 to 209, so the two never overlap. Lots
    // grow from 0.1 to 1.0 and open prices from 1.08 to 1.0818.
    for (int i = 0; i < 10; ++i) {
        s.openTrades.append(QJsonObject{{"id", 100 + i},
                                        {"symbol", "EURUSD"},
                                        {"side", i % 2 ? "SELL" : "BUY"},
                                        {"volume_lots", 0.1 * (i + 1)},
                                        {"open_price", 1.08 + i * 0.0002},
                                        {"tp", 1.09 + i * 0.0002},
                                        {"sl", 1.07 + i * 0.0002}});
        s.pendingOrders.append(QJsonObject{{"id", 200 + i},
                                           {"symbol", "EURUSD"},
                                           {"side", i % 2 ? "SELL" : "BUY"},
                                           {"order_type", i % 3 ? "LIMIT" : "STOP"},
                                           {"entry_price", 1.075 + i * 0.001},
                                           {"volume_lots", 0.2},
                                           {"tp", 1.1},
                                           {"sl", 1.06}});
    }
    return s;
}

void BM_QuoteTick(benchmark::State& state) {
    // Test mode comes before the preferences are reset, so that standard paths looked up from here
    // on are test locations and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    platform::Preferences::resetInstance();
    state::ManualPollClock clock;
    // The clock lives on this stack frame and is registered by address, so the registration has to
    // be taken back before the function returns.
    state::PollClock::setCurrent(&clock);
    auto scope = std::make_unique<state::ProviderScope>();
    {
        // The inner block destroys the page while the provider scope and the clock still exist.
        LoadedChart page;
        page.resize(390, 844);
        page.show();
        // Showing a widget queues events; these rounds deliver them before the timing starts.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QWidget* box = page.findChild<QWidget*>(QStringLiteral("chartBox"));
        // Most ticks land inside the newest candle's minute.
        chart_screen::CandleState::setClock([] { return qint64(1710144000 + 1999 * 60 + 30); });
        const OverviewSnapshotRecord overview = snapshot();
        double bid = 1.0851;
        for (auto _ : state) {
            // Each round moves the bid by 0.00001, so no tick repeats the quote before it; the ask
            // stays 0.00012 above.
            bid += 0.00001;
            page.tick({{"EURUSD", QJsonObject{{"bid", bid}, {"ask", bid + 0.00012}}}}, overview);
            // repaint() paints before it returns, whereas update() would only queue the paint and
            // leave it outside the timed round.
            box->repaint();
        }
    }
    // The candle clock is set through a static call and would outlast this benchmark, so it is put
    // back along with the poll clock.
    chart_screen::CandleState::setClock(nullptr);
    scope.reset();
    state::PollClock::setCurrent(nullptr);
}
BENCHMARK(BM_QuoteTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
