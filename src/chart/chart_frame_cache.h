#pragma once

// Keeps the chart frame below the crosshair as an image while only the pointer moves, so a hover
// repaints the crosshair and its tooltip alone. A frame whose content differs in anything but
// the pointer (the crosshair position and the hovered candle) is painted anew. The rubber band
// of a drawing being placed follows the pointer below the crosshair, so such frames bypass the
// cache.

#include "chart/desktop_chart_painter.h"

#include <QImage>
#include <QSizeF>

#include <optional>

class QPainter;

namespace chart {

class ChartFrameCache {
public:
    // Paints `painter`'s frame on a canvas of `size` logical pixels.
    void paint(QPainter& target, const DesktopChartPainter& painter, QSizeF size);

    // Drops the kept image.
    void clear();

    // True when the last paint() reused the kept image.
    bool lastPaintWasCached() const { return lastHit_; }

private:
    bool matches(const ChartPaintInputs& in, QSizeF size, qreal dpr) const;

    QImage image_;
    std::optional<ChartPaintInputs> key_;
    QSizeF size_;
    qreal dpr_ = 1;
    bool lastHit_ = false;
};

} // namespace chart
