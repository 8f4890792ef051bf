#pragma once

// The chart canvas's trading layers: the position, pending-order and alert lines with their
// selection, drags and menus, and the order menu of an empty spot. One TradeLinesLayer holds the
// trading state; the canvas layers below put it into the canvas's dispatch at the ranks each step
// asks for (alerts are dragged before drawings, position levels after them).

namespace chart {

class DesktopChartCanvas;

// Adds the trading layers to a canvas as it starts.
void installTradingLayers(DesktopChartCanvas& canvas);

} // namespace chart
