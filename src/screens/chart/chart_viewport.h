#pragma once

// The viewport and crosshair of the phone chart page: zoom, scroll and the crosshair position.
// The gestures that move them come with the viewport's own work; until then the routines the
// page calls leave the view where it is.

#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <optional>

namespace chart_screen {

struct ViewportState {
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

    // The largest scroll offset for a chart of `size`.
    double maxScroll(const QSizeF&) const { return std::max(scroll, 0.0); }
    // Whether the newest candle is in view.
    bool isAtLive(const QSizeF&) const { return true; }
    void setCrossFromLocal(const QPointF&, const QSizeF&) {}
    void goToLive(const QSizeF&) {}
    void clearCross() {
        crossPos.reset();
        crossIndex.reset();
    }
};

} // namespace chart_screen
