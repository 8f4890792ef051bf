#pragma once

#include <QList>
#include <QRectF>
#include <QRegion>

namespace chart {

// The part of a frame being painted: all of it, or the parts of a kept frame that changed. A
// layer may skip what lies wholly outside it (what it paints is clipped to it anyway), which
// keeps a small repaint from costing what a whole frame does.
class PaintArea {
public:
    PaintArea() = default; // the whole frame
    explicit PaintArea(const QRegion& region);

    bool isWhole() const { return whole_; }
    // False only when `bounds` (logical px, strokes included) lies wholly outside the area.
    // Bounds that are not finite may reach anywhere.
    bool touches(const QRectF& bounds) const;
    // The part of the area inside `clip`, for a layer that paints nothing outside it.
    PaintArea within(const QRectF& clip) const;

private:
    bool whole_ = true;
    QList<QRectF> rects_;
    QRectF bounds_; // of all the rectangles
};

} // namespace chart
