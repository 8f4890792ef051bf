#pragma once

// The indicator layers of the desktop chart: overlay lines (SMA, EMA, Bollinger bands) over the
// price series, their name badges in the plot's top-left corner, and one panel per oscillator
// below the price plot (RSI, MACD, stochastic, Williams %R, ATR, ADX).

#include "chart/chart_coords.h"
#include "chart/indicators.h"

#include <QRectF>

#include <functional>

class QPainter;

namespace chart {

class PaintArea;

struct ChartPaintInputs;

// Panel i (from 0) of the panel series: from x 0 to the plot's right edge, 110 px high, its top
// 4 px below the previous panel (the first 4 px below the plot).
QRectF indicatorPanelRect(const ChartCoords& coords, int index);

// The value range a panel maps to its height, top value first; a value v lies at
// panel top + (top - v) / (top - bottom) * panel height.
struct PanelScale {
    double top = 1;
    double bottom = 0;
    bool clamped = true; // values are first clamped to the range
    double yOf(double value, const QRectF& panel) const;
    bool operator==(const PanelScale&) const = default;
};

// The ATR scale of the visible values [start, end): their range padded by 10 % at each end. A
// window whose values are all equal is centred on that value; one without values runs 0 .. 1.
PanelScale atrScale(const IndicatorValues& values, int start, int end);

// The MACD scale of the visible MACD, signal and histogram values: symmetric about 0, from the
// largest magnitude widened by 16 %. A window whose values are all one non-zero value scales to
// that value's magnitude; one whose values are all 0, or without values, runs -1.16 .. 1.16.
PanelScale macdScale(const IndicatorSeries& series, int start, int end);

// The fixed scale of a panel kind (RSI, stochastic, ADX 100 .. 0; Williams %R 0 .. -100).
PanelScale fixedPanelScale(IndicatorKind kind);

void drawIndicators(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
// Only the stretches of the lines that reach `area`.
void drawIndicators(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                    const PaintArea& area);
void drawIndicatorBadges(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
// The y just below the overlay badges (the legends) in the plot's top-left corner; 0 without
// any.
double indicatorBadgesBottom(const ChartPaintInputs& in, const ChartCoords& coords);
// The x just right of the widest of those legends, backing included; 0 without any.
double indicatorBadgesRight(const ChartPaintInputs& in, const ChartCoords& coords);
// The panels; within a repaint of `area` only the panels and the stretches of their lines that
// reach it.
void drawPanelIndicators(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                         const PaintArea& area);
// The scale each panel is drawn at, in the panels' order: a quote that leaves them as they were
// moves only the panels' lines and bars at the newest candles.
QList<PanelScale> panelScales(const ChartPaintInputs& in, const ChartCoords& coords);

} // namespace chart
