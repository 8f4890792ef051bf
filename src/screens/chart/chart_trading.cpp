/*
 * Keeps the chart's positions and pending orders in step with polled snapshots without losing what
 * the user has just done. Each snapshot is filtered to one symbol; confirmed position changes are
 * then laid over the open trades, and the pending records are merged around an order still being
 * edited. A confirmed change stays in force until a snapshot polled later than its confirmation
 * arrives. The profit projections read the resulting lists, so they follow the overlaid levels and
 * lots rather than the raw snapshot.
 */
#include "screens/chart/chart_trading.h"

#include "providers/account_overview.h"
#include "screens/chart/chart_prices.h"
#include "services/json_util.h"

#include <QDateTime>

#include <climits>

namespace chart_screen {

using phone_chart::PendingOrder;
using phone_chart::PendingType;

namespace {

const json::Keys entryKeys{QStringLiteral("open_price"), QStringLiteral("entry_price"),
                           QStringLiteral("entryPrice"), QStringLiteral("price")};

double realOf(const QJsonObject& record, const QString& key) {
    return json::numberOf(record, {key}).value_or(0);
}

// A stop-loss or take-profit: none when absent, not a number or 0 (the server's "none").
std::optional<double> levelOf(const QJsonObject& record, const QString& key) {
    const std::optional<double> value = json::numberOf(record, {key});
    if (!value || *value == 0)
        return std::nullopt;
    return value;
}

QString textOf(const QJsonObject& record, const QString& key) {
    return json::textOf(record, {key}).value_or(QString());
}

} // namespace

std::optional<PendingOrder> pendingOrderFromRecord(const QJsonObject& record) {
    const double price = json::numberOf(record, entryKeys).value_or(0);
    // A record without a readable price fell back to 0 above, so it is dropped here together with
    // zero and negative prices.
    if (price <= 0)
        return std::nullopt;
    PendingOrder order;
    const QString kind =
        json::textOf(record, {QStringLiteral("order_type"), QStringLiteral("type")})
            .value_or(QString())
            .toUpper();
    // Whatever does not contain LIMIT counts as a stop order, and a missing side counts as BUY.
    // For example, type "limit" with side "sell" gives sellLimit, while a record with neither
    // field gives buyStop.
    const bool limit = kind.contains(QLatin1String("LIMIT"));
    const QString side =
        json::textOf(record, {QStringLiteral("side")}).value_or(QStringLiteral("BUY")).toUpper();
    if (side == QLatin1String("BUY"))
        order.type = limit ? PendingType::buyLimit : PendingType::buyStop;
    else
        order.type = limit ? PendingType::sellLimit : PendingType::sellStop;
    order.price = price;
    order.lots = realOf(record, QStringLiteral("volume_lots"));
    order.id = textOf(record, QStringLiteral("id"));
    order.tp = levelOf(record, QStringLiteral("tp"));
    order.sl = levelOf(record, QStringLiteral("sl"));
    return order;
}

QList<QJsonObject> recordsOfSymbol(const QJsonArray& records, const QString& symbol) {
    QList<QJsonObject> out;
    for (const QJsonValue& value : records) {
        // An entry that is not an object becomes an empty one, whose symbol reads as empty text
        // and so matches no real symbol.
        const QJsonObject record = value.toObject();
        if (record.value(QStringLiteral("symbol")).toString() == symbol)
            out.append(record);
    }
    return out;
}

void TradingOverlay::takeSnapshot(const std::optional<OverviewSnapshotRecord>& snapshot,
                                  const QString& symbol, qint64 selectedAccountId) {
    if (!snapshot) {
        // The confirmed changes are left in place, so the next snapshot still gets them laid over
        // it if it was polled too early to include them.
        openTrades.clear();
        // Another account's orders are never shown or acted on, not even until its first
        // snapshot.
        if (pendingAccountId != selectedAccountId) {
            pendingOrders.clear();
            pendingDirty = false;
            pendingDirtyId.reset();
            pendingBackup.reset();
        }
        return;
    }
    // The trades must be replaced before applyCommitted runs, because it edits openTrades in
    // place; the other way round, the raw snapshot would overwrite the confirmed values.
    openTrades = recordsOfSymbol(snapshot->openTrades, symbol);
    applyCommitted(snapshot->polledAtMs);
    // The old account's orders and edit state go before the merge, so that an id left from that
    // account cannot shield an order of the new one from the server's values.
    if (pendingAccountId != snapshot->accountId) {
        pendingOrders.clear();
        pendingDirty = false;
        pendingDirtyId.reset();
        pendingBackup.reset();
        pendingAccountId = snapshot->accountId;
    }
    mergePendingOrders(recordsOfSymbol(snapshot->pendingOrders, symbol));
}

void TradingOverlay::mergePendingOrders(const QList<QJsonObject>& records) {
    // Ids are compared position by position, so the same orders in another sequence count as a
    // different list. The size test comes first and keeps the index within both lists.
    bool sameIds = records.size() == pendingOrders.size();
    for (int i = 0; sameIds && i < records.size(); ++i)
        sameIds = textOf(records[i], QStringLiteral("id")) == pendingOrders[i].id;
    if (sameIds) {
        // An order changed elsewhere takes the server's values; only the one being edited on
        // the chart keeps its local prices until it is saved or reverted.
        for (int i = 0; i < records.size(); ++i) {
            PendingOrder& order = pendingOrders[i];
            if (pendingDirtyId && *pendingDirtyId == order.id)
                continue;
            const std::optional<PendingOrder> server = pendingOrderFromRecord(records[i]);
            // A record without a usable price leaves the order as it was, rather than removing it
            // and shifting the indexes of the rest.
            if (!server)
                continue;
            order.type = server->type;
            order.price = server->price;
            order.lots = server->lots;
            order.tp = server->tp;
            order.sl = server->sl;
        }
        return;
    }
    pendingOrders.clear();
    for (const QJsonObject& record : records) {
        if (std::optional<PendingOrder> order = pendingOrderFromRecord(record))
            pendingOrders.append(*order);
    }
}

QList<phone_chart::AlertObj> TradingOverlay::alertsForSymbol(const QString& symbol) const {
    QList<phone_chart::AlertObj> out;
    for (const phone_chart::AlertObj& alert : alerts) {
        if (alert.symbol == symbol)
            out.append(alert);
    }
    return out;
}

double TradingOverlay::drawerHeight(bool wideScreen) const {
    if (wideScreen)
        return drawerExpanded ? 98 : 52;
    return drawerExpanded ? 105 : 56;
}

QColor TradingOverlay::pendingColor(const PendingOrder& order,
                                    const phone_chart::ChartPalette& palette) {
    return order.isBuy() ? palette.bull : palette.bear;
}

QList<std::optional<double>>
TradingOverlay::pendingPnl(const QString& symbol, bool takeProfit,
                           const QMap<QString, QJsonObject>* quotes) const {
    QList<std::optional<double>> out;
    out.reserve(pendingOrders.size());
    for (const PendingOrder& order : pendingOrders) {
        const std::optional<double> level = takeProfit ? order.tp : order.sl;
        if (!level) {
            // An order without the level still takes a slot, so entry i of the result belongs to
            // pendingOrders[i].
            out.append(std::nullopt);
            continue;
        }
        const double pnl =
            chart_screen::calcPnL(order.isBuy() ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                                  symbol, *level, order.price, order.lots);
        out.append(quotes ? chart_screen::inUsd(pnl, symbol, *quotes) : pnl);
    }
    return out;
}

void TradingOverlay::commitPosition(int tradeId, CommittedPosition change) {
    // Creates an empty entry for a position's first change. With the field-by-field merge below, a
    // new stop-loss does not wipe a take-profit confirmed moments earlier.
    CommittedPosition& entry = committed[tradeId];
    // A later change of the same position adds to what is already confirmed.
    if (change.sl)
        entry.sl = change.sl;
    if (change.tp)
        entry.tp = change.tp;
    if (change.lots)
        entry.lots = change.lots;
    // Once closed, a position stays closed: a later change of its levels cannot bring it back.
    entry.closed = entry.closed || change.closed;
    // The new time covers the earlier fields too. With a stop-loss confirmed at 1000 and lots at
    // 5000, a snapshot polled at 3000 drops neither.
    entry.confirmedAtMs = QDateTime::currentMSecsSinceEpoch();
    // A poll time of 0 is never later than a confirmation, so this call drops nothing and just
    // updates the trades on show.
    applyCommitted(0);
}

void TradingOverlay::applyCommitted(qint64 polledAtMs) {
    for (auto it = committed.begin(); it != committed.end();) {
        // The comparison is strict: a snapshot polled in the same millisecond as the confirmation
        // may still hold the old values, so the change is kept.
        if (polledAtMs > it->confirmedAtMs)
            it = committed.erase(it);
        else
            ++it;
    }
    if (committed.isEmpty())
        return;
    // Runs from the end so that removing a closed trade does not shift the ones still to be
    // visited.
    for (qsizetype i = openTrades.size() - 1; i >= 0; --i) {
        // The fallback lies just below the int range, so a trade without a readable id fails the
        // next test instead of matching some real position. The same test keeps the cast to int
        // from changing the id.
        const qint64 id =
            json::integerOf(openTrades[i], {QStringLiteral("id")}).value_or(qint64(INT_MIN) - 1);
        if (id < INT_MIN || id > INT_MAX)
            continue;
        const auto change = committed.constFind(int(id));
        if (change == committed.constEnd())
            continue;
        if (change->closed) {
            openTrades.removeAt(i);
            continue;
        }
        QJsonObject& record = openTrades[i];
        // Tests whether a level was set, not its value, so a confirmed 0 is written as well and
        // tradePnlMaps then skips that level.
        if (change->sl)
            record.insert(QStringLiteral("sl"), *change->sl);
        if (change->tp)
            record.insert(QStringLiteral("tp"), *change->tp);
        if (change->lots)
            record.insert(QStringLiteral("volume_lots"), *change->lots);
    }
}

TradePnlMaps TradingOverlay::tradePnlMaps(const QString& symbol,
                                          const QMap<QString, QJsonObject>* quotes) const {
    TradePnlMaps maps;
    for (const QJsonObject& trade : openTrades) {
        const double open = realOf(trade, QStringLiteral("open_price"));
        const double lots = realOf(trade, QStringLiteral("volume_lots"));
        const qint64 id = json::integerOf(trade, {QStringLiteral("id")}).value_or(-1);
        const int key = id >= INT_MIN && id <= INT_MAX ? int(id) : -1;
        const bool buy = json::textOf(trade, {QStringLiteral("side")})
                             .value_or(QStringLiteral("BUY"))
                             .toUpper() == QLatin1String("BUY");
        const QString tradeSymbol =
            json::textOf(trade, {QStringLiteral("symbol")}).value_or(symbol);
        // The test against -1 is needed because -1 also means that no drag is under way; without
        // it, trades lacking an id could match the idle state.
        const bool dragged = key != -1 && key == slTpDragTradeId && slTpDragPrice > 0;
        for (const bool tp : {true, false}) {
            const QString field = tp ? QStringLiteral("tp") : QStringLiteral("sl");
            // A level being dragged is labelled with the profit at the drag's price.
            const double level =
                dragged && slTpDragField == field ? slTpDragPrice : realOf(trade, field);
            if (level <= 0)
                continue;
            // The profit stays 0 when the open price or lots are missing, and the level still gets
            // an entry. Otherwise a buy opened at 1.1000 with its level at 1.1050 and 0.1 lots
            // gives 0.0050 * 0.1 = 0.0005 times the contract size; a sell gives the same amount
            // negative.
            double pnl = 0;
            if (open > 0 && lots > 0)
                pnl = (buy ? level - open : open - level) * lots * contractSize(tradeSymbol);
            const std::optional<double> shown =
                quotes ? chart_screen::inUsd(pnl, tradeSymbol, *quotes) : pnl;
            if (shown)
                (tp ? maps.tp : maps.sl).insert(key, *shown);
        }
    }
    return maps;
}

} // namespace chart_screen
