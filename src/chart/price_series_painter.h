#pragma once

// The price layer of the desktop chart: candles, a close line, a filled close area, or
// Heikin-Ashi candles derived from the candles at paint time, inside the price plot.

#include "chart/candle.h"
#include "chart/chart_coords.h"
#include "chart/chart_settings.h"

class QPainter;

namespace chart {

struct ChartPaintInputs;
class PaintArea;

// Body width of a candle: 0.7 of the slot, never below 1 px nor above 100 px.
double candleBodyWidth(double candleWidth);

// The Heikin-Ashi list of the candles (same length and times); the source is not changed.
Candles heikinAshi(const Candles& candles);

// The layer's entry point: the visible window in the style of `in.chartType`. Candles that lie
// wholly outside `area` are left out (a line is painted whole: its joins depend on its ends).
void drawCandles(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
void drawCandles(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                 const PaintArea& area);

// Wicks and bodies of candles [start, end) of the list, those within `area` when one is given.
void paintCandleBodies(QPainter& painter, const Candles& candles, int start, int end,
                       const ChartCoords& coords, const DesktopChartPalette& palette,
                       const PaintArea* area = nullptr);

// The close line over candles [start, end), with the area below it when `fill` is set.
void paintCloseLine(QPainter& painter, const Candles& candles, int start, int end, bool fill,
                    const ChartCoords& coords, const DesktopChartPalette& palette);

} // namespace chart
