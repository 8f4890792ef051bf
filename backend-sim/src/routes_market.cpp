// Quotes, chart history and the instrument catalogue. Market data needs the API key but
// no session.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

#include <QJsonArray>

namespace sim {

namespace {

// Answers market data requests as JSON: current quotes for a list of symbols, candles for one
// symbol, and the instrument catalogue. A symbol is first resolved to an index into instruments(),
// and that index then addresses both the catalogue and the market. Calls for a single instrument
// fail through symbolIndex when the name is unknown, while the bulk call carries on with the rest.
// Times and prices are worked out from ctx.now.
constexpr int kDefaultCandles = 1000;
constexpr int kMaxCandles = 5000;

// Returns 0 for an unknown name, which history() turns into a 400. The lookup is case-sensitive,
// and "1m" is a minute while "1mn" is a month of a flat 30 days, 2592000 seconds, whatever the
// calendar says.
qint64 timeframeSeconds(const QString& tf) {
    static const QHash<QString, qint64> table{
        {"1m", 60},       {"5m", 300},   {"15m", 900},      {"30m", 1800},       {"1h", 3600},
        {"4h", 4 * 3600}, {"1d", 86400}, {"1w", 7 * 86400}, {"1mn", 30 * 86400},
    };
    return table.value(tf, 0);
}

// The status picks the wording as well as the code: 404 says the instrument was not found, another
// value says the symbol is unknown.
int symbolIndex(const QString& symbol, int status) {
    const int idx = instrumentIndex(symbol);
    if (idx < 0)
        throw ApiError(status, status == 404 ? QStringLiteral("Instrument not found")
                                             : QStringLiteral("Unknown symbol"));
    return idx;
}

QJsonObject quoteJson(const Market& market, int idx, PriceTier tier, qint64 nowMs) {
    const Instrument& ins = instruments()[idx];
    // The tick is worked out once so that bid and ask belong to the same moment. The tier enters
    // the ask and the spread but not the bid. "time" comes from quoteTick, so it is a multiple of
    // tickMs and need not equal nowMs.
    const qint64 tick = Market::tickOf(nowMs);
    const double bid = market.bid(idx, tick);
    const double ask = market.ask(idx, tick, tier);
    return QJsonObject{
        {"symbol", ins.symbol},
        {"bid", bid},
        {"ask", ask},
        {"spread", spreadPoints(ins, tier)},
        {"digits", ins.digits},
        {"market_open", market.isOpen(idx)},
        {"time", market.quoteTick(idx, tick) * Market::tickMs},
    };
}

Reply bulkQuotes(Context& ctx) {
    // A missing key gives an undefined value, which fails the array test too.
    const QJsonValue symbols = ctx.body.value("symbols");
    if (!symbols.isArray())
        throw ApiError(400, QStringLiteral("symbols must be a list"));
    const QString type = optText(ctx.body, QStringLiteral("accountType")).value_or(QString());
    const PriceTier tier = tierForAccountType(type);
    QJsonObject data;
    // The answer is keyed by the catalogue's symbol, so a symbol asked for twice appears once, and
    // an empty list gives an empty object.
    for (const QJsonValue& v : symbols.toArray()) {
        const int idx = instrumentIndex(v.toString());
        if (idx >= 0) // unknown symbols are left out, as a feed does
            data.insert(instruments()[idx].symbol,
                        quoteJson(ctx.broker.market, idx, tier, ctx.now));
    }
    return Reply::ok(data);
}

Reply history(Context& ctx) {
    const int idx = symbolIndex(ctx.match(1), 404);
    const QString tf = ctx.query("timeframe").value_or(QStringLiteral("1h"));
    const qint64 seconds = timeframeSeconds(tf);
    if (seconds == 0)
        throw ApiError(400, QStringLiteral("Invalid timeframe"));
    // Without a limit 1000 candles are asked for. Text that is no integer, or a value below 1, is
    // refused, but one that is too large is lowered: 8000 becomes 5000.
    int limit = kDefaultCandles;
    if (const auto l = ctx.query("limit")) {
        bool ok = false;
        limit = l->toInt(&ok);
        if (!ok || limit < 1)
            throw ApiError(400, QStringLiteral("Invalid limit"));
        limit = std::min(limit, kMaxCandles);
    }
    QJsonArray data;
    for (const Candle& c : ctx.broker.market.candles(idx, seconds, limit, ctx.now))
        data.append(QJsonObject{{"t", c.t},
                                {"open", c.open},
                                {"high", c.high},
                                {"low", c.low},
                                {"close", c.close},
                                {"volume", c.volume}});
    // The symbol is written as the catalogue has it, and the timeframe is the one used, so a
    // request without one sees "1h" here.
    return Reply{200, QJsonObject{{"status", "ok"},
                                  {"symbol", instruments()[idx].symbol},
                                  {"timeframe", tf},
                                  {"data", data}}};
}

Reply instrumentList(Context&) {
    QJsonArray data;
    for (const Instrument& ins : instruments())
        data.append(QJsonObject{{"symbol", ins.symbol},
                                {"display_name", ins.displayName},
                                {"category", ins.category},
                                {"digits", ins.digits},
                                {"contract_size", ins.contractSize},
                                {"min_lot", ins.minLot},
                                {"max_lot", ins.maxLot},
                                {"lot_step", ins.lotStep}});
    return Reply::ok(data);
}

Reply instrumentDetails(Context& ctx) {
    const int idx = symbolIndex(ctx.match(1), 404);
    return Reply::ok(instruments()[idx].details());
}

} // namespace

void registerMarketRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("POST", "/feed/bulk", A::apiKey, bulkQuotes);
    // The group takes one path segment, which the handler reads as ctx.match(1).
    server.route("GET", R"(/charts/([^/]+))", A::apiKey, history);
    server.route("GET", "/instruments", A::apiKey, instrumentList);
    server.route("GET", R"(/app/instruments/([^/]+)/details)", A::apiKey, instrumentDetails);
}

} // namespace sim
