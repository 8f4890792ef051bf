/*
 * Finds the drawing object, and the handle on it, nearest to a point of the price panel. HitView
 * turns slot indices and prices into pixels, each hit test offers the candidates of one kind of
 * object as a distance and a handle code, and bestOf feeds them to a NearestHit, which keeps the
 * closest and drops it when it lies beyond hitReach. Nothing is kept between calls, so a result
 * holds for the list and the HitView it was computed from.
 */
#include "screens/chart/chart_hit_tests.h"

#include <algorithm>
#include <cmath>

namespace chart_screen {

using namespace phone_chart;

namespace {

// Far beyond hitReach, so a search that received no offer ends as a miss. Offering this very value
// changes nothing either, because offer() wants a strictly smaller distance.
constexpr double noHit = 99999;

double pointDistance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The nearest candidate so far; a later one replaces it only when strictly nearer, so on equal
// distances the earlier object and, within an object, the earlier candidate win.
struct NearestHit {
    double dist = noHit;
    HandleHit hit;
    void offer(double d, int index, int handle) {
        if (d < dist) {
            dist = d;
            hit = {handle, index};
        }
    }
    // The reach is inclusive: at 24 px the hit stands, at 24.1 px the default HandleHit with index
    // -1 is returned.
    HandleHit result() const { return dist <= hitReach ? hit : HandleHit{}; }
};

// Walks the objects in list order, each offering its candidates.
template <class Obj, class F>
HandleHit bestOf(const QList<Obj>& list, const QPointF& p, const HitView& v, F&& candidates) {
    // A point outside the price panel hits nothing, even when a handle just inside the edge is
    // within reach of it.
    if (list.isEmpty() || !v.inPanel(p))
        return {};
    NearestHit best;
    // The callback refers to best and i, so the copies that the candidate functions take by value
    // still report into this one search.
    for (int i = 0; i < list.size(); ++i)
        candidates(list[i], [&](double d, int handle) { best.offer(d, i, handle); });
    return best.result();
}

// Offers the end points but not the line between them: with points 200 px apart, a press at the
// middle is 100 px from both and misses.
template <class Obj>
HandleHit twoPoints(const QList<Obj>& list, const QPointF& p, const HitView& v) {
    return bestOf(list, p, v, [&](const Obj& o, auto offer) {
        offer(pointDistance(p, v.pointOf(o.x1, o.y1)), 1);
        offer(pointDistance(p, v.pointOf(o.x2, o.y2)), 2);
    });
}

} // namespace

HitView HitView::of(const ViewportState& viewport, const ChartView& view) {
    return {viewport.priceRect(view), viewport.scroll, viewport.barWidth,
            viewport.visiblePriceRange(view)};
}

// Projects p onto the line through a and b and clamps the position t to the segment. With a (0,
// 0), b (10, 0) and p (13, 4), t is 130 / 100, clamped to 1, and the distance to b is 5.
double pointToSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    // Below 0.01 px of length the division by len2 would be by zero or nearly so.
    if (len2 < 0.0001)
        return pointDistance(p, a);
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
    return pointDistance(p, a + t * d);
}

int hitTestHLine(const QList<HLineObj>& lines, const QPointF& p, const HitView& v) {
    return bestOf(
               lines, p, v,
               [&](const HLineObj& o, auto offer) { offer(std::abs(p.y() - v.yOf(o.price)), 0); })
        .index;
}

int hitTestVLine(const QList<VLineObj>& lines, const QPointF& p, const HitView& v) {
    return bestOf(
               lines, p, v,
               [&](const VLineObj& o, auto offer) { offer(std::abs(p.x() - v.xOf(o.xIndex)), 0); })
        .index;
}

int hitTestTextLabel(const QList<TextLabelObj>& labels, const QPointF& p, const HitView& v) {
    return bestOf(labels, p, v,
                  [&](const TextLabelObj& o, auto offer) {
                      offer(pointDistance(p, v.pointOf(o.xIndex, o.price)), 0);
                  })
        .index;
}

HandleHit hitTestTrend(const QList<TrendLineObj>& lines, const QPointF& p, const HitView& v) {
    return twoPoints(lines, p, v);
}

HandleHit hitTestRay(const QList<RayObj>& rays, const QPointF& p, const HitView& v) {
    return twoPoints(rays, p, v);
}

HandleHit hitTestArrow(const QList<ArrowObj>& arrows, const QPointF& p, const HitView& v) {
    return bestOf(arrows, p, v, [&](const ArrowObj& o, auto offer) {
        const QPointF tail = v.pointOf(o.x1, o.y1);
        const QPointF head = v.pointOf(o.x2, o.y2);
        offer(pointDistance(p, tail), 1);
        offer(pointDistance(p, head), 2);
        // Offered after the ends so that they win a tie. For a shaft from (0, 0) to (100, 0), a
        // press at (104, 3) is 5 px from both head and shaft and gives 2; at (90, 5) the shaft is
        // nearer and gives 0.
        offer(pointToSegmentDistance(p, tail, head), 0);
    });
}

HandleHit hitTestFib(const QList<FibObj>& fibs, const QPointF& p, const HitView& v) {
    return bestOf(fibs, p, v, [&](const FibObj& o, auto offer) {
        offer(pointDistance(p, v.pointOf(o.x1, o.y1)), 1);
        offer(pointDistance(p, v.pointOf(o.x2, o.y2)), 2);
        const double y1 = v.yOf(o.y1);
        const double y2 = v.yOf(o.y2);
        // The nearest enabled level by height alone: a level line spans the whole panel.
        double nearest = noHit;
        // A level lies at its share of the way from point 1 to point 2: with y1 100 and y2 300,
        // value 0.5 is at 200. With no level enabled, nearest stays noHit and the offer below has
        // no effect.
        for (const FibLevel& level : o.levels)
            if (level.enabled)
                nearest = std::min(nearest, std::abs(p.y() - (y1 + level.value * (y2 - y1))));
        offer(nearest, 2);
    });
}

HandleHit hitTestChannel(const QList<ChannelObj>& channels, const QPointF& p, const HitView& v) {
    return bestOf(channels, p, v, [&](const ChannelObj& o, auto offer) {
        const QPointF a = v.pointOf(o.x1, o.y1);
        const QPointF b = v.pointOf(o.x2, o.y2);
        offer(pointDistance(p, a), 1);
        offer(pointDistance(p, b), 2);
        // The handle sits midway along the parallel line, which is the base line shifted by
        // yOffset in price, not in pixels.
        const QPointF parallel((a.x() + b.x()) / 2,
                               (v.yOf(o.y1 + o.yOffset) + v.yOf(o.y2 + o.yOffset)) / 2);
        offer(pointDistance(p, parallel), 3);
    });
}

HandleHit hitTestEllipse(const QList<EllipseObj>& ellipses, const QPointF& p, const HitView& v) {
    return bestOf(ellipses, p, v, [&](const EllipseObj& o, auto offer) {
        const double x1 = v.xOf(o.x1), x2 = v.xOf(o.x2);
        const double y1 = v.yOf(o.y1), y2 = v.yOf(o.y2);
        offer(pointDistance(p, {x1, y1}), 1);
        offer(pointDistance(p, {x2, y1}), 2);
        offer(pointDistance(p, {x1, y2}), 3);
        offer(pointDistance(p, {x2, y2}), 4);
        const double rx = std::abs(x1 - x2) / 2;
        const double ry = std::abs(y1 - y2) / 2;
        // A flat ellipse has no outline of its own to grab: its corners are enough.
        if (rx > 4 && ry > 4) {
            const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
            // The distance from the centre in units of the radii, 1 on the outline. Scaling by the
            // mean radius only approximates pixels: with rx 40 and ry 20, a point 50 px right of
            // the centre has r 1.25 and offers 7.5, though the outline is 10 px away.
            const double r = std::hypot((p.x() - cx) / rx, (p.y() - cy) / ry);
            offer(std::abs(r - 1) * (rx + ry) / 2, 0);
        }
    });
}

HandleHit hitTestEqChannel(const QList<EqChannelObj>& channels, const QPointF& p,
                           const HitView& v) {
    return bestOf(channels, p, v, [&](const EqChannelObj& o, auto offer) {
        const QPointF a = v.pointOf(o.x1, o.y1);
        const QPointF b = v.pointOf(o.x2, o.y2);
        offer(pointDistance(p, a), 1);
        offer(pointDistance(p, b), 2);
        offer(pointDistance(p, v.pointOf(o.x3, o.y3)), 3);
        offer(pointToSegmentDistance(p, a, b), 0);
    });
}

HandleHit hitTestBox(const QList<BoxObj>& boxes, const QPointF& p, const HitView& v) {
    return bestOf(boxes, p, v, [&](const BoxObj& o, auto offer) {
        const double x1 = v.xOf(o.x1), x2 = v.xOf(o.x2);
        const double y1 = v.yOf(o.y1), y2 = v.yOf(o.y2);
        // The codes run around the rectangle, so 3 and 4 name other corners than they do for the
        // ellipse. Edges and interior are not offered.
        offer(pointDistance(p, {x1, y1}), 1);
        offer(pointDistance(p, {x2, y1}), 2);
        offer(pointDistance(p, {x2, y2}), 3);
        offer(pointDistance(p, {x1, y2}), 4);
    });
}

} // namespace chart_screen
