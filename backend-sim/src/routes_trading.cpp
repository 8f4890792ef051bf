// Orders and positions: "/trades/...". Position and order ids arrive as text or numbers.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

// Reads the id as text and then parses it, passing the field name to both helpers. A request
// without an id never reaches the broker.
qint64 ticketFrom(const QJsonObject& body, const char* key) {
    return parseId(requireText(body, QString::fromLatin1(key)), QString::fromLatin1(key));
}

// Refuses only an absent accountId itself; the parsing of one that is sent happens in
// queryInteger. The callers pass the result on together with ctx.userId().
qint64 accountFromQuery(const Context& ctx) {
    const auto id = ctx.queryInteger("accountId");
    if (!id)
        throw ApiError(400, QStringLiteral("accountId is required"));
    return *id;
}

// Collects the body into an OrderRequest and lets the broker decide between an immediate position
// and a waiting order.
Reply openTrade(Context& ctx) {
    // A userId in the body is optional, but one that differs from the session's user ends in 403
    // before any other field is read.
    ctx.checkBodyUser();
    OrderRequest r;
    r.accountId = requireInteger(ctx.body, QStringLiteral("accountId"));
    r.symbol = requireText(ctx.body, QStringLiteral("symbol"));
    // A missing side or orderType goes on as an empty string, so it is trading.open that has to
    // deal with it.
    r.side = optText(ctx.body, QStringLiteral("side")).value_or(QString());
    r.orderType = optText(ctx.body, QStringLiteral("orderType")).value_or(QString());
    const auto lots = optNumber(ctx.body, QStringLiteral("volumeLots"));
    if (!lots)
        throw ApiError(400, QStringLiteral("Invalid volume"));
    r.lots = *lots;
    // These three stay optional, so the broker can tell a price that was not sent from a price of
    // 0.
    r.sl = optNumber(ctx.body, QStringLiteral("sl"));
    r.tp = optNumber(ctx.body, QStringLiteral("tp"));
    r.entryPrice = optNumber(ctx.body, QStringLiteral("entryPrice"));
    const QJsonObject rec = ctx.broker.trading.open(ctx.userId(), r, ctx.now);
    // The record has no flag for its kind: the presence of "order_type" is what marks a waiting
    // order. Renaming that key in the broker would make each answer say "Order executed".
    const bool pending = rec.contains("order_type");
    Reply reply =
        Reply::ok(rec, pending ? QStringLiteral("Order placed") : QStringLiteral("Order executed"));
    // Reply::ok sets 200; dispatch() sends whatever status is left here.
    reply.status = 201;
    return reply;
}

Reply closeTrade(Context& ctx) {
    const qint64 id = ticketFrom(ctx.body, "tradeId");
    return Reply::ok(ctx.broker.trading.close(ctx.userId(), id, ctx.now),
                     QStringLiteral("Position closed"));
}

Reply partialClose(Context& ctx) {
    const qint64 id = ticketFrom(ctx.body, "tradeId");
    const auto lots = optNumber(ctx.body, QStringLiteral("closeVolume"));
    // Only an absent volume is refused here; a number goes to the broker as it was sent.
    if (!lots)
        throw ApiError(400, QStringLiteral("Invalid volume"));
    return Reply::ok(ctx.broker.trading.partialClose(ctx.userId(), id, *lots, ctx.now),
                     QStringLiteral("Position partially closed"));
}

// A level that is sent as null or 0 removes it; one that is not sent stays as it is.
std::optional<double> levelChange(const QJsonObject& body, const char* key) {
    const QString k = QString::fromLatin1(key);
    if (!body.contains(k))
        return std::nullopt;
    // An empty body gives nullopt (keep), {"sl": null} gives 0.0 (remove) and {"sl": 1.25} gives
    // 1.25.
    return optNumber(body, k).value_or(0.0);
}

Reply modifyTrade(Context& ctx) {
    const qint64 id = ticketFrom(ctx.body, "tradeId");
    // Both levels are read before modify() is called, so an unreadable tp cannot leave a position
    // with only its sl changed.
    return Reply::ok(ctx.broker.trading.modify(ctx.userId(), id, levelChange(ctx.body, "sl"),
                                               levelChange(ctx.body, "tp"), ctx.now),
                     QStringLiteral("Position modified"));
}

Reply modifyPending(Context& ctx) {
    const qint64 id = ticketFrom(ctx.body, "orderId");
    // Unlike the levels, an entry price has no "remove" case, so levelChange() is not used for it.
    const auto entry = optNumber(ctx.body, QStringLiteral("entryPrice"));
    return Reply::ok(ctx.broker.trading.modifyPending(ctx.userId(), id, entry,
                                                      levelChange(ctx.body, "sl"),
                                                      levelChange(ctx.body, "tp"), ctx.now),
                     QStringLiteral("Order modified"));
}

Reply cancelOrder(Context& ctx) {
    const qint64 id = ticketFrom(ctx.body, "orderId");
    return Reply::ok(ctx.broker.trading.cancel(ctx.userId(), id),
                     QStringLiteral("Order cancelled"));
}

} // namespace

void registerTradingRoutes(SimServer& server) {
    using A = SimServer::Access;
    // Access::user makes dispatch() check the app key and the session token before the handler
    // runs, so ctx.user is set by then.
    server.route("POST", "/trades/open", A::user, openTrade);
    server.route("POST", "/trades/close", A::user, closeTrade);
    server.route("POST", "/trades/close-partial", A::user, partialClose);
    server.route("POST", "/trades/modify", A::user, modifyTrade);
    server.route("POST", "/trades/modify-pending", A::user, modifyPending);
    server.route("POST", "/trades/cancel", A::user, cancelOrder);
    // Shares its path with the POST above; the method keeps them apart. A GET has no body, so the
    // claimed user comes from the query.
    server.route("GET", "/trades/open", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(
            ctx.broker.trading.openPositions(ctx.userId(), accountFromQuery(ctx), ctx.now));
    });
    server.route("GET", "/trades/pending", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(
            ctx.broker.trading.pendingOrders(ctx.userId(), accountFromQuery(ctx), ctx.now));
    });
    server.route("GET", "/trades/history", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.trading.history(ctx.userId(), accountFromQuery(ctx)));
    });
}

} // namespace sim
