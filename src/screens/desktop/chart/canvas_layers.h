#pragma once

// The layers of the chart canvas: what adds things to the chart on top of its candles
// (drawings, trade, pending-order and alert lines, their menus) and takes part in its pointer
// dispatch.
//
// The canvas owns the dispatch itself: it tells taps from double taps and drags, takes the price
// axis and the pan for itself, and asks its layers in a fixed order at every step. A layer
// implements the steps it takes part in and gives each one a rank; at every step the canvas
// visits the layers in ascending rank (equal ranks in the order they were added) and the first
// that reports the gesture handled ends it. Every call comes with the canvas's current view
// coordinates; the canvas makes no call while it has none (no candles, no size).
//
// The ranks below are the order every layer of the chart window must keep. One layer may take
// several ranks of one step by being split (the trade lines and the alert lines are separate
// layers, since a drag tries alerts before drawings but trade levels after them).
//
// Layers keep what they show in the canvas state (DesktopChartCanvasState), which the canvas
// hands to the painter: line records built in prepareFrame, selections, anchors and the fields of
// a drag. A layer may put widgets over the chart (children of the canvas) and places them in
// syncOverlays, which the canvas calls on every change of its state and size.
//
// Work that outlives a call (a request, a dialog) must hold a QPointer to the canvas and check it
// before touching the canvas or the layer again: the canvas deletes its layers when it goes.

#include "chart/chart_coords.h"
#include "chart/chart_lines.h"
#include "chart/drawings.h"

#include <QList>
#include <QPoint>
#include <QPointF>

#include <memory>
#include <optional>

namespace chart {

class CanvasLayer;
class DesktopChartCanvas;

// The steps of the dispatch in which layers take part.
enum class CanvasPhase {
    frame,        // every layout pass, before the painter is set up: build line records
    hover,        // mouse moves without a button: is something draggable under the pointer?
    tap,          // a primary tap with the cursor tool (after no double tap followed)
    toolTap,      // a primary tap while a drawing tool is active
    axisTap,      // a primary tap on the price axis that no tap handler took
    contextHits,  // a secondary press: the layers under it, in menu order
    contextEmpty, // a secondary press over none of them: the order menu
    dragStart,    // a primary drag with the cursor tool, after the price axis took none
};

// The order of the chart window's layers; lower first.
namespace layer_rank {
// tap
inline constexpr int tradeSelection = 100;
inline constexpr int drawingSelection = 200;
// axisTap: an open trade's line at the tap's height opens the trade's menu, else the order menu
inline constexpr int tradeMenuOnAxis = 100;
inline constexpr int orderMenuOnAxis = 200;
// contextHits: repeated secondary presses at one place open these menus in turn
inline constexpr int drawingHit = 100;
inline constexpr int alertHit = 200;
inline constexpr int tradeLineHit = 300;
inline constexpr int pendingLineHit = 400;
// contextEmpty
inline constexpr int orderMenu = 100;
// dragStart
inline constexpr int alertDrag = 100;
inline constexpr int ghostDrag = 200;
inline constexpr int drawingHandleDrag = 300;
inline constexpr int pendingLineDrag = 400;
inline constexpr int tradeLevelDrag = 500;
// frame, hover, toolTap: the order does not matter
inline constexpr int any = 0;
} // namespace layer_rank

enum class LayerHitKind { drawing, alert, tradeLine };

// One layer under a secondary-button press; made only through the three constructors.
class LayerHit {
public:
    static LayerHit drawing(DrawingPtr drawing);
    static LayerHit alert(AlertLine line);
    // An open trade's or a pending order's line (TradeLine::isPending tells which).
    static LayerHit tradeLine(TradeLine line);

    LayerHitKind kind() const { return kind_; }
    const DrawingPtr& hitDrawing() const { return drawing_; }
    const std::optional<AlertLine>& hitAlert() const { return alert_; }
    const std::optional<TradeLine>& hitLine() const { return line_; }

    // The layer that reported the hit and opens its menu (set by the canvas).
    CanvasLayer* layer() const { return layer_; }

private:
    friend class DesktopChartCanvas;
    explicit LayerHit(LayerHitKind kind)
        : kind_(kind) {}
    LayerHitKind kind_;
    DrawingPtr drawing_;
    std::optional<AlertLine> alert_;
    std::optional<TradeLine> line_;
    CanvasLayer* layer_ = nullptr;
};

// Where a pointer event happened.
struct CanvasPointer {
    QPointF pos;             // canvas-local
    QPoint globalPos;        // screen position, for menus
    const ChartCoords& view; // the canvas's current view coordinates
};

// A drag that a layer started; it receives every move until the button is released.
class CanvasDrag {
public:
    virtual ~CanvasDrag() = default;
    // A pointer move; `view` is the current view coordinates, null when there are none. True
    // when the chart must be repainted.
    virtual bool update(QPointF pos, const ChartCoords* view) = 0;
    // The button was released. A canvas that goes away during a drag drops it without this call.
    virtual void end() = 0;
    // The row-resize cursor shows while the drag runs.
    virtual bool showsRowResizeCursor() const { return false; }
};

class CanvasLayer {
public:
    explicit CanvasLayer(DesktopChartCanvas& canvas)
        : canvas_(canvas) {}
    virtual ~CanvasLayer() = default;
    CanvasLayer(const CanvasLayer&) = delete;
    CanvasLayer& operator=(const CanvasLayer&) = delete;

    // The layer's rank in a step (layer_rank).
    virtual int rank(CanvasPhase phase) const {
        Q_UNUSED(phase);
        return layer_rank::any;
    }

    // A layout pass: store the records this frame shows into the canvas state.
    virtual void prepareFrame(const ChartCoords& view) { Q_UNUSED(view); }
    // Places the layer's widgets for the canvas's current state and size.
    virtual void syncOverlays() {}

    // True when a drag starting at the pointer would move something of this layer.
    virtual bool isDraggableAt(const CanvasPointer& at) {
        Q_UNUSED(at);
        return false;
    }
    // Each returns true when it handled the tap; the dispatch then stops.
    virtual bool tap(const CanvasPointer& at) {
        Q_UNUSED(at);
        return false;
    }
    virtual bool toolTap(const CanvasPointer& at) {
        Q_UNUSED(at);
        return false;
    }
    virtual bool axisTap(const CanvasPointer& at) {
        Q_UNUSED(at);
        return false;
    }
    // Appends this layer's objects under the pointer, in menu order.
    virtual void collectHits(const CanvasPointer& at, QList<LayerHit>& hits) {
        Q_UNUSED(at);
        Q_UNUSED(hits);
    }
    // Opens the menu of a hit this layer reported.
    virtual void openHitMenu(const LayerHit& hit, QPoint globalPos) {
        Q_UNUSED(hit);
        Q_UNUSED(globalPos);
    }
    // A secondary press met no layer: `chartPoint` is the press, or, right of the plot, the
    // plot's right edge less 1 at the press's height. True when a menu was opened.
    virtual bool openEmptyMenu(QPointF chartPoint, QPoint globalPos) {
        Q_UNUSED(chartPoint);
        Q_UNUSED(globalPos);
        return false;
    }
    // A drag starting at the pointer, or none to let the next layer try.
    virtual std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) {
        Q_UNUSED(at);
        return nullptr;
    }

protected:
    DesktopChartCanvas& canvas() const { return canvas_; }

private:
    DesktopChartCanvas& canvas_;
};

// Adds the chart window's layers to a new canvas (called once by the canvas as it starts).
void installCanvasLayers(DesktopChartCanvas& canvas);

} // namespace chart
