// The desktop chart's candles: the history load, silent or not, and the live quotes folded into
// the newest candle with the repaint they need.

#include "screens/desktop/chart/desktop_chart_canvas.h"

#include "providers/market_providers.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/providers.h"
#include "widgets/spinner.h"

#include <QJsonObject>
#include <QLabel>

#include <algorithm>
#include <exception>

namespace chart {

namespace {

DesktopChartCanvas::HistorySource& historySource() {
    static DesktopChartCanvas::HistorySource source;
    return source;
}

} // namespace

void DesktopChartCanvas::setHistorySource(HistorySource source) {
    historySource() = std::move(source);
}

// ---- history and live prices -----------------------------------------------------------------

void DesktopChartCanvas::loadHistory(bool silent) {
    runHistoryLoad(silent);
}

QCoro::Task<> DesktopChartCanvas::runHistoryLoad(bool silent) {
    QPointer<DesktopChartCanvas> self(this);
    if (!silent) {
        state_.loading = true;
        state_.error.reset();
        rebuild();
    }
    const quint64 generation = loadGeneration_;
    const QString symbol = params_.symbol;
    const QString timeframe = apiTimeframe(params_.timeframe);
    Candles fresh;
    try {
        // One await per statement: awaits inside a conditional expression are not safe with
        // every compiler.
        QJsonArray rows;
        if (const HistorySource& source = historySource())
            rows = co_await source(symbol, timeframe);
        else
            rows = co_await ApiService::instance().getHistory(symbol, timeframe);
        fresh = candlesFromHistory(rows);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[DesktopChart] history load failed:" << e.what();
        fresh.clear();
    } catch (...) {
        qWarning().noquote() << "[DesktopChart] history load failed: unknown error";
        fresh.clear();
    }
    // The window has gone, or moved on to another symbol or timeframe: the answer is dropped.
    if (!self || generation != self->loadGeneration_)
        co_return;
    self->applyHistory(std::move(fresh));
}

void DesktopChartCanvas::applyHistory(Candles fresh) {
    if (!fresh.isEmpty()) {
        std::optional<qint64> previousLast;
        if (!state_.candles.isEmpty())
            previousLast = state_.candles.last().time;
        qsizetype newBars = 0;
        if (previousLast) {
            for (qsizetype i = fresh.size() - 1; i >= 0 && fresh[i].time > *previousLast; --i)
                ++newBars;
        }
        state_.candles = std::move(fresh);
        followNewBars(newBars);
        state_.error.reset();
        candlesChanged();
    } else if (state_.candles.isEmpty()) {
        state_.error = loadErrorText();
    }
    state_.loading = false;
    rebuild();
}

void DesktopChartCanvas::candlesChanged(bool onlyNewestPrices) {
    ++candlesRevision_;
    if (onlyNewestPrices)
        ++revisions_.newest;
    else
        ++revisions_.history;
}

void DesktopChartCanvas::seedLivePrices() {
    if (!state::ProviderScope::hasCurrent())
        return;
    const auto value = state::ProviderScope::current().read(marketFeedProvider);
    if (!value.data)
        return;
    const auto it = value.data->constFind(params_.symbol);
    if (it == value.data->constEnd())
        return;
    const auto last = lastGoodPrice();
    const auto bid = ::json::toQuotePrice(it->value(QLatin1String("bid")), last, params_.symbol);
    if (!bid)
        return;
    state_.liveBid = *bid;
    if (const auto ask =
            ::json::toQuotePrice(it->value(QLatin1String("ask")), *bid, params_.symbol))
        state_.liveAsk = *ask;
}

std::optional<double> DesktopChartCanvas::lastGoodPrice() const {
    if (state_.liveBid > 0)
        return state_.liveBid;
    if (!state_.candles.isEmpty() && state_.candles.last().close > 0)
        return state_.candles.last().close;
    return std::nullopt;
}

void DesktopChartCanvas::onQuotes(const QJsonObject& quote) {
    // A quote that is not a price, or one a hundredfold off the last good one, changes
    // nothing: the chart keeps its last good candle and live line.
    const auto bid =
        ::json::toQuotePrice(quote.value(QLatin1String("bid")), lastGoodPrice(), params_.symbol);
    if (!bid)
        return;
    state_.liveBid = *bid;
    if (const auto ask =
            ::json::toQuotePrice(quote.value(QLatin1String("ask")), *bid, params_.symbol))
        state_.liveAsk = *ask;
    applyLiveTick(*bid);
}

void DesktopChartCanvas::applyLiveTick(double price) {
    const TickFold fold = foldLiveTick(state_.candles, price, nowMs(), tfSeconds());
    if (fold == TickFold::unchanged)
        return;
    if (fold == TickFold::appended)
        followNewBars(1);
    const bool runsCurrent = seriesRevision_ == candlesRevision_;
    candlesChanged(fold == TickFold::updated && runsCurrent);
    if (runsCurrent) {
        // Only the newest candle moved, or one opened: fold it into the running indicators.
        for (IndicatorRun& run : indicatorRuns_) {
            if (fold == TickFold::appended)
                run.appendNewest(state_.candles);
            else
                run.updateNewest(state_.candles);
        }
        seriesRevision_ = candlesRevision_;
    }
    rebuildAfterQuote();
}

void DesktopChartCanvas::rebuildAfterQuote() {
    ++rebuildCount_;
    syncOverlays();
    updateCursor();
    // A quote that leaves the view as it was repaints only what it moved; the rest of the
    // window keeps its pixels.
    const std::optional<QRegion> area = quoteArea();
    if (!area) {
        update();
        return;
    }
    // A pixel more all round, so a device pixel ratio that is not whole cannot round any of it
    // away; what lies outside the quote's parts comes from the kept frame as it was.
    QRegion grown;
    for (const QRect& r : *area)
        grown += r.adjusted(-1, -1, 1, 1);
    update(grown);
}

std::optional<QRegion> DesktopChartCanvas::quoteArea() {
    if (state_.candles.isEmpty())
        return std::nullopt;
    const QSizeF frameSize = size();
    const std::optional<ChartCoords> coords =
        state_.coordsFor(frameSize, state_.candles, panelCount(), state_.liveBid, state_.liveAsk);
    if (!coords)
        return std::nullopt;
    return frameCache_.damageFor(DesktopChartPainter(frameInputs(*coords)), frameSize,
                                 devicePixelRatioF());
}

// ---- viewport --------------------------------------------------------------------------------

void DesktopChartCanvas::followNewBars(qsizetype newBars) {
    if (newBars <= 0)
        return;
    // The scroll counts candles back from the newest one, so a new bar moves a scrolled-back view
    // along unless the scroll grows with it.
    if (settings_.autoFollow)
        state_.resetToLive();
    else if (state_.scrollBars > 0)
        state_.scrollBars = std::min(state_.scrollBars + double(newBars),
                                     ChartViewport::maxScroll(state_.candles.size()));
}

} // namespace chart
