// Pan, pinch and drag gestures on the phone chart: the recogniser, and the page's start, update
// and end steps that bind a gesture to one target and move it.

#include "screens/chart/chart_gestures.h"

#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_taps.h"

#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace chart_screen {

// Turns the changing list of points that are down into start, update and end calls. pointsChanged
// drives everything: a change in the number of points sets a new baseline through restart, and
// movement is then measured against it. The slop is the travel needed before a first gesture
// starts.
ScaleRecognizer::ScaleRecognizer(Handlers handlers, double slop)
    : handlers_(std::move(handlers))
    , slop_(slop) {}

// An empty list gives the origin, which avoids a division by zero.
QPointF ScaleRecognizer::focalOf(const QList<QPointF>& points) {
    QPointF sum;
    for (const QPointF& p : points)
        sum += p;
    return points.isEmpty() ? QPointF() : sum / double(points.size());
}

double ScaleRecognizer::spreadOf(const QList<QPointF>& points, const QPointF& focal) {
    if (points.size() < 2)
        return 0;
    // Two points 100 apart lie 50 from their middle, so twice the mean distance gives 100 as well.
    // The two formulas agree, and this branch is just the direct way to the same value.
    if (points.size() == 2)
        return QLineF(points[0], points[1]).length();
    // More than two points: twice their mean distance from the middle, which two points share.
    double sum = 0;
    for (const QPointF& p : points)
        sum += QLineF(p, focal).length();
    return 2 * sum / double(points.size());
}

// Sets the baseline only and calls no handler. lastFocal_ starts at the same point, so the first
// update after a start carries the whole movement since this baseline, the slop distance included.
void ScaleRecognizer::restart(const QList<QPointF>& points) {
    count_ = points.size();
    startFocal_ = focalOf(points);
    startSpread_ = spreadOf(points, startFocal_);
    lastFocal_ = startFocal_;
}

// The flag is cleared before the handler runs, so a handler that comes back into the recogniser
// cannot cause a second end call for the same gesture.
void ScaleRecognizer::finish() {
    const bool wasActive = active_;
    active_ = false;
    if (wasActive && handlers_.end)
        handlers_.end();
}

// Expects the complete list of points still down at each call, not only those that moved. An empty
// list ends the gesture and also drops the waiver of the slop, so the next touch has to travel the
// full distance again.
void ScaleRecognizer::pointsChanged(const QList<QPointF>& points) {
    if (points.isEmpty()) {
        finish();
        count_ = 0;
        continuing_ = false;
        return;
    }
    // Without a new baseline here, a second finger landing 200 away would move the focal point by
    // 100 at once and the chart would jump.
    if (points.size() != count_) {
        // A point landed or lifted: the gesture so far ends, the points still down begin the
        // next one at once.
        continuing_ = active_ || continuing_;
        finish();
        restart(points);
        return;
    }
    const QPointF focal = focalOf(points);
    const double spread = spreadOf(points, focal);
    if (!active_) {
        // The distance is the sum of the horizontal and vertical parts, so 6 across and 5 down
        // count as 11. With several points a change in spread is enough too, since a symmetric
        // pinch leaves the focal point where it was.
        const bool moved = (focal - startFocal_).manhattanLength() >= slop_ ||
                           (points.size() > 1 && std::abs(spread - startSpread_) >= slop_);
        if (!continuing_ && !moved)
            return;
        // A continuing gesture skips the slop but still waits for a real change, so a finger that
        // lifts while the others rest does not start an empty gesture.
        if (focal == startFocal_ && spread == startSpread_)
            return;
        active_ = true;
        continuing_ = false;
        if (handlers_.start)
            handlers_.start(startFocal_);
    }
    ScaleUpdate u;
    u.focalPoint = focal;
    u.delta = focal - lastFocal_;
    // The scale is relative to the baseline, not to the previous update: a spread going from 100
    // to 150 gives 1.5 however many steps it took. A single point, or points that landed on the
    // same spot, give 1.0 instead of dividing by zero.
    u.scale = points.size() > 1 && startSpread_ > 0 ? spread / startSpread_ : 1.0;
    lastFocal_ = focal;
    if (handlers_.update)
        handlers_.update(u);
}

// An active gesture still gets its end call, so each start stays paired with an end. With the
// count at zero, the next point to land sets a new baseline.
void ScaleRecognizer::cancel() {
    finish();
    count_ = 0;
    continuing_ = false;
}

// Clears the whole state but carries the three alert fields across, because onScaleEnd still has
// to find the dragged alert after this call. A field added to GestureState is reset here unless it
// is saved in the same way.
void GestureState::resetObjectDrags() {
    const int alert = dragAlert;
    const std::optional<qint64> alertId = dragAlertId;
    const quint64 generation = dragAlertGeneration;
    *this = GestureState();
    dragAlert = alert;
    dragAlertId = alertId;
    dragAlertGeneration = generation;
}

// Dragging down shrinks the zoom: from 1.0, a dy of 10 gives about 0.905. Because the factor is
// exponential, two steps of 5 give the same result as one of 10 while the limits are not reached.
double priceZoomAfterDrag(double zoom, double dy) {
    return std::clamp(zoom * std::exp(-0.01 * dy), 0.25, 6.0);
}

double subPanelFractionAfterDrag(double fraction, double areaHeight, int shown, double dy) {
    if (shown <= 0)
        return fraction;
    // The floor keeps the divisions below away from zero when the area has no height yet.
    const double h = std::max(areaHeight, 60.0);
    // The upper limit leaves 120 of the height to the rest of the area: with a height of 600 and
    // four panels it is 0.8 / 4 = 0.2 each. The outer max keeps it from falling below 0.12, since
    // std::clamp needs its bounds in order.
    const double upper = std::max(0.12, std::min(0.35, std::max(0.0, (h - 120) / h) / shown));
    // The fraction is per panel, so the movement is shared among those shown and their total
    // height changes by dy. With a height of 600 and two panels, 12 down takes 12 / 1200 = 0.01
    // from each.
    return std::clamp(fraction - dy / (h * shown), 0.12, upper);
}

} // namespace chart_screen

using namespace chart_screen;
using phone_chart::SelectedKind;

namespace {

// On or right of the left edge, on or below the top, left of the right and above the bottom.
bool inChartRect(const QRectF& r, const QPointF& p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

int shownSubPanels(const phone_chart::SubPanels& s) {
    return int(s.rsi) + int(s.stoch) + int(s.macd) + int(s.atr) + int(s.adx) + int(s.willR);
}

// The kinds whose handles a drag takes from a selected object before a trade's level.
bool hasHandles(SelectedKind kind) {
    switch (kind) {
    case SelectedKind::trendLine:
    case SelectedKind::box:
    case SelectedKind::fib:
    case SelectedKind::ray:
    case SelectedKind::channel:
    case SelectedKind::ellipse:
    case SelectedKind::arrow:
    case SelectedKind::eqChannel:
        return true;
    default:
        return false;
    }
}

// The handle a drag takes when the point is on none of the object's own: the second point, the
// rectangle's (x2, y2) corner, or the whole ellipse or equidistant channel.
int wholeObjectHandle(SelectedKind kind) {
    // Must not give 0 for the kinds listed here: dragTargetStep ignores handle 0 for them, and the
    // gesture would pan the chart instead of moving the object.
    switch (kind) {
    case SelectedKind::trendLine:
    case SelectedKind::fib:
    case SelectedKind::ray:
    case SelectedKind::channel:
    case SelectedKind::arrow:
        return 2;
    case SelectedKind::box:
        return 3;
    default:
        // For an ellipse or equidistant channel, 0 reaches the default branch of the drag step,
        // which shifts all its points together.
        return 0;
    }
}

// The kind's own hit test at p; index-only kinds report handle 0.
HandleHit hitOfKind(const DrawingsState& d, SelectedKind kind, const QPointF& p, const HitView& v) {
    switch (kind) {
    case SelectedKind::hLine:
        return {0, hitTestHLine(d.hLines, p, v)};
    case SelectedKind::vLine:
        return {0, hitTestVLine(d.vLines, p, v)};
    case SelectedKind::trendLine:
        return hitTestTrend(d.trendLines, p, v);
    case SelectedKind::box:
        return hitTestBox(d.boxes, p, v);
    case SelectedKind::fib:
        return hitTestFib(d.fibs, p, v);
    case SelectedKind::ray:
        return hitTestRay(d.rays, p, v);
    case SelectedKind::channel:
        return hitTestChannel(d.channels, p, v);
    case SelectedKind::ellipse:
        return hitTestEllipse(d.ellipses, p, v);
    case SelectedKind::arrow:
        return hitTestArrow(d.arrows, p, v);
    case SelectedKind::eqChannel:
        return hitTestEqChannel(d.eqChannels, p, v);
    case SelectedKind::textLabel:
        return {0, hitTestTextLabel(d.textLabels, p, v)};
    default:
        return {};
    }
}

// An index outside the list counts as not locked, so a caller must not take false as proof that
// the object exists. movable makes both checks before it hands out a pointer.
template <class T> bool lockedAt(const QList<T>& list, int index) {
    return index >= 0 && index < list.size() && list[index].locked;
}

bool objectLocked(const DrawingsState& d, SelectedKind kind, int index) {
    switch (kind) {
    case SelectedKind::hLine:
        return lockedAt(d.hLines, index);
    case SelectedKind::vLine:
        return lockedAt(d.vLines, index);
    case SelectedKind::trendLine:
        return lockedAt(d.trendLines, index);
    case SelectedKind::box:
        return lockedAt(d.boxes, index);
    case SelectedKind::fib:
        return lockedAt(d.fibs, index);
    case SelectedKind::ray:
        return lockedAt(d.rays, index);
    case SelectedKind::channel:
        return lockedAt(d.channels, index);
    case SelectedKind::ellipse:
        return lockedAt(d.ellipses, index);
    case SelectedKind::arrow:
        return lockedAt(d.arrows, index);
    case SelectedKind::eqChannel:
        return lockedAt(d.eqChannels, index);
    case SelectedKind::textLabel:
        return lockedAt(d.textLabels, index);
    default:
        return false;
    }
}

// The object list in which `index` points at a movable object, for the drag steps.
template <class T> T* movable(QList<T>& list, int index) {
    if (index < 0 || index >= list.size() || list[index].locked)
        return nullptr;
    return &list[index];
}

} // namespace

// The handle lies in the time scale, rightShift to the left of the price panel's right edge: with
// the edge at 360 and a shift of 40, it is looked for around x = 320.
bool ChartScreen::hitShiftHandle(const QPointF& p) const {
    const QRectF panel = viewport_.priceRect(view());
    return inChartRect(ViewportState::timeScaleRect(chartSize_), p) &&
           std::abs(p.x() - (panel.right() - viewport_.rightShift)) <= shiftHandleReach;
}

bool ChartScreen::hitIndicatorDivider(const QPointF& p) const {
    const ChartView v = view();
    if (shownSubPanels(v.subPanels) == 0)
        return false;
    const QRectF area = ViewportState::chartAreaRect(chartSize_);
    return p.x() >= area.left() && p.x() <= area.right() &&
           std::abs(p.y() - viewport_.priceRect(v).bottom()) <= dividerReach;
}

void ChartScreen::updateShiftFromPointer(const QPointF& p) {
    const QRectF panel = viewport_.priceRect(view());
    // The shift is the finger's distance from the panel's right edge, 60 for a finger at 300 and
    // an edge at 360. At least 40 of the panel's width stays free of it, and a panel narrower than
    // that gets no shift.
    viewport_.rightShift =
        std::clamp(panel.right() - p.x(), 0.0, std::max(panel.width() - 40, 0.0));
    const qsizetype n = candles_.candles.size();
    // maxScroll is asked only after the new shift is stored. A chart that follows the newest
    // candle moves to that limit, while any other keeps its place as long as it is within the
    // range.
    if (viewport_.autoFollow)
        viewport_.scroll = viewport_.maxScroll(chartSize_, n);
    viewport_.scroll = std::clamp(viewport_.scroll, 0.0, viewport_.maxScroll(chartSize_, n));
}

void ChartScreen::updateIndicatorFracFromDelta(double dy) {
    viewport_.subPanelFraction = subPanelFractionAfterDrag(
        viewport_.subPanelFraction, ViewportState::chartAreaRect(chartSize_).height(),
        shownSubPanels(view().subPanels), dy);
}

// Binds the gesture to at most one target, and the order of the tests is the priority: price axis,
// shift handle, level of the selected trade, divider, selected object, then whatever lies under
// the finger. Returning with no target set makes the updates pan or pinch the chart.
void ChartScreen::onScaleStart(const QPointF& p) {
    // Every start begins from idle, so that an index left by a gesture that never ended cannot
    // move an object now; and every start records where a pinch scales from.
    gesture_ = GestureState();
    viewport_.draggingPriceAxis = false;
    viewport_.draggingShift = false;
    viewport_.draggingDivider = false;
    trading_.slTpDragTradeId = -1;
    trading_.slTpDragField.clear();
    trading_.slTpDragPrice = 0;
    trading_.slTpDragIsNew = false;
    viewport_.scaleStartBarWidth = viewport_.barWidth;
    viewport_.scaleStartScroll = viewport_.scroll;
    viewport_.scaleStartFocalX = p.x();

    const ChartView v = view();
    const QRectF area = ViewportState::chartAreaRect(chartSize_);
    const QRectF axis = viewport_.priceScaleRect(v);
    if (!inChartRect(area, p) && !inChartRect(ViewportState::timeScaleRect(chartSize_), p) &&
        !inChartRect(axis, p))
        return;
    if (inChartRect(axis, p)) {
        viewport_.draggingPriceAxis = true;
        rebuild();
        return;
    }
    if (hitShiftHandle(p)) {
        viewport_.draggingShift = true;
        rebuild();
        return;
    }
    const HitView hv = HitView::of(viewport_, v);
    const std::optional<phone_chart::SelectedObject> selected = drawings_.selected;
    const bool selectedUnlocked = selected && !selectedIsLocked();
    if (!trading_.openTrades.isEmpty() && trading_.selectedTradeId != -1) {
        // A handle of the selected drawing under the finger beats the trade's level.
        bool drawingFirst = false;
        if (selectedUnlocked && hasHandles(selected->kind)) {
            // Only a real handle of the selected object counts. A hit on its body reports handle 0
            // and leaves the trade's level in front.
            const HandleHit hit = hitOfKind(drawings_, selected->kind, p, hv);
            drawingFirst = hit.index == selected->index && hit.handle != 0;
        }
        if (!drawingFirst) {
            const std::optional<SlTpHit> level = hitTestOpenTradeSlTp(p);
            // Levels of other open trades are passed over, so a trade has to be selected before
            // its levels can be dragged.
            if (level && level->tradeId == trading_.selectedTradeId) {
                trading_.slTpDragTradeId = level->tradeId;
                trading_.slTpDragField = level->field;
                trading_.slTpDragPrice = level->price;
                trading_.slTpDragIsNew = level->isNew;
                rebuild();
                return;
            }
        }
    }
    if (hitIndicatorDivider(p)) {
        viewport_.draggingDivider = true;
        rebuild();
        return;
    }

    GestureState& g = gesture_;
    // The drag fields of each kind, and the handle a report of 0 stands for.
    auto take = [this, &g](SelectedKind kind, int index, int handle) {
        switch (kind) {
        case SelectedKind::hLine:
            g.dragHLine = index;
            break;
        case SelectedKind::vLine:
            g.dragVLine = index;
            break;
        case SelectedKind::trendLine:
            g.dragTrend = index;
            g.dragTrendHandle = handle;
            break;
        case SelectedKind::box:
            g.dragBox = index;
            g.dragBoxCorner = handle;
            break;
        case SelectedKind::fib:
            g.dragFib = index;
            g.dragFibHandle = handle;
            break;
        case SelectedKind::ray:
            g.dragRay = index;
            g.dragRayHandle = handle;
            break;
        case SelectedKind::channel:
            g.dragChannel = index;
            g.dragChannelHandle = handle;
            break;
        case SelectedKind::ellipse:
            g.dragEllipse = index;
            g.dragEllipseHandle = handle;
            break;
        case SelectedKind::textLabel:
            g.dragText = index;
            break;
        case SelectedKind::arrow:
            g.dragArrow = index;
            g.dragArrowHandle = handle;
            break;
        case SelectedKind::eqChannel:
            g.dragEqChannel = index;
            g.dragEqChannelHandle = handle;
            break;
        case SelectedKind::alert:
            g.dragAlert = index;
            // The id and the list's generation are recorded beside the index, because the index
            // alone may point at another alert once the list has been replaced.
            g.dragAlertId = index >= 0 && index < trading_.alerts.size() ? trading_.alerts[index].id
                                                                         : std::nullopt;
            g.dragAlertGeneration = trading_.alertsGeneration;
            break;
        case SelectedKind::pending:
            g.dragPending = index;
            break;
        case SelectedKind::none:
            break;
        }
    };

    // While an unlocked object is selected, a one-finger drag on the chart area moves that object
    // and does not pan. A pinch still zooms the chart.
    if (selectedUnlocked) {
        // The selected object is the target wherever the gesture starts; the selection stays.
        const SelectedKind kind = selected->kind;
        if (kind == SelectedKind::pending) {
            const std::optional<PendingHit> line = hitTestPendingAny(p);
            g.dragPending = selected->index;
            // The touched line decides the part only when it belongs to the selected order. A
            // start anywhere else, even on another order's line, drags the entry price.
            g.pendingDragPart =
                line && line->index == selected->index ? line->part : PendingDrag::entry;
            return;
        }
        int handle = wholeObjectHandle(kind);
        if (hasHandles(kind)) {
            const HandleHit hit = hitOfKind(drawings_, kind, p, hv);
            if (hit.index == selected->index && hit.handle != 0)
                handle = hit.handle;
        }
        take(kind, selected->index, handle);
        return;
    }

    // Nothing selected, or the selection is locked: the first unlocked object under the finger,
    // kind by kind; a locked one passes the turn to the next kind. Alert lines are dragged only
    // once a tap has selected them.
    if (const std::optional<PendingHit> line = hitTestPendingAny(p);
        line && line->index >= 0 && line->index < trading_.pendingOrders.size() &&
        !trading_.pendingOrders[line->index].locked) {
        selectObject(SelectedKind::pending, line->index);
        g.dragPending = line->index;
        g.pendingDragPart = line->part;
        return;
    }
    // The order of this list decides between overlapping objects of different kinds: a horizontal
    // line is taken before a box under the same finger.
    for (SelectedKind kind :
         {SelectedKind::hLine, SelectedKind::vLine, SelectedKind::trendLine, SelectedKind::box,
          SelectedKind::fib, SelectedKind::ray, SelectedKind::channel, SelectedKind::ellipse,
          SelectedKind::arrow, SelectedKind::eqChannel, SelectedKind::textLabel}) {
        const HandleHit hit = hitOfKind(drawings_, kind, p, hv);
        if (hit.index < 0 || objectLocked(drawings_, kind, hit.index))
            continue;
        selectObject(kind, hit.index);
        // A hit on the body of a trend line reports 0 and becomes 2, so dragging the line itself
        // moves its second point.
        take(kind, hit.index, hit.handle != 0 ? hit.handle : wholeObjectHandle(kind));
        return;
    }
}

void ChartScreen::onScaleUpdate(const ScaleUpdate& u) {
    const QPointF p = u.focalPoint;
    const double dy = u.delta.y();
    if (drawings_.drawTool != phone_chart::DrawTool::none)
        cursor_ = p;
    // One finger has a scale of exactly 1 and so makes drag steps only. Two fingers whose spread
    // has hardly changed also count as a drag; beyond the band the step zooms, and a bound target
    // is left alone for that step.
    const bool dragStep = std::abs(u.scale - 1) < pinchBand;
    if (dragStep && dragTargetStep(p, dy))
        return;

    const qsizetype n = candles_.candles.size();
    ViewportState& vp = viewport_;
    if (dragStep) {
        // A finger moving 10 to the right lowers the scroll by 10, so the candles travel with it.
        vp.scroll = std::clamp(vp.scroll - u.delta.x(), 0.0, vp.maxScroll(chartSize_, n));
    } else {
        const double w = std::clamp(u.scale * vp.scaleStartBarWidth, ViewportState::minBarWidth,
                                    ViewportState::maxBarWidth);
        vp.barWidth = w;
        // Keeps the candle under the starting focal point in place. With a scroll of 500, a focal
        // x of 100 and a width of 10, that is bar position 60; at width 20 the scroll becomes 60 *
        // 20 - 100 = 1100. Using the clamped width stops the chart from sliding once the zoom
        // limit is reached.
        const double anchored =
            (vp.scaleStartScroll + vp.scaleStartFocalX) / vp.scaleStartBarWidth * w -
            vp.scaleStartFocalX;
        vp.scroll = std::clamp(anchored, 0.0, vp.maxScroll(chartSize_, n));
    }
    // Following is decided anew from the resulting position, so scrolling away from the live end
    // switches it off and coming back switches it on.
    vp.autoFollow = vp.isAtLive(chartSize_, n);
    rebuild();
}

// Returns true when the gesture has a target, even if this step could not move it. Otherwise a
// locked or vanished object would let the chart pan under the finger.
bool ChartScreen::dragTargetStep(const QPointF& p, double dy) {
    if (viewport_.draggingPriceAxis) {
        viewport_.priceZoom = priceZoomAfterDrag(viewport_.priceZoom, dy);
        rebuild();
        return true;
    }
    if (viewport_.draggingShift) {
        updateShiftFromPointer(p);
        rebuild();
        return true;
    }
    if (viewport_.draggingDivider) {
        updateIndicatorFracFromDelta(dy);
        rebuild();
        return true;
    }
    const ChartView v = view();
    if (trading_.slTpDragTradeId != -1) {
        const double price = viewport_.priceFromY(v, p.y());
        // A position at or below price zero keeps the last valid price, which onScaleEnd then
        // commits.
        if (price > 0) {
            trading_.slTpDragPrice = price;
            rebuild();
        }
        return true;
    }

    GestureState& g = gesture_;
    DrawingsState& d = drawings_;
    const double ppp = viewport_.pricePerPixel(v);
    // Screen y grows downwards while prices grow upwards, hence the sign: 4 down at 0.5 per pixel
    // is a change of -2.
    const double dPrice = -dy * ppp;
    const double fx = viewport_.indexFromX(v, p.x());
    const double fy = viewport_.priceFromY(v, p.y());
    const QList<phone_chart::CandleX>& candles = candles_.candles;
    auto timeAt = [&candles](double x) { return timeAtXIndex(candles, x); };
    // Applies a movement when the object can move, then draws it.
    auto moved = [this](auto* object, auto&& apply) {
        if (object) {
            apply(*object);
            rebuild();
        }
        return true;
    };

    if (g.dragPending != -1) {
        const int i = g.dragPending;
        if (i < 0 || i >= trading_.pendingOrders.size() || trading_.pendingOrders[i].locked)
            return true;
        // The call may change the list, so the index is checked again before a reference into it
        // is taken.
        markPendingDirty(i);
        if (i >= trading_.pendingOrders.size())
            return true;
        if (ppp != 0) {
            phone_chart::PendingOrder& o = trading_.pendingOrders[i];
            switch (g.pendingDragPart) {
            // A level that is not set yet starts from the entry price: for an order at 100, a
            // first step of +2 creates a level at 102 and leaves the entry alone.
            case PendingDrag::tp:
                o.tp = o.tp.value_or(o.price) + dPrice;
                break;
            case PendingDrag::sl:
                o.sl = o.sl.value_or(o.price) + dPrice;
                break;
            case PendingDrag::entry:
            case PendingDrag::none:
                o.price += dPrice;
                break;
            }
        }
        rebuild();
        return true;
    }
    // Moves by the step's difference and does not jump to the finger, so the line can be dragged
    // from anywhere on the chart.
    if (g.dragHLine != -1)
        return moved(movable(d.hLines, g.dragHLine), [&](phone_chart::HLineObj& o) {
            if (ppp != 0)
                o.price += dPrice;
        });
    if (g.dragVLine != -1)
        return moved(movable(d.vLines, g.dragVLine), [&](phone_chart::VLineObj& o) {
            o.xIndex = fx;
            o.t = timeAt(fx);
        });
    // The time is stored together with the index, so that the point can be put back on its candle
    // when other history is loaded.
    if (g.dragTrend != -1 && g.dragTrendHandle != 0)
        return moved(movable(d.trendLines, g.dragTrend), [&](phone_chart::TrendLineObj& o) {
            if (g.dragTrendHandle == 1) {
                o.x1 = fx;
                o.y1 = fy;
                o.t1 = timeAt(fx);
            } else {
                o.x2 = fx;
                o.y2 = fy;
                o.t2 = timeAt(fx);
            }
        });
    if (g.dragBox != -1 && g.dragBoxCorner != 0)
        return moved(movable(d.boxes, g.dragBox), [&](phone_chart::BoxObj& o) {
            // Corners run round the rectangle: 1 is (x1, y1), 2 is (x2, y1), 3 is (x2, y2) and 4
            // is (x1, y2). The opposite corner stays fixed, and the coordinates are not swapped
            // when one is dragged past the other.
            const int c = g.dragBoxCorner;
            const bool first = c == 1 || c == 4;
            (first ? o.x1 : o.x2) = fx;
            (c == 1 || c == 2 ? o.y1 : o.y2) = fy;
            (first ? o.t1 : o.t2) = timeAt(fx);
        });
    auto twoPoints = [&](auto& o, int handle) {
        if (handle == 1) {
            o.x1 = fx;
            o.y1 = fy;
        } else {
            o.x2 = fx;
            o.y2 = fy;
        }
    };
    if (g.dragFib != -1 && g.dragFibHandle != 0)
        return moved(movable(d.fibs, g.dragFib),
                     [&](phone_chart::FibObj& o) { twoPoints(o, g.dragFibHandle); });
    if (g.dragRay != -1 && g.dragRayHandle != 0)
        return moved(movable(d.rays, g.dragRay),
                     [&](phone_chart::RayObj& o) { twoPoints(o, g.dragRayHandle); });
    if (g.dragChannel != -1 && g.dragChannelHandle != 0)
        return moved(movable(d.channels, g.dragChannel), [&](phone_chart::ChannelObj& o) {
            // Handle 3 sets the second line's distance from the middle of the first: with y1 = 100
            // and y2 = 110, a finger at 120 gives an offset of 15.
            if (g.dragChannelHandle == 3)
                o.yOffset = fy - (o.y1 + o.y2) / 2;
            else
                twoPoints(o, g.dragChannelHandle);
        });
    if (g.dragEllipse != -1)
        return moved(movable(d.ellipses, g.dragEllipse), [&](phone_chart::EllipseObj& o) {
            // Corners 3 and 4 are numbered the other way round from the rectangle's: here 3 is
            // (x1, y2) and 4 is (x2, y2).
            switch (g.dragEllipseHandle) {
            case 1:
                o.x1 = fx;
                o.y1 = fy;
                break;
            case 2:
                o.x2 = fx;
                o.y1 = fy;
                break;
            case 3:
                o.x1 = fx;
                o.y2 = fy;
                break;
            case 4:
                o.x2 = fx;
                o.y2 = fy;
                break;
            default: {
                // Brings the centre to the finger and keeps the size: x1 = 10 and x2 = 20 with the
                // finger at 18 shift by 3 to 13 and 23. Both shifts are worked out before any
                // point changes.
                const double sx = fx - (o.x1 + o.x2) / 2;
                const double sy = fy - (o.y1 + o.y2) / 2;
                o.x1 += sx;
                o.x2 += sx;
                o.y1 += sy;
                o.y2 += sy;
            }
            }
        });
    if (g.dragText != -1)
        return moved(movable(d.textLabels, g.dragText), [&](phone_chart::TextLabelObj& o) {
            o.xIndex = fx;
            o.price = fy;
        });
    if (g.dragArrow != -1 && g.dragArrowHandle != 0)
        return moved(movable(d.arrows, g.dragArrow),
                     [&](phone_chart::ArrowObj& o) { twoPoints(o, g.dragArrowHandle); });
    if (g.dragEqChannel != -1)
        return moved(movable(d.eqChannels, g.dragEqChannel), [&](phone_chart::EqChannelObj& o) {
            switch (g.dragEqChannelHandle) {
            case 1:
                o.x1 = fx;
                o.y1 = fy;
                break;
            case 2:
                o.x2 = fx;
                o.y2 = fy;
                break;
            case 3:
                o.x3 = fx;
                o.y3 = fy;
                break;
            default: {
                // The reference is the mean of the three points: for x values 10, 20 and 30 it is
                // 20, so a finger at 26 moves each of them by 6.
                const double sx = fx - (o.x1 + o.x2 + o.x3) / 3;
                const double sy = fy - (o.y1 + o.y2 + o.y3) / 3;
                o.x1 += sx;
                o.x2 += sx;
                o.x3 += sx;
                o.y1 += sy;
                o.y2 += sy;
                o.y3 += sy;
            }
            }
        });
    if (g.dragAlert != -1) {
        // Found by id at each step: a refresh may have replaced the list since the start.
        const int alert = draggedAlertIndex();
        // Only the price in the list changes during the drag; onScaleEnd hands the result to
        // persistAlertUpdate once.
        if (alert >= 0 && fy > 0) {
            trading_.alerts[alert].price = fy;
            rebuild();
        }
        return true;
    }
    return false;
}

void ChartScreen::onScaleEnd() {
    // The commit reads its values before anything is reset.
    if (trading_.slTpDragTradeId != -1 && trading_.slTpDragPrice > 0)
        commitOpenTradeSlTpDrag(trading_.slTpDragTradeId, trading_.slTpDragField,
                                trading_.slTpDragPrice, trading_.slTpDragIsNew);
    trading_.slTpDragTradeId = -1;
    trading_.slTpDragField.clear();
    trading_.slTpDragPrice = 0;
    trading_.slTpDragIsNew = false;
    viewport_.draggingPriceAxis = false;
    viewport_.draggingShift = false;
    viewport_.draggingDivider = false;
    gesture_.resetObjectDrags();
    if (gesture_.dragAlert != -1) {
        // The index is looked up before the alert's identity is cleared, because the lookup
        // depends on it. An alert that is gone by now is not persisted.
        const int alert = draggedAlertIndex();
        gesture_.dragAlert = -1;
        gesture_.dragAlertId.reset();
        if (alert >= 0)
            persistAlertUpdate(alert);
    }
    const DrawingsState& d = drawings_;
    // The save follows each gesture while a drawing exists, a pan or pinch included. With all the
    // lists empty, nothing is saved from here.
    if (!d.hLines.isEmpty() || !d.vLines.isEmpty() || !d.trendLines.isEmpty() ||
        !d.boxes.isEmpty() || !d.fibs.isEmpty() || !d.rays.isEmpty() || !d.channels.isEmpty() ||
        !d.ellipses.isEmpty() || !d.textLabels.isEmpty() || !d.arrows.isEmpty() ||
        !d.eqChannels.isEmpty())
        saveShapesForSymbol();
}

// Feeds each touch event to three consumers: the pointer handlers, the tap detector and the scale
// recogniser. The recogniser comes last, so press and tap state is already up to date when its
// handlers run.
void ChartScreen::onTouch(QTouchEvent* event) {
    if (event->type() == QEvent::TouchCancel) {
        taps_->cancelPress();
        onPointerUp();
        scale_->cancel();
        return;
    }
    // The points still down, in the order they landed.
    QList<QEventPoint> down;
    for (const QEventPoint& point : event->points())
        if (point.state() != QEventPoint::Released)
            down.append(point);
    std::sort(down.begin(), down.end(),
              [](const QEventPoint& a, const QEventPoint& b) { return a.id() < b.id(); });
    QList<QPointF> positions;
    for (const QEventPoint& point : down)
        positions.append(point.position());

    // One finger is also the pointer, and may be a tap or the second of a double tap.
    const QPointF first =
        event->points().isEmpty() ? QPointF() : event->points().first().position();
    if (event->type() == QEvent::TouchBegin) {
        onPointerDown(first);
        // A double tap acts as soon as the second finger press lands, without waiting for its
        // release, and that press is not registered as a new tap.
        if (taps_->hasPendingTap()) {
            taps_->doubleTap();
            onDoubleTap(first);
        } else {
            taps_->press(first);
        }
    } else if (positions.size() > 1) {
        // A second finger means a pinch, so the first one can no longer become a tap.
        taps_->cancelPress();
    } else if (event->type() == QEvent::TouchEnd) {
        onPointerUp();
        taps_->release(first);
    } else if (positions.size() == 1) {
        onPointerMove(positions.first(), false);
        taps_->move(positions.first());
    }
    // At the end of a touch the list is empty, which is what ends an active gesture.
    scale_->pointsChanged(positions);
}
