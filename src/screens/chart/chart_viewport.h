#pragma once

// The viewport of the phone chart page: bar width, scroll, vertical zoom and the crosshair, and
// the geometry every gesture, tap and hit test maps through. The price panel and its price range
// are the painter's own (phone_chart/chart_geometry.h), so a price is found where it is drawn.

#include "phone_chart/chart_geometry.h"
#include "phone_chart/phone_chart_records.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace chart_screen {

// The prices at the top and the bottom edge of the price panel.
struct PriceRange {
    double maxP = 1.0;
    double minP = 0.0;
};

// What the geometry of one layout pass depends on besides the viewport itself.
struct ChartView {
    QSizeF size;                                // the chart box of the pass
    const QList<phone_chart::CandleX>& candles; // the series shown
    phone_chart::SubPanels subPanels;           // oscillators with a sub-panel
};

struct ViewportState {
    static constexpr double minBarWidth = 1.5;
    static constexpr double maxBarWidth = 28;
    // How close to the largest scroll offset still counts as showing the newest candle.
    static constexpr double liveTolerance = 18;

    double barWidth = 10;
    double scroll = 0;
    double scaleStartBarWidth = 10;
    double scaleStartScroll = 0;
    double scaleStartFocalX = 0;
    double plotWidth = 900;
    double rightShift = 140;
    bool draggingShift = false;
    std::optional<QPointF> crossPos;
    std::optional<int> crossIndex;
    bool autoFollow = true;
    double subPanelFraction = 0.22;
    bool draggingDivider = false;
    double priceZoom = 1.0;
    bool draggingPriceAxis = false;

    // Rectangles, local to the chart box.
    static QRectF chartAreaRect(const QSizeF& size);
    QRectF priceRect(const ChartView& view) const;
    QRectF mainRect(const ChartView& view) const { return priceRect(view); }
    QRectF priceScaleRect(const ChartView& view) const;
    static QRectF timeScaleRect(const QSizeF& size);

    // Horizontal limits for `candleCount` candles.
    static double plotWidthForScroll(const QSizeF& size);
    double maxScroll(const QSizeF& size, qsizetype candleCount) const;
    bool isAtLive(const QSizeF& size, qsizetype candleCount) const;

    // The price range the painter draws the price panel with; 1.0 to 0.0 when nothing is drawn.
    PriceRange visiblePriceRange(const ChartView& view) const;
    double pricePerPixel(const ChartView& view) const;
    double priceFromY(const ChartView& view, double y) const;
    double yOfPrice(const ChartView& view, double price) const;
    // The fractional candle index at x, x held within the price panel.
    double indexFromX(const ChartView& view, double x) const;

    // Places the crosshair at `pos` when crosshair mode is on and `pos` lies in the price panel
    // over a series; returns whether anything changed.
    bool setCrossFromLocal(const QPointF& pos, const ChartView& view, bool crosshairMode);
    void clearCross() {
        crossPos.reset();
        crossIndex.reset();
    }

    // One wheel notch at `pos`: towards the user narrows the bars by 1 px, away widens them,
    // keeping the candle under the pointer in place. Only over the price panel; returns whether
    // it applied.
    bool wheelNotch(bool awayFromUser, const QPointF& pos, const ChartView& view);

    // Brings the newest candle into view and follows it from now on; the crosshair goes.
    void goToLive(const QSizeF& size, qsizetype candleCount);

private:
    struct Mapping {
        QRectF panel;
        PriceRange range;
    };
    Mapping mapping(const ChartView& view) const;
};

} // namespace chart_screen
