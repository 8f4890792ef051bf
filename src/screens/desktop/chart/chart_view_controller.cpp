/*
 * Turns a scroll offset, a candle width and a price zoom into the chart coordinates to draw with,
 * and changes those values in response to zooming, panning and dragging. Each operation clamps
 * what it sets, and the next coordinate calculation picks the result up, so nothing else has to be
 * kept in step. Scroll is counted in candles and the right gap in pixels, so the candle width
 * converts between them. The controller part only forwards toolbar commands to callbacks attached
 * by the canvas.
 */
#include "screens/desktop/chart/chart_view_controller.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

constexpr double kPriceMargin = 0.08;
constexpr double kMinMargin = 0.000001;
constexpr double kMinRange = 0.000000001;
// The price-axis drag scales the zoom by e^(-dy * 0.01) per update.
constexpr double kStretchRate = 0.01;
// The right-gap handle cannot take more of the plot than all but this.
constexpr double kMinPlotBesideGap = 40;

} // namespace

double ChartViewport::maxScroll(qsizetype candleCount) {
    return candleCount > 1 ? double(candleCount - 1) : 0.0;
}

std::optional<ChartCoords> ChartViewport::coordsFor(QSizeF size, const Candles& candles,
                                                    int panelCount, double liveBid,
                                                    double liveAsk) const {
    if (candles.isEmpty() || size.isEmpty())
        return std::nullopt;
    const double plotWidth = size.width() - kPriceAxisWidth;
    // Written as a negated comparison so that a NaN width is refused as well.
    if (!(plotWidth > 0))
        return std::nullopt;
    const double panels = panelsHeight(panelCount);
    const double plotHeight = size.height() - kTimeAxisHeight - panels;
    if (!(plotHeight > 0))
        return std::nullopt;

    const qsizetype last = candles.size() - 1;
    const double gapInCandles = candleWidth > 0 ? rightGap / candleWidth : 0;
    // With 100 candles of 8 px, a gap of 64 px, a plot of 800 px and no scroll this is 99 + 8 - 0
    // - 100 = 7. The last visible index then comes to 107 and is clamped to 99.
    const double firstRaw = std::floor(double(last) + gapInCandles - scrollBars -
                                       (candleWidth > 0 ? plotWidth / candleWidth : 0));
    // Clamped while still a double, so an absurd scroll or width converts safely.
    const auto clampIndex = [last](double v) {
        // std::clamp passes NaN through, and converting that to an integer is undefined.
        if (std::isnan(v))
            return qsizetype(0);
        return qsizetype(std::clamp(v, 0.0, double(last)));
    };
    const qsizetype first = clampIndex(firstRaw);
    const qsizetype lastVisible =
        clampIndex(double(first) + std::ceil(candleWidth > 0 ? plotWidth / candleWidth : 0));

    double low = candles[first].low;
    double high = candles[first].high;
    for (qsizetype i = first; i <= lastVisible; ++i) {
        low = std::min(low, candles[i].low);
        high = std::max(high, candles[i].high);
    }
    const double lastClose = candles[last].close;
    // Catches infinite prices and a NaN in the first visible candle; a NaN in a later one loses
    // its comparison and is skipped.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = lastClose - 1;
        high = lastClose + 1;
    }
    const auto widen = [&](double price) {
        low = std::min(low, price);
        high = std::max(high, price);
    };
    // Included even when the newest candle is scrolled out of view.
    widen(lastClose);
    widen(liveBid > 0 ? liveBid : lastClose);
    if (liveAsk > 0)
        widen(liveAsk);

    // Lows of 100 and highs of 110 give a margin of 0.8 and a range of 99.2 to 110.8. At price
    // zoom 2 that becomes 102.1 to 107.9 around the middle, 105.
    const double margin = std::max((high - low) * kPriceMargin, kMinMargin);
    high += margin;
    low -= margin;
    // The margin floor normally leaves at least 0.000002. This covers prices so large that adding
    // the margin is lost to rounding.
    if (high - low < kMinRange) {
        high += 1;
        low -= 1;
    }
    const double zoom = std::clamp(priceZoom, kMinPriceZoom, kMaxPriceZoom);
    const double middle = (low + high) / 2;
    const double half = (high - low) / zoom / 2;
    return ChartCoords(size, panels, middle - half, middle + half, int(first), candleWidth);
}

bool ChartViewport::zoomCandleBy(double factor, qsizetype candleCount) {
    const double oldWidth = candleWidth;
    const double newWidth = std::clamp(oldWidth * factor, kMinCandleWidth, kMaxCandleWidth);
    if (newWidth == oldWidth)
        return false;
    // Uses the clamped ratio, not the factor: going from 8 to 11.2 px turns a scroll of 10 candles
    // into 14.
    scrollBars = std::clamp(scrollBars * newWidth / oldWidth, 0.0, maxScroll(candleCount));
    candleWidth = newWidth;
    return true;
}

bool ChartViewport::wheelZoom(bool awayFromUser, double x, double plotWidth,
                              qsizetype candleCount) {
    if (!(plotWidth > 0) || !(candleWidth > 0))
        return false;
    const double factor = awayFromUser ? kWheelZoomFactor : 1 / kWheelZoomFactor;
    const double w = candleWidth;
    // Clamped before the ratio is taken, so at a width limit the ratio is 1 and the zoom does not
    // move the scroll.
    const double newWidth = std::clamp(w * factor, kMinCandleWidth, kMaxCandleWidth);
    const double r = newWidth / w;
    const double newScroll = scrollBars * r + ((plotWidth - rightGap - x) / w + 0.5) * (r - 1);
    const ChartViewport before = *this;
    candleWidth = newWidth;
    scrollBars = std::clamp(newScroll, 0.0, maxScroll(candleCount));
    return !(before == *this);
}

bool ChartViewport::panBy(double dx, qsizetype candleCount) {
    if (dx == 0 || !(candleWidth > 0))
        return false;
    // A drag of 40 px at 8 px per candle scrolls by 5. The result is true even when the clamp
    // holds the scroll at an end.
    scrollBars = std::clamp(scrollBars + dx / candleWidth, 0.0, maxScroll(candleCount));
    return true;
}

void ChartViewport::stretchPrices(double dy) {
    // Being exponential, equal drags up and down cancel out unless a limit was hit. 100 px upwards
    // multiplies the zoom by e, about 2.72.
    priceZoom = std::clamp(priceZoom * std::exp(-dy * kStretchRate), kMinPriceZoom, kMaxPriceZoom);
}

void ChartViewport::moveRightGap(double dx, double plotWidth) {
    // Never below 0, because std::clamp needs its upper bound to be no less than its lower one,
    // even in a plot narrower than 40 px.
    const double maxGap = std::max(0.0, plotWidth - kMinPlotBesideGap);
    rightGap = std::clamp(rightGap - dx, 0.0, maxGap);
}

void ChartViewport::resetZoom() {
    candleWidth = kDefaultCandleWidth;
    priceZoom = 1;
    scrollBars = 0;
}

void ChartViewController::attach(std::function<void()> reset, std::function<void()> zoomIn,
                                 std::function<void()> zoomOut) {
    // Passing empty functions puts the handle back in its unattached state.
    onReset_ = std::move(reset);
    onZoomIn_ = std::move(zoomIn);
    onZoomOut_ = std::move(zoomOut);
}

void ChartViewController::zoomIn() const {
    // Calling an empty std::function would throw, so each command checks its own callback first.
    if (onZoomIn_)
        onZoomIn_();
}

void ChartViewController::zoomOut() const {
    if (onZoomOut_)
        onZoomOut_();
}

void ChartViewController::reset() const {
    if (onReset_)
        onReset_();
}

} // namespace chart
