#include "phone_chart/chart_painter.h"

#include <QPainter>

namespace phone_chart {

// TODO(indicators): the overlays of the price panel and the oscillator sub-panels.
void ChartPainter::paintOverlays(QPainter&, const PaintFrame&) const {}
void ChartPainter::paintSubPanels(QPainter&, const PaintFrame&) const {}

} // namespace phone_chart
