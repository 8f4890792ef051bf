#pragma once

// The chart tab of the phone layout: one instrument's candles with the viewport, the drawings,
// the indicators and the trading overlay, under an app bar and above the trade drawer.
//
// The page keeps its lifecycle, layout and input dispatch; its state lives in plain parts by
// concern (candles and quote, viewport, drawings, display settings, trading overlay). Each
// layout pass sizes the chart box and fills the painter's inputs from those parts.

#include "phone_chart/chart_painter.h"
#include "providers/account_overview.h"
#include "screens/chart/chart_candles.h"
#include "screens/chart/chart_display.h"
#include "screens/chart/chart_drawings.h"
#include "screens/chart/chart_gestures.h"
#include "screens/chart/chart_trade_drawer.h"
#include "screens/chart/chart_trading.h"
#include "screens/chart/chart_viewport.h"
#include "services/action_keys.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QTouchEvent;
class QWheelEvent;
class QFrame;

namespace state {
class ProviderScope;
}

namespace chart_screen {
class ChartBox;
class ChartAppBar;
class ChartOrderSheet;
class EndDrawer;
class PartialCloseSheet;
class SelectedObjectPanel;
class TapRecognizer;
class TradeInfoPanel;
class TradeDrawer;
struct ChartOrder;
struct PendingHold;
} // namespace chart_screen

namespace ui_kit {
class BottomSheet;
}
namespace trades_tab {
class PendingEditSheet;
}

namespace trades_tab {
class ModifySheet;
}

class ChartScreen : public QWidget {
    Q_OBJECT
public:
    // `pushed`: a chart opened over another page (from a trades card) rather than the chart tab.
    // It reads the stored display settings but writes none of them, nor the last symbol: those
    // are the tab's.
    explicit ChartScreen(const QString& symbol, bool pushed = false, QWidget* parent = nullptr);
    ~ChartScreen() override;

    QString symbol() const { return symbol_; }
    // Shows another symbol: the drawings are saved under the old one first, then the new one's
    // history and drawings load. The same symbol changes nothing.
    void setSymbol(const QString& symbol);

    // True while the window is wider than tall (equal sides count as portrait).
    bool isWideScreen() const;
    // The app bar's line beside the symbol: the timeframe and the newest candle's countdown.
    QString subtitle() const;

    // The parts, for the layers that read them.
    const chart_screen::CandleState& candles() const { return candles_; }
    const chart_screen::ViewportState& viewport() const { return viewport_; }
    const chart_screen::DrawingsState& drawings() const { return drawings_; }
    const chart_screen::DisplaySettings& display() const { return display_; }
    const chart_screen::TradingOverlay& trading() const { return trading_; }
    // What the last layout pass handed the painter.
    const phone_chart::ChartPainterInputs& painterInputs() const { return inputs_; }
    QSizeF chartSize() const { return chartSize_; }

    // The "Chart Settings" sheet and the indicators sheet over the page; each returns at once.
    void openSettings();
    void openIndicators();
    // The page's one colour chooser: `onPicked` receives a tapped swatch's colour, at most once;
    // completes when the dialog has closed.
    QCoro::Task<> pickColor(QColor current, std::function<void(const QColor&)> onPicked);

    // Quick trading under the chart (chart_quick_trading.cpp). Every order from the chart goes
    // through executeChartTrade, one at a time; a call while one is out is dropped.
    QCoro::Task<> executeChartTrade(chart_screen::ChartOrder order);
    // The order from the chart whose outcome is not known yet (its attempt's key) and how the
    // page names it: the page keeps saying so until the back end answers for it.
    QByteArray unknownOrder_;
    QString unknownOrderText_;
    QString unknownOrderDone_;
    void chartOrderSettled(const QByteArray& key, ActionKeys::Settled how, const QString& message);
    void openNewOrderDrawer();
    void handleNewOrder();
    void openLotPicker();
    void setLot(double lots);
    chart_screen::TradeDrawer* tradeDrawer() const { return tradeDrawer_; }
    // The new-order sheet while it is open.
    chart_screen::ChartOrderSheet* newOrderSheet() const;

    // The menu drawer and its tools (chart_menu_drawer.cpp). Choosing the active tool again
    // ends it; any choice drops the points of an object half placed.
    void openMenu();
    chart_screen::EndDrawer* endDrawer() const;
    void setDrawTool(phone_chart::DrawTool tool);
    // Switches the timeframe: the chart empties until the new history answers.
    void changeTf(chart::TF tf);
    // A tap on the chart waits to learn whether a second one makes it a double tap.
    bool hasPendingTap() const;

    // The selected object (chart_object_panel.cpp): readers that give the defaults (white, 1.2,
    // unlocked) once the selection points past its list, and the panel's actions, each written
    // to the store at once.
    QColor selectedColor() const;
    double selectedStroke() const;
    bool selectedIsLocked() const;
    QString selectedLabel() const;
    void deleteSelected();
    void toggleLockSelected();
    void setSelectedStroke(double width);
    void changeSelectedColor();
    // The "Fibonacci Levels" sheet and the "Edit Text" dialog of one object; nothing opens for
    // an index outside its list.
    void openFibSettings(int index);
    void editTextLabel(int index);
    void clearSelection();

    // The open positions of the symbol (chart_positions.cpp). Each money action of a position
    // runs alone: while one is out for it, another for it sends nothing.
    QCoro::Task<> closeTradeFromChart(int tradeId, double lots);
    // Opens the "Partial Close" sheet and returns at once.
    void partialCloseFromChart(int tradeId, double lots);
    QCoro::Task<> deleteTradeSlTp(int tradeId, QString field);
    chart_screen::TradeInfoPanel* tradeInfoPanel() const;
    // The pending orders (chart_pending.cpp): the Edit sheet of one while it is open.
    trades_tab::PendingEditSheet* pendingEditSheet() const;
    // The "Partial Close" sheet while it is open.
    chart_screen::PartialCloseSheet* partialCloseSheet() const;
    // The Modify sheet of a position (chart_modify_sheet.cpp); nothing opens for a record whose
    // "id" does not read. The sheet while it is open.
    void openTradeEditModalFromChart(const QJsonObject& trade);
    trades_tab::ModifySheet* modifySheet() const;

    // The price alerts (chart_alerts.cpp). An alert held by a drag or a selection is found again
    // by its id whenever the list has been replaced.
    QCoro::Task<> addAlert(double price);
    // The index in every symbol's alerts of the symbol's alert line nearest to `p` within 24 px,
    // -1 when none.
    int hitTestAlert(const QPointF& p) const;

protected:
    // The loads and saves of the parts; the page runs them in the order of its lifecycle.
    // The history load is started, not awaited; an answer for a symbol or timeframe the page
    // has left by then is dropped.
    virtual void loadHistory();
    virtual void loadChartSymbols();
    virtual void loadAlerts();
    virtual void refreshAlertsFromServer();
    virtual void loadShapesForSymbol();
    virtual QCoro::Task<> saveShapesForSymbol();
    // Another page of the same symbol wrote the drawings: this one reads them again.
    void onShapesWritten(const QString& key, const QObject* writer);
    QString currentShapesKey() const;
    // The display settings from the store, all in one state change; the stored timeframe too.
    virtual QCoro::Task<> loadChartSettings();
    // Writes every display setting as the page holds it now; a failed write is only logged.
    virtual void saveChartSettings();
    // The timeframe sheet and the add-alert dialog the drawer opens.
    virtual void openTimeframes();
    virtual void openAddAlertDialog();

    // The page's own parts, for the routines that change them.
    chart_screen::CandleState candles_;
    chart_screen::ViewportState viewport_;
    chart_screen::DrawingsState drawings_;
    chart_screen::DisplaySettings display_;
    chart_screen::TradingOverlay trading_;

    // One feed value's quote of the symbol, and one overview snapshot (none: no usable value)
    // for the selected account; each is followed by a layout pass.
    void takeQuotes(const QMap<QString, QJsonObject>& quotes);
    void takeOverview(const std::optional<OverviewSnapshotRecord>& snapshot,
                      qint64 selectedAccountId);

    // The geometry inputs of the current layout pass.
    chart_screen::ChartView view() const;

    // A state change that should be drawn.
    void rebuild();

    // A tap on the chart box (chart_taps.cpp): places the next point of the active tool or
    // selects what lies under it.
    void onTapChart(const QPointF& p);
    // Selects a drawing, a pending order or an alert by its kind and its index in that kind's
    // list; the selected-object panel follows it.
    void selectObject(phone_chart::SelectedKind kind, int index);

    // Gestures on the chart box (chart_gestures.cpp): the start binds the gesture to one
    // target (price axis, shift handle, the selected trade's level, divider, one object, or the
    // chart itself), the updates move it, the end commits and saves the drawings.
    void onScaleStart(const QPointF& p);
    void onScaleUpdate(const chart_screen::ScaleUpdate& update);
    void onScaleEnd();
    bool hitShiftHandle(const QPointF& p) const;
    bool hitIndicatorDivider(const QPointF& p) const;
    void updateShiftFromPointer(const QPointF& p);
    void updateIndicatorFracFromDelta(double dy);
    chart_screen::GestureState gesture_;

    // The trading lines' part in gestures and in the panel; until those lines take input
    // nothing is hit and nothing is sent.
    virtual std::optional<chart_screen::PendingHit> hitTestPendingAny(const QPointF& p) const;
    virtual std::optional<chart_screen::SlTpHit> hitTestOpenTradeSlTp(const QPointF& p) const;
    virtual void commitOpenTradeSlTpDrag(int tradeId, const QString& field, double price,
                                         bool isNew);
    // Called before each move of a pending order's line, with its index.
    virtual void markPendingDirty(int index);
    virtual void persistAlertUpdate(int index);
    virtual void removeAlert(int index);
    virtual void cancelPendingOrder(const QString& id);
    virtual void revertPendingEdit();
    virtual void confirmPendingEdit();
    virtual void openEditPendingDialog(int index);
    virtual void executePendingNowFromChart(int index);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class chart_screen::ChartBox;
    friend class chart_screen::EndDrawer;
    friend class chart_screen::SelectedObjectPanel;
    friend class chart_screen::TradeInfoPanel;

    // A drag step for the gesture's target; false when the gesture has none and pans.
    bool dragTargetStep(const QPointF& p, double dy);

    QCoro::Task<> start();
    QCoro::Task<> changeSymbol(QString symbol);
    QCoro::Task<> fetchHistory();
    // Folds a live bid into the candles; a new candle keeps the newest in view while following.
    void onLivePriceUpdate(double bid);
    void onResumed();
    void onQuotes();
    void onOverview();

    // Sizes the chart box and the drawer in the body and fills the painter's inputs.
    void layoutPass();
    void fillPainterInputs(const chart_screen::TradePnlMaps& pnl);

    // Input on the chart box, in its own coordinates. Touches drive the gestures, and one
    // finger also the pointer and the taps.
    void onTouch(QTouchEvent* event);
    void onPointerDown(const QPointF& pos);
    void onPointerMove(const QPointF& pos, bool hover);
    void onPointerUp();
    void onDoubleTap(const QPointF& pos);
    void onWheel(QWheelEvent* event);
    void toggleCrosshair();
    // Placement and selection of a tap.
    void placeDrawingPoint(const QPointF& p);
    bool selectDrawingAt(const QPointF& p);
    enum class TradeTap { none, handled };
    TradeTap selectTradeAt(const QPointF& p);
    void refreshEndDrawer();

    // The feed's quotes of the moment, for turning amounts into dollars.
    QMap<QString, QJsonObject> liveQuotes() const;
    void connectTradeDrawer();
    void placeTradeDrawer(const QRect& slot);
    QCoro::Task<> fetchChartSymbols();
    void closeNewOrderDrawer();

    // Open positions.
    bool beginTradeAction(int tradeId, const QString& action);
    void endTradeAction(int tradeId);
    QCoro::Task<> commitSlTpDrag(int tradeId, QString field, double price, bool isNew);
    // One partial close, typed in the partial-close sheet or in the modify sheet's partial
    // section (`fromModify`): that sheet shows it busy and closes once it is done.
    QCoro::Task<> partialClose(int tradeId, double lots, double volume, bool fromModify = false);
    QCoro::Task<> modifyFromSheet(int tradeId, double sl, double tp);
    void showPositionsChip();
    static QWidget* makePositionsChipIcon(QWidget* parent);

    // Pending orders. One money action per order at a time, found by its id when it runs.
    bool beginPendingAction(const QString& id, const QString& action);
    void endPendingAction(const QString& id);
    int pendingIndexOf(const QString& id) const;
    void clearPendingEdit();
    chart_screen::PendingHold holdPendingOrders() const;
    // After the list was replaced: the selection and a drag follow their order by id, and end
    // when it is gone.
    void followPendingOrders(const chart_screen::PendingHold& held);
    QCoro::Task<> savePendingEdit();
    QCoro::Task<> updatePendingFromSheet(QString id);
    QCoro::Task<> cancelPendingFromSheet(QString id);
    QCoro::Task<> executePending(int index);
    // After an execution whose outcome is unknown: the order stays busy until re-read.
    QCoro::Task<> settleUnknownExecution(QString id);

    // Price alerts.
    QCoro::Task<> fetchAlerts();
    QCoro::Task<> storeAlert(qint64 alertId, double price, QString direction);
    QCoro::Task<> cancelAlert(qint64 alertId);
    // Removes the alert a drawer row was built for, found by id (or, without one, by symbol and
    // price); nothing when it is gone.
    void removeAlertOf(const phone_chart::AlertObj& alert);
    // The index of the alert a drag holds now, -1 once it is gone.
    int draggedAlertIndex() const;
    // After the alerts were replaced or one removed: the selection follows its alert by id.
    void retargetAlertSelection();
    // "ABOVE" or "BELOW" against this symbol's live bid, else its last close; empty while
    // neither is known.
    QString alertDirection(double price) const;

    QString symbol_;
    QString requestedSymbol_; // the last symbol asked for; the change may still be saving
    phone_chart::ChartPainterInputs inputs_;
    QSizeF chartSize_{1, 1};
    bool pointerDown_ = false;
    bool bodySized_ = false;    // the body has had its first real size
    bool jumpToNewest_ = false; // a loaded series waits for the next layout pass to show its end
    int wheelRemainder_ = 0;    // wheel movement short of a whole notch
    std::optional<QPointF> cursor_;

    chart_screen::ChartAppBar* appBar_ = nullptr;
    QWidget* body_ = nullptr;
    chart_screen::ChartBox* chartBox_ = nullptr;
    QAbstractButton* toolHint_ = nullptr;
    QAbstractButton* goLive_ = nullptr;
    QFrame* positionsChip_ = nullptr;
    QLabel* positionsChipText_ = nullptr;
    chart_screen::SelectedObjectPanel* selectedPanel_ = nullptr;
    QWidget* positionsChipIcon_ = nullptr;
    chart_screen::TradeInfoPanel* tradeInfoPanel_ = nullptr;
    QPointer<chart_screen::PartialCloseSheet> partialSheet_;
    QPointer<ui_kit::BottomSheet> partialSheetFrame_;
    QPointer<trades_tab::ModifySheet> modifySheet_;
    QPointer<ui_kit::BottomSheet> modifySheetFrame_;
    chart_screen::TradeDrawer* tradeDrawer_ = nullptr;
    QPointer<chart_screen::ChartOrderSheet> orderSheet_;
    QPointer<trades_tab::PendingEditSheet> pendingSheet_;
    QPointer<ui_kit::BottomSheet> pendingSheetFrame_;
    QPointer<ui_kit::BottomSheet> orderSheetFrame_;
    QObject* alertsTimer_ = nullptr;
    // The key and revision of the drawings as last read or written (see DrawingsStore).
    QString shapesKey_;
    quint64 shapesRevision_ = 0;
    bool pushed_ = false;
    // The scope whose feed was told of this page's symbol.
    state::ProviderScope* feedScope_ = nullptr;
    // A blank chart reads its history again by itself: when the feed is back after a gap, and
    // every few quote updates while it stays blank. One read at a time.
    bool historyInFlight_ = false;
    int blankQuoteUpdates_ = 0;
    int reconnectionsSeen_ = 0;
    // The quote feed is stale: the live prices are drawn faded.
    bool pricesStale_ = false;
    static constexpr int kBlankRetryEvery = 5;
    void retryBlankHistory();
    // The series (symbol and timeframe) whose last history read failed: while the chart of that
    // series is blank it shows the error state with its Retry button on top.
    QString historyFailedFor_;
    QWidget* historyError_ = nullptr;
    QString seriesKey() const;
    chart_screen::TapRecognizer* taps_ = nullptr;
    std::unique_ptr<chart_screen::ScaleRecognizer> scale_;
    QPointer<chart_screen::EndDrawer> endDrawer_;
};
