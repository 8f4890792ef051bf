#pragma once

// The interactive chart of one symbol and timeframe in a desktop chart window: it loads the
// candle history, reloads it silently every 30 seconds, folds the live bid of the quote feed into
// the newest candle, keeps the viewport, paints the chart through DesktopChartPainter and routes
// every pointer gesture (hover, taps, double taps, secondary presses, the wheel, drags) to the
// viewport or to its layers (canvas_layers.h).
//
// The window's screen owns the symbol, timeframe, indicators, drawings, drawing tool and chart
// type and hands them over as Params; the canvas reports drawings back through the callbacks.

#include "chart/candle.h"
#include "chart/chart_frame_cache.h"
#include "chart/chart_lines.h"
#include "chart/chart_settings.h"
#include "chart/drawings.h"
#include "chart/indicators.h"
#include "chart/timeframe.h"
#include "screens/desktop/chart/canvas_candles.h"
#include "screens/desktop/chart/canvas_layers.h"
#include "screens/desktop/chart/chart_view_controller.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class Spinner;

namespace chart {

class ChartTextButton;
class GoLivePill;
class RightGapHandle;

// ---- canvas state ----------------------------------------------------------------------------

// One unsaved edit of a pending order's prices; an empty value keeps the order's own.
struct PendingDirty {
    std::optional<double> entry;
    std::optional<double> tp;
    std::optional<double> sl;

    bool operator==(const PendingDirty&) const = default;
};

// Everything the canvas keeps between frames. The canvas, its viewport operations and its layers
// share these fields; the viewport part (candle width, scroll, right gap, price zoom) comes from
// ChartViewport. Absent values are empty optionals.
struct DesktopChartCanvasState : ChartViewport {
    Candles candles;               // oldest first
    bool loading = true;           // a visible history load is running
    std::optional<QString> error;  // "Could not load chart" while no candles are held
    QPointer<QObject> reloadTimer; // the 30-second silent reload
    double liveBid = 0;            // last bid above 0 of the symbol
    double liveAsk = 0;            // last ask above 0 of the symbol
    bool shiftDragging = false;    // the right-gap handle is dragged
    bool shiftHover = false;       // the mouse is over the right-gap handle
    std::optional<QPointF> hoverPos;
    bool panning = false;
    std::optional<QPointF> panLast;
    QSizeF lastSize;                // canvas size at the last frame
    std::optional<QPointF> anchor1; // first click of a drawing being placed
    std::optional<QPointF> anchor2; // second click of a channel being placed
    bool hoverLineOrHandle = false; // over a trade or pending line or an unlocked drawing handle
    bool hoverPriceScale = false;   // over the price axis beside the plot
    bool priceScaleDragging = false;
    std::optional<QPointF> doubleTapPos;
    QList<TradeLine> tradeLines; // open-trade lines of the last frame
    QList<AlertLine> alertLines; // alert lines of the last frame
    QJsonArray lastTrades;       // last list of desktopOpenTradesProvider
    std::optional<QString> selectedDrawingId;
    std::optional<QString> selectedTradeId;
    std::optional<QPointF> lastSelectTapPos;
    int selectCycleIndex = 0;
    std::optional<QString> dragDrawingId;
    int dragHandleIndex = 0;
    DrawingPtr dragPreview;          // moved copy of the dragged drawing
    QList<GhostHandle> ghostHandles; // of the last frame
    std::optional<QPointF> lastRightClickPos;
    std::optional<qint64> lastRightClickTime; // ms, canvas clock
    int rightClickCycleIndex = 0;
    QJsonArray lastPendings; // last list of desktopPendingOrdersProvider
    // Unsaved pending-order edits by order id, in the order the orders were first edited.
    QList<QPair<QString, PendingDirty>> pendingEdits;
    QList<TradeLine> pendingLines; // pending-order lines of the last frame
};

// ---- the canvas ------------------------------------------------------------------------------

class DesktopChartCanvas : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString symbol;                    // as the screen holds it
        TF timeframe = TF::m1;             //
        QList<IndicatorConfig> indicators; // enabled, in IndicatorKind order
        Drawings drawings;                 // the symbol's drawings, owned by the screen
        DrawingTool activeTool = DrawingTool::cursor;
        ChartType chartType = ChartType::candles;
        std::function<void(const DrawingPtr&)> onAddDrawing;
        std::function<void()> onToolDone; // a drawing was placed; the tool goes back to cursor
        std::function<void(const QString&)> onDeleteDrawing;
        std::function<void(const DrawingPtr&)> onUpdateDrawing;
        ChartViewController* controller = nullptr; // attached as the canvas starts
    };

    // Where the history comes from: ApiService::getHistory unless a test or benchmark put
    // another source in place (nullptr restores it).
    using HistorySource = std::function<QCoro::Task<QJsonArray>(QString symbol, QString tf)>;
    static void setHistorySource(HistorySource source);
    // The wall clock the live candles are bucketed by (ms since the epoch); nullptr restores the
    // system clock.
    static void setWallClock(std::function<qint64()> clock);

    static constexpr std::chrono::milliseconds reloadPeriod{30000};
    // Text of a failed load while no candles are held.
    static const QString& loadErrorText();

    // Starts the canvas: attaches the controller, loads the history and starts the silent reload.
    explicit DesktopChartCanvas(Params params, QWidget* parent = nullptr);
    ~DesktopChartCanvas() override;

    // New parameters from the screen. Another symbol or timeframe drops the candles (and, for
    // another symbol, the live prices) at once, returns the view to the live edge at the default
    // width and loads the new history; any answer still on its way for the old ones is dropped.
    void setParams(Params params);
    const Params& params() const { return params_; }

    // The state the canvas and its layers share. Change it, then call rebuild().
    DesktopChartCanvasState& state() { return state_; }
    const DesktopChartCanvasState& state() const { return state_; }
    // The live price tags are drawn faded: the feed is stale.
    bool tagsFaded() const { return feedStale_; }

    // Schedules a repaint and brings the overlays and the mouse cursor up to date.
    void rebuild();
    // Adds a layer; the canvas owns it.
    void addLayer(std::unique_ptr<CanvasLayer> layer);

    // The view coordinates of the canvas's current size; none without candles or room.
    std::optional<ChartCoords> buildCoords() const;
    QSizeF liveViewport() const;
    int digits() const { return symbolDigits(params_.symbol); }
    int tfSeconds() const { return seconds(params_.timeframe); }
    const std::shared_ptr<const DesktopChartPalette>& palette() const { return palette_; }
    const ChartSettings& settings() const { return settings_; }
    qint64 nowMs() const;

    // Viewport operations (the controller calls the first three).
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void resetToLive();

    // Folds one live price into the candles and repaints when something changed.
    void applyLiveTick(double price);
    // Loads the history of the current symbol and timeframe; a silent load shows no spinner.
    void loadHistory(bool silent);

    // The window's messages, queued after any showing: a confirmation (2 s by default) and an
    // error on red (3 s by default) with every "Exception: " removed.
    void showMessage(const QString& text, int durationMs = 2000);
    void showError(const QString& text, int durationMs = 3000);

    // For tests: the overlays and how often the canvas rebuilt.
    QWidget* spinner() const;
    QWidget* errorView() const { return errorView_; }
    QLabel* errorLabel() const { return errorLabel_; }
    ChartTextButton* retryButton() const { return retry_; }
    QLabel* noDataLabel() const { return noData_; }
    QWidget* livePill() const;
    QWidget* rightGapHandle() const;
    int rebuildCount() const { return rebuildCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class PanDrag;
    class PriceScaleDrag;

    QCoro::Task<> runHistoryLoad(bool silent);
    void applyHistory(Candles fresh);
    void onQuotes(const QJsonObject& quote);
    void seedLivePrices();
    // The live bid, else the newest candle's close; what a new quote is checked against.
    std::optional<double> lastGoodPrice() const;
    // Counts a change of the candles; `onlyNewestPrices` when a quote moved the newest candle
    // and the running indicators followed it.
    void candlesChanged(bool onlyNewestPrices = false);
    // New bars arrived at the live edge: with auto-follow the view snaps to the live edge, else a
    // scrolled-back view keeps showing the same candles.
    void followNewBars(qsizetype newBars);

    void syncOverlays();
    void updateCursor();
    ChartPaintInputs frameInputs(const ChartCoords& coords);
    // rebuild() after a live tick: only the parts of the window the frame cache says the tick
    // changed are repainted, when it can tell.
    void rebuildAfterQuote();
    std::optional<QRegion> quoteArea();
    int panelCount() const;

    // Layers in the order of a step.
    std::vector<CanvasLayer*> layersFor(CanvasPhase phase) const;

    // The gestures.
    void onHover(QPointF pos);
    void onHoverEnd();
    void onTapUp(QPointF pos, QPoint globalPos);
    void onDoubleTap();
    void onSecondaryPress(QPointF pos, QPoint globalPos);
    void onPanStart(QPointF pos, QPoint globalPos);
    void onPanUpdate(QPointF pos);
    void onPanEnd();
    void flushPendingTap();

    Params params_;
    DesktopChartCanvasState state_;
    std::vector<std::unique_ptr<CanvasLayer>> layers_;
    // Owns the provider subscriptions, so that they end before the members go.
    QObject* subscriptions_ = nullptr;
    bool feedStale_ = false;
    ChartSettings settings_;
    std::shared_ptr<const DesktopChartPalette> palette_;
    ChartFrameCache frameCache_;

    // A load started for an earlier symbol or timeframe applies nothing.
    quint64 loadGeneration_ = 0;
    // Counts changes of the candles, for the indicator cache.
    quint64 candlesRevision_ = 0;
    quint64 seriesRevision_ = ~quint64(0);
    QList<IndicatorConfig> seriesConfigs_;
    // One running computation per configured indicator, in configuration order; a live tick
    // folds into them instead of recomputing the history.
    std::vector<IndicatorRun> indicatorRuns_;
    // What the frame cache tells frames apart by, instead of keeping the lists.
    ChartDataRevisions revisions_;

    // Pointer state of the primary button: a press becomes a tap, a double tap or a drag.
    bool leftDown_ = false;
    bool dragging_ = false;
    bool dragIgnored_ = false; // started while a drawing tool was active
    bool secondTapDown_ = false;
    QPointF pressPos_;
    QPoint pressGlobalPos_;
    std::unique_ptr<CanvasDrag> drag_;
    // A single tap waits until no double tap can follow.
    QTimer tapTimer_;
    QPointF pendingTapPos_;
    QPoint pendingTapGlobalPos_;
    // Wheel movement not yet worth a notch.
    int wheelRemainder_ = 0;

    int rebuildCount_ = 0;

    Spinner* spinner_ = nullptr;
    QWidget* errorView_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    ChartTextButton* retry_ = nullptr;
    QLabel* noData_ = nullptr;
    GoLivePill* pill_ = nullptr;
    RightGapHandle* handle_ = nullptr;
};

} // namespace chart
