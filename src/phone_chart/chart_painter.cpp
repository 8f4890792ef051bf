#include "phone_chart/chart_painter.h"

#include <QPainter>

#include <utility>

namespace phone_chart {

ChartPainter::ChartPainter(ChartPainterInputs inputs)
    : in_(std::move(inputs)) {}

void ChartPainter::paint(QPainter& canvas, const QSizeF& size) const {
    canvas.save();
    paintBackgrounds(canvas, size, splitPanels(size));
    std::optional<PaintFrame> frame = layoutFrame(size);
    if (!frame) {
        canvas.restore();
        return;
    }
    PaintFrame& fr = *frame;

    paintGridAndShift(canvas, fr);
    paintToolPreview(canvas, fr);

    canvas.save();
    canvas.setClipRect(fr.P);
    paintBackDrawings(canvas, fr);
    paintCandles(canvas, fr);
    {
        // TODO(core): the indicator layer, composited at indicatorOpacity.
        paintOverlays(canvas, fr);
        paintAlerts(canvas, fr);
        paintFrontDrawings(canvas, fr);
        paintOrdersAndTrades(canvas, fr);
    }
    canvas.restore();

    paintAxes(canvas, fr);
    paintSubPanels(canvas, fr);
    canvas.restore();
}

// TODO(core): the rest of the frame.
PanelRects ChartPainter::splitPanels(const QSizeF& size) const {
    PanelRects panels;
    panels.price = QRectF(0, topPadding, size.width() - priceAxisWidth,
                          size.height() - topPadding - timeAxisHeight);
    return panels;
}
QRectF ChartPainter::priceScale(const QSizeF& size, const QRectF& price) {
    return QRectF(QPointF(size.width() - priceAxisWidth, price.top()),
                  QPointF(size.width(), price.bottom()));
}
QRectF ChartPainter::timeScale(const QSizeF& size) const {
    return QRectF(QPointF(0, size.height() - timeAxisHeight),
                  QPointF(size.width() - priceAxisWidth, size.height()));
}
std::optional<PaintFrame> ChartPainter::layoutFrame(const QSizeF&) const {
    return std::nullopt;
}
void ChartPainter::drawBigHandle(QPainter&, const QPointF&, const QColor&) {}
void ChartPainter::shadowRRect(QPainter&, const QRectF&, double, const QColor&) {}
void ChartPainter::drawAxisBadge(const QRectF&, QPainter&, const QColor&, const QString&,
                                 double) const {}
void ChartPainter::paintBackgrounds(QPainter&, const QSizeF&, const PanelRects&) const {}
void ChartPainter::paintGridAndShift(QPainter&, const PaintFrame&) const {}
void ChartPainter::paintCandles(QPainter&, const PaintFrame&) const {}
void paintBlurred(QPainter& canvas, const QPainterPath& path, const QPen& pen, const QBrush& brush,
                  double) {
    canvas.save();
    canvas.setPen(pen);
    canvas.setBrush(brush);
    canvas.drawPath(path);
    canvas.restore();
}

} // namespace phone_chart
