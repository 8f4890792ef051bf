#pragma once

// Trading on the desktop chart: the selected account's open positions and pending orders and the
// user's price alerts of the chart's symbol as lines, the selection of a position with its ghost
// handles, the positions chip, the drags of the lines and what their ends send to the back end,
// and the unsaved edits of pending orders with their Save/Revert bar.
//
// The first half is pure: the line lists built from the server records and the drag state, the
// hit tests on the chart's coordinates and the selection. The second half, TradeLinesLayer, is
// the chart canvas's trading state: it watches the three lists, rebuilds the lines on every
// layout pass, runs the drags and their commits, and opens the menus of the lines.

#include "chart/chart_coords.h"
#include "chart/chart_lines.h"
#include "providers/desktop_alerts.h"
#include "providers/market_providers.h"
#include "screens/desktop/trades/live_pnl.h"

#include <QCborValue>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <typename T> class QPromise;

namespace chart {

// --- Drag state --------------------------------------------------------------------------------

// The line of a pending order being dragged.
enum class PendingLine { entry, tp, sl };
// "entry", "tp", "sl".
QString toString(PendingLine line);

// The take-profit or stop-loss line of a position being dragged.
struct TradeDrag {
    QString tradeId;
    TradeLineKind kind = TradeLineKind::tp; // tp or sl
    double price = 0;                       // under the pointer
    std::optional<double> startPrice;       // the line's price when the drag began
};

// A ghost handle being dragged out into a new take-profit or stop-loss.
struct GhostDrag {
    QString tradeId;
    TradeLineKind kind = TradeLineKind::tp; // tp or sl
    double price = 0;
};

struct AlertDrag {
    qint64 alertId = 0;
    double price = 0;
    std::optional<double> startPrice;
};

struct PendingDrag {
    QString orderId;
    PendingLine line = PendingLine::entry;
    double price = 0;
};

// One unsaved edit of a pending order; a value that is none leaves the order's own in force.
struct PendingEdit {
    std::optional<double> entry;
    std::optional<double> tp;
    std::optional<double> sl;

    void set(PendingLine line, double price);
    bool operator==(const PendingEdit&) const = default;
};

// The unsaved edits by order id, in the order in which the orders were first edited.
class PendingEdits {
public:
    using Entry = std::pair<QString, PendingEdit>;

    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return int(entries_.size()); }
    const QList<Entry>& entries() const { return entries_; }
    const PendingEdit* find(const QString& orderId) const;

    // Sets one value of an order's edit, creating the edit at the end when there is none.
    void set(const QString& orderId, PendingLine line, double price);
    bool remove(const QString& orderId);
    void clear() { entries_.clear(); }

    // Puts back the entries of a save that were not accepted. A value edited again since the
    // save began is kept; the entries put back come first, in their order, followed by orders
    // edited only since.
    void restore(const QList<Entry>& unsent);

    bool operator==(const PendingEdits&) const = default;

private:
    QList<Entry> entries_;
};

// --- Line lists ------------------------------------------------------------------------------

// The lines of this symbol's open positions (entry, take-profit, stop-loss; each only when above
// 0), with a dragged level at its drag price and a level being created from a ghost handle.
QList<TradeLine> buildTradeLines(const QJsonArray& trades, const QString& symbol,
                                 const std::optional<TradeDrag>& drag = std::nullopt,
                                 const std::optional<GhostDrag>& ghost = std::nullopt);

// The lines of this symbol's pending orders, showing unsaved edits and the dragged line's price.
QList<TradeLine> buildPendingLines(const QJsonArray& orders, const QString& symbol,
                                   const PendingEdits& edits = {},
                                   const std::optional<PendingDrag>& drag = std::nullopt);

// This symbol's alerts, the dragged one at its drag price.
QList<AlertLine> buildAlertLines(const QList<ChartAlert>& alerts, const QString& symbol,
                                 const std::optional<AlertDrag>& drag = std::nullopt);

// The handles of the selected position's missing take-profit and stop-loss. `trades` is the
// stream's own data: without it (loading, failed) there are no handles.
QList<GhostHandle> buildGhostHandles(const std::optional<QJsonArray>& trades, const QString& symbol,
                                     const std::optional<QString>& selectedTradeId,
                                     const std::optional<GhostDrag>& ghost = std::nullopt);

// The summary of this symbol's positions for the chip.
struct PositionsSummary {
    int count = 0;
    double lots = 0;
    // What they make at the live quotes, as the trades table's rows show it.
    double profit = 0;
    bool operator==(const PositionsSummary&) const = default;
};
// Their profit valued at `quotes` (the back end's profits where a quote or rate is missing).
PositionsSummary summarizePositions(const QJsonArray& trades, const QString& symbol,
                                    const QuoteMap& quotes = {});

// One position of the chip: what its P/L is made of, and its symbol as its record gives it,
// under which its quote is looked up (as the trades table looks it up).
struct ChipPosition {
    trades_table::PnlBasis basis;
    QString symbol;
    bool operator==(const ChipPosition&) const = default;
};
// The sum of the positions' P/L at `quotes`, to the cent: each symbol's quote, rate and contract
// size looked up once.
double livePnlOf(const QList<ChipPosition>& positions, const QuoteMap& quotes);

// Where in `list` each symbol's records are, by upper-cased symbol (records without one under
// ""), each in the list's order: what the charts of a workspace share out of one list.
QHash<QString, QList<qsizetype>> placesBySymbol(const QJsonArray& list);

// "2 pos · 0.30 lots · +$12.50"; a loss shows "$-3.20".
QString positionsChipText(const PositionsSummary& summary);

// One value of a record as a line reads it, held where the list holds it. It compares as the
// JSON value made of it does (numbers by their value, texts by their text) without that value
// or a text being made: comparing what a chart shows is most of what a poll costs it.
class ShownValue {
public:
    ShownValue() = default; // none (undefined)
    explicit ShownValue(QCborValue value)
        : value_(std::move(value)) {}
    friend bool operator==(const ShownValue& a, const ShownValue& b);

private:
    QCborValue value_;
};

// What the chart shows of one position: every value its lines and ghost handles are made from,
// as the record gives it (the first present of the keys each one is read from), the symbol
// aside. What a line makes of a value depends on that value alone, so records alike here draw
// alike; the lists move on every poll (prices, profit, swap, margin) while these rarely do.
struct ShownTrade {
    ShownValue id;
    // The id is given under "id", the only key the ghost handles read it from.
    bool idUnderId = false;
    ShownValue side;
    ShownValue entry;
    ShownValue tp;
    ShownValue sl;
    ShownValue lots;
    bool operator==(const ShownTrade&) const = default;
};
ShownTrade shownTrade(const QJsonObject& record);

// The same of one pending order.
struct ShownOrder {
    ShownValue id;
    ShownValue side;
    ShownValue type;
    ShownValue entry;
    ShownValue tp;
    ShownValue sl;
    ShownValue lots;
    bool operator==(const ShownOrder&) const = default;
};
ShownOrder shownOrder(const QJsonObject& record);

// What one chart holds of the shared lists: its symbol's records of the open positions and of
// the pending orders, what its lines show of them and the chip's summary. The lists move on every
// poll; taking a new share tells whether the lines must be built again or only the chip follows.
class ChartShares {
public:
    enum class Change { none, chip, lines };

    // Takes `symbol`'s share of the latest lists; `tradesGiven` tells whether `trades` is the
    // positions stream's own data (else the last list it delivered).
    Change take(const QString& symbol, bool tradesGiven, const QJsonArray& trades,
                const QJsonArray& pendings);

    // The upper-cased symbol of the share held; empty before the first.
    const QString& symbol() const { return symbol_; }
    // The symbol's positions from the stream's own data; none while it has none.
    std::optional<QJsonArray> trades() const;
    // The symbol's positions of the latest list.
    QJsonArray lastTrades() const;
    QJsonArray pendings() const;
    // The chip's summary, the positions valued at `quotes`.
    PositionsSummary summary(const QuoteMap& quotes = {}) const;

private:
    QString symbol_;
    bool tradesGiven_ = false;
    // Where the share's records are in the lists taken; the records themselves are gathered
    // when first asked for, which only building the lines does.
    QJsonArray tradeList_;
    QList<qsizetype> tradePlaces_;
    QJsonArray pendingList_;
    QList<qsizetype> pendingPlaces_;
    mutable std::optional<QJsonArray> lastTrades_;
    mutable std::optional<QJsonArray> pendings_;
    QList<ShownTrade> shownTrades_;
    QList<ShownOrder> shownPendings_;
    PositionsSummary summary_; // the count and lots
    QList<ChipPosition> chipPositions_;
};

// --- Hit tests and selection -----------------------------------------------------------------

// The line nearest to the position's height, within 8 px, among the lines with an id; the
// position must lie over the plot or the price axis. With `draggableOnly` only TP and SL count.
std::optional<TradeLine> hitTestTradeLine(const QList<TradeLine>& lines, QPointF pos,
                                          const ChartCoords& coords, bool draggableOnly = false);
std::optional<TradeLine> hitTestPendingLine(const QList<TradeLine>& lines, QPointF pos,
                                            const ChartCoords& coords);
// The same for alert lines, within 6 px (lines without an id included).
std::optional<AlertLine> hitTestAlert(const QList<AlertLine>& lines, QPointF pos,
                                      const ChartCoords& coords);
// The first handle whose centre lies within 10 px; over the plot only, at any height.
std::optional<GhostHandle> hitTestGhost(const QList<GhostHandle>& handles, QPointF pos,
                                        const ChartCoords& coords);

struct TradeSelection {
    std::optional<QString> selectedTradeId;
    std::optional<QPointF> lastTapPos;
    int cycleIndex = 0;
    bool operator==(const TradeSelection&) const = default;
};

// A left click with the cursor tool: selects the position whose entry line lies within 14 px,
// cycles through stacked entry lines on repeated clicks, deselects on a second click or a click
// that meets no entry line. True when the click was used.
bool toggleTradeSelectionAt(TradeSelection& selection, const QList<TradeLine>& tradeLines,
                            QPointF pos, const std::optional<ChartCoords>& coords);

// --- The canvas's trading state --------------------------------------------------------------

class PendingEditsBar;
class PositionsChip;
namespace trading {
class ChartPopupMenu;
}

// Runs the changes of one position, order or alert one after another: a commit waits until the
// previous one of the same key has answered. Shared by the commits still running, so it outlives
// the chart that started them.
class CommitGate {
public:
    // Held while a commit runs; the next commit of the key goes on when it is released.
    using Ticket = std::shared_ptr<QPromise<void>>;
    static QCoro::Task<Ticket> enter(std::shared_ptr<CommitGate> gate, QString key);

private:
    QHash<QString, QFuture<void>> tails_;
};

// What the layer needs of the canvas it belongs to.
struct TradeLinesHost {
    std::function<QString()> symbol;
    std::function<int()> digits;
    // The view coordinates of the canvas's current size; none before candles are shown.
    std::function<std::optional<ChartCoords>()> coords;
    // The close of the newest candle; none without candles.
    std::function<std::optional<double>()> lastClose;
    // The layer's state changed: the canvas lays out and repaints.
    std::function<void()> changed;
    // Shows a message in the chart window's message area; without it the layer queues a snack
    // bar on the canvas itself.
    std::function<void(const QString& text, bool isError, int durationMs)> showMessage;
};

class TradeLinesLayer : public QObject {
    Q_OBJECT
public:
    // Lives on `canvas` (messages, menus, dialogs and the overlays show over it) and watches the
    // open positions, pending orders and alerts while it lives.
    TradeLinesLayer(QWidget* canvas, TradeLinesHost host);
    ~TradeLinesLayer() override;

    QWidget* canvas() const { return canvas_; }
    QString symbol() const;
    int digits() const;
    std::optional<ChartCoords> coords() const;
    std::optional<double> lastClose() const;

    // --- Layout pass
    // Builds the four lists from the latest data and the drag state and updates the overlays.
    void rebuild();
    const QList<TradeLine>& tradeLines() const { return tradeLines_; }
    const QList<TradeLine>& pendingLines() const { return pendingLines_; }
    const QList<AlertLine>& alertLines() const { return alertLines_; }
    const QList<GhostHandle>& ghostHandles() const { return ghostHandles_; }
    // What the painter draws: the position lines followed by the pending-order lines.
    QList<TradeLine> paintedTradeLines() const { return tradeLines_ + pendingLines_; }
    std::optional<QString> selectedTradeId() const { return selection_.selectedTradeId; }
    PositionsSummary positions() const;
    // Shows, fills and places the chip and the bar; queued when a layout pass finds them stale.
    void syncOverlays();
    PositionsChip* positionsChip() const;
    // Null until the first pending-order edit.
    PendingEditsBar* pendingEditsBar() const;

    // The latest lists: the streams' data, else the last list they delivered.
    QJsonArray trades() const { return trades_.value_or(lastTrades_); }
    QJsonArray pendings() const { return pendings_.value_or(lastPendings_); }
    // The streams' own data (none while loading or failed before any list).
    const std::optional<QJsonArray>& tradesData() const { return trades_; }
    const std::optional<QJsonArray>& pendingsData() const { return pendings_; }

    // --- Pointer (positions are canvas-local)
    std::optional<TradeLine> tradeLineAt(QPointF pos, bool draggableOnly = false) const;
    std::optional<TradeLine> pendingLineAt(QPointF pos) const;
    std::optional<AlertLine> alertAt(QPointF pos) const;
    std::optional<GhostHandle> ghostAt(QPointF pos) const;
    // A position or pending-order line under the mouse (the row-resize cursor).
    bool hoversLine(QPointF pos) const;
    bool toggleTradeSelectionAt(QPointF pos);
    const TradeSelection& selection() const { return selection_; }

    // The lines under a secondary-button press, in the order the canvas cycles through them
    // after the drawing: the alert, the position line, the pending-order line (each with an id).
    struct LineHit {
        std::optional<AlertLine> alert;
        std::optional<TradeLine> line;
    };
    QList<LineHit> hitsAt(QPointF pos) const;
    // Opens the menu of a hit line: a pending order's, a position's or an alert's.
    void openMenu(const LineHit& hit, const QPoint& globalPos);
    // A click on the price axis: the menu of the position line there, else the order menu at
    // that height. False when the click is not on the price axis.
    bool handlePriceAxisTap(QPointF pos, const QPoint& globalPos);
    // The first half of it: the menu of the position line at the click's height, if any.
    bool openTradeMenuAt(QPointF pos, const QPoint& globalPos);
    // The order menu at a canvas position (a click meeting no line).
    trading::ChartPopupMenu* openOrderMenu(const QPoint& globalPos, QPointF pos);

    // --- Drags, tried by the canvas in its order; each true when it started its drag.
    bool startAlertDrag(QPointF pos);
    bool startGhostDrag(QPointF pos);
    bool startPendingDrag(QPointF pos);
    bool startTradeLineDrag(QPointF pos);
    bool isDragging() const;
    // A take-profit or stop-loss drag (the row-resize cursor).
    bool isLevelDragging() const { return tradeDrag_.has_value(); }
    // Moves the active drag's price to the pointer's height, clamped to the plot.
    void updateDrag(QPointF pos);
    // Ends the active drag: commits an alert, ghost or level drag, records a pending edit.
    QCoro::Task<> endDrag();

    const std::optional<TradeDrag>& tradeDrag() const { return tradeDrag_; }
    const std::optional<GhostDrag>& ghostDrag() const { return ghostDrag_; }
    const std::optional<AlertDrag>& alertDrag() const { return alertDrag_; }
    const std::optional<PendingDrag>& pendingDrag() const { return pendingDrag_; }

    // --- Commits
    QCoro::Task<> commitTradeLineDrag();
    QCoro::Task<> commitGhostCreate();
    QCoro::Task<> commitAlertDrag();
    void endPendingDrag();
    QCoro::Task<> savePendings();
    void revertPendings();

    const PendingEdits& pendingEdits() const { return pendingEdits_; }
    void removePendingEdit(const QString& orderId);

    // --- Services of the menus and dialogs
    // A confirmation in the default colour for 2 s; an error on red.
    void inform(const QString& text);
    void warn(const QString& text, int durationMs = 3000);
    // After an action whose outcome the re-read did not learn (`key` its attempt): while the
    // attempt stays open (the back end unreachable) the chart keeps saying that the result of
    // `action` is unknown; once the back end answers for it, the chart says `doneText` or the
    // refusal and reads the lists again; `onDone` runs when it was done.
    void followUnknown(const QByteArray& key, const QString& action, const QString& doneText,
                       std::function<void()> onDone = {});
    void bumpTrades();
    void bumpPendings();
    void invalidateAlerts();
    void invalidateTrades();
    std::shared_ptr<CommitGate> gate() const { return gate_; }
    // Claims a one-shot action (closing a position, cancelling or executing an order, setting or
    // deleting an alert) for as long as the returned handle lives; an empty handle while the
    // same action still runs, so choosing it again sends nothing.
    using ActionClaim = std::shared_ptr<void>;
    ActionClaim claimAction(const QString& key);
    static QString tradeKey(const QString& tradeId) { return QStringLiteral("trade:") + tradeId; }
    static QString orderKey(const QString& orderId) { return QStringLiteral("order:") + orderId; }
    static QString alertKey(qint64 alertId) { return QStringLiteral("alert:%1").arg(alertId); }

    // A position's take-profit and stop-loss as the next change of it must assume them: the
    // list's values, overridden by what an accepted change sent until the list has caught up.
    struct Levels {
        std::optional<double> sl;
        std::optional<double> tp;
    };
    Levels levelsOf(const QString& tradeId) const;
    void rememberSent(const QString& tradeId, std::optional<double> sl, std::optional<double> tp);

signals:
    // Every message shown, also while no message area is there to show it.
    void message(const QString& text, bool isError);

private:
    // A level was sent for a position from a drag; created for a ghost handle.
    QCoro::Task<> sendLevel(QString tradeId, bool isSl, double price, bool created);
    void onTrades(const std::optional<QJsonArray>& data);
    // Takes this symbol's share of the lists and tells how it differs from the share held.
    ChartShares::Change takeShares();
    // The same, then repaints what changed: the lines with the chart, else the chip alone.
    void takeSharesAndShow();
    // A new quote map: the chip shows what the positions make at it.
    void refreshChip();
    void changed();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows a message on the chart; one of an action whose result is unknown stays for long, so
    // the next message takes its place rather than waiting behind it.
    void say(const QString& text, bool isError, int durationMs);

    QPointer<QWidget> canvas_;
    TradeLinesHost host_;
    bool lingering_ = false;
    std::shared_ptr<CommitGate> gate_;
    QSet<QString> actionsInFlight_;

    std::optional<QJsonArray> trades_;
    std::optional<QJsonArray> pendings_;
    std::optional<QList<ChartAlert>> alerts_;
    QJsonArray lastTrades_;
    QJsonArray lastPendings_;
    QList<ChartAlert> lastAlerts_;
    // This chart's symbol's records of the lists above, which its lines are built from.
    ChartShares shares_;
    // The live quotes, at which the chip values the positions; and the chip's figures at them,
    // worked out once per quote map and per list (a layout pass, which comes with every frame,
    // reads them).
    QuoteMap quotes_;
    mutable std::optional<PositionsSummary> summary_;
    // The lines no longer show the state: the next layout pass builds them again.
    bool linesStale_ = true;

    QList<TradeLine> tradeLines_;
    QList<TradeLine> pendingLines_;
    QList<AlertLine> alertLines_;
    QList<GhostHandle> ghostHandles_;
    TradeSelection selection_;

    std::optional<TradeDrag> tradeDrag_;
    std::optional<GhostDrag> ghostDrag_;
    std::optional<AlertDrag> alertDrag_;
    std::optional<PendingDrag> pendingDrag_;
    PendingEdits pendingEdits_;

    struct SentLevels {
        std::optional<double> sl;
        std::optional<double> tp;
        int listsLeft = 2; // lists delivered after the change before it no longer counts
    };
    QHash<QString, SentLevels> sent_;

    QPointer<PositionsChip> chip_;
    QPointer<PendingEditsBar> bar_;
    bool overlaySyncQueued_ = false;
    bool constructed_ = false;
};

} // namespace chart
