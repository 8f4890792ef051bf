#pragma once

// The trading overlay of the phone chart page: this symbol's open positions and pending orders
// as the account overview gives them, the pending order being edited on the chart, the price
// alerts, the quick-trade lot and the trade drawer.

#include "phone_chart/phone_chart_records.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct OverviewSnapshotRecord;

namespace chart_screen {

// The projected profit of each open trade at its take-profit and at its stop-loss, by trade id
// (-1 for a trade without a readable id).
struct TradePnlMaps {
    QHash<int, double> tp;
    QHash<int, double> sl;
};

// What a position became through an action on this page that the back end confirmed: its new
// levels, its remaining lots, or gone. Shown in place of the snapshot's values until a snapshot
// polled after the confirmation arrives, so the chart does not jump back to the old values for
// the poll that still shows them.
struct CommittedPosition {
    std::optional<double> sl;
    std::optional<double> tp;
    std::optional<double> lots;
    bool closed = false;
    qint64 confirmedAtMs = 0;

    static CommittedPosition levels(std::optional<double> sl, std::optional<double> tp) {
        CommittedPosition c;
        c.sl = sl;
        c.tp = tp;
        return c;
    }
    static CommittedPosition remaining(double lots) {
        CommittedPosition c;
        c.lots = lots;
        return c;
    }
    static CommittedPosition gone() {
        CommittedPosition c;
        c.closed = true;
        return c;
    }
};

struct TradingOverlay {
    QList<QJsonObject> openTrades; // this symbol's, replaced with every snapshot
    QList<phone_chart::PendingOrder> pendingOrders;
    // The pending order moved on the chart and neither saved nor reverted.
    bool pendingDirty = false;
    std::optional<QString> pendingDirtyId;
    std::optional<phone_chart::PendingOrder> pendingBackup;
    QList<phone_chart::AlertObj> alerts; // every symbol's
    double lot = 0.01;
    bool drawerExpanded = false;
    bool tradeInFlight = false;
    QStringList chartSymbols;
    int slTpDragTradeId = -1;
    QString slTpDragField;
    double slTpDragPrice = 0;
    bool slTpDragIsNew = false;
    int selectedTradeId = -1;
    QHash<int, CommittedPosition> committed;
    // The money action out for each position ("close", "partial", "sl", "tp" or "drag").
    QHash<int, QString> tradeActions;
    // The money action out for each pending order, by id ("save", "update", "cancel" or
    // "execute").
    QHash<QString, QString> pendingActions;
    // Counts the replacements of the alert list, so that an index taken before one is known
    // to be stale.
    quint64 alertsGeneration = 0;

    // The account the pending orders were read for.
    qint64 pendingAccountId = 0;

    // Takes this symbol's positions and pending orders from the snapshot of the selected
    // account (none: no usable value, which empties the positions and keeps the orders unless
    // they belong to another account than the selected one).
    void takeSnapshot(const std::optional<OverviewSnapshotRecord>& snapshot, const QString& symbol,
                      qint64 selectedAccountId);
    // Merges the server's pending-order records of this symbol into the list: the same ids in
    // the same order update each order in place from the server, except the one with an unsaved
    // chart edit; anything else rebuilds the list from the records.
    void mergePendingOrders(const QList<QJsonObject>& records);
    // Records a confirmed change of a position and shows it at once.
    void commitPosition(int tradeId, CommittedPosition change);
    // Puts the confirmed changes over `openTrades`, dropping those that a snapshot polled after
    // them (`polledAtMs`) has superseded.
    void applyCommitted(qint64 polledAtMs);

    // The alerts of one symbol, a new list on every call.
    QList<phone_chart::AlertObj> alertsForSymbol(const QString& symbol) const;
    // The trade drawer's height: collapsed or expanded, narrower while the window is wider than
    // tall.
    double drawerHeight(bool wideScreen) const;
    // A pending order's line colour.
    static QColor pendingColor(const phone_chart::PendingOrder& order,
                               const phone_chart::ChartPalette& palette);
    // The projections the painter labels the pending orders' TP and SL lines with. With the live
    // quotes given they are in US dollars, and a projection without a known rate is left out
    // (none, or no map entry) rather than shown in another currency as dollars.
    QList<std::optional<double>>
    pendingPnl(const QString& symbol, bool takeProfit,
               const QMap<QString, QJsonObject>* quotes = nullptr) const;
    TradePnlMaps tradePnlMaps(const QString& symbol,
                              const QMap<QString, QJsonObject>* quotes = nullptr) const;
};

// One pending order from its server record; none when its entry price is not above 0. The
// entry is read from "open_price", else from the record's other entry keys.
std::optional<phone_chart::PendingOrder> pendingOrderFromRecord(const QJsonObject& record);
// The records of one symbol (exact match of "symbol"), in their order.
QList<QJsonObject> recordsOfSymbol(const QJsonArray& records, const QString& symbol);

} // namespace chart_screen
