#include "phone_chart/chart_painter.h"

#include <QPainter>

namespace phone_chart {

// TODO(axes): queued badges, price and time labels, bid and ask, crosshair.
void ChartPainter::paintAxes(QPainter&, const PaintFrame&) const {}
double ChartPainter::niceStep(double) {
    return 1;
}
QString ChartPainter::fmtTime(qint64) {
    return {};
}

} // namespace phone_chart
