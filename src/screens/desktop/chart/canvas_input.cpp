// The desktop chart's pointer dispatch: a press becomes a tap, a double tap or a drag, secondary
// presses and hovers go to the layers under the pointer, and the wheel zooms.

#include "screens/desktop/chart/desktop_chart_canvas.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

namespace chart {

// ---- the canvas's own drags ------------------------------------------------------------------

class DesktopChartCanvas::PanDrag : public CanvasDrag {
public:
    explicit PanDrag(DesktopChartCanvas& canvas)
        : canvas_(canvas) {}
    // Moves in steps: each call pans by the distance since the previous one, starting from the
    // press point that onPanStart stored in panLast. Without that point there is nothing to
    // measure from, and the view stays. The result tells onPanUpdate whether to rebuild.
    bool update(QPointF pos, const ChartCoords*) override {
        DesktopChartCanvasState& s = canvas_.state_;
        if (!s.panLast)
            return false;
        const double dx = pos.x() - s.panLast->x();
        s.panLast = pos;
        return s.panBy(dx, s.candles.size());
    }
    // Clears the panning flag, which is why onPanEnd reads that flag before calling this.
    void end() override {
        canvas_.state_.panning = false;
        canvas_.state_.panLast.reset();
    }

private:
    DesktopChartCanvas& canvas_;
};

// A vertical drag that began right of the plot. It hands stretchPrices the distance since the last
// move, not since the press, and asks for a rebuild on every move.
class DesktopChartCanvas::PriceScaleDrag : public CanvasDrag {
public:
    PriceScaleDrag(DesktopChartCanvas& canvas, QPointF start)
        : canvas_(canvas)
        , last_(start) {}
    bool update(QPointF pos, const ChartCoords*) override {
        canvas_.state_.stretchPrices(pos.y() - last_.y());
        last_ = pos;
        return true;
    }
    void end() override { canvas_.state_.priceScaleDragging = false; }
    bool showsRowResizeCursor() const override { return true; }

private:
    DesktopChartCanvas& canvas_;
    QPointF last_;
};

// ---- the canvas ------------------------------------------------------------------------------

namespace {

// A press moves further than this before it counts as a drag (a mouse's precision).
constexpr double kDragSlop = 2;
// The second press of a double tap lies at most this far from the first.
constexpr double kDoubleTapSlop = 100;
// Repeated secondary presses cycle through the layers under them.
constexpr double kRightClickRepeatDistance = 8;
constexpr qint64 kRightClickRepeatMs = 700;
// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

// ---- pointer dispatch ------------------------------------------------------------------------

void DesktopChartCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (event->button() == Qt::RightButton) {
        onSecondaryPress(pos, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A second press while a tap waits is the start of a double tap.
    if (tapTimer_.isActive()) {
        // The first tap is still held back by the timer here. Close enough, it is dropped in
        // favour of the double tap, which fires on release; too far away, it is delivered now and
        // this press starts a gesture of its own.
        if (QLineF(pos, pendingTapPos_).length() <= kDoubleTapSlop) {
            tapTimer_.stop();
            secondTapDown_ = true;
            state_.doubleTapPos = pos;
        } else {
            flushPendingTap();
        }
    }
    leftDown_ = true;
    // Each press starts undecided: only movement beyond the slop in mouseMoveEvent makes it a
    // drag.
    dragging_ = false;
    dragIgnored_ = false;
    pressPos_ = pos;
    pressGlobalPos_ = event->globalPosition().toPoint();
}

void DesktopChartCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second right press arrives here and counts as one more secondary press, so quick
    // clicking still cycles through the layers.
    if (event->button() == Qt::RightButton) {
        onSecondaryPress(event->position(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Some platforms deliver the second press only as this event.
    if (!secondTapDown_) {
        // Sets up the same state as the double tap branch of mousePressEvent, without its distance
        // check. Stopping the timer keeps the first tap from being delivered as well.
        tapTimer_.stop();
        secondTapDown_ = true;
        state_.doubleTapPos = event->position();
        leftDown_ = true;
        dragging_ = false;
        dragIgnored_ = false;
        pressPos_ = event->position();
        pressGlobalPos_ = event->globalPosition().toPoint();
    }
}

void DesktopChartCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Movement counts as hovering only with no button held; a move with just another button down
    // is ignored.
    if (!leftDown_ || !(event->buttons() & Qt::LeftButton)) {
        if (event->buttons() == Qt::NoButton)
            onHover(pos);
        return;
    }
    if (!dragging_) {
        if (QLineF(pos, pressPos_).length() <= kDragSlop)
            return;
        dragging_ = true;
        // A moving second press is a drag, not a double tap.
        secondTapDown_ = false;
        state_.doubleTapPos.reset();
        // The drag starts at the press point, not at the current one, so the first update makes up
        // for the slop. Pressed at x = 100 and moved to 103, the distance 3 exceeds 2 and the view
        // is panned by 3.
        onPanStart(pressPos_, pressGlobalPos_);
    }
    onPanUpdate(pos);
}

void DesktopChartCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a press recorded here belongs to no gesture.
    if (event->button() != Qt::LeftButton || !leftDown_)
        return;
    leftDown_ = false;
    if (dragging_) {
        dragging_ = false;
        onPanEnd();
        return;
    }
    if (secondTapDown_) {
        secondTapDown_ = false;
        onDoubleTap();
        return;
    }
    // A single tap cannot be told from the first half of a double tap yet, so its release point is
    // kept while the timer runs for the platform's double click interval.
    pendingTapPos_ = event->position();
    pendingTapGlobalPos_ = event->globalPosition().toPoint();
    tapTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void DesktopChartCanvas::flushPendingTap() {
    if (!tapTimer_.isActive())
        return;
    // Stopped before the tap is handled, so a call that comes back here meanwhile finds nothing
    // waiting and the tap is delivered once.
    tapTimer_.stop();
    onTapUp(pendingTapPos_, pendingTapGlobalPos_);
}

void DesktopChartCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    onHoverEnd();
}

void DesktopChartCanvas::wheelEvent(QWheelEvent* event) {
    // Accepted before any early return, so the wheel does not pass on to a parent widget even when
    // nothing zooms.
    event->accept();
    const QSizeF viewport = liveViewport();
    const double plotWidth = viewport.width() - kPriceAxisWidth;
    if (viewport.isEmpty() || !(plotWidth > 0))
        return;
    // Only the vertical movement counts. Positive means the wheel turned away from the user,
    // whatever way the platform is set to scroll.
    int delta = event->angleDelta().y();
    // Pixels stand in only when the event carries no angle at all. A purely sideways turn has an x
    // angle, so it leaves delta at 0 and is ignored.
    if (delta == 0 && event->angleDelta().x() == 0)
        delta = event->pixelDelta().y();
    if (event->inverted())
        delta = -delta;
    if (delta == 0)
        return;
    // Touchpads and fine wheels report a notch in several small steps: they zoom once per
    // notch's worth of movement, like a plain wheel's notch.
    if (event->phase() == Qt::ScrollBegin || (wheelRemainder_ > 0) != (delta > 0))
        wheelRemainder_ = 0;
    // Steps of 50 add up to 50, 100, 150: the third one zooms once and leaves 30 towards the next
    // notch.
    wheelRemainder_ += delta;
    if (std::abs(wheelRemainder_) < kWheelNotch)
        return;
    // The direction is read before the remainder is taken, since exactly 120 leaves 0 and its sign
    // would be lost. A single event worth several notches still zooms once, because the modulo
    // drops the whole ones.
    const bool away = wheelRemainder_ > 0;
    wheelRemainder_ %= kWheelNotch;
    if (state_.wheelZoom(away, event->position().x(), plotWidth, state_.candles.size()))
        rebuild();
}

void DesktopChartCanvas::onHover(QPointF pos) {
    bool overDraggable = false;
    bool overAxis = false;
    // Without coordinates both flags stay false, which also clears an earlier highlight.
    if (const auto coords = buildCoords()) {
        overAxis = pos.x() > coords->plotRight() &&
                   pos.x() <= coords->plotRight() + kPriceAxisWidth && pos.y() >= 0 &&
                   pos.y() <= coords->plotHeight();
        const CanvasPointer at{pos, mapToGlobal(pos.toPoint()), *coords};
        for (CanvasLayer* layer : layersFor(CanvasPhase::hover)) {
            if (layer->isDraggableAt(at)) {
                overDraggable = true;
                break;
            }
        }
    }
    // The position is part of the test, so a rebuild is skipped only when the pointer and both
    // flags are unchanged.
    if (overDraggable == state_.hoverLineOrHandle && overAxis == state_.hoverPriceScale &&
        state_.hoverPos == pos)
        return;
    state_.hoverPos = pos;
    state_.hoverLineOrHandle = overDraggable;
    state_.hoverPriceScale = overAxis;
    rebuild();
}

void DesktopChartCanvas::onHoverEnd() {
    // Leaving with nothing hovered needs no rebuild.
    if (!state_.hoverPos && !state_.hoverLineOrHandle && !state_.hoverPriceScale)
        return;
    state_.hoverPos.reset();
    state_.hoverLineOrHandle = false;
    state_.hoverPriceScale = false;
    rebuild();
}

void DesktopChartCanvas::onTapUp(QPointF pos, QPoint globalPos) {
    const auto coords = buildCoords();
    if (!coords)
        return;
    const CanvasPointer at{pos, globalPos, *coords};
    // With a drawing tool active the tap goes to the tool layers alone: even when none takes it,
    // it does not fall through to the ordinary tap or axis handling.
    if (params_.activeTool != DrawingTool::cursor) {
        for (CanvasLayer* layer : layersFor(CanvasPhase::toolTap)) {
            if (layer->toolTap(at))
                return;
        }
        return;
    }
    // The order given by layersFor is the priority: the first layer to return true ends the
    // search. The axis layers are asked only after all of these have declined.
    for (CanvasLayer* layer : layersFor(CanvasPhase::tap)) {
        if (layer->tap(at))
            return;
    }
    // A tap on the price axis beside the plot.
    const bool onAxis = pos.x() > coords->plotRight() &&
                        pos.x() <= coords->plotRight() + kPriceAxisWidth && pos.y() >= 0 &&
                        pos.y() <= coords->plotHeight();
    if (!onAxis)
        return;
    for (CanvasLayer* layer : layersFor(CanvasPhase::axisTap)) {
        if (layer->axisTap(at))
            return;
    }
}

void DesktopChartCanvas::onDoubleTap() {
    // Copied before the reset, so the stored position cannot leak into a later gesture.
    const std::optional<QPointF> pos = state_.doubleTapPos;
    state_.doubleTapPos.reset();
    const auto coords = buildCoords();
    // Right of the plot only the vertical zoom is reset. Anywhere else, and also without a
    // position or coordinates, the view returns to the newest candle.
    if (pos && coords && pos->x() > coords->plotRight()) {
        state_.priceZoom = 1;
        rebuild();
        return;
    }
    resetToLive();
}

void DesktopChartCanvas::onSecondaryPress(QPointF pos, QPoint globalPos) {
    const auto coords = buildCoords();
    if (!coords)
        return;
    const CanvasPointer at{pos, globalPos, *coords};
    QList<LayerHit> hits;
    for (CanvasLayer* layer : layersFor(CanvasPhase::contextHits)) {
        const qsizetype before = hits.size();
        layer->collectHits(at, hits);
        // Layers append to one shared list, so the entries added since `before` are marked with
        // their layer; openHitMenu is later called on that layer.
        for (qsizetype i = before; i < hits.size(); ++i)
            hits[i].layer_ = layer;
    }
    const qint64 now = nowMs();
    // Measured against the previous secondary press, not the first of the series, so a run of
    // clicks goes on as long as each is near and soon enough after the last.
    const bool repeated =
        state_.lastRightClickPos &&
        QLineF(*state_.lastRightClickPos, pos).length() < kRightClickRepeatDistance &&
        state_.lastRightClickTime && now - *state_.lastRightClickTime < kRightClickRepeatMs;
    // With three hits, repeated presses pick 0, 1, 2 and 0 again. The modulo uses the current
    // count, so the index stays valid when the number of hits has changed since the last press.
    if (hits.size() >= 2 && repeated)
        state_.rightClickCycleIndex = (state_.rightClickCycleIndex + 1) % int(hits.size());
    else
        state_.rightClickCycleIndex = 0;
    state_.lastRightClickPos = pos;
    state_.lastRightClickTime = now;

    if (!hits.isEmpty()) {
        const LayerHit& hit = hits[state_.rightClickCycleIndex];
        hit.layer()->openHitMenu(hit, globalPos);
        return;
    }
    // A press on the axis is moved to 1 px inside the plot, so the layers get a point on the
    // chart; the menu's screen position stays where the press was.
    const QPointF menuPoint =
        pos.x() > coords->plotRight() ? QPointF(coords->plotRight() - 1, pos.y()) : pos;
    for (CanvasLayer* layer : layersFor(CanvasPhase::contextEmpty)) {
        if (layer->openEmptyMenu(menuPoint, globalPos))
            return;
    }
}

void DesktopChartCanvas::onPanStart(QPointF pos, QPoint globalPos) {
    // A drag while a drawing tool is active does nothing from start to end.
    if (params_.activeTool != DrawingTool::cursor) {
        // Remembered until onPanEnd, so switching back to the cursor during the drag does not
        // bring it to life.
        dragIgnored_ = true;
        return;
    }
    const auto coords = buildCoords();
    // The axis is checked before the layers, so a layer cannot claim a drag that starts there.
    if (coords && pos.x() > coords->plotRight()) {
        drag_ = std::make_unique<PriceScaleDrag>(*this, pos);
        state_.priceScaleDragging = true;
        rebuild();
        return;
    }
    if (coords) {
        const CanvasPointer at{pos, globalPos, *coords};
        for (CanvasLayer* layer : layersFor(CanvasPhase::dragStart)) {
            // The first layer that returns a drag owns the gesture until release.
            if (auto drag = layer->startDrag(at)) {
                drag_ = std::move(drag);
                rebuild();
                return;
            }
        }
    }
    // What no layer claims pans the chart, also when there are no coordinates. panLast has to be
    // set here, as PanDrag::update does nothing without it.
    drag_ = std::make_unique<PanDrag>(*this);
    state_.panning = true;
    state_.panLast = pos;
    updateCursor();
}

void DesktopChartCanvas::onPanUpdate(QPointF pos) {
    // Picking a drawing tool during a drag freezes it; the drag itself is kept and still gets its
    // end on release.
    if (dragIgnored_ || !drag_ || params_.activeTool != DrawingTool::cursor)
        return;
    // Built anew for each move, because the previous update may have shifted or stretched the
    // view. The drag receives null when there are none.
    const auto coords = buildCoords();
    if (drag_->update(pos, coords ? &*coords : nullptr))
        rebuild();
}

void DesktopChartCanvas::onPanEnd() {
    if (dragIgnored_) {
        dragIgnored_ = false;
        return;
    }
    if (!drag_)
        return;
    // Taken first: the drag's end may start work that outlives it.
    std::unique_ptr<CanvasDrag> drag = std::move(drag_);
    // Read before end(), which clears the flag for a pan. A finished pan has already rebuilt along
    // the way and only needs its cursor back; other drags get a final rebuild.
    const bool wasPan = state_.panning;
    drag->end();
    if (wasPan)
        updateCursor();
    else
        rebuild();
}

} // namespace chart
