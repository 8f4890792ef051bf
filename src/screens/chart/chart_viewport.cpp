/*
 * Converts between pixels of the chart box, prices and candle indices, and moves the bar width and
 * scroll. Vertical conversions go through one pairing of the price panel with the price range of
 * the visible window; horizontal ones treat the scroll as a pixel offset into a row of slots one
 * bar width wide. Zooming changes the bar width first, then the scroll, then whether the view
 * follows the newest candle, because each depends on the one before.
 */
#include "screens/chart/chart_viewport.h"

#include <algorithm>
#include <cmath>

namespace chart_screen {

namespace geometry = phone_chart::geometry;

QRectF ViewportState::chartAreaRect(const QSizeF& size) {
    return QRectF(
        QPointF(0, geometry::topPadding),
        QPointF(size.width() - geometry::priceAxisWidth, size.height() - geometry::timeAxisHeight));
}

QRectF ViewportState::priceRect(const ChartView& view) const {
    return geometry::splitPanels(view.size, view.subPanels, subPanelFraction).price;
}

QRectF ViewportState::priceScaleRect(const ChartView& view) const {
    const QRectF p = priceRect(view);
    return QRectF(view.size.width() - geometry::priceAxisWidth, p.top(), geometry::priceAxisWidth,
                  p.height());
}

QRectF ViewportState::timeScaleRect(const QSizeF& size) {
    const QRectF area = chartAreaRect(size);
    return QRectF(area.left(), area.bottom(), area.width(), geometry::timeAxisHeight);
}

double ViewportState::plotWidthForScroll(const QSizeF& size) {
    return std::max(size.width() - geometry::priceAxisWidth, 1.0);
}

// The right shift is added even when the candles fit the plot. With 100 candles of 10 px, a 360 px
// plot and a shift of 140, the limit is 640 + 140 = 780.
double ViewportState::maxScroll(const QSizeF& size, qsizetype candleCount) const {
    const double content = static_cast<double>(candleCount) * barWidth;
    return std::max(0.0, content - plotWidthForScroll(size)) + std::max(0.0, rightShift);
}

bool ViewportState::isAtLive(const QSizeF& size, qsizetype candleCount) const {
    return scroll >= maxScroll(size, candleCount) - liveTolerance;
}

ViewportState::Mapping ViewportState::mapping(const ChartView& view) const {
    Mapping m;
    m.panel = priceRect(view);
    // Without a window the range keeps its defaults, 1.0 and 0.0, so yOfPrice still has a span of
    // 1 to divide by.
    const auto window = geometry::priceWindow(view.candles, m.panel, scroll, barWidth, priceZoom);
    if (window)
        m.range = {window->hi, window->lo};
    return m;
}

PriceRange ViewportState::visiblePriceRange(const ChartView& view) const {
    return mapping(view).range;
}

double ViewportState::pricePerPixel(const ChartView& view) const {
    const Mapping m = mapping(view);
    const double span = m.range.maxP - m.range.minP;
    // Written as negated comparisons so that NaN also ends in 0.
    if (!(m.panel.height() > 0) || !(span > 0))
        return 0;
    return span / m.panel.height();
}

double ViewportState::priceFromY(const ChartView& view, double y) const {
    const Mapping m = mapping(view);
    // y grows downwards while prices grow upwards: with a panel from 20, 200 px high, showing 110
    // to 100, y = 70 gives 110 - 50 / 200 * 10 = 107.5.
    return m.range.maxP - (y - m.panel.top()) / m.panel.height() * (m.range.maxP - m.range.minP);
}

double ViewportState::yOfPrice(const ChartView& view, double price) const {
    const Mapping m = mapping(view);
    return m.panel.top() +
           (m.range.maxP - price) / (m.range.maxP - m.range.minP) * m.panel.height();
}

double ViewportState::indexFromX(const ChartView& view, double x) const {
    const QRectF p = priceRect(view);
    // The inner max keeps the bounds of the clamp in order when the panel has no width. The result
    // is not held to the number of candles.
    return (scroll + std::clamp(x - p.left(), 0.0, std::max(p.width(), 0.0))) / barWidth;
}

bool ViewportState::setCrossFromLocal(const QPointF& pos, const ChartView& view,
                                      bool crosshairMode) {
    if (!crosshairMode)
        return false;
    const QRectF p = priceRect(view);
    if (!(pos.x() >= p.left() && pos.x() < p.right() && pos.y() >= p.top() && pos.y() < p.bottom()))
        return false;
    const qsizetype n = view.candles.size();
    if (n == 0 || !(barWidth > 0))
        return false;
    const double slot = std::floor((scroll + (pos.x() - p.left())) / barWidth);
    // Empty space right of the series snaps to the last candle. A slot that is not finite becomes
    // 0 before the cast, which is undefined for such values.
    const int index =
        static_cast<int>(std::clamp(std::isfinite(slot) ? slot : 0.0, 0.0, double(n - 1)));
    if (crossIndex == index && crossPos == pos)
        return false;
    crossPos = pos;
    crossIndex = index;
    return true;
}

bool ViewportState::wheelNotch(bool awayFromUser, const QPointF& pos, const ChartView& view) {
    const QRectF p = priceRect(view);
    if (!(pos.x() >= p.left() && pos.x() < p.right() && pos.y() >= p.top() && pos.y() < p.bottom()))
        return false;
    const double old = barWidth;
    const double next = std::clamp(old + (awayFromUser ? 1.0 : -1.0), minBarWidth, maxBarWidth);
    barWidth = next;
    // At a limit the bars keep their width and the view stays put (no rounding drift).
    if (next != old) {
        const double x = pos.x() - p.left();
        // Scroll 200, pointer at 100, bars from 10 to 11 px: 300 / 10 * 11 - 100 = 230, and candle
        // 30 still starts at 330 - 230 = 100.
        scroll = std::max((scroll + x) / old * next - x, 0.0);
    }
    // The limit depends on the new bar width, so the clamp comes after it is set, and isAtLive
    // reads the clamped scroll.
    scroll = std::clamp(scroll, 0.0, maxScroll(view.size, view.candles.size()));
    autoFollow = isAtLive(view.size, view.candles.size());
    return true;
}

void ViewportState::goToLive(const QSizeF& size, qsizetype candleCount) {
    scroll = maxScroll(size, candleCount);
    autoFollow = true;
    clearCross();
}

} // namespace chart_screen
