/*
 * Works out which drawing or anchor a pointer touches, moves anchors, and turns taps into new
 * drawings for the chart canvas. The free functions hold the geometry and the placement rules and
 * get candles and coordinates passed in; the layer below them adds the canvas state, the edit bar
 * and the menus. Existing drawings are not altered here: a drag or a placement builds a new
 * object, hands it to a callback in the canvas parameters, and the layer reads the list back from
 * those parameters. Selection, pending anchors and the drag preview live in the canvas state.
 */
#include "screens/desktop/chart/drawing_tools_layer.h"

#include "chart/drawing_painter.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/drawing_edit_bar.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace chart {

namespace {

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Inclusive: a distance equal to the reach still counts. A NaN distance compares false and so is a
// miss.
bool near(double d, double reach) {
    return d <= reach;
}

std::optional<QPointF> anchorOf(const Candles& candles, const ChartCoords& c, qint64 time,
                                double price) {
    return anchorPoint(candles, c, time, price);
}

// Both anchors must map to a point on the chart, otherwise nothing matches; each kind is then
// tested against the shape it draws.
bool hitsTwoPoint(const TwoPointDrawing& d, const Candles& candles, const ChartCoords& c,
                  QPointF p) {
    const auto a = anchorOf(candles, c, d.time1, d.price1);
    const auto b = anchorOf(candles, c, d.time2, d.price2);
    if (!a || !b)
        return false;
    switch (d.kind()) {
    case DrawingKind::trendline:
    case DrawingKind::arrow:
        return near(distPointToSegment(p, *a, *b), kDrawingHitReach);
    case DrawingKind::rectangle: {
        // The outline only: the inside of the box does not count.
        const QPointF tl(std::min(a->x(), b->x()), std::min(a->y(), b->y()));
        // The anchors may be any two opposite corners. With (30, 80) and (10, 20), tl becomes (10,
        // 20) and br (30, 80), whichever was placed first.
        const QPointF br(std::max(a->x(), b->x()), std::max(a->y(), b->y()));
        const QPointF tr(br.x(), tl.y());
        const QPointF bl(tl.x(), br.y());
        for (const auto& [from, to] :
             {std::pair{tl, tr}, std::pair{tr, br}, std::pair{br, bl}, std::pair{bl, tl}}) {
            if (near(distPointToSegment(p, from, to), kDrawingHitReach))
                return true;
        }
        return false;
    }
    case DrawingKind::ellipse: {
        const double cx = (a->x() + b->x()) / 2;
        const double cy = (a->y() + b->y()) / 2;
        const double rx = std::abs(a->x() - b->x()) / 2;
        const double ry = std::abs(a->y() - b->y()) / 2;
        // Both radii divide below. The negated form turns away a NaN radius as well as zero.
        if (!(rx > 0) || !(ry > 0))
            return false; // a flat ellipse never matches
        const double nx = (p.x() - cx) / rx;
        const double ny = (p.y() - cy) / ry;
        // Dividing by the radii maps the ellipse to a unit circle, so the difference from 1 is the
        // miss as a share of the radius. The reach is brought to that scale with the smaller
        // radius: for radii 100 and 20 and a reach of 5 the tolerance is 0.25, which is 5 px along
        // the short axis and 25 px along the long one.
        return std::abs(std::sqrt(nx * nx + ny * ny) - 1) <= kDrawingHitReach / std::min(rx, ry);
    }
    case DrawingKind::ray: {
        // The ray is followed from its anchors to the right edge of the plot. When no such line
        // exists, only the horizontal distance to the first anchor counts, at any height in the
        // plot.
        const auto line = rayLine(*a, *b, c.plotRight());
        if (!line)
            return near(std::abs(p.x() - a->x()), kDrawingHitReach); // a vertical ray
        return near(distPointToSegment(p, line->p1(), line->p2()), kDrawingHitReach);
    }
    case DrawingKind::fibonacci: {
        // The segment between the anchors is tried first, as it can match outside the horizontal
        // span of the level lines.
        if (near(distPointToSegment(p, *a, *b), kDrawingHitReach))
            return true;
        const double left = std::min(a->x(), b->x());
        // Level lines run from the leftmost anchor to the right edge of the plot, so a point left
        // of both anchors can't touch one.
        if (!(p.x() >= left && p.x() <= c.plotRight()))
            return false;
        for (const double level : kFibLevels) {
            // Level 0 lies on the first price and level 1 on the second: with prices 100 and 200,
            // level 0.5 is drawn at 150.
            const double y = c.priceToY(d.price1 + level * (d.price2 - d.price1));
            if (near(std::abs(y - p.y()), kDrawingHitReach))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Kinds without a case of their own are cast to TwoPointDrawing without a check. A new kind that
// doesn't derive from it needs its own case here, in handleOf and in applyDrawingDrag.
bool hits(const ChartDrawing& drawing, const Candles& candles, const ChartCoords& c, QPointF p) {
    switch (drawing.kind()) {
    case DrawingKind::horizontalLine: {
        const double y = c.priceToY(static_cast<const HorizontalLineDrawing&>(drawing).price);
        // The line itself must lie inside the plot. One scrolled just past the edge is not hit,
        // even if the pointer is within reach of it.
        return y >= 0 && y <= c.plotHeight() && near(std::abs(p.y() - y), kDrawingHitReach);
    }
    case DrawingKind::verticalLine: {
        const auto& d = static_cast<const VerticalLineDrawing&>(drawing);
        // The line stores a time, not a position, so it can be hit only while that time resolves
        // to a candle index.
        const auto index = candleIndexAtMs(candles, d.time);
        if (!index)
            return false;
        const double x = c.candleCenterX(*index);
        return x >= 0 && x <= c.plotRight() && near(std::abs(p.x() - x), kDrawingHitReach);
    }
    case DrawingKind::textLabel: {
        const auto& d = static_cast<const TextLabelDrawing&>(drawing);
        const auto a = anchorOf(candles, c, d.time, d.price);
        if (!a)
            return false;
        const QRectF box = textLabelBox(d.text, *a);
        // The right and bottom edges are outside the box, though a point there can still count
        // through its distance to the anchor.
        const bool inBox = p.x() >= box.left() && p.x() < box.right() && p.y() >= box.top() &&
                           p.y() < box.bottom();
        return inBox || near(distance(p, *a), kTextLabelAnchorReach);
    }
    case DrawingKind::channel: {
        const auto& d = static_cast<const ChannelDrawing&>(drawing);
        const auto a = anchorOf(candles, c, d.time1, d.price1);
        const auto b = anchorOf(candles, c, d.time2, d.price2);
        const auto c3 = anchorOf(candles, c, d.time3, d.price3);
        if (!a || !b || !c3)
            return false;
        // The second line is the first one moved by this shift, so the same segment test serves
        // both. Without a shift the channel can't be hit at all.
        const auto shift = channelShift(*a, *b, *c3);
        if (!shift)
            return false;
        return near(distPointToSegment(p, *a, *b), kDrawingHitReach) ||
               near(distPointToSegment(p, *a + *shift, *b + *shift), kDrawingHitReach);
    }
    default:
        return hitsTwoPoint(static_cast<const TwoPointDrawing&>(drawing), candles, c, p);
    }
}

// Gives the number of the anchor under the pointer: 0 for kinds with a single anchor, 1 and up for
// the others. applyDrawingDrag reads the same numbers, so the two must change together.
std::optional<int> handleOf(const ChartDrawing& drawing, const Candles& candles,
                            const ChartCoords& c, QPointF p) {
    switch (drawing.kind()) {
    case DrawingKind::horizontalLine: {
        const double y = c.priceToY(static_cast<const HorizontalLineDrawing&>(drawing).price);
        // Only the vertical distance counts, so a horizontal line can be grabbed anywhere along
        // its length.
        if (y >= 0 && y <= c.plotHeight() && near(std::abs(p.y() - y), kDrawingHandleReach))
            return 0;
        return std::nullopt;
    }
    case DrawingKind::verticalLine: {
        const auto index =
            candleIndexAtMs(candles, static_cast<const VerticalLineDrawing&>(drawing).time);
        if (index && near(std::abs(p.x() - c.candleCenterX(*index)), kDrawingHandleReach))
            return 0;
        return std::nullopt;
    }
    case DrawingKind::textLabel: {
        const auto& d = static_cast<const TextLabelDrawing&>(drawing);
        const auto a = anchorOf(candles, c, d.time, d.price);
        if (a && near(distance(p, *a), kTextLabelHandleReach))
            return 0;
        return std::nullopt;
    }
    case DrawingKind::channel: {
        const auto& d = static_cast<const ChannelDrawing&>(drawing);
        const std::optional<QPointF> anchors[] = {anchorOf(candles, c, d.time1, d.price1),
                                                  anchorOf(candles, c, d.time2, d.price2),
                                                  anchorOf(candles, c, d.time3, d.price3)};
        // The lowest number wins where anchors overlap. An anchor that maps to no point is passed
        // over, so the remaining ones can still be grabbed.
        for (int i = 0; i < 3; ++i) {
            if (anchors[i] && near(distance(p, *anchors[i]), kDrawingHandleReach))
                return i + 1;
        }
        return std::nullopt;
    }
    default: {
        const auto& d = static_cast<const TwoPointDrawing&>(drawing);
        return twoPointHandle(p, candles, c, d.time1, d.price1, d.time2, d.price2);
    }
    }
}

} // namespace

// Projects the point onto the line through a and b and clamps the result to the segment, so past
// an end the distance is to that end. For a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to
// 1; the nearest point is (10, 0) and the distance 5.
double distPointToSegment(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSquared = dx * dx + dy * dy;
    // Two ends that practically coincide would make the division below blow up, so the segment is
    // treated as a point.
    if (lengthSquared < 1e-9)
        return distance(p, a);
    const double t =
        std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

// All four edges belong to the plot. Hit tests and placement both start with this check, so the
// price axis beside the plot reacts to neither.
bool inPricePlot(const ChartCoords& coords, QPointF point) {
    return point.x() >= 0 && point.x() <= coords.plotRight() && point.y() >= 0 &&
           point.y() <= coords.plotHeight();
}

// The slot under x can lie before the first candle or after the last one, where the chart is
// empty; such slots give nothing, so a returned index can be used on `candles` directly.
std::optional<int> candleAt(const Candles& candles, const ChartCoords& coords, double x) {
    const auto index = coords.indexAtX(x);
    if (!index || *index < 0 || *index >= candles.size())
        return std::nullopt;
    return index;
}

// Searches in list order and stops at the first match, so where drawings overlap the earlier one
// in the list is hit. Null entries are skipped.
DrawingPtr hitTestDrawing(const Drawings& drawings, const Candles& candles,
                          const ChartCoords& coords, QPointF point) {
    if (!inPricePlot(coords, point))
        return nullptr;
    for (const DrawingPtr& drawing : drawings) {
        if (drawing && hits(*drawing, candles, coords, point))
            return drawing;
    }
    return nullptr;
}

std::optional<DrawingHandleHit> hitTestDrawingHandle(const Drawings& drawings,
                                                     const Candles& candles,
                                                     const ChartCoords& coords, QPointF point) {
    if (!inPricePlot(coords, point))
        return std::nullopt;
    for (const DrawingPtr& drawing : drawings) {
        if (!drawing)
            continue;
        // A drawing without an anchor in reach doesn't end the search; the next one is tried.
        if (const auto handle = handleOf(*drawing, candles, coords, point))
            return DrawingHandleHit{drawing, *handle};
    }
    return std::nullopt;
}

// The first anchor wins when both are in reach, and one that maps to no point doesn't keep the
// other from being grabbed.
std::optional<int> twoPointHandle(QPointF point, const Candles& candles, const ChartCoords& coords,
                                  qint64 time1, double price1, qint64 time2, double price2) {
    const auto a = anchorOf(candles, coords, time1, price1);
    const auto b = anchorOf(candles, coords, time2, price2);
    if (a && near(distance(point, *a), kDrawingHandleReach))
        return 1;
    if (b && near(distance(point, *b), kDrawingHandleReach))
        return 2;
    return std::nullopt;
}

// Returns a new drawing with the same style, and so the same id, in which only the grabbed anchor
// has moved. The pointer is held inside the plot first: at y = -25 the anchor gets the price at y
// = 0.
DrawingPtr applyDrawingDrag(const ChartDrawing& drawing, int handle, QPointF point,
                            const ChartCoords& coords, const Candles& candles) {
    // std::clamp needs an upper bound that is not below the lower one; the inner max guarantees
    // that when the plot has no room and its size comes out negative.
    const double x = std::clamp(point.x(), 0.0, std::max(0.0, coords.plotRight()));
    const double y = std::clamp(point.y(), 0.0, std::max(0.0, coords.plotHeight()));
    const double price = coords.yToPrice(y);
    std::optional<qint64> snapped;
    // Times snap to a candle. With 100 candles, slot 120 becomes 99, so an anchor dragged into the
    // empty space stays on the last candle.
    if (!candles.isEmpty()) {
        const auto index = coords.indexAtX(x);
        // indexAtX gives nothing only for a broken candle width; the first candle is as good a
        // slot as any then.
        const int i = std::clamp(index.value_or(0), 0, int(candles.size() - 1));
        snapped = candles[i].time;
    }
    // Without candles there is nothing to snap to; the anchor keeps its time and only its price
    // follows the pointer.
    const auto timeOr = [&](qint64 kept) { return snapped.value_or(kept); };

    switch (drawing.kind()) {
    case DrawingKind::horizontalLine:
        // Kinds with a single anchor ignore `handle`.
        return std::make_shared<HorizontalLineDrawing>(drawing.style(), price);
    case DrawingKind::verticalLine: {
        const auto& d = static_cast<const VerticalLineDrawing&>(drawing);
        return std::make_shared<VerticalLineDrawing>(drawing.style(), timeOr(d.time));
    }
    case DrawingKind::textLabel: {
        const auto& d = static_cast<const TextLabelDrawing&>(drawing);
        return std::make_shared<TextLabelDrawing>(drawing.style(), timeOr(d.time), price, d.text);
    }
    case DrawingKind::channel: {
        const auto& d = static_cast<const ChannelDrawing&>(drawing);
        if (handle == 1)
            return std::make_shared<ChannelDrawing>(drawing.style(), timeOr(d.time1), price,
                                                    d.time2, d.price2, d.time3, d.price3);
        if (handle == 2)
            return std::make_shared<ChannelDrawing>(drawing.style(), d.time1, d.price1,
                                                    timeOr(d.time2), price, d.time3, d.price3);
        // Any handle other than 1 or 2 moves the third anchor.
        return std::make_shared<ChannelDrawing>(drawing.style(), d.time1, d.price1, d.time2,
                                                d.price2, timeOr(d.time3), price);
    }
    default: {
        const auto& d = static_cast<const TwoPointDrawing&>(drawing);
        if (handle == 1)
            return d.withPoints(timeOr(d.time1), price, d.time2, d.price2);
        // Here any handle other than 1 moves the second anchor.
        return d.withPoints(d.time1, d.price1, timeOr(d.time2), price);
    }
    }
}

// Gives the drawing a fresh id and an otherwise default style. Kinds that aren't built from
// exactly two points yield null.
DrawingPtr makeTwoPointDrawing(DrawingKind kind, qint64 time1, double price1, qint64 time2,
                               double price2) {
    DrawingStyle style;
    style.id = newDrawingId(kind);
    switch (kind) {
    case DrawingKind::trendline:
        return std::make_shared<TrendlineDrawing>(style, time1, price1, time2, price2);
    case DrawingKind::rectangle:
        return std::make_shared<RectangleDrawing>(style, time1, price1, time2, price2);
    case DrawingKind::fibonacci:
        return std::make_shared<FibonacciDrawing>(style, time1, price1, time2, price2);
    case DrawingKind::ray:
        return std::make_shared<RayDrawing>(style, time1, price1, time2, price2);
    case DrawingKind::arrow:
        return std::make_shared<ArrowDrawing>(style, time1, price1, time2, price2);
    case DrawingKind::ellipse:
        return std::make_shared<EllipseDrawing>(style, time1, price1, time2, price2);
    default:
        return nullptr;
    }
}

// The text is stored as given, so trimming and refusing blank text is up to the caller, as
// promptForLabel does.
DrawingPtr makeTextLabel(qint64 time, double price, const QString& text) {
    DrawingStyle style;
    style.id = newDrawingId(DrawingKind::textLabel);
    style.color = kDefaultTextLabelColor;
    return std::make_shared<TextLabelDrawing>(style, time, price, text);
}

namespace {

PlacementStep only(PlacementStep::Action action) {
    PlacementStep step;
    step.action = action;
    return step;
}

} // namespace

// Advances a placement by one tap. Earlier taps wait in `anchors` as canvas points and become
// times and prices only when the last tap arrives, through the coordinates passed with that one.
PlacementStep placeDrawingTap(PlacementAnchors& anchors, DrawingTool tool, QPointF tap,
                              const Candles& candles, const ChartCoords& coords) {
    using Action = PlacementStep::Action;
    const auto kind = drawingKindOf(tool);
    // A tap outside the plot leaves `anchors` as they are, so a stray tap doesn't lose a drawing
    // already begun.
    if (!kind || !inPricePlot(coords, tap))
        return {};
    const double clickPrice = coords.yToPrice(tap.y());

    switch (*kind) {
    case DrawingKind::horizontalLine: {
        DrawingStyle style;
        style.id = newDrawingId(*kind);
        return {Action::created, std::make_shared<HorizontalLineDrawing>(style, clickPrice)};
    }
    case DrawingKind::verticalLine: {
        const auto index = candleAt(candles, coords, tap.x());
        if (!index)
            return {};
        DrawingStyle style;
        style.id = newDrawingId(*kind);
        return {Action::created,
                std::make_shared<VerticalLineDrawing>(style, candles[*index].time)};
    }
    case DrawingKind::textLabel: {
        const auto index = candleAt(candles, coords, tap.x());
        if (!index)
            return {};
        // The text isn't known yet, so no drawing is made; the step carries the time and price
        // until the prompt is answered.
        PlacementStep step;
        step.action = Action::promptText;
        step.time = candles[*index].time;
        step.price = clickPrice;
        return step;
    }
    case DrawingKind::channel: {
        // A channel takes three taps: the first two are only remembered, the third completes it.
        if (!anchors.anchor1) {
            anchors.anchor1 = tap;
            return only(Action::anchored);
        }
        if (!anchors.anchor2) {
            anchors.anchor2 = tap;
            return only(Action::anchored);
        }
        const QPointF first = *anchors.anchor1;
        const QPointF second = *anchors.anchor2;
        // Cleared before the candle checks, so that a cancelled placement also starts over with
        // the next tap.
        anchors = {};
        const auto i1 = candleAt(candles, coords, first.x());
        const auto i2 = candleAt(candles, coords, second.x());
        const auto i3 = candleAt(candles, coords, tap.x());
        // Each anchor needs a candle to take its time from; one tap in the empty space drops the
        // whole channel.
        if (!i1 || !i2 || !i3)
            return only(Action::cancelled);
        DrawingStyle style;
        style.id = newDrawingId(*kind);
        return {Action::created,
                std::make_shared<ChannelDrawing>(
                    style, candles[*i1].time, coords.yToPrice(first.y()), candles[*i2].time,
                    coords.yToPrice(second.y()), candles[*i3].time, clickPrice)};
    }
    // The two-point kinds use only the first anchor slot; the second tap completes the drawing at
    // once.
    default: {
        if (!anchors.anchor1) {
            anchors.anchor1 = tap;
            return only(Action::anchored);
        }
        const QPointF first = *anchors.anchor1;
        anchors.anchor1.reset();
        const auto i1 = candleAt(candles, coords, first.x());
        const auto i2 = candleAt(candles, coords, tap.x());
        if (!i1 || !i2)
            return only(Action::cancelled);
        return {Action::created,
                makeTwoPointDrawing(*kind, candles[*i1].time, coords.yToPrice(first.y()),
                                    candles[*i2].time, clickPrice)};
    }
    }
}

// ---------------------------------------------------------------------------------------------
// DrawingToolsLayer

namespace {

// The screen's callbacks run from a copy: the screen answers by handing the canvas new
// parameters, which replaces the callback while it runs.
void tellAdded(DesktopChartCanvas& c, const DrawingPtr& d) {
    if (const auto f = c.params().onAddDrawing)
        f(d);
}
void tellUpdated(DesktopChartCanvas& c, const DrawingPtr& d) {
    if (const auto f = c.params().onUpdateDrawing)
        f(d);
}
void tellDeleted(DesktopChartCanvas& c, const QString& id) {
    if (const auto f = c.params().onDeleteDrawing)
        f(id);
}
void tellToolDone(DesktopChartCanvas& c) {
    if (const auto f = c.params().onToolDone)
        f();
}

// Where the edit bar and the menu send their changes, for as long as the canvas lives.
DrawingEditActions editActions(DesktopChartCanvas& canvas) {
    // The actions can outlive the canvas, for instance in a menu or dialog. The guarded pointer
    // turns null when the canvas is destroyed, and the calls then do nothing.
    const QPointer<DesktopChartCanvas> alive(&canvas);
    DrawingEditActions actions;
    actions.onUpdateDrawing = [alive](const DrawingPtr& d) {
        if (alive)
            tellUpdated(*alive, d);
    };
    actions.onDeleteDrawing = [alive](const QString& id) {
        if (alive)
            tellDeleted(*alive, id);
    };
    return actions;
}

} // namespace

// A handle drag: every move replaces the preview by the anchor moved to the pointer; the end
// hands the preview to the screen.
class DrawingToolsLayer::HandleDrag : public CanvasDrag {
public:
    explicit HandleDrag(DesktopChartCanvas& canvas)
        : canvas_(canvas) {}

    // Each move starts from the previous preview. That adds up no error, because the grabbed
    // anchor is set to the pointer's position rather than shifted by a difference.
    bool update(QPointF pos, const ChartCoords* view) override {
        DesktopChartCanvasState& s = canvas_.state();
        if (!view || !s.dragDrawingId || !s.dragPreview)
            return false;
        s.dragPreview = applyDrawingDrag(*s.dragPreview, s.dragHandleIndex, pos, *view, s.candles);
        return true;
    }

    void end() override {
        DesktopChartCanvasState& s = canvas_.state();
        // The preview is taken out and the drag state cleared before the screen is told, so the
        // callback finds no drag in progress. The callback also comes last because it may replace
        // parameters or remove the canvas, and nothing here touches the canvas after it.
        const DrawingPtr preview = std::move(s.dragPreview);
        s.dragDrawingId.reset();
        s.dragHandleIndex = 0;
        s.dragPreview.reset();
        canvas_.rebuild();
        // Also when the pointer never moved: the screen stores what it is given.
        if (preview)
            tellUpdated(canvas_, preview);
    }

    bool showsRowResizeCursor() const override { return true; }

private:
    DesktopChartCanvas& canvas_;
};

DrawingToolsLayer::DrawingToolsLayer(DesktopChartCanvas& canvas)
    : CanvasLayer(canvas) {
    DrawingEditBar::Callbacks callbacks;
    callbacks.onOpenMenu = [this](QPoint globalPos) {
        // Looked up when the button is pressed, so the menu gets the drawing as it is in the list
        // at that moment.
        if (const DrawingPtr d = selectedDrawing())
            openMenu(d, globalPos);
    };
    callbacks.onDeselect = [this] {
        // The constructor's parameter hides the canvas() method in this scope, hence `this->`.
        this->canvas().state().selectedDrawingId.reset();
        this->canvas().rebuild();
    };
    bar_ = new DrawingEditBar(editActions(canvas), std::move(callbacks), &canvas);
}

DrawingToolsLayer::~DrawingToolsLayer() {
    // The bar's callbacks hold this layer, so it must not outlive it. Deleting null does nothing,
    // which covers a bar already destroyed along with the canvas.
    delete bar_.data();
}

// The layer takes a different place among the canvas layers for taps, hit collection and drag
// starts, so each phase has its own rank.
int DrawingToolsLayer::rank(CanvasPhase phase) const {
    switch (phase) {
    case CanvasPhase::tap:
        return layer_rank::drawingSelection;
    case CanvasPhase::contextHits:
        return layer_rank::drawingHit;
    case CanvasPhase::dragStart:
        return layer_rank::drawingHandleDrag;
    default:
        return layer_rank::any;
    }
}

const Drawings& DrawingToolsLayer::drawings() const {
    return canvas().params().drawings;
}

// The selection is kept as an id and resolved against the current list. A replaced drawing with
// the same id is found in its new form; one that has left the list gives null even though the id
// is still set.
DrawingPtr DrawingToolsLayer::selectedDrawing() const {
    const auto& id = canvas().state().selectedDrawingId;
    if (!id)
        return nullptr;
    for (const DrawingPtr& d : drawings()) {
        if (d && d->id() == *id)
            return d;
    }
    return nullptr;
}

void DrawingToolsLayer::syncOverlays() {
    if (!bar_)
        return;
    // The bar follows the selection; a candle-less canvas shows no chart and so no bar.
    const DrawingPtr selected = canvas().state().candles.isEmpty() ? nullptr : selectedDrawing();
    // Null hides the bar. It is placed again on each sync because its position depends on the
    // canvas size.
    bar_->setDrawing(selected);
    if (selected) {
        bar_->place(canvas().size());
        bar_->raise();
    }
}

// Applies the same test as startDrag, so both agree on what can be dragged. The search ends at the
// first handle in reach: if that drawing is locked, an unlocked one beneath it can't be grabbed
// there.
bool DrawingToolsLayer::isDraggableAt(const CanvasPointer& at) {
    const auto hit = hitTestDrawingHandle(drawings(), canvas().state().candles, at.view, at.pos);
    return hit && !hit->drawing->locked();
}

bool DrawingToolsLayer::tap(const CanvasPointer& at) {
    DesktopChartCanvasState& s = canvas().state();
    if (const DrawingPtr hit = hitTestDrawing(drawings(), s.candles, at.view, at.pos)) {
        // Tapping the selected drawing deselects it; tapping a different one moves the selection
        // there.
        if (s.selectedDrawingId == hit->id())
            s.selectedDrawingId.reset();
        else
            s.selectedDrawingId = hit->id();
        canvas().rebuild();
        return true;
    }
    if (s.selectedDrawingId) {
        s.selectedDrawingId.reset();
        canvas().rebuild();
    }
    return false; // the tap goes on to the price axis
}

bool DrawingToolsLayer::toolTap(const CanvasPointer& at) {
    DesktopChartCanvas& c = canvas();
    const DrawingTool tool = c.params().activeTool;
    if (tool == DrawingTool::cursor)
        return false;
    DesktopChartCanvasState& s = c.state();
    // The placement works on a copy of the anchors, which is written back whatever the outcome, so
    // a drawing begun with this tap carries over to the next.
    PlacementAnchors anchors{s.anchor1, s.anchor2};
    const PlacementStep step = placeDrawingTap(anchors, tool, at.pos, s.candles, at.view);
    s.anchor1 = anchors.anchor1;
    s.anchor2 = anchors.anchor2;

    using Action = PlacementStep::Action;
    switch (step.action) {
    case Action::none:
        return false;
    case Action::anchored:
    case Action::cancelled:
        c.rebuild();
        return true;
    case Action::created: {
        // The screen's answer may destroy the canvas, so it is checked before it is used again.
        // The rebuild comes before the tool is reported done, since that call can have the same
        // effect.
        const QPointer<DesktopChartCanvas> alive(&c);
        tellAdded(c, step.drawing);
        if (!alive)
            return true;
        alive->rebuild();
        tellToolDone(*alive);
        return true;
    }
    case Action::promptText:
        // The tool is not reported done here; that happens once a text has been accepted.
        promptForLabel(step.time, step.price);
        return true;
    }
    return false;
}

// Time and price are fixed at the tap, so the label lands where the user tapped even if the chart
// moves while the prompt is open.
void DrawingToolsLayer::promptForLabel(qint64 time, double price) {
    const QPointer<DesktopChartCanvas> alive(&canvas());
    // After the current event, so that the tap ends before the prompt takes the input.
    QTimer::singleShot(0, alive.data(), [alive, time, price] {
        if (!alive)
            return;
        DrawingTextDialog::open(alive, QString(),
                                [alive, time, price](std::optional<QString> answer) {
                                    // No answer means the prompt was cancelled; nothing is added
                                    // and the tool isn't reported done.
                                    if (!alive || !answer)
                                        return;
                                    const QString text = answer->trimmed();
                                    if (text.isEmpty())
                                        return; // the tool stays active
                                    tellAdded(*alive, makeTextLabel(time, price, text));
                                    // Adding the label may have destroyed the canvas, so it is
                                    // checked once more.
                                    if (alive)
                                        tellToolDone(*alive);
                                });
    });
}

// Adds at most one hit, the same drawing that a tap at this point would find.
void DrawingToolsLayer::collectHits(const CanvasPointer& at, QList<LayerHit>& hits) {
    if (const DrawingPtr hit =
            hitTestDrawing(drawings(), canvas().state().candles, at.view, at.pos))
        hits.append(LayerHit::drawing(hit));
}

// Hits of other kinds are ignored.
void DrawingToolsLayer::openHitMenu(const LayerHit& hit, QPoint globalPos) {
    if (hit.kind() == LayerHitKind::drawing && hit.hitDrawing())
        openMenu(hit.hitDrawing(), globalPos);
}

void DrawingToolsLayer::openMenu(const DrawingPtr& drawing, QPoint globalPos) {
    showDrawingContextMenu(&canvas(), drawing, globalPos, editActions(canvas()));
}

std::unique_ptr<CanvasDrag> DrawingToolsLayer::startDrag(const CanvasPointer& at) {
    const auto hit = hitTestDrawingHandle(drawings(), canvas().state().candles, at.view, at.pos);
    if (!hit || hit->drawing->locked())
        return nullptr;
    DesktopChartCanvasState& s = canvas().state();
    // The drag state must be complete before the drag object is used, as its update does nothing
    // without an id and a preview.
    s.dragDrawingId = hit->drawing->id();
    s.dragHandleIndex = hit->handle;
    // Starting with the unchanged drawing gives the drag a valid preview before the first move; if
    // the pointer never moves, this same object is handed back at the end.
    s.dragPreview = hit->drawing;
    // Grabbing a handle also selects its drawing and, unlike a tap, never deselects it.
    s.selectedDrawingId = hit->drawing->id();
    canvas().rebuild();
    return std::make_unique<HandleDrag>(canvas());
}

} // namespace chart
