/*
 * Connects the trading lines of a chart to the canvas's dispatch of taps, drags, menus and frames.
 * The canvas layers share one TradeLinesLayer, which holds the state, and pass events on to its
 * hit tests, drags and menus, at ranks that depend on the phase. A startDrag makes the trading
 * layer record what is dragged and returns a LineDrag, which hands on the moves and the release.
 * Before a frame the position layer rebuilds the lines and copies them into the canvas state. The
 * other way round, the trading layer reaches the canvas through the functions of TradeLinesHost.
 */
#include "screens/desktop/chart/trade_canvas_layers.h"

#include "screens/desktop/chart/canvas_layers.h"
#include "screens/desktop/chart/chart_order_menu.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/pending_order_menu.h"
#include "screens/desktop/chart/position_menu.h"
#include "screens/desktop/chart/trade_lines_layer.h"

namespace chart {

namespace {

// A drag of one of the trading lines, from its start to the release.
class LineDrag : public CanvasDrag {
public:
    // Has to be made after the trading layer's start of the drag has succeeded, so that
    // isLevelDragging speaks of this drag. The answer is kept, and the cursor stays the same over
    // the whole drag.
    explicit LineDrag(TradeLinesLayer* lines)
        : lines_(lines)
        , level_(lines->isLevelDragging()) {}
    bool update(QPointF pos, const ChartCoords* view) override {
        if (!lines_ || !view)
            return false;
        lines_->updateDrag(pos);
        return true;
    }
    void end() override {
        // endDrag is a coroutine: a commit it starts goes on after this drag object is gone.
        if (lines_)
            lines_->endDrag();
    }
    bool showsRowResizeCursor() const override { return level_; }

private:
    // Turns null when the trading layer goes, after which moves and the release do nothing.
    QPointer<TradeLinesLayer> lines_;
    bool level_;
};

// Shared by the layers below; the position-lines layer owns the trading state.
class TradingLayerBase : public CanvasLayer {
public:
    TradingLayerBase(DesktopChartCanvas& canvas, TradeLinesLayer* lines)
        : CanvasLayer(canvas)
        , lines_(lines) {}

protected:
    QPointer<TradeLinesLayer> lines_;
};

// Frames, selection, hover, the menu of a position line (also from the price axis) and the
// take-profit and stop-loss drags.
class PositionLinesLayer : public TradingLayerBase {
public:
    PositionLinesLayer(DesktopChartCanvas& canvas, TradeLinesLayer* lines)
        : TradingLayerBase(canvas, lines) {}
    // Ends the trading state for the layers beside it too, whose pointers turn null. The state is
    // also a QObject child of the canvas; the QPointer keeps it from being deleted twice,
    // whichever goes first.
    ~PositionLinesLayer() override { delete lines_.data(); }

    // The rank belongs to a phase and not to the layer, so position lines can come before another
    // layer for a tap and after it for a drag.
    int rank(CanvasPhase phase) const override {
        switch (phase) {
        case CanvasPhase::tap:
            return layer_rank::tradeSelection;
        case CanvasPhase::axisTap:
            return layer_rank::tradeMenuOnAxis;
        case CanvasPhase::contextHits:
            return layer_rank::tradeLineHit;
        case CanvasPhase::dragStart:
            return layer_rank::tradeLevelDrag;
        default:
            return layer_rank::any;
        }
    }

    void prepareFrame(const ChartCoords&) override {
        if (!lines_)
            return;
        // Comes before the copies below, which would otherwise hold the lines of the previous
        // frame, with a dragged level one move behind the pointer.
        lines_->rebuild();
        // The canvas paints what its state holds.
        DesktopChartCanvasState& s = canvas().state();
        s.tradeLines = lines_->tradeLines();
        s.pendingLines = lines_->pendingLines();
        s.alertLines = lines_->alertLines();
        s.ghostHandles = lines_->ghostHandles();
        s.selectedTradeId = lines_->selection().selectedTradeId;
        s.lastSelectTapPos = lines_->selection().lastTapPos;
        s.selectCycleIndex = lines_->selection().cycleIndex;
        s.lastTrades = lines_->trades();
        s.lastPendings = lines_->pendings();
    }
    void syncOverlays() override {
        if (lines_)
            lines_->syncOverlays();
    }
    bool isDraggableAt(const CanvasPointer& at) override {
        return lines_ && lines_->hoversLine(at.pos);
    }
    bool tap(const CanvasPointer& at) override {
        return lines_ && lines_->toggleTradeSelectionAt(at.pos);
    }
    bool axisTap(const CanvasPointer& at) override {
        // False when no position line lies at this height, which leaves the click to the order
        // menu.
        return lines_ && lines_->openTradeMenuAt(at.pos, at.globalPos);
    }
    void collectHits(const CanvasPointer& at, QList<LayerHit>& hits) override {
        if (!lines_)
            return;
        // A line without an id cannot be led back to its position for a menu, so it gives no hit.
        if (auto line = lines_->tradeLineAt(at.pos); line && line->tradeId)
            hits.append(LayerHit::tradeLine(*line));
    }
    void openHitMenu(const LayerHit& hit, QPoint globalPos) override {
        if (lines_ && hit.hitLine() && hit.hitLine()->tradeId)
            showTradeContextMenu(*lines_, globalPos, *hit.hitLine()->tradeId);
    }
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) override {
        // Starts on TP and SL lines alone. An entry line can be selected or open the menu, but a
        // position's entry does not move.
        if (!lines_ || !lines_->startTradeLineDrag(at.pos))
            return nullptr;
        return std::make_unique<LineDrag>(lines_);
    }
};

// The pending-order lines: their menu and their drags into unsaved edits.
class PendingLinesLayer : public TradingLayerBase {
public:
    using TradingLayerBase::TradingLayerBase;
    int rank(CanvasPhase phase) const override {
        switch (phase) {
        case CanvasPhase::contextHits:
            return layer_rank::pendingLineHit;
        case CanvasPhase::dragStart:
            return layer_rank::pendingLineDrag;
        default:
            return layer_rank::any;
        }
    }
    void collectHits(const CanvasPointer& at, QList<LayerHit>& hits) override {
        if (!lines_)
            return;
        if (auto line = lines_->pendingLineAt(at.pos); line && line->tradeId)
            hits.append(LayerHit::tradeLine(*line));
    }
    void openHitMenu(const LayerHit& hit, QPoint globalPos) override {
        // Order lines keep the order's id in the same tradeId field as position lines, so the
        // layer that collected the hit decides which menu the id goes to.
        if (lines_ && hit.hitLine() && hit.hitLine()->tradeId)
            showPendingContextMenu(*lines_, globalPos, *hit.hitLine()->tradeId);
    }
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) override {
        // Unlike a position, an order can be dragged by its entry as well as by TP and SL. The
        // release keeps the price as an unsaved edit and sends nothing.
        if (!lines_ || !lines_->startPendingDrag(at.pos))
            return nullptr;
        return std::make_unique<LineDrag>(lines_);
    }
};

// The alert lines: their menu and their drags, tried before everything else.
class AlertLinesLayer : public TradingLayerBase {
public:
    using TradingLayerBase::TradingLayerBase;
    int rank(CanvasPhase phase) const override {
        switch (phase) {
        case CanvasPhase::contextHits:
            return layer_rank::alertHit;
        case CanvasPhase::dragStart:
            return layer_rank::alertDrag;
        default:
            return layer_rank::any;
        }
    }
    void collectHits(const CanvasPointer& at, QList<LayerHit>& hits) override {
        if (!lines_)
            return;
        // The hit carries the alert line itself, so its menu needs no second lookup by id.
        if (auto alert = lines_->alertAt(at.pos); alert && alert->alertId)
            hits.append(LayerHit::alert(*alert));
    }
    void openHitMenu(const LayerHit& hit, QPoint globalPos) override {
        if (lines_ && hit.hitAlert())
            showAlertContextMenu(*lines_, globalPos, *hit.hitAlert());
    }
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) override {
        if (!lines_ || !lines_->startAlertDrag(at.pos))
            return nullptr;
        return std::make_unique<LineDrag>(lines_);
    }
};

// The ghost handles of the selected position.
class GhostHandlesLayer : public TradingLayerBase {
public:
    using TradingLayerBase::TradingLayerBase;
    int rank(CanvasPhase phase) const override {
        return phase == CanvasPhase::dragStart ? layer_rank::ghostDrag : layer_rank::any;
    }
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer& at) override {
        // Drags out a level that the position does not have yet; the release sends it without a
        // separate save.
        if (!lines_ || !lines_->startGhostDrag(at.pos))
            return nullptr;
        return std::make_unique<LineDrag>(lines_);
    }
};

// The order menu: a secondary press on an empty spot, or a click on the price axis that met no
// position line.
class OrderMenuLayer : public TradingLayerBase {
public:
    using TradingLayerBase::TradingLayerBase;
    int rank(CanvasPhase phase) const override {
        switch (phase) {
        case CanvasPhase::axisTap:
            return layer_rank::orderMenuOnAxis;
        case CanvasPhase::contextEmpty:
            return layer_rank::orderMenu;
        default:
            return layer_rank::any;
        }
    }
    bool axisTap(const CanvasPointer& at) override {
        if (!lines_)
            return false;
        // The click lies right of the plot, so the point is moved to one pixel inside the edge at
        // the same height: with plotRight 800 its x is 799, and the price is the one clicked.
        showOrderContextMenu(*lines_, at.globalPos, QPointF(at.view.plotRight() - 1, at.pos.y()));
        return true;
    }
    bool openEmptyMenu(QPointF chartPoint, QPoint globalPos) override {
        return lines_ && lines_->openOrderMenu(globalPos, chartPoint) != nullptr;
    }
};

} // namespace

void installTradingLayers(DesktopChartCanvas& canvas) {
    // The functions below are stored in the trading layer, so they hold the canvas weakly. Once it
    // is gone they fall back to an empty symbol, 5 digits or no value, and the ones that act do
    // nothing.
    QPointer<DesktopChartCanvas> c(&canvas);
    TradeLinesHost host;
    host.symbol = [c] { return c ? c->params().symbol : QString(); };
    host.digits = [c] { return c ? c->digits() : 5; };
    host.coords = [c] { return c ? c->buildCoords() : std::nullopt; };
    // Without candles there is no last close, which callers can tell from a price of 0.
    host.lastClose = [c]() -> std::optional<double> {
        if (!c || c->state().candles.isEmpty())
            return std::nullopt;
        return c->state().candles.last().close;
    };
    host.changed = [c] {
        if (c)
            c->rebuild();
    };
    host.showMessage = [c](const QString& text, bool isError, int durationMs) {
        if (!c)
            return;
        if (isError)
            c->showError(text, durationMs);
        else
            c->showMessage(text, durationMs);
    };
    // The host is taken by value, so a function set after this line would not reach the layer.
    auto* lines = new TradeLinesLayer(&canvas, host);
    canvas.addLayer(std::make_unique<PositionLinesLayer>(canvas, lines));
    canvas.addLayer(std::make_unique<PendingLinesLayer>(canvas, lines));
    canvas.addLayer(std::make_unique<AlertLinesLayer>(canvas, lines));
    canvas.addLayer(std::make_unique<GhostHandlesLayer>(canvas, lines));
    canvas.addLayer(std::make_unique<OrderMenuLayer>(canvas, lines));
}

} // namespace chart
