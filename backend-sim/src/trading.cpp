/*
 * Keeps the accounts, open positions, pending orders and closed trades of the simulated broker,
 * and moves the account balance when a trade opens or closes. A request passes its ownership,
 * input, market and margin checks before anything is written, so a refusal thrown as ApiError
 * leaves the book as it was. Requests and triggers share openPosition() and closePart(), which
 * book the money but check nothing themselves. evaluate() replays the ticks since its last call,
 * so it has to run before a request for that request to see orders filled and stops hit up to now.
 * Floating profit, swap and margin are not stored but worked out from market prices on each read.
 */
#include "trading.h"

#include "api_error.h"
#include "json_util.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr qint64 kDayMs = 86400LL * 1000;
constexpr qint64 kMaxScannedTicks = 50000; // per instrument and evaluation; longer jumps stride
// Slack for comparing lot sizes, far below the two decimals lots are kept to, so binary rounding
// noise does not refuse a valid volume.
constexpr double kEps = 1e-9;

double money(double v) {
    return roundTo(v, 2);
}

// Rounds towards the earlier day, where plain division would round towards zero: -1 ms belongs to
// day -1, not day 0.
qint64 floorDivDay(qint64 ms) {
    return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs);
}

// Nights charged between two instants: one per rollover at 00:00 UTC, three on the
// instrument's triple day, none for the weekend of instruments that do not trade then.
int swapNights(const Instrument& ins, qint64 fromMs, qint64 toMs) {
    int nights = 0;
    // Starts at the first midnight after fromMs, so a rollover exactly at fromMs is not charged
    // while one exactly at toMs is. Opened at 23:59 and valued at 00:00 gives one night; a span
    // without a midnight gives none.
    for (qint64 day = floorDivDay(fromMs) + 1; day * kDayMs <= toMs; ++day) {
        if (ins.isCrypto() || ins.tripleSwapDay == 0) {
            ++nights;
            continue;
        }
        // The night is charged for the day that just ended: midnight at the start of Thursday
        // counts as Wednesday's.
        const qint64 ended = day - 1;
        // Day 0 gives (0 + 3) % 7 = 3, Thursday. Adding 7 and taking the remainder again keeps
        // days before 1970 in 0..6: day -4 gives -1, then 6, a Sunday.
        const int weekday = int(((ended + 3) % 7 + 7) % 7); // 0 = Monday; 1970-01-01 a Thursday
        if (weekday >= 5)
            continue;
        // tripleSwapDay counts from 1 = Monday, hence the + 1. With 3 (Wednesday) a full week adds
        // 1 + 1 + 3 + 1 + 1 = 7 nights, so the triple day makes up for the skipped weekend.
        nights += (weekday + 1 == ins.tripleSwapDay) ? 3 : 1;
    }
    return nights;
}

QString sideText(bool buy) {
    return buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

// Turns a requested stop or target into its stored form, where 0 means "none": both an absent
// value and 0 become 0, which the level checks and triggers skip. Others are rounded to the
// instrument's digits, so a value too small for them also ends up as 0.
double level(std::optional<double> v, const Instrument& ins, const QString& what) {
    if (!v || *v == 0)
        return 0;
    if (*v < 0)
        throw ApiError(400, QStringLiteral("Invalid %1").arg(what));
    return roundTo(*v, ins.digits);
}

} // namespace

// Ignores case and surrounding spaces, so " raw " is accepted; an empty or unknown code gives
// nullopt, and the caller decides how to refuse it.
std::optional<AccountKind> accountKindFromCode(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("STANDARD"))
        return AccountKind::standard;
    if (c == QLatin1String("RAW"))
        return AccountKind::raw;
    if (c == QLatin1String("DEMO"))
        return AccountKind::demo;
    if (c == QLatin1String("WALLET"))
        return AccountKind::wallet;
    return std::nullopt;
}

// Derived from the id rather than stored: id 12 reads "7000012".
QString Account::accountNo() const {
    return QString::number(7000000 + id);
}

QJsonObject Account::toJson() const {
    QString type, code, name;
    int typeId = 1;
    // Standard and raw accounts both report the type "live"; only the code, name and type id tell
    // them apart.
    switch (kind) {
    case AccountKind::standard:
        type = QStringLiteral("live"), code = QStringLiteral("STANDARD"),
        name = QStringLiteral("Standard"), typeId = 1;
        break;
    case AccountKind::raw:
        type = QStringLiteral("live"), code = QStringLiteral("RAW"),
        name = QStringLiteral("Raw Spread"), typeId = 2;
        break;
    case AccountKind::demo:
        type = QStringLiteral("demo"), code = QStringLiteral("DEMO"), name = QStringLiteral("Demo"),
        typeId = 3;
        break;
    case AccountKind::wallet:
        type = QStringLiteral("wallet"), code = QStringLiteral("WALLET"),
        name = QStringLiteral("Wallet"), typeId = 4;
        break;
    }
    return QJsonObject{
        {"id", id},
        {"user_id", userId},
        {"account_no", accountNo()},
        {"type", type},
        {"type_code", code},
        {"accountTypeName", name},
        {"account_type_id", typeId},
        {"is_strategy", strategy},
        {"archived", archived},
        {"balance", money(balance)},
        {"credit", money(credit)},
        {"bonus", money(bonus)},
        {"leverage", leverage},
        {"currency", "USD"},
        {"created_at", isoTime(createdMs)},
    };
}

TradingBook::TradingBook(Market& market)
    : market_(market) {}

// Takes kind, balance and leverage as given; limits on them are the caller's business. Returns the
// id, not a reference, so callers look the account up when they need it.
qint64 TradingBook::addAccount(qint64 userId, AccountKind kind, double balance, int leverage,
                               qint64 nowMs) {
    Account a;
    a.id = nextAccountId_++;
    a.userId = userId;
    a.kind = kind;
    a.balance = balance;
    a.leverage = leverage;
    a.createdMs = nowMs;
    accounts_.insert(a.id, a);
    return a.id;
}

// Gives null for an unknown id. The pointer reaches into accounts_, so look the account up again
// after that container changes instead of keeping it.
Account* TradingBook::account(qint64 id) {
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it.value();
}

// Tells an unknown account (404) from one of another user (403), unlike the lookups of positions
// and orders, which answer 404 for both.
Account& TradingBook::ownedAccount(qint64 userId, qint64 accountId) {
    Account* a = account(accountId);
    if (!a)
        throw ApiError(404, QStringLiteral("Account not found"));
    if (a->userId != userId)
        throw ApiError(403, QStringLiteral("Forbidden"));
    return *a;
}

QVector<const Account*> TradingBook::accountsOf(qint64 userId) const {
    QVector<const Account*> out;
    for (const auto& a : accounts_)
        if (a.userId == userId)
            out.append(&a);
    return out;
}

// A position carries no user id, so its owner is found through its account. Another user's ticket
// gets the same answer as a missing one. The reference is for changes in place and must not be
// used once the position is removed.
Position& TradingBook::ownedPosition(qint64 userId, qint64 id) {
    auto it = positions_.find(id);
    if (it == positions_.end() || accounts_.value(it->accountId).userId != userId)
        throw ApiError(404, QStringLiteral("Trade not found"));
    return it.value();
}

PendingOrder& TradingBook::ownedOrder(qint64 userId, qint64 id) {
    auto it = pending_.find(id);
    if (it == pending_.end() || accounts_.value(it->accountId).userId != userId)
        throw ApiError(404, QStringLiteral("Order not found"));
    return it.value();
}

// --- valuation -------------------------------------------------------------------------------

double TradingBook::requiredMargin(const Account& account, int instrument, double lots,
                                   double price, qint64 tick) const {
    // Leverage is the lower of the account's and the instrument's, but at least 1, so the division
    // never meets zero. Half a lot of 100000 units at 1.10 USD with leverage 100 needs 55000 / 100
    // = 550.
    const Instrument& ins = instruments()[instrument];
    const int leverage = std::max(1, std::min(account.leverage, ins.maxLeverage));
    return lots * ins.contractSize * price * market_.usdPerUnit(ins.quoteCurrency, tick) / leverage;
}

double TradingBook::positionProfit(const Position& p, qint64 tick) const {
    const Instrument& ins = instruments()[p.instrument];
    const Account acc = accounts_.value(p.accountId);
    // Valued at the price that would close it: a buy sells at the bid, a sell buys back at the ask
    // of the account's tier. A new position therefore starts out down by the spread.
    const double exit =
        p.buy ? market_.bid(p.instrument, tick) : market_.ask(p.instrument, tick, acc.tier());
    const double diff = p.buy ? exit - p.openPrice : p.openPrice - exit;
    return diff * p.lots * ins.contractSize * market_.usdPerUnit(ins.quoteCurrency, tick);
}

// Counted afresh from the opening time for the lots still open, so closePart() must settle the
// share of the lots it closes. The rates are per lot and night and are added to the USD figures
// without conversion: 3 nights, 2 lots and -5 make -30.
double TradingBook::positionSwap(const Position& p, qint64 nowMs) const {
    const Instrument& ins = instruments()[p.instrument];
    return swapNights(ins, p.openMs, nowMs) * p.lots * (p.buy ? ins.swapLong : ins.swapShort);
}

double TradingBook::positionMargin(const Position& p, qint64 tick) const {
    const Account acc = accounts_.value(p.accountId);
    // Margin uses the opening side of the quote, the opposite of positionProfit(), and the current
    // price, so it moves with the market after the opening.
    const double price =
        p.buy ? market_.ask(p.instrument, tick, acc.tier()) : market_.bid(p.instrument, tick);
    return requiredMargin(acc, p.instrument, p.lots, price, tick);
}

// Commission does not appear here because openPosition() has already taken it from the balance.
// Margins add up in full; a buy and a sell of the same instrument do not offset each other.
// Pending orders count for nothing.
AccountFigures TradingBook::figures(const Account& account, qint64 nowMs) const {
    const qint64 tick = Market::tickOf(nowMs);
    AccountFigures f;
    f.balance = account.balance;
    f.credit = account.credit;
    for (const auto& p : positions_) {
        if (p.accountId != account.id)
            continue;
        f.profit += positionProfit(p, tick) + positionSwap(p, nowMs);
        f.margin += positionMargin(p, tick);
    }
    f.equity = f.balance + f.credit + f.profit;
    f.freeMargin = f.equity - f.margin;
    // Equity 500 on margin 1000 is a level of 50. Without margin the level is 0, which means
    // "nothing open", so test the margin before reading a low level as danger.
    f.marginLevel = f.margin > 0 ? f.equity / f.margin * 100.0 : 0.0;
    return f;
}

// --- checks ----------------------------------------------------------------------------------

void TradingBook::requireTradable(const Account& account, int instrument) const {
    if (account.kind == AccountKind::wallet)
        throw ApiError(400, QStringLiteral("Trading is not available on a wallet account"));
    if (account.archived)
        throw ApiError(422, QStringLiteral("Account is archived"));
    if (!market_.isOpen(instrument))
        throw ApiError(422, QStringLiteral("Market closed"));
}

// Accepts only whole multiples of the lot step, within the instrument's limits. The tolerance
// absorbs division noise, and the result is rebuilt from the rounded count: with a step of 0.01,
// 0.07 passes as 7 steps while 0.075 is 7.5 steps and is refused.
double TradingBook::normaliseLots(int instrument, double lots) const {
    const Instrument& ins = instruments()[instrument];
    const double steps = lots / ins.lotStep;
    if (!std::isfinite(lots) || lots < ins.minLot - kEps || lots > ins.maxLot + kEps ||
        std::fabs(steps - std::round(steps)) > 1e-6)
        throw ApiError(400, QStringLiteral("Invalid volume"));
    return roundTo(std::round(steps) * ins.lotStep, 2);
}

void TradingBook::checkLevels(int instrument, bool buy, double reference, double sl,
                              double tp) const {
    // The reference is the price the position would close at, or the entry of a pending order. A
    // level equal to it is refused, since it would count as reached at once; 0 means no level and
    // is skipped.
    Q_UNUSED(instrument);
    if (sl > 0 && (buy ? sl >= reference : sl <= reference))
        throw ApiError(400, QStringLiteral("Invalid stop loss"));
    if (tp > 0 && (buy ? tp <= reference : tp >= reference))
        throw ApiError(400, QStringLiteral("Invalid take profit"));
}

void TradingBook::checkEntry(int instrument, bool buy, bool limit, double entry, double bid,
                             double ask) const {
    Q_UNUSED(instrument);
    // A limit waits for a better price and a stop for a worse one. With the ask at 1.1002 a buy
    // limit at 1.1000 is fine and a buy stop there is refused. Equality is refused too, because
    // processTick() would fill such an order on the same tick.
    const bool ok = buy ? (limit ? entry < ask : entry > ask) : (limit ? entry > bid : entry < bid);
    if (entry <= 0 || !ok)
        throw ApiError(400, QStringLiteral("Invalid entry price"));
}

void TradingBook::checkMargin(const Account& account, int instrument, double lots, double price,
                              double commission, qint64 nowMs) const {
    const AccountFigures f = figures(account, nowMs);
    const double need = requiredMargin(account, instrument, lots, price, Market::tickOf(nowMs));
    // Commission arrives as a negative amount, so adding it lowers the free margin: 1000 free, -7
    // commission and 993 needed leaves exactly 0, which still passes.
    if (f.freeMargin + commission - need < 0)
        throw ApiError(422, QStringLiteral("Insufficient margin"));
}

// --- actions ---------------------------------------------------------------------------------

qint64 TradingBook::openPosition(Account& account, int instrument, bool buy, double lots,
                                 double price, double sl, double tp, qint64 whenMs, qint64 id) {
    // Performs no checks: volume, levels and margin must have been settled by the caller.
    Position p;
    // A filled order passes its own id on. Otherwise the ticket comes from the counter that orders
    // and closed trades also draw from.
    p.id = id > 0 ? id : nextTicket_++;
    p.accountId = account.id;
    p.instrument = instrument;
    p.buy = buy;
    p.lots = lots;
    p.openPrice = price;
    p.sl = sl;
    p.tp = tp;
    // Kept as a negative amount and charged in full at the opening, so closing must not charge it
    // again.
    p.commission = -money(commissionPerLot(instruments()[instrument], account.tier()) * lots);
    p.openMs = whenMs;
    account.balance = money(account.balance + p.commission);
    positions_.insert(p.id, p);
    return p.id;
}

ClosedTrade TradingBook::closePart(Position& p, double lots, double price, qint64 whenMs,
                                   const QString& reason) {
    // Books the closing of some or all lots but leaves the position in positions_. After a full
    // close its lots are 0 and the caller has to remove it.
    const Instrument& ins = instruments()[p.instrument];
    // The closed fraction splits swap and commission: closing 0.25 of 1.00 lots with a commission
    // of -8 puts -2 on the trade and leaves -6 on the position.
    const double share = lots / p.lots;
    const double diff = p.buy ? price - p.openPrice : p.openPrice - price;
    ClosedTrade c;
    c.id = nextTicket_++;
    c.positionId = p.id;
    c.accountId = p.accountId;
    c.instrument = p.instrument;
    c.buy = p.buy;
    c.lots = lots;
    c.openPrice = p.openPrice;
    c.closePrice = price;
    c.pnl = money(diff * lots * ins.contractSize *
                  market_.usdPerUnit(ins.quoteCurrency, Market::tickOf(whenMs)));
    // Must come before p.lots is reduced below, because positionSwap() works on the lots still in
    // the position.
    c.swap = money(positionSwap(p, whenMs) * share);
    c.commission = money(p.commission * share);
    c.openMs = p.openMs;
    c.closeMs = whenMs;
    c.reason = reason;
    Account& acc = accounts_[p.accountId];
    // Only profit and swap reach the balance; the trade's commission is there for the record,
    // having been paid at the opening.
    acc.balance = money(acc.balance + c.pnl + c.swap);
    p.lots = roundTo(p.lots - lots, 2);
    // Subtracting the rounded share, rather than scaling the rest, keeps the parts adding up to
    // the commission charged at first.
    p.commission = money(p.commission - c.commission);
    history_.append(c);
    return c;
}

// Fills a market order at once or stores a limit or stop order for processTick(). The first
// failing check decides the error the client sees, starting with the ownership of the account.
QJsonObject TradingBook::open(qint64 userId, const OrderRequest& req, qint64 nowMs) {
    Account& acc = ownedAccount(userId, req.accountId);
    const int idx = instrumentIndex(req.symbol);
    if (idx < 0)
        throw ApiError(400, QStringLiteral("Unknown symbol"));
    const Instrument& ins = instruments()[idx];
    const QString side = req.side.trimmed().toUpper();
    if (side != QLatin1String("BUY") && side != QLatin1String("SELL"))
        throw ApiError(400, QStringLiteral("Invalid side"));
    const bool buy = side == QLatin1String("BUY");
    const QString type = req.orderType.trimmed().toUpper();
    if (!type.isEmpty() && type != QLatin1String("MARKET") && type != QLatin1String("LIMIT") &&
        type != QLatin1String("STOP"))
        throw ApiError(400, QStringLiteral("Invalid order type"));
    const double lots = normaliseLots(idx, req.lots);
    requireTradable(acc, idx);
    const double sl = level(req.sl, ins, QStringLiteral("stop loss"));
    const double tp = level(req.tp, ins, QStringLiteral("take profit"));
    const qint64 tick = Market::tickOf(nowMs);
    const double bid = market_.bid(idx, tick);
    const double ask = market_.ask(idx, tick, acc.tier());
    const double commission = -money(commissionPerLot(ins, acc.tier()) * lots);

    if (type.isEmpty() || type == QLatin1String("MARKET")) {
        const double price = buy ? ask : bid;
        // Levels are measured from the closing side, not the fill price: with bid 1.1000 and ask
        // 1.1002, a buy with its stop at 1.1001 is refused because the bid is already below it.
        checkLevels(idx, buy, buy ? bid : ask, sl, tp);
        checkMargin(acc, idx, lots, price, commission, nowMs);
        const qint64 id = openPosition(acc, idx, buy, lots, price, sl, tp, nowMs);
        return positionJson(positions_[id], nowMs);
    }

    const bool limit = type == QLatin1String("LIMIT");
    if (!req.entryPrice)
        throw ApiError(400, QStringLiteral("Invalid entry price"));
    const double entry = roundTo(*req.entryPrice, ins.digits);
    checkEntry(idx, buy, limit, entry, bid, ask);
    // Here the levels are measured from the entry, since the market may be far from it when the
    // order is placed.
    checkLevels(idx, buy, entry, sl, tp);
    // Reserves nothing: the order leaves balance and margin untouched, and processTick() checks
    // the margin again when it fills.
    checkMargin(acc, idx, lots, entry, commission, nowMs);
    PendingOrder o;
    o.id = nextTicket_++;
    o.accountId = acc.id;
    o.instrument = idx;
    o.buy = buy;
    o.limit = limit;
    o.lots = lots;
    o.entry = entry;
    o.sl = sl;
    o.tp = tp;
    o.createdMs = nowMs;
    pending_.insert(o.id, o);
    return orderJson(o, tick);
}

QJsonObject TradingBook::close(qint64 userId, qint64 positionId, qint64 nowMs) {
    Position& p = ownedPosition(userId, positionId);
    if (!market_.isOpen(p.instrument))
        throw ApiError(422, QStringLiteral("Market closed"));
    const qint64 tick = Market::tickOf(nowMs);
    const Account acc = accounts_.value(p.accountId);
    const double price =
        p.buy ? market_.bid(p.instrument, tick) : market_.ask(p.instrument, tick, acc.tier());
    // The trade is booked first, then the position removed. After the removal p no longer refers
    // to anything, so the answer is built from the returned trade.
    const ClosedTrade c = closePart(p, p.lots, price, nowMs, QStringLiteral("user"));
    positions_.remove(positionId);
    return closedJson(c);
}

QJsonObject TradingBook::partialClose(qint64 userId, qint64 positionId, double lots, qint64 nowMs) {
    Position& p = ownedPosition(userId, positionId);
    const Instrument& ins = instruments()[p.instrument];
    const double steps = lots / ins.lotStep;
    if (!std::isfinite(lots) || lots <= kEps || std::fabs(steps - std::round(steps)) > 1e-6 ||
        lots > p.lots + kEps)
        throw ApiError(400, QStringLiteral("Invalid volume"));
    const double closeLots = roundTo(std::round(steps) * ins.lotStep, 2);
    // Closing everything goes through close(), which also removes the position and records the
    // reason "user" instead of "partial".
    if (std::fabs(closeLots - p.lots) < kEps) {
        QJsonObject c = close(userId, positionId, nowMs);
        c.insert("remaining_volume", 0.0);
        return c;
    }
    // The remainder must still be a tradable size: with a minimum of 0.10, closing 0.45 of 0.50
    // lots would leave 0.05 and is refused.
    if (p.lots - closeLots < ins.minLot - kEps)
        throw ApiError(400, QStringLiteral("Invalid volume"));
    if (!market_.isOpen(p.instrument))
        throw ApiError(422, QStringLiteral("Market closed"));
    const qint64 tick = Market::tickOf(nowMs);
    const Account acc = accounts_.value(p.accountId);
    const double price =
        p.buy ? market_.bid(p.instrument, tick) : market_.ask(p.instrument, tick, acc.tier());
    const ClosedTrade c = closePart(p, closeLots, price, nowMs, QStringLiteral("partial"));
    QJsonObject out = closedJson(c);
    // closePart() has already reduced p.lots, so this is the volume left.
    out.insert("remaining_volume", p.lots);
    return out;
}

QJsonObject TradingBook::modify(qint64 userId, qint64 positionId, std::optional<double> sl,
                                std::optional<double> tp, qint64 nowMs) {
    Position& p = ownedPosition(userId, positionId);
    const Instrument& ins = instruments()[p.instrument];
    if (!market_.isOpen(p.instrument))
        throw ApiError(422, QStringLiteral("Market closed"));
    // An absent value keeps the current level, while an explicit 0 removes it.
    const double newSl = sl ? level(sl, ins, QStringLiteral("stop loss")) : p.sl;
    const double newTp = tp ? level(tp, ins, QStringLiteral("take profit")) : p.tp;
    const qint64 tick = Market::tickOf(nowMs);
    const Account acc = accounts_.value(p.accountId);
    const double reference =
        p.buy ? market_.bid(p.instrument, tick) : market_.ask(p.instrument, tick, acc.tier());
    // Both resulting levels are checked, including one the request did not touch, before either is
    // stored.
    checkLevels(p.instrument, p.buy, reference, newSl, newTp);
    p.sl = newSl;
    p.tp = newTp;
    return positionJson(p, nowMs);
}

QJsonObject TradingBook::modifyPending(qint64 userId, qint64 orderId, std::optional<double> entry,
                                       std::optional<double> sl, std::optional<double> tp,
                                       qint64 nowMs) {
    PendingOrder& o = ownedOrder(userId, orderId);
    const Instrument& ins = instruments()[o.instrument];
    if (!market_.isOpen(o.instrument))
        throw ApiError(422, QStringLiteral("Market closed"));
    const qint64 tick = Market::tickOf(nowMs);
    const Account acc = accounts_.value(o.accountId);
    const double newEntry = entry ? roundTo(*entry, ins.digits) : o.entry;
    // The entry is compared with the market only when the request changes it.
    if (entry)
        checkEntry(o.instrument, o.buy, o.limit, newEntry, market_.bid(o.instrument, tick),
                   market_.ask(o.instrument, tick, acc.tier()));
    const double newSl = sl ? level(sl, ins, QStringLiteral("stop loss")) : o.sl;
    const double newTp = tp ? level(tp, ins, QStringLiteral("take profit")) : o.tp;
    // Checked against the resulting entry even if only that changed: moving a buy's entry from
    // 1.1000 to 1.0940 is refused while its stop stays at 1.0950.
    checkLevels(o.instrument, o.buy, newEntry, newSl, newTp);
    o.entry = newEntry;
    o.sl = newSl;
    o.tp = newTp;
    return orderJson(o, tick);
}

QJsonObject TradingBook::cancel(qint64 userId, qint64 orderId) {
    // A copy, because the answer is built after the order is gone. The tick of -1 below leaves the
    // current price out of it.
    PendingOrder o = ownedOrder(userId, orderId);
    pending_.remove(orderId);
    QJsonObject out = orderJson(o, -1);
    out.insert("status", "CANCELLED");
    return out;
}

// --- triggers --------------------------------------------------------------------------------

void TradingBook::evaluate(qint64 nowMs) {
    // Ticks since the last call are replayed one instrument after another, each over the whole
    // span, so events of different instruments are not handled in time order. The stop-out is
    // judged once, at nowMs, not at the ticks in between.
    const qint64 nowTick = Market::tickOf(nowMs);
    // On the first call only the current tick is processed, not the whole past from tick 0.
    if (lastTick_ < 0)
        lastTick_ = nowTick - 1;
    QSet<int> busy;
    for (const auto& o : pending_)
        busy.insert(o.instrument);
    for (const auto& p : positions_)
        if (p.sl > 0 || p.tp > 0)
            busy.insert(p.instrument);
    for (int i : busy) {
        if (!market_.isOpen(i))
            continue; // no ticks while the market is shut
        if (nowTick > lastTick_)
            scanInstrument(i, lastTick_ + 1, nowTick);
        else
            processTick(i, nowTick); // a price set within the current tick
    }
    // Advances for shut markets too, so their ticks are not replayed after reopening. The maximum
    // keeps an earlier time from winding it back.
    lastTick_ = std::max(lastTick_, nowTick);
    stopOut(nowMs);
}

void TradingBook::scanInstrument(int instrument, qint64 fromTick, qint64 toTick) {
    const qint64 n = toTick - fromTick + 1;
    // Rounded up so that a long span stays near the cap: 120000 ticks give a stride of 3. Prices
    // on the ticks stepped over trigger nothing.
    const qint64 stride = n <= kMaxScannedTicks ? 1 : (n + kMaxScannedTicks - 1) / kMaxScannedTicks;
    for (qint64 t = fromTick; t < toTick; t += stride)
        processTick(instrument, t);
    // Handled outside the loop so the newest tick is processed whatever the stride.
    processTick(instrument, toTick);
}

void TradingBook::processTick(int instrument, qint64 tick) {
    // Fills and closes are stamped with the start of the tick, not with the time of the call.
    // Orders go first, so a position opened here can already meet its stop or target below on the
    // same tick.
    const qint64 whenMs = tick * Market::tickMs;
    const double bid = market_.bid(instrument, tick);

    // Works on a copy of the ids because entries are removed on the way.
    const QList<qint64> orderIds = pending_.keys();
    for (qint64 id : orderIds) {
        const PendingOrder o = pending_.value(id);
        // A replay may reach back before the order was placed; those ticks must not fill it.
        if (o.instrument != instrument || tick < Market::tickOf(o.createdMs))
            continue;
        Account& acc = accounts_[o.accountId];
        const double ask = market_.ask(instrument, tick, acc.tier());
        const bool hit = o.buy ? (o.limit ? ask <= o.entry : ask >= o.entry)
                               : (o.limit ? bid >= o.entry : bid <= o.entry);
        if (!hit)
            continue;
        pending_.remove(id);
        // Filled at the tick's quote, not at the entry: a buy stop at 1.1000 meeting an ask of
        // 1.1005 opens at 1.1005.
        const double price = o.buy ? ask : bid;
        const double commission =
            -money(commissionPerLot(instruments()[instrument], acc.tier()) * o.lots);
        try {
            checkMargin(acc, instrument, o.lots, price, commission, whenMs);
        } catch (const ApiError&) {
            continue; // activation refused for lack of margin: the order is dropped
        }
        // The position keeps the ticket of the order it came from.
        openPosition(acc, instrument, o.buy, o.lots, price, o.sl, o.tp, whenMs, o.id);
    }

    const QList<qint64> positionIds = positions_.keys();
    for (qint64 id : positionIds) {
        auto it = positions_.find(id);
        if (it == positions_.end() || it->instrument != instrument ||
            tick < Market::tickOf(it->openMs) || (it->sl <= 0 && it->tp <= 0))
            continue;
        Position& p = it.value();
        const double price =
            p.buy ? bid : market_.ask(instrument, tick, accounts_.value(p.accountId).tier());
        const bool slHit = p.sl > 0 && (p.buy ? price <= p.sl : price >= p.sl);
        const bool tpHit = p.tp > 0 && (p.buy ? price >= p.tp : price <= p.tp);
        if (!slHit && !tpHit)
            continue;
        // Closes at the tick's price, which may lie beyond the level: a buy with its stop at
        // 1.0950 closes at 1.0940 if the bid jumps there.
        closePart(p, p.lots, price, whenMs, slHit ? QStringLiteral("sl") : QStringLiteral("tp"));
        positions_.remove(id);
    }
}

void TradingBook::stopOut(qint64 nowMs) {
    // Accounts are gathered beforehand because closing positions changes the container being
    // walked.
    QSet<qint64> withPositions;
    for (const auto& p : positions_)
        withPositions.insert(p.accountId);
    const qint64 tick = Market::tickOf(nowMs);
    for (qint64 accountId : withPositions) {
        for (;;) {
            // Recomputed after each close, which frees margin while the loss merely moves into the
            // balance. With equity 300 on margin 1000 the level is 30; closing a position that
            // holds 600 of the margin raises it to about 300 / 400 = 75.
            const AccountFigures f = figures(accounts_[accountId], nowMs);
            // The margin test is needed because an account without margin reports level 0 and
            // would otherwise look short.
            if (f.margin <= 0 || f.marginLevel >= stopOutLevel)
                break;
            qint64 worst = 0;
            double worstProfit = 0;
            for (const auto& p : positions_) {
                if (p.accountId != accountId || !market_.isOpen(p.instrument))
                    continue;
                // Ranked by price profit alone, without swap. Positions in shut markets are passed
                // over, as they cannot be closed now.
                const double profit = positionProfit(p, tick);
                if (worst == 0 || profit < worstProfit)
                    worst = p.id, worstProfit = profit;
            }
            // 0 stands for "none found": all that is left sits in shut markets, and without this
            // exit the loop would never end.
            if (worst == 0)
                break;
            Position& p = positions_[worst];
            const Account acc = accounts_.value(accountId);
            const double price = p.buy ? market_.bid(p.instrument, tick)
                                       : market_.ask(p.instrument, tick, acc.tier());
            closePart(p, p.lots, price, nowMs, QStringLiteral("stop_out"));
            positions_.remove(worst);
        }
    }
}

// --- reads -----------------------------------------------------------------------------------

QJsonObject TradingBook::positionJson(const Position& p, qint64 nowMs) const {
    // Profit here is the price difference alone; swap and commission have their own fields,
    // whereas the account's profit in figures() includes swap.
    const qint64 tick = Market::tickOf(nowMs);
    const Instrument& ins = instruments()[p.instrument];
    const Account acc = accounts_.value(p.accountId);
    return QJsonObject{
        {"id", p.id},
        {"account_id", p.accountId},
        {"symbol", ins.symbol},
        {"side", sideText(p.buy)},
        {"volume_lots", p.lots},
        {"open_price", p.openPrice},
        {"current_price",
         p.buy ? market_.bid(p.instrument, tick) : market_.ask(p.instrument, tick, acc.tier())},
        {"sl", p.sl},
        {"tp", p.tp},
        {"profit", money(positionProfit(p, tick))},
        {"swap", money(positionSwap(p, nowMs))},
        {"commission", p.commission},
        {"margin", money(positionMargin(p, tick))},
        {"open_time", isoTime(p.openMs)},
    };
}

QJsonObject TradingBook::orderJson(const PendingOrder& o, qint64 tick) const {
    const Instrument& ins = instruments()[o.instrument];
    QJsonObject out{
        {"id", o.id},
        {"account_id", o.accountId},
        {"symbol", ins.symbol},
        {"side", sideText(o.buy)},
        {"order_type", o.limit ? "LIMIT" : "STOP"},
        {"entry_price", o.entry},
        {"volume_lots", o.lots},
        {"sl", o.sl},
        {"tp", o.tp},
        {"status", "PENDING"},
        {"created_at", isoTime(o.createdMs)},
    };
    // Shows the side the entry is compared with, the ask for a buy, which is the opposite of an
    // open position's current price. A negative tick means no price is wanted.
    if (tick >= 0) {
        const Account acc = accounts_.value(o.accountId);
        out.insert("current_price", o.buy ? market_.ask(o.instrument, tick, acc.tier())
                                          : market_.bid(o.instrument, tick));
    }
    return out;
}

// "pnl" and "profit" carry the same amount, without swap and commission. Several partial closes of
// one position have their own ids and share "position_id".
QJsonObject TradingBook::closedJson(const ClosedTrade& c) const {
    return QJsonObject{
        {"id", c.id},
        {"position_id", c.positionId},
        {"account_id", c.accountId},
        {"symbol", instruments()[c.instrument].symbol},
        {"side", sideText(c.buy)},
        {"volume_lots", c.lots},
        {"open_price", c.openPrice},
        {"close_price", c.closePrice},
        {"open_time", isoTime(c.openMs)},
        {"close_time", isoTime(c.closeMs)},
        {"pnl", c.pnl},
        {"profit", c.pnl},
        {"swap", c.swap},
        {"commission", c.commission},
        {"close_reason", c.reason},
    };
}

QJsonArray TradingBook::openPositions(qint64 userId, qint64 accountId, qint64 nowMs) {
    // Called for its refusal alone: it throws unless the account exists and belongs to the user.
    ownedAccount(userId, accountId);
    QJsonArray out;
    for (const auto& p : positions_)
        if (p.accountId == accountId)
            out.append(positionJson(p, nowMs));
    return out;
}

QJsonArray TradingBook::pendingOrders(qint64 userId, qint64 accountId, qint64 nowMs) {
    ownedAccount(userId, accountId);
    QJsonArray out;
    for (const auto& o : pending_)
        if (o.accountId == accountId)
            out.append(orderJson(o, Market::tickOf(nowMs)));
    return out;
}

QJsonArray TradingBook::history(qint64 userId, qint64 accountId) {
    ownedAccount(userId, accountId);
    QVector<const ClosedTrade*> rows;
    for (const auto& c : history_)
        if (c.accountId == accountId)
            rows.append(&c);
    // Newest first, with the higher ticket first on equal times. Sorting is needed because
    // evaluate() works instrument by instrument, so trades are not appended in order of closing
    // time.
    std::stable_sort(rows.begin(), rows.end(), [](const ClosedTrade* a, const ClosedTrade* b) {
        return a->closeMs != b->closeMs ? a->closeMs > b->closeMs : a->id > b->id;
    });
    QJsonArray out;
    for (const auto* c : rows)
        out.append(closedJson(*c));
    return out;
}

QJsonObject TradingBook::overview(qint64 userId, qint64 accountId, qint64 nowMs) {
    const Account& acc = ownedAccount(userId, accountId);
    const AccountFigures f = figures(acc, nowMs);
    int openCount = 0, pendingCount = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& p : positions_)
        openCount += p.accountId == accountId;
    for (const auto& o : pending_)
        pendingCount += o.accountId == accountId;
    // Each amount is rounded on its own from the exact figures, so the displayed equity can differ
    // by a cent from the sum of the displayed parts.
    return QJsonObject{
        {"id", acc.id},
        {"account_no", acc.accountNo()},
        {"balance", money(f.balance)},
        {"credit", money(f.credit)},
        {"bonus", money(acc.bonus)},
        {"equity", money(f.equity)},
        {"margin", money(f.margin)},
        {"free_margin", money(f.freeMargin)},
        {"margin_level", money(f.marginLevel)},
        {"profit", money(f.profit)},
        {"leverage", acc.leverage},
        {"currency", "USD"},
        {"open_positions", openCount},
        {"pending_orders", pendingCount},
    };
}

} // namespace sim
