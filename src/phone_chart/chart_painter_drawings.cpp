#include "phone_chart/chart_painter.h"

#include <QPainter>

namespace phone_chart {

// TODO(drawings): the drawing objects, the tool preview and the placement anchors.
void ChartPainter::paintToolPreview(QPainter&, const PaintFrame&) const {}
void ChartPainter::paintBackDrawings(QPainter&, const PaintFrame&) const {}
void ChartPainter::paintFrontDrawings(QPainter&, const PaintFrame&) const {}
void ChartPainter::drawDashedLine(QPainter&, const QPointF&, const QPointF&, const QPen&, double,
                                  double, const QRectF&) {}

} // namespace phone_chart
