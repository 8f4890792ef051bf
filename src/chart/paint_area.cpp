#include "chart/paint_area.h"

#include <cmath>

namespace chart {

namespace {

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// As QRectF::intersects for rectangles of some size, inline: the layers ask this for every
// segment of every line.
bool overlap(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

} // namespace

PaintArea::PaintArea(const QRegion& region)
    : whole_(false)
    , bounds_(region.boundingRect()) {
    rects_.reserve(region.rectCount());
    for (const QRect& r : region)
        rects_.append(QRectF(r));
}

bool PaintArea::touches(const QRectF& bounds) const {
    if (whole_)
        return true;
    if (!finite(bounds.topLeft()) || !finite(bounds.bottomRight()))
        return true;
    // Antialiasing reaches a pixel past the geometry, and a line has bounds of no width.
    const QRectF r = bounds.normalized().adjusted(-2, -2, 2, 2);
    if (!overlap(r, bounds_))
        return false;
    for (const QRectF& rect : rects_) {
        if (overlap(r, rect))
            return true;
    }
    return false;
}

PaintArea PaintArea::within(const QRectF& clip) const {
    if (whole_)
        return *this;
    PaintArea out;
    out.whole_ = false;
    for (const QRectF& rect : rects_) {
        const QRectF part = rect.intersected(clip);
        if (!part.isEmpty()) {
            out.rects_.append(part);
            out.bounds_ |= part;
        }
    }
    return out;
}

} // namespace chart
