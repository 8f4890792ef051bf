#pragma once

// The coordinate model of one chart frame: where the price plot lies on the canvas, which prices
// and candles it shows, and the conversions between prices and vertical positions.

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace chart {

inline constexpr double kPriceAxisWidth = 72;
inline constexpr double kTimeAxisHeight = 26;
inline constexpr double kPanelHeight = 110;
inline constexpr double kPanelGap = 4;

struct ChartCoords {
    QSizeF size;                             // full canvas size
    double priceAxisWidth = kPriceAxisWidth; // always 72
    double timeAxisHeight = kTimeAxisHeight; // always 26
    double panelsHeight = 0;                 // 114 per enabled panel indicator
    double minPrice = 0;                     // price at the plot's bottom edge
    double maxPrice = 1;                     // price at the plot's top edge
    int firstIndex = 0;                      // candle in the plot's first slot
    double candleWidth = 8;                  // pixels per candle slot

    ChartCoords() = default;
    ChartCoords(QSizeF size, double panelsHeight, double minPrice, double maxPrice, int firstIndex,
                double candleWidth);

    // Room reserved below the plot for the given number of indicator panels.
    static double panelsHeightFor(int panelCount) {
        return (kPanelHeight + kPanelGap) * panelCount;
    }

    // The same coordinates on a canvas of another size.
    ChartCoords withSize(QSizeF newSize) const;

    // (0, 0) to (width - 72, height - 26 - panelsHeight); may be empty or negative.
    QRectF plotRect() const;
    double plotHeight() const;
    double plotRight() const { return size.width() - kPriceAxisWidth; }

    // Not clamped: prices outside the range map above 0 or below the plot's bottom.
    double priceToY(double price) const;
    // Clamped to the range; minPrice on a plot without height.
    double yToPrice(double y) const;

    // Centre x of candle slot `index`.
    double candleCenterX(qint64 index) const {
        return double(index - firstIndex) * candleWidth + candleWidth / 2;
    }
    // The nearest whole candle index at x (inverse of candleCenterX); nothing when x or the
    // result is not a usable number.
    std::optional<int> indexAtX(double x) const;

    // The candles the painting layers visit, [start, end), for a list of `count` candles: from
    // firstIndex up to the slots reaching the plot's right edge and two more. Empty when count
    // is 0.
    struct Window {
        int start = 0;
        int end = 0;
    };
    Window visibleWindow(int count) const;

    bool operator==(const ChartCoords&) const = default;
};

} // namespace chart
