/*
 * Maps candle slots and prices to pixels and back for one chart frame. The plot rectangle and both
 * vertical conversions rest on plotHeight, so the room for axis and panels is subtracted there
 * alone. Nothing is cached: results follow the current fields.
 */
#include "chart/chart_coords.h"

#include "chart/chart_json.h"

#include <algorithm>
#include <cmath>

namespace chart {

ChartCoords::ChartCoords(QSizeF size, double panelsHeight, double minPrice, double maxPrice,
                         int firstIndex, double candleWidth)
    : size(size)
    , panelsHeight(panelsHeight)
    , minPrice(minPrice)
    , maxPrice(maxPrice)
    , firstIndex(firstIndex)
    , candleWidth(candleWidth) {}

ChartCoords ChartCoords::withSize(QSizeF newSize) const {
    ChartCoords copy = *this;
    copy.size = newSize;
    return copy;
}

QRectF ChartCoords::plotRect() const {
    return QRectF(0, 0, size.width() - kPriceAxisWidth, plotHeight());
}

double ChartCoords::plotHeight() const {
    return size.height() - kTimeAxisHeight - panelsHeight;
}

double ChartCoords::priceToY(double price) const {
    // A flat range would divide by zero; every price then sits at mid-height.
    const double span = std::abs(maxPrice - minPrice);
    if (span == 0)
        return plotHeight() / 2;
    return (maxPrice - price) / span * plotHeight();
}

double ChartCoords::yToPrice(double y) const {
    const double h = plotHeight();
    if (!(h > 0))
        return minPrice;
    const double ratio = std::clamp(y / h, 0.0, 1.0);
    return maxPrice - ratio * (maxPrice - minPrice);
}

std::optional<int> ChartCoords::indexAtX(double x) const {
    if (!(candleWidth > 0))
        return std::nullopt;
    // With firstIndex 10 and width 8, x = 20 gives 10 + 16 / 8 = 12.
    return roundToInt(firstIndex + (x - candleWidth / 2) / candleWidth);
}

ChartCoords::Window ChartCoords::visibleWindow(int count) const {
    if (count <= 0)
        return {};
    // A firstIndex past the list still leaves the last candle in the window.
    const qint64 start = std::clamp<qint64>(firstIndex, 0, count - 1);
    // Clamped while still a double, so a huge or non-finite slot count converts safely.
    const double reach = double(firstIndex) + std::ceil(plotRect().width() / candleWidth) + 2;
    // NaN would pass through clamp, so it gives an empty window. With firstIndex -5 and ten slots
    // across, reach is 7.
    const double end =
        std::isnan(reach) ? double(start) : std::clamp(reach, double(start), double(count));
    return {int(start), int(end)};
}

} // namespace chart
