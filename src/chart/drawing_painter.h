#pragma once

// The drawing layer of the desktop chart: paints the symbol's drawings over the price series,
// marks the selected one and draws the rubber band of a drawing being placed. The anchor and
// shape geometry is shared with the chart's hit tests, so a drawing is found exactly where it
// was painted.

#include "chart/candle.h"
#include "chart/chart_coords.h"
#include "chart/drawings.h"

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class QPainter;

namespace chart {

struct ChartPaintInputs;
class PaintArea;

// The candle a time falls on: the first candle at or after it, the last candle for a later
// time; nothing without candles.
std::optional<int> candleIndexAtMs(const Candles& candles, qint64 epochMs);

// Canvas position of a drawing point: the centre of its candle's slot and the price's y.
// Nothing without candles.
std::optional<QPointF> anchorPoint(const Candles& candles, const ChartCoords& coords, qint64 time,
                                   double price);

// The retracement levels, in drawing order, and a level's label ("0%", "23.6%" ... "100%",
// two spaces and the level price).
inline constexpr std::array<double, 7> kFibLevels = {0, 0.236, 0.382, 0.5, 0.618, 0.786, 1};
QString fibLevelLabel(double level, double price, int digits);

// A ray from origin o through p: to the plot's right edge when p is not left of o, else to its
// left edge. Both anchors on one vertical give nothing; the ray is then drawn vertically.
std::optional<QLineF> rayLine(QPointF o, QPointF p, double plotRight);

// The shift from a channel's base line a-b to its parallel line through c's projection; nothing
// when a and b are less than 0.000001 px apart.
std::optional<QPointF> channelShift(QPointF a, QPointF b, QPointF c);

// The filled head of an arrow from tail to head drawn at stroke width w; nothing when the two
// are less than 0.000001 px apart.
std::optional<QPolygonF> arrowHead(QPointF tail, QPointF head, double strokeWidth);

// The box of a text label anchored at `anchor`: from x + 6, text width + 12 wide, text
// height + 6 high, centred on the anchor's y (text at 11 px, weight 600).
QRectF textLabelBox(const QString& text, QPointF anchor);

// The tag of a horizontal line at the plot's left edge (price at 10 px, weight 700).
QRectF horizontalLineTagRect(double price, int digits, double y);

// Radius of the dots that mark a selected drawing's anchors.
inline constexpr double kSelectionDotRadius = 4.5;

// Everything a drawing may paint, selection dots and labels included, in logical pixels;
// nothing when it paints nothing (no candles, anchors off every number).
std::optional<QRectF> drawingBounds(const ChartDrawing& drawing, const Candles& candles,
                                    const ChartCoords& coords, int digits);

void drawDrawings(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
// Only the drawings that reach `area`.
void drawDrawings(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                  const PaintArea& area);

} // namespace chart
