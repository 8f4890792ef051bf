#pragma once

// A repeatable desktop chart for painter tests and the gallery: a EURUSD-like run of 15-minute
// candles, the view coordinates the chart canvas would choose for them, and a fully dressed
// frame (indicators with panels, drawings, trades, a pending order, alerts, crosshair).

#include "chart/desktop_chart_painter.h"

#include <QImage>
#include <QSize>

#include <array>
#include <memory>

namespace testing {

// `count` candles of `tfSeconds` each from a fixed start time, a seeded random walk around 1.0850.
chart::Candles sampleCandles(int count = 320, int tfSeconds = 900, quint32 seed = 7);

// The view coordinates of the canvas for a frame of `size` scrolled to the live edge: candle
// width and right gap as given, the price range of the visible candles widened by the live
// prices and a margin of 8 %.
chart::ChartCoords viewCoords(const chart::Candles& candles, QSizeF size, int panelCount,
                              double candleWidth = 8, double rightGap = 64, double liveBid = 0,
                              double liveAsk = 0);

// The dressed sample frame in the dark or light chart theme.
chart::ChartPaintInputs sampleChartInputs(bool dark, QSize size = {1280, 800});

// The sample frame painted into an image of `size` (ARGB32 premultiplied).
QImage renderSampleChart(bool dark, QSize size = {1280, 800});

// ---- pixel probes --------------------------------------------------------------------------

// A palette of pure colours that pixel checks tell apart: black background, white text, grey dim
// text, pure green and red, blue dividers, magenta brand, dark grey card.
std::shared_ptr<const chart::DesktopChartPalette> probePalette();

// Candles one minute apart from a fixed time; each given as open, high, low, close.
chart::Candles probeCandles(const QList<std::array<double, 4>>& ohlc);

// A bare frame on a canvas whose price plot is 400 x 200 px (472 x 226, plus 114 per panel),
// showing prices 1 .. 2 (so y = (2 - price) * 200), candle slots 20 px wide from candle 0. Grid,
// live price lines and crosshair are off; the probe palette is used.
chart::ChartPaintInputs probeInputs(const chart::Candles& candles = {}, int panels = 0);

// A frame painted at `scale` device pixels per logical pixel, read back in logical pixels: at()
// gives the device pixel at the top-left corner of the logical point, which a stroke of width
// 0.5 or more centred on a whole or half logical pixel fully covers.
struct Probe {
    QImage image;
    double scale = 4;
    QColor at(double x, double y) const;
    // True when some pixel of the logical rectangle has the colour (within the tolerance).
    bool contains(const QRectF& rect, const QColor& color, int tolerance = 40) const;
};
Probe renderProbe(const chart::ChartPaintInputs& inputs, double scale = 4);

// Each channel within `tolerance`.
bool near(const QColor& actual, const QColor& expected, int tolerance = 6);
// `fg` blended over an opaque `bg`.
QColor over(const QColor& fg, const QColor& bg);

} // namespace testing
