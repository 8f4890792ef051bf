#pragma once

#include "market.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

namespace sim {

enum class AccountKind { standard, raw, demo, wallet };

// "STANDARD", "RAW", "DEMO", "WALLET" (case-insensitive); nullopt otherwise.
std::optional<AccountKind> accountKindFromCode(const QString& code);

struct Account {
    qint64 id = 0;
    qint64 userId = 0;
    AccountKind kind = AccountKind::standard;
    double balance = 0;
    double credit = 0;
    double bonus = 0;
    int leverage = 200;
    bool archived = false;
    bool strategy = false; // a copy-trading strategy account
    qint64 createdMs = 0;

    QString accountNo() const;
    PriceTier tier() const {
        return kind == AccountKind::raw ? PriceTier::raw : PriceTier::standard;
    }
    // The trading-account record: "id", "account_no", "type", "type_code", ...
    QJsonObject toJson() const;
};

struct Position {
    qint64 id = 0;
    qint64 accountId = 0;
    int instrument = 0;
    bool buy = true;
    double lots = 0;
    double openPrice = 0;
    double sl = 0; // 0 = none
    double tp = 0;
    double commission = 0; // charged at opening, negative
    qint64 openMs = 0;
};

struct PendingOrder {
    qint64 id = 0;
    qint64 accountId = 0;
    int instrument = 0;
    bool buy = true;
    bool limit = true; // otherwise a stop order
    double lots = 0;
    double entry = 0;
    double sl = 0;
    double tp = 0;
    qint64 createdMs = 0;
};

struct ClosedTrade {
    qint64 id = 0;
    qint64 positionId = 0;
    qint64 accountId = 0;
    int instrument = 0;
    bool buy = true;
    double lots = 0;
    double openPrice = 0;
    double closePrice = 0;
    double pnl = 0;
    double swap = 0;
    double commission = 0;
    qint64 openMs = 0;
    qint64 closeMs = 0;
    QString reason; // "user", "partial", "sl", "tp", "stop_out"
};

struct AccountFigures {
    double balance = 0;
    double credit = 0;
    double profit = 0; // floating, swaps included
    double equity = 0;
    double margin = 0;
    double freeMargin = 0;
    double marginLevel = 0; // percent; 0 without positions
};

struct OrderRequest {
    qint64 accountId = 0;
    QString symbol;
    QString side;      // "BUY" or "SELL"
    QString orderType; // "MARKET" (also when empty), "LIMIT", "STOP"
    double lots = 0;
    std::optional<double> sl; // absent, null and 0 all mean none
    std::optional<double> tp;
    std::optional<double> entryPrice;
};

// Accounts, positions, pending orders and closed trades of every user, valued against the
// market. Every operation takes the acting user's id and refuses what is not theirs: an
// account of another user is 403, a ticket of another user is reported as not found (404)
// so ticket numbers cannot be probed. Not thread-safe; the owner serialises access.
class TradingBook {
public:
    static constexpr double stopOutLevel = 50.0; // percent

    explicit TradingBook(Market& market);

    qint64 addAccount(qint64 userId, AccountKind kind, double balance, int leverage, qint64 nowMs);
    Account* account(qint64 id);
    // The account if it belongs to the user; 404 when it does not exist, 403 when it is
    // someone else's.
    Account& ownedAccount(qint64 userId, qint64 accountId);
    QVector<const Account*> accountsOf(qint64 userId) const;

    // Runs the triggers (pending entries, stop-loss, take-profit) over every tick since the
    // last call, then the stop-out check. Call before every read or action.
    void evaluate(qint64 nowMs);

    QJsonObject open(qint64 userId, const OrderRequest& req, qint64 nowMs);
    QJsonObject close(qint64 userId, qint64 positionId, qint64 nowMs);
    QJsonObject partialClose(qint64 userId, qint64 positionId, double lots, qint64 nowMs);
    QJsonObject modify(qint64 userId, qint64 positionId, std::optional<double> sl,
                       std::optional<double> tp, qint64 nowMs);
    QJsonObject modifyPending(qint64 userId, qint64 orderId, std::optional<double> entry,
                              std::optional<double> sl, std::optional<double> tp, qint64 nowMs);
    QJsonObject cancel(qint64 userId, qint64 orderId);

    QJsonArray openPositions(qint64 userId, qint64 accountId, qint64 nowMs);
    QJsonArray pendingOrders(qint64 userId, qint64 accountId, qint64 nowMs);
    QJsonArray history(qint64 userId, qint64 accountId);
    QJsonObject overview(qint64 userId, qint64 accountId, qint64 nowMs);

    AccountFigures figures(const Account& account, qint64 nowMs) const;
    double positionProfit(const Position& p, qint64 tick) const;
    double positionSwap(const Position& p, qint64 nowMs) const;
    double positionMargin(const Position& p, qint64 tick) const;
    double requiredMargin(const Account& account, int instrument, double lots, double price,
                          qint64 tick) const;

    const QMap<qint64, Position>& positions() const { return positions_; }
    const QMap<qint64, PendingOrder>& pending() const { return pending_; }
    const QVector<ClosedTrade>& closedTrades() const { return history_; }

private:
    Position& ownedPosition(qint64 userId, qint64 id);
    PendingOrder& ownedOrder(qint64 userId, qint64 id);
    void requireTradable(const Account& account, int instrument) const;
    double normaliseLots(int instrument, double lots) const;
    void checkLevels(int instrument, bool buy, double reference, double sl, double tp) const;
    void checkEntry(int instrument, bool buy, bool limit, double entry, double bid,
                    double ask) const;
    void checkMargin(const Account& account, int instrument, double lots, double price,
                     double commission, qint64 nowMs) const;
    qint64 openPosition(Account& account, int instrument, bool buy, double lots, double price,
                        double sl, double tp, qint64 whenMs, qint64 id = 0);
    ClosedTrade closePart(Position& p, double lots, double price, qint64 whenMs,
                          const QString& reason);
    void scanInstrument(int instrument, qint64 fromTick, qint64 toTick);
    void processTick(int instrument, qint64 tick);
    void stopOut(qint64 nowMs);

    QJsonObject positionJson(const Position& p, qint64 nowMs) const;
    QJsonObject orderJson(const PendingOrder& o, qint64 tick) const;
    QJsonObject closedJson(const ClosedTrade& c) const;

    Market& market_;
    QMap<qint64, Account> accounts_;
    QMap<qint64, Position> positions_;
    QMap<qint64, PendingOrder> pending_;
    QVector<ClosedTrade> history_;
    qint64 nextAccountId_ = 5001;
    qint64 nextTicket_ = 1000001;
    qint64 lastTick_ = -1;
};

} // namespace sim
