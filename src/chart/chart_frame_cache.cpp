#include "chart/chart_frame_cache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace chart {

namespace {

bool samePalette(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.palette == b.palette || a.colors() == b.colors();
}

bool sameDrawingList(const Drawings& a, const Drawings& b) {
    return a == b || sameDrawings(a, b);
}

// Everything below the crosshair: every input but the pointer position and the hovered candle.
// Lists compare by identity first (Qt's lists share their data while unchanged) and by value
// when a caller rebuilt an equal list.
bool sameBelowCrosshair(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.coords == b.coords && a.digits == b.digits && a.lastClose == b.lastClose &&
           a.livePrice == b.livePrice && a.ask == b.ask && a.chartType == b.chartType &&
           a.gridOn == b.gridOn && a.bidAskLine == b.bidAskLine && a.crosshair == b.crosshair &&
           a.ghostBadges == b.ghostBadges && a.selectedTradeId == b.selectedTradeId &&
           a.selectedDrawingId == b.selectedDrawingId && a.pendingAnchor == b.pendingAnchor &&
           samePalette(a, b) && a.tradeLines == b.tradeLines && a.ghostHandles == b.ghostHandles &&
           a.alertLines == b.alertLines && a.candles == b.candles &&
           a.overlaySeries == b.overlaySeries && a.panelSeries == b.panelSeries &&
           sameDrawingList(a.drawings, b.drawings);
}

} // namespace

bool ChartFrameCache::matches(const ChartPaintInputs& in, QSizeF size, qreal dpr) const {
    return key_ && !image_.isNull() && size_ == size && dpr_ == dpr &&
           sameBelowCrosshair(*key_, in);
}

void ChartFrameCache::paint(QPainter& target, const DesktopChartPainter& painter, QSizeF size) {
    lastHit_ = false;
    const qreal dpr = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (painter.showsRubberBand() || pixels.isEmpty()) {
        painter.paint(target, size);
        return;
    }
    if (matches(painter.inputs(), size, dpr)) {
        lastHit_ = true;
    } else {
        if (image_.size() != pixels)
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        painter.paintBelowCrosshair(p, size);
        p.end();
        key_ = painter.inputs();
        size_ = size;
        dpr_ = dpr;
    }
    target.save();
    // Over an opaque background the kept image covers everything under it: a plain copy.
    target.setCompositionMode(painter.inputs().colors().bg.alpha() == 255
                                  ? QPainter::CompositionMode_Source
                                  : QPainter::CompositionMode_SourceOver);
    target.drawImage(QPointF(0, 0), image_);
    target.restore();
    painter.paintCrosshair(target, size);
}

void ChartFrameCache::clear() {
    image_ = QImage();
    key_.reset();
}

} // namespace chart
