#pragma once

// The chart canvas's window onto its candles and the handle through which the toolbar zooms it.
//
// ChartViewport is the viewport part of the canvas state: how wide a candle slot is, how far the
// view is scrolled back from the newest candle, the gap left before the price axis and the
// vertical price zoom, with every operation that moves them. It holds no widget, so the view
// arithmetic is tested on its own; the canvas decides when to repaint from what each operation
// reports.

#include "chart/candle.h"
#include "chart/chart_coords.h"

#include <QSizeF>

#include <functional>
#include <optional>

namespace chart {

class DesktopChartCanvas;

struct ChartViewport {
    static constexpr double kDefaultCandleWidth = 8;
    static constexpr double kMinCandleWidth = 2;
    static constexpr double kMaxCandleWidth = 60;
    static constexpr double kDefaultRightGap = 64;
    static constexpr double kMinPriceZoom = 0.25;
    static constexpr double kMaxPriceZoom = 6;
    // Toolbar zoom steps by 1.4, the wheel by 1.15 per notch.
    static constexpr double kToolbarZoomFactor = 1.4;
    static constexpr double kWheelZoomFactor = 1.15;
    // The Live pill shows while the view is scrolled back further than this.
    static constexpr double kLivePillThreshold = 0.51;

    double candleWidth = kDefaultCandleWidth; // pixels per candle slot, 2 .. 60
    double scrollBars = 0;                    // candles scrolled back from the live edge
    double rightGap = kDefaultRightGap;       // px between the newest slot and the price axis
    double priceZoom = 1;                     // vertical zoom, used clamped to 0.25 .. 6

    // How far back the view may scroll: one candle less than there are, 0 below two candles.
    static double maxScroll(qsizetype candleCount);
    // Room below the plot for the given number of panel indicators.
    static double panelsHeight(int panelCount) { return ChartCoords::panelsHeightFor(panelCount); }

    // The view coordinates of a canvas of `size`: the candle slots ending `rightGap` before the
    // price axis (when live), and a price range spanning the visible candles, the last close,
    // the live bid (when above 0) and the live ask (when above 0) with a margin of 8 %, divided
    // by the price zoom. Nothing without candles, or when the plot would have no width or
    // height.
    std::optional<ChartCoords> coordsFor(QSizeF size, const Candles& candles, int panelCount,
                                         double liveBid, double liveAsk) const;

    // Candle-width zoom by `factor`, keeping the scroll offset's share of the view. False (and
    // nothing changed) when the clamped width stays the same.
    bool zoomCandleBy(double factor, qsizetype candleCount);
    // One wheel notch at canvas x: towards the user (`awayFromUser` false) zooms out, away zooms
    // in, keeping the candle under the pointer in place. False when nothing could change.
    bool wheelZoom(bool awayFromUser, double x, double plotWidth, qsizetype candleCount);
    // A pan by `dx` px; dragging right moves back in time. False when dx is 0.
    bool panBy(double dx, qsizetype candleCount);
    // A price-axis drag by `dy` px (downwards positive): up narrows the price range.
    void stretchPrices(double dy);
    // A right-gap handle drag by `dx` px; dragging left widens the gap. The gap stays within
    // 0 .. plot width - 40.
    void moveRightGap(double dx, double plotWidth);

    // The toolbar's reset: width 8, price zoom 1, back to the live edge (the gap stays).
    void resetZoom();
    void resetToLive() { scrollBars = 0; }

    bool showsLivePill() const { return scrollBars > kLivePillThreshold; }

    bool operator==(const ChartViewport&) const = default;
};

// The toolbar's handle on a chart canvas's zoom. The canvas attaches itself when it starts; until
// then, and after it has gone, the three operations do nothing.
class ChartViewController {
public:
    void zoomIn() const;
    void zoomOut() const;
    void reset() const;

    bool isAttached() const { return bool(onReset_); }

private:
    friend class DesktopChartCanvas;
    void attach(std::function<void()> reset, std::function<void()> zoomIn,
                std::function<void()> zoomOut);

    std::function<void()> onZoomIn_;
    std::function<void()> onZoomOut_;
    std::function<void()> onReset_;
};

} // namespace chart
