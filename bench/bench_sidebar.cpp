// The markets sidebar: one feed update with all 34 bids changed (grouped list with five
// favourites, every row flashing), applied and painted at 280 x 860.

#include "platform/preferences.h"
#include "screens/desktop/desktop_watchlist_sidebar.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>

namespace {

void BM_FeedUpdateAllRowsFlashing(benchmark::State& state) {
    QStandardPaths::setTestModeEnabled(true);
    platform::Preferences::instance().setStringList(
        DesktopWatchlistSidebar::favoritesKey, {"XAUUSD", "EURUSD", "US30", "BTCUSD", "GBPJPY"});
    DesktopWatchlistSidebar sidebar({}, QStringLiteral("EURUSD"));
    sidebar.resize(280, 860);
    sidebar.show();
    QImage image(sidebar.size(), QImage::Format_ARGB32_Premultiplied);
    const QStringList& symbols = watchlist::allSymbols();
    int tick = 0;
    const auto quotes = [&](int t) {
        QMap<QString, QJsonObject> map;
        for (int i = 0; i < symbols.size(); ++i) {
            const double bid = 1.0 + i + (t % 2 == 0 ? 0.0001 : -0.0001) * (t % 5 + 1);
            map.insert(symbols[i], QJsonObject{{"bid", bid}, {"ask", bid + 0.0002}});
        }
        return map;
    };
    sidebar.applyQuotes(quotes(tick++));
    for (auto _ : state) {
        sidebar.applyQuotes(quotes(tick++));
        sidebar.render(&image);
    }
    platform::Preferences::instance().remove(DesktopWatchlistSidebar::favoritesKey);
}
BENCHMARK(BM_FeedUpdateAllRowsFlashing)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
