#include "phone_chart/chart_painter.h"

#include <QPainter>

namespace phone_chart {

// TODO(trading): alert, pending-order and open-position lines.
void ChartPainter::paintAlerts(QPainter&, PaintFrame&) const {}
void ChartPainter::paintOrdersAndTrades(QPainter&, PaintFrame&) const {}

} // namespace phone_chart
