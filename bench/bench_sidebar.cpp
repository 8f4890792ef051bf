// The markets sidebar, grouped with five favourites at 280 x 860, every row flashing after a feed
// update with all 34 bids changed: the update applied and the whole sidebar rendered; the list
// painted whole (a scroll, or every frame of a fade before fades repainted only their pills);
// and one frame of the flash fade, the pills in view painted, alone and as the window takes it.

#include "platform/preferences.h"
#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStandardPaths>

namespace {

// A shown sidebar fed with bids that move every symbol at each tick.
struct Fed {
    Fed() {
        QStandardPaths::setTestModeEnabled(true);
        platform::Preferences::instance().setStringList(
            DesktopWatchlistSidebar::favoritesKey,
            {"XAUUSD", "EURUSD", "US30", "BTCUSD", "GBPJPY"});
        sidebar.resize(280, 860);
        sidebar.show();
        sidebar.applyQuotes(quotes(tick++));
        sidebar.applyQuotes(quotes(tick++));
    }
    ~Fed() { platform::Preferences::instance().remove(DesktopWatchlistSidebar::favoritesKey); }

    static QMap<QString, QJsonObject> quotes(int t) {
        const QStringList& symbols = watchlist::allSymbols();
        QMap<QString, QJsonObject> map;
        for (int i = 0; i < symbols.size(); ++i) {
            const double bid = 1.0 + i + (t % 2 == 0 ? 0.0001 : -0.0001) * (t % 5 + 1);
            map.insert(symbols[i], QJsonObject{{"bid", bid}, {"ask", bid + 0.0002}});
        }
        return map;
    }

    DesktopWatchlistSidebar sidebar{{}, QStringLiteral("EURUSD")};
    int tick = 0;
};

void BM_FeedUpdateAllRowsFlashing(benchmark::State& state) {
    Fed fed;
    QImage image(fed.sidebar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        fed.sidebar.applyQuotes(Fed::quotes(fed.tick++));
        fed.sidebar.render(&image);
    }
}
BENCHMARK(BM_FeedUpdateAllRowsFlashing)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListRepaintAllRowsFlashing(benchmark::State& state) {
    Fed fed;
    QWidget* viewport = fed.sidebar.list()->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        viewport->render(&image, QPoint(), QRegion(), {});
}
BENCHMARK(BM_ListRepaintAllRowsFlashing)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FlashFrameAllRowsFlashing(benchmark::State& state) {
    Fed fed;
    watchlist::SymbolListView* list = fed.sidebar.list();
    QRegion pills;
    for (int i = 0; i < fed.sidebar.entries().size(); ++i)
        pills += list->pillRect(i);
    pills &= list->viewport()->rect();
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        list->viewport()->render(&image, QPoint(), pills, {});
    state.counters["pills"] = double(pills.rectCount());
}
BENCHMARK(BM_FlashFrameAllRowsFlashing)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame as the window takes it: the pills marked dirty and painted through the window's
// backing store, with the walk over the widgets and the flush that every frame costs whatever it
// paints.
void BM_FlashStepWindowFrame(benchmark::State& state) {
    Fed fed;
    watchlist::SymbolListView* list = fed.sidebar.list();
    QRegion pills;
    for (int i = 0; i < fed.sidebar.entries().size(); ++i)
        pills += list->pillRect(i);
    pills &= list->viewport()->rect();
    QCoreApplication::processEvents();
    for (auto _ : state)
        list->viewport()->repaint(pills);
    state.counters["pills"] = double(pills.rectCount());
}
BENCHMARK(BM_FlashStepWindowFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
