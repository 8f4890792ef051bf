#pragma once

// Which drawing object lies under a point of the phone chart's canvas, and which of its handles
// the point is on. Pure functions over one layout pass's geometry: the price panel, the scroll,
// the bar width and the price range the painter draws with, so an object is hit where it is
// drawn.

#include "phone_chart/phone_chart_records.h"
#include "screens/chart/chart_viewport.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace chart_screen {

// The screen mapping of the price panel in one layout pass.
struct HitView {
    QRectF panel;
    double scroll = 0;
    double barWidth = 10;
    PriceRange range;

    static HitView of(const ViewportState& viewport, const ChartView& view);

    // The centre of candle slot `index` and the y of `price`.
    double xOf(double index) const {
        return panel.left() + index * barWidth - scroll + barWidth / 2;
    }
    double yOf(double price) const {
        return panel.top() + (range.maxP - price) / (range.maxP - range.minP) * panel.height();
    }
    QPointF pointOf(double index, double price) const { return {xOf(index), yOf(price)}; }
    bool inPanel(const QPointF& p) const { return panel.contains(p); }
};

// Reach of every hit test, in px.
inline constexpr double hitReach = 24;

// An object's index in its list and the handle the point is on; index -1 when nothing is within
// reach.
struct HandleHit {
    int handle = 0;
    int index = -1;
    bool operator==(const HandleHit&) const = default;
};

// The distance from p to the segment a–b (to a when the segment has no length).
double pointToSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b);

// Index into the list, -1 for nothing.
int hitTestHLine(const QList<phone_chart::HLineObj>& lines, const QPointF& p, const HitView& v);
int hitTestVLine(const QList<phone_chart::VLineObj>& lines, const QPointF& p, const HitView& v);
int hitTestTextLabel(const QList<phone_chart::TextLabelObj>& labels, const QPointF& p,
                     const HitView& v);

// Handle codes: trend line and ray 1 / 2 (its points); arrow 0 shaft, 1 tail, 2 head; Fibonacci
// 1 point 1, 2 point 2 or a level line; channel 1, 2 and 3 for the parallel line's handle;
// ellipse 0 outline, 1 (x1, y1), 2 (x2, y1), 3 (x1, y2), 4 (x2, y2); equidistant channel 0 base
// line, 1 to 3 its points; rectangle 1 (x1, y1), 2 (x2, y1), 3 (x2, y2), 4 (x1, y2).
HandleHit hitTestTrend(const QList<phone_chart::TrendLineObj>& lines, const QPointF& p,
                       const HitView& v);
HandleHit hitTestRay(const QList<phone_chart::RayObj>& rays, const QPointF& p, const HitView& v);
HandleHit hitTestArrow(const QList<phone_chart::ArrowObj>& arrows, const QPointF& p,
                       const HitView& v);
HandleHit hitTestFib(const QList<phone_chart::FibObj>& fibs, const QPointF& p, const HitView& v);
HandleHit hitTestChannel(const QList<phone_chart::ChannelObj>& channels, const QPointF& p,
                         const HitView& v);
HandleHit hitTestEllipse(const QList<phone_chart::EllipseObj>& ellipses, const QPointF& p,
                         const HitView& v);
HandleHit hitTestEqChannel(const QList<phone_chart::EqChannelObj>& channels, const QPointF& p,
                           const HitView& v);
HandleHit hitTestBox(const QList<phone_chart::BoxObj>& boxes, const QPointF& p, const HitView& v);

} // namespace chart_screen
