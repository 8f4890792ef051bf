#pragma once

// The phone chart's geometry as one pure routine set: how a canvas divides into the price panel
// and the oscillator sub-panels, and which candles and prices the price panel shows. The painter
// draws by it and the chart page maps touches by it, so a price lies under the finger exactly
// where it is drawn.

#include "phone_chart/phone_chart_records.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace phone_chart {

// The canvas divided into the price panel and the oscillator sub-panels; a sub-panel is absent
// while its indicator is off.
struct PanelRects {
    std::optional<QRectF> adx;
    std::optional<QRectF> atr;
    std::optional<QRectF> macd;
    QRectF price;
    std::optional<QRectF> rsi;
    std::optional<QRectF> stoch;
    std::optional<QRectF> willR;
};

// Which oscillators take a sub-panel below the price panel.
struct SubPanels {
    bool rsi = false;
    bool stoch = false;
    bool macd = false;
    bool atr = false;
    bool adx = false;
    bool willR = false;
};

namespace geometry {

inline constexpr double topPadding = 8;
inline constexpr double priceAxisWidth = 64;
inline constexpr double timeAxisHeight = 26;

// Each sub-panel takes `fraction` of the chart area's height (at least 60) within 80 to 160 px;
// the price panel keeps the rest, but at least 80 px, so the stack may run past the area's
// bottom.
PanelRects splitPanels(const QSizeF& size, const SubPanels& on, double fraction);

// The candles in view and the prices at the price panel's edges.
struct PriceWindow {
    int first = 0; // oldest candle in view
    int last = 0;  // newest candle in view (inclusive)
    double lo = 0; // price at the panel's bottom edge
    double hi = 0; // price at the panel's top edge
};

// From the candles in view only, padded by a tenth of their span on each side and then scaled
// about its middle by `priceZoom` (used within 0.25 to 6). None when there is nothing to map:
// no candles, a panel without area, or inputs that give no finite range with height.
std::optional<PriceWindow> priceWindow(const QList<CandleX>& candles, const QRectF& panel,
                                       double scroll, double barWidth, double priceZoom);

} // namespace geometry
} // namespace phone_chart
