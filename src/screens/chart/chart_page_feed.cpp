// The chart page's data: the start-up loads, the candle history of the symbol shown, the change of
// symbol, the live quotes folded into the newest candle and the account overview's positions and
// orders.

#include "screens/chart/chart_screen.h"

#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_pending.h"
#include "services/api_service.h"
#include "state/poll_clock.h"

#include <QScopeGuard>

using namespace std::chrono_literals;
using namespace chart_screen;

namespace {

constexpr auto alertsRefreshPeriod = 10s;

} // namespace

QCoro::Task<> ChartScreen::start() {
    QPointer<ChartScreen> self(this);
    loadChartSymbols();
    loadAlerts();
    loadShapesForSymbol();
    QCoro::Task<> settings = loadChartSettings();
    alertsTimer_ = state::PollClock::current().every(this, alertsRefreshPeriod,
                                                     [this] { refreshAlertsFromServer(); });
    // The first history request waits for the stored timeframe.
    try {
        co_await std::move(settings);
    } catch (...) {
        if (self)
            qWarning().noquote() << "[chart_screen] swallowed";
    }
    if (!self)
        co_return;
    loadHistory();
}

void ChartScreen::loadHistory() {
    fetchHistory();
}

void ChartScreen::retryBlankHistory() {
    blankQuoteUpdates_ = 0;
    if (candles_.candles.isEmpty() && !historyInFlight_)
        loadHistory();
}

QCoro::Task<> ChartScreen::fetchHistory() {
    QPointer<ChartScreen> self(this);
    historyInFlight_ = true;
    // Cleared however the read ends, unless the page is gone.
    const auto done = qScopeGuard([self] {
        if (self)
            self->historyInFlight_ = false;
    });
    const QString key = seriesKey();
    bool failed = false;
    try {
        const QString symbol = symbol_;
        const chart::TF tf = candles_.tf;
        const QString query = chart::apiTimeframe(tf);
        qDebug().noquote()
            << QStringLiteral("[Chart] Fetching history for %1 %2...").arg(symbol, query);
        const QJsonArray rows = co_await ApiService::instance().getHistoryStrict(symbol, query);
        qDebug().noquote() << QStringLiteral("[Chart] Found %1 candles.").arg(rows.size());
        if (!self)
            co_return;
        // The page moved on while this answer travelled: it belongs to another series, and
        // taking it would show it under the wrong label and anchor the drawings to it.
        if (symbol != symbol_ || tf != candles_.tf)
            co_return;
        historyFailedFor_.clear();
        candles_.candles = CandleState::readHistory(rows);
        drawings_.resyncShapesFromTimestamps(candles_.candles);
        if (!candles_.candles.isEmpty()) {
            // Whatever auto-follow says, a fresh series opens at its newest candle.
            jumpToNewest_ = true;
            drawings_.remapTimeAnchoredObjects(candles_.candles);
        }
        rebuild();
    } catch (const std::exception& e) {
        if (self)
            qWarning().noquote() << QStringLiteral("❌ Chart Error: ") + QString::fromUtf8(e.what());
        failed = true;
    } catch (...) {
        if (self)
            qWarning().noquote() << QStringLiteral("❌ Chart Error: unknown error");
        failed = true;
    }
    // Only a failure of the series still shown is the page's to report.
    if (failed && self && key == self->seriesKey()) {
        self->historyFailedFor_ = key;
        self->rebuild();
    }
}

QString ChartScreen::seriesKey() const {
    return symbol_ + QLatin1Char(' ') + chart::apiTimeframe(candles_.tf);
}

void ChartScreen::setSymbol(const QString& symbol) {
    // The same symbol again on a blank chart is a request to read it again.
    if (symbol == requestedSymbol_) {
        if (symbol == symbol_)
            retryBlankHistory();
        return;
    }
    requestedSymbol_ = symbol;
    changeSymbol(symbol);
}

QCoro::Task<> ChartScreen::changeSymbol(QString symbol) {
    QPointer<ChartScreen> self(this);
    // Saved under the old symbol: it has not changed yet.
    try {
        co_await saveShapesForSymbol();
    } catch (...) {
        if (self)
            qWarning().noquote() << "[chart_screen] swallowed";
    }
    // A later change supersedes this one.
    if (!self || requestedSymbol_ != symbol)
        co_return;
    if (state::ProviderScope::hasCurrent() && &state::ProviderScope::current() == feedScope_) {
        feedScope_->notifier(openChartSymbolsProvider).add(symbol);
        feedScope_->notifier(openChartSymbolsProvider).remove(symbol_);
    }
    symbol_ = symbol;
    // Nothing of the old symbol may be drawn or priced under the new one: its quote, and the
    // candles the new symbol's bids would otherwise be folded into. The page shows its loading
    // state until the new history and quote arrive.
    candles_.clearSeries();
    loadHistory();
    loadShapesForSymbol();
    onOverview();
    rebuild();
}

void ChartScreen::onResumed() {
    loadHistory();
    refreshAlertsFromServer();
}

void ChartScreen::onQuotes() {
    const auto& value = state::ProviderScope::current().read(marketFeedProvider);
    if (!value.hasValue() || value.isLoading || value.hasError())
        return;
    takeQuotes(value.value());
}

void ChartScreen::takeQuotes(const QuoteMap& quotes) {
    const double bid = candles_.takeQuote(quotes, symbol_);
    if (bid <= 0)
        return;
    onLivePriceUpdate(bid);
    rebuild();
}

void ChartScreen::onLivePriceUpdate(double bid) {
    const CandleState::Fold fold = candles_.onLivePriceUpdate(bid);
    if (fold == CandleState::Fold::opened && viewport_.autoFollow)
        viewport_.scroll = viewport_.maxScroll(
            QSizeF(viewport_.plotWidth + phone_chart::ChartPainter::priceAxisWidth,
                   chartSize_.height()),
            candles_.candles.size());
}

void ChartScreen::onOverview() {
    auto& scope = state::ProviderScope::current();
    const qint64 account = scope.read(selectedAccountProvider);
    const auto value = scope.read(accountOverviewProvider);
    // Reloading after an invalidation, the overview still holds the snapshot from before the
    // action that invalidated it; taking it would put back what that action just changed.
    if (value.isLoading && value.hasValue() && value.value().accountId == account)
        return;
    takeOverview(account_overview::snapshotFor(value, account), account);
}

void ChartScreen::takeOverview(const std::optional<OverviewSnapshotRecord>& snapshot,
                               qint64 selectedAccountId) {
    const chart_screen::PendingHold held = holdPendingOrders();
    trading_.takeSnapshot(snapshot, symbol_, selectedAccountId);
    followPendingOrders(held);
    rebuild();
}
