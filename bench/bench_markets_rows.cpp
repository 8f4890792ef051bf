// The phone markets tab: one feed value applied to the Forex page (21 rows, every bid moved, so
// every price changes colour and every candle moves) and the tab painted at 390 x 844.

#include "screens/markets/market_catalogue.h"
#include "screens/markets/watchlist_screen.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"
#include "widgets/page_view.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>

namespace {

void BM_ForexPageFeedValue(benchmark::State& state) {
    QStandardPaths::setTestModeEnabled(true);
    // No loop runs on its own: the feed's and the tab's timers wait for a clock nobody moves.
    state::ManualPollClock clock;
    state::PollClock::setCurrent(&clock);
    {
        state::ProviderScope scope;
        WatchlistScreen screen({});
        screen.resize(390, 844);
        screen.show();
        QCoreApplication::processEvents();

        const QStringList symbols = markets::categorySymbols(QStringLiteral("Forex"));
        DailyCandleMap candles;
        for (int i = 0; i < symbols.size(); ++i) {
            const double base = 1.0 + i * 0.1;
            candles.insert(symbols[i], QJsonObject{{"open", base},
                                                   {"high", base * 1.004},
                                                   {"low", base * 0.996},
                                                   {"close", base * 1.001}});
        }
        const auto quotes = [&](int t) {
            QuoteMap map;
            for (int i = 0; i < symbols.size(); ++i) {
                // Alternately up and down, beyond the day's range every fifth value.
                const double step = (t % 2 == 0 ? 1 : -1) * (t % 5 == 0 ? 0.005 : 0.0003);
                const double bid = (1.0 + i * 0.1) * (1 + step);
                map.insert(symbols[i], QJsonObject{{"bid", bid}, {"ask", bid + 0.00012}});
            }
            return map;
        };
        screen.pages()->jumpToPage(1);
        screen.takeCandles(candles);
        QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
        int tick = 0;
        screen.takeQuotes(quotes(tick++));
        screen.render(&image);
        for (auto _ : state) {
            screen.takeQuotes(quotes(tick++));
            screen.render(&image);
        }
    }
    state::PollClock::setCurrent(nullptr);
}
BENCHMARK(BM_ForexPageFeedValue)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
