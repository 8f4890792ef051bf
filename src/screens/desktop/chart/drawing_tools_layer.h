#pragma once

// Drawing on the chart canvas: how each tool places its drawing with one, two or three clicks,
// how a drawing and its anchor handles are found under the pointer, how dragging a handle moves
// an anchor, and how a tap selects a drawing. The geometry is pure (candles, coordinates and a
// point in, a result out); DrawingToolsLayer applies it to one canvas.

#include "chart/candle.h"
#include "chart/chart_coords.h"
#include "chart/drawings.h"
#include "screens/desktop/chart/canvas_layers.h"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace chart {

// How far from a drawing's shape a point still hits it, and from an anchor still grabs it.
inline constexpr double kDrawingHitReach = 6;
inline constexpr double kDrawingHandleReach = 7;
inline constexpr double kTextLabelHandleReach = 11;
inline constexpr double kTextLabelAnchorReach = 8;

// Distance from p to the segment a-b; to a when the segment has (almost) no length.
double distPointToSegment(QPointF p, QPointF a, QPointF b);

// True when the point lies within the price plot, edges included.
bool inPricePlot(const ChartCoords& coords, QPointF point);

// The candle under canvas x: nothing when it falls outside the candles.
std::optional<int> candleAt(const Candles& candles, const ChartCoords& coords, double x);

// The first drawing, in list order, whose shape lies within reach of the point; nothing when the
// point lies outside the price plot.
DrawingPtr hitTestDrawing(const Drawings& drawings, const Candles& candles,
                          const ChartCoords& coords, QPointF point);

struct DrawingHandleHit {
    DrawingPtr drawing;
    // 0 for the one anchor of a horizontal line, vertical line or text label; 1 and 2 for the
    // anchors of a two-point kind; 1, 2 and 3 for a channel.
    int handle = 0;
};

// The first drawing, in list order, locked or not, with an anchor handle under the point.
std::optional<DrawingHandleHit> hitTestDrawingHandle(const Drawings& drawings,
                                                     const Candles& candles,
                                                     const ChartCoords& coords, QPointF point);

// 1 when the point is near the first anchor, else 2 when near the second, else nothing.
std::optional<int> twoPointHandle(QPointF point, const Candles& candles, const ChartCoords& coords,
                                  qint64 time1, double price1, qint64 time2, double price2);

// A copy of the drawing with the handle's anchor set to the point, clamped into the plot and
// snapped to the time of the candle there (without candles the anchor keeps its time). Id, style
// and a label's text are kept.
DrawingPtr applyDrawingDrag(const ChartDrawing& drawing, int handle, QPointF point,
                            const ChartCoords& coords, const Candles& candles);

// New drawings: the kind's id made now, the default colour (text labels their own), width 1.4,
// unlocked.
DrawingPtr makeTwoPointDrawing(DrawingKind kind, qint64 time1, double price1, qint64 time2,
                               double price2);
DrawingPtr makeTextLabel(qint64 time, double price, const QString& text);

// The clicks of a drawing being placed, in canvas positions; converted with the coordinates of
// the last click.
struct PlacementAnchors {
    std::optional<QPointF> anchor1;
    std::optional<QPointF> anchor2; // second click of a channel
};

struct PlacementStep {
    enum class Action {
        none,       // nothing changed (outside the plot, no candle there, cursor tool)
        anchored,   // a click was recorded; nothing created yet
        cancelled,  // the clicks were dropped (one fell beside the candles); the tool stays
        created,    // `drawing` is complete
        promptText, // a text label at `time` and `price` waits for its text
    };
    Action action = Action::none;
    DrawingPtr drawing;
    qint64 time = 0;
    double price = 0;
};

// One tap of the active tool on the plot.
PlacementStep placeDrawingTap(PlacementAnchors& anchors, DrawingTool tool, QPointF tap,
                              const Candles& candles, const ChartCoords& coords);

class DrawingEditBar;

// The drawing layer of the chart canvas. Its state lives in the canvas state: the placement
// clicks (anchor1, anchor2), the selected drawing and the fields of a handle drag. It places
// drawings with the active tool, selects them by tapping, drags their handles, reports them under
// a secondary press and opens their menu, and shows the edit bar over the selected drawing.
class DrawingToolsLayer : public CanvasLayer {
public:
    explicit DrawingToolsLayer(DesktopChartCanvas& canvas);
    ~DrawingToolsLayer() override;

    int rank(CanvasPhase phase) const override;
    void syncOverlays() override;
    bool isDraggableAt(const CanvasPointer& at) override;
    bool tap(const CanvasPointer& at) override;
    bool toolTap(const CanvasPointer& at) override;
    void collectHits(const CanvasPointer& at, QList<LayerHit>& hits) override;
    void openHitMenu(const LayerHit& hit, QPoint globalPos) override;
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) override;

    // The first drawing of the canvas's list holding the selected id, or nothing (also after it
    // was deleted).
    DrawingPtr selectedDrawing() const;

private:
    class HandleDrag;

    const Drawings& drawings() const;
    // Asks for a label's text after the current event and adds the label.
    void promptForLabel(qint64 time, double price);
    void openMenu(const DrawingPtr& drawing, QPoint globalPos);

    QPointer<DrawingEditBar> bar_;
};

} // namespace chart
