#pragma once

// What the phone chart's live suites share: the market held where its history ends, the page
// shown at phone size with its newest candle's countdown pinned, the clock moved until the
// account's snapshot shows what a case waits for, and pictures saved once the page is still.

#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"

#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"

#include <functional>
#include <optional>

namespace chart_gallery {

// The last one-minute close of `symbol`'s history; none when the history does not come.
inline std::optional<double> lastClose(const QString& symbol) {
    const auto history = testing::await(ApiService::instance().getHistory(symbol, "1m"));
    if (!history || history->isEmpty())
        return std::nullopt;
    return history->last().toObject().value("close").toDouble();
}

// 17 seconds into the newest candle, whenever the picture is taken.
inline void pinCandleClock(const ChartScreen& page) {
    chart_screen::CandleState::setClock([&page] {
        const auto& candles = page.candles().candles;
        return candles.isEmpty() ? 0 : candles.last().t / 1000 + 17;
    });
}

// The widest view of the live end: the narrowest candles, scrolled to the newest, and the price
// range zoomed out as far as it goes. The stand-in's history follows the wall clock, and in a calm
// stretch the few candles of the default width left levels a few tenths of a cent from the market
// off the panel; some two hundred candles make that far less likely. The page is rebuilt by its
// owner.
inline void widestLiveView(chart_screen::ViewportState& port, const ChartScreen& page) {
    port.barWidth = chart_screen::ViewportState::minBarWidth;
    port.priceZoom = 0.25;
    port.scroll = port.maxScroll(page.chartSize(), page.candles().candles.size());
}

// Holds EURUSD at `market` and selects the signed-in user's STANDARD account, whose id it returns.
inline qint64 selectAtMarket(shared_state_testing::SharedStateFixture& f, double market) {
    const qint64 account = f.accountId("STANDARD");
    f.sim->setPrice("EURUSD", market);
    f.scope->notifier(selectedAccountProvider).select(account);
    return account;
}

// Shows `page` at `size`; false when its history never comes.
inline bool showPage(ChartScreen& page, QSize size = QSize(390, 844), int timeoutMs = 5000) {
    page.resize(size);
    page.show();
    return QTest::qWaitFor([&page] { return !page.candles().candles.isEmpty(); }, timeoutMs);
}

// Moves the clock one overview period at a time until `shown` (a poll sent before the change may
// be the one that answers first); false when twenty periods do not bring it.
inline bool snapshotUntil(shared_state_testing::SharedStateFixture& f,
                          const std::function<bool()>& shown) {
    for (int i = 0; i < 20 && !shown(); ++i) {
        f.clock->advance(account_overview::pollPeriod);
        if (QTest::qWaitFor(shown, 1000))
            break;
    }
    testing::drainEvents();
    return shown();
}

// Saves the window of `page` as "<prefix>_<row>_<name>.png" once it is still.
inline bool save(QWidget& page, const QString& prefix, const QString& name) {
    return testing::saveWhenSettled(
        page.window(),
        testing::galleryPath(QStringLiteral("%1_%2_%3.png")
                                 .arg(prefix, QString::fromLatin1(QTest::currentDataTag()), name)));
}

} // namespace chart_gallery
