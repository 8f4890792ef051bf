// The control API for tests, under "/control": prices, the clock, the outbox, faults, the
// request log and extra users. Only registered when the program runs with --control.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace sim {

namespace {

// Lets a test steer the simulated broker: it moves prices and the clock, creates users, edits
// accounts and wallet history, and plants faults in the server. Handlers work on the same broker
// state as the application routes, so their effects show there. Those that move the price or the
// clock run the broker's evaluate() before answering, so a test can check the outcome as soon as
// the reply arrives. Bad input mostly surfaces as an ApiError thrown from the handler or its
// parsing helpers.
int knownSymbol(const QJsonObject& body) {
    const int idx = instrumentIndex(requireText(body, QStringLiteral("symbol")));
    if (idx < 0)
        throw ApiError(400, QStringLiteral("Unknown symbol"));
    return idx;
}

// All three prices are read at one tick, so they belong together. There is a single bid, and the
// price tier only changes the ask.
QJsonObject quoteJson(const Market& m, int idx, qint64 nowMs) {
    const qint64 tick = Market::tickOf(nowMs);
    return QJsonObject{{"symbol", instruments()[idx].symbol},
                       {"bid", m.bid(idx, tick)},
                       {"ask", m.ask(idx, tick, PriceTier::standard)},
                       {"ask_raw", m.ask(idx, tick, PriceTier::raw)}};
}

QJsonObject timeJson(qint64 nowMs, bool frozen) {
    return QJsonObject{{"now", nowMs}, {"time", isoTime(nowMs)}, {"frozen", frozen}};
}

Reply setPrice(Context& ctx) {
    const int idx = knownSymbol(ctx.body);
    Market& m = ctx.broker.market;
    const qint64 tick = Market::tickOf(ctx.now);
    // An absolute bid wins when both keys are sent. A delta is added to the bid of the current
    // tick: at 1.1000, a delta of -0.0020 sets 1.0980.
    double bid;
    if (const auto b = optNumber(ctx.body, QStringLiteral("bid")))
        bid = *b;
    else if (const auto d = optNumber(ctx.body, QStringLiteral("delta")))
        bid = m.bid(idx, tick) + *d;
    else
        throw ApiError(400, QStringLiteral("bid or delta is required"));
    // Written as a negation so that NaN is refused along with zero and negative prices; bid <= 0
    // would let NaN through.
    if (!(bid > 0))
        throw ApiError(400, QStringLiteral("Invalid bid"));
    m.setBid(idx, bid, tick);
    ctx.broker.evaluate(ctx.now); // orders and levels react to the new price at once
    return Reply::ok(quoteJson(m, idx, ctx.now));
}

Reply advance(Context& ctx) {
    const double seconds = requireNumber(ctx.body, QStringLiteral("seconds"));
    if (seconds < 0)
        throw ApiError(400, QStringLiteral("Time only moves forward"));
    if (seconds > 1e10) // some three centuries: the clock stays far from overflowing
        throw ApiError(400, QStringLiteral("Invalid seconds"));
    // Fractions below a millisecond are cut off: 1.5 seconds moves the clock by 1500 ms, 0.0004
    // seconds by nothing. The upper bound of 1e10 seconds gives 1e13 ms, well inside qint64.
    ctx.clock.advance(qint64(seconds * 1000.0));
    // ctx.now was taken before the clock moved, so the time is read again; evaluating with the old
    // value would miss what falls due in the skipped span.
    const qint64 now = ctx.clock.nowMs();
    ctx.broker.evaluate(now);
    return Reply::ok(timeJson(now, ctx.broker.market.frozen()));
}

Reply freeze(Context& ctx) {
    const QJsonValue v = ctx.body.value("frozen");
    // An empty body freezes the market. A value that is present but not a boolean reads as false
    // and so unfreezes it.
    const bool frozen = v.isUndefined() ? true : v.toBool();
    ctx.broker.market.setFrozen(frozen, Market::tickOf(ctx.now));
    return Reply::ok(timeJson(ctx.now, frozen));
}

Reply marketHours(Context& ctx) {
    // Without a symbol, -1 is passed on, an index no instrument has. A symbol that is present but
    // unknown is refused with 400 instead of slipping through as -1.
    const int idx = ctx.body.contains("symbol") ? knownSymbol(ctx.body) : -1;
    // Unlike the frozen flag, this one has no default: a missing or non-boolean value is refused,
    // and the market stays as it was.
    const QJsonValue open = ctx.body.value("open");
    if (!open.isBool())
        throw ApiError(400, QStringLiteral("open must be true or false"));
    ctx.broker.market.setOpen(idx, open.toBool());
    return Reply::okMessage(open.toBool() ? QStringLiteral("Market open")
                                          : QStringLiteral("Market closed"));
}

// Creates a ready-to-use user from as little as an empty body. Every field has a default, and the
// answer carries the login data, the accounts and, for a verified user, an open session, so a test
// can skip the sign-up pages.
Reply createUser(Context& ctx) {
    static int counter = 0;
    QRandomGenerator* g = QRandomGenerator::system();
    NewUser u;
    // The counter restarts with the program, so the random part makes a clash with addresses from
    // earlier runs unlikely. The default is built even when an address is given, so the counter
    // rises on each call and the numbers may have gaps.
    u.email =
        optText(ctx.body, QStringLiteral("email"))
            .value_or(
                QStringLiteral("trader%1-%2@brenvox.test").arg(++counter).arg(g->bounded(100000)));
    // The default is "pw-" and 64 random bits as 16 zero-padded hex digits, 19 characters in all;
    // the value 0xab would give pw-00000000000000ab.
    u.password = optText(ctx.body, QStringLiteral("password"))
                     .value_or(QStringLiteral("pw-%1").arg(g->generate64(), 16, 16, QChar('0')));
    u.firstName = optText(ctx.body, QStringLiteral("firstName")).value_or(QStringLiteral("Test"));
    u.lastName = optText(ctx.body, QStringLiteral("lastName")).value_or(QStringLiteral("Trader"));
    u.country = QStringLiteral("GB");
    UserStore::checkPasswordLength(u.password);
    // The lock is let go while hashing, so other requests may change the broker meanwhile. No
    // reference into its state is held across this call; the user is created only afterwards.
    ctx.unlocked([&] { u.digest = digestPassword(u.password); });
    // The flags verified, funded and wallet count as true when missing or not a boolean; only an
    // explicit false turns one off.
    u.verified = ctx.body.value("verified").toBool(true);
    const bool funded = ctx.body.value("funded").toBool(true);
    User& user = ctx.broker.createUser(u, funded, ctx.now, ctx.body.value("wallet").toBool(true));
    if (!user.emailVerified)
        ctx.broker.users.sendVerification(user, ctx.linkBase, ctx.now);
    QJsonArray accounts;
    for (const Account* a : ctx.broker.trading.accountsOf(user.id))
        accounts.append(a->toJson());
    // The password goes back in plain text because it may have been generated here, and the test
    // needs it to sign in.
    QJsonObject out{{"id", user.id},
                    {"email", user.email},
                    {"password", u.password},
                    {"user", user.toJson()},
                    {"accounts", accounts}};
    // An unverified user gets no token, in line with login, which answers 403 until the address is
    // confirmed.
    if (user.emailVerified)
        out.insert("token", ctx.broker.users.openSession(user.id, ctx.now));
    return Reply::ok(out);
}

// Overwrites single fields of any account by its id, without an owner check. Only the keys present
// in the body are applied. Unlike setPrice and advance, it does not run evaluate() itself.
Reply setAccount(Context& ctx) {
    const qint64 id = requireInteger(ctx.body, QStringLiteral("accountId"));
    Account* a = ctx.broker.trading.account(id);
    if (!a)
        throw ApiError(404, QStringLiteral("Account not found"));
    if (const auto v = optNumber(ctx.body, QStringLiteral("balance")))
        a->balance = *v;
    if (const auto v = optNumber(ctx.body, QStringLiteral("credit")))
        a->credit = *v;
    if (const auto v = optInteger(ctx.body, QStringLiteral("leverage"), 1, 100000))
        a->leverage = int(*v);
    // The type is tested first because toBool() alone would turn a missing key into false and so
    // clear the flag.
    if (ctx.body.value("archived").isBool())
        a->archived = ctx.body.value("archived").toBool();
    if (ctx.body.value("isStrategy").isBool())
        a->strategy = ctx.body.value("isStrategy").toBool();
    return Reply::ok(a->toJson());
}

Reply addAnnouncement(Context& ctx) {
    qint64 created = ctx.now;
    if (const auto at = optText(ctx.body, QStringLiteral("createdAt")))
        created = parseIsoTime(*at, QStringLiteral("createdAt"));
    return Reply::ok(ctx.broker.content.addAnnouncement(
        requireText(ctx.body, QStringLiteral("title")),
        optText(ctx.body, QStringLiteral("message")).value_or(QString()), created));
}

// Settles a pending deposit at once instead of waiting for its confirmation time.
Reply settleDeposit(Context& ctx) {
    const qint64 id = requireInteger(ctx.body, QStringLiteral("transactionId"));
    // Trimmed and upper-cased before use, so " completed " counts as COMPLETED, which is also the
    // default.
    const QString status = optText(ctx.body, QStringLiteral("status"))
                               .value_or(QStringLiteral("COMPLETED"))
                               .trimmed()
                               .toUpper();
    // A value comes back only when there is a completed deposit to report. It must reach the
    // programmes, since that call grants the deposit and referral bonuses; without it the money
    // would arrive but no bonus.
    if (const auto completed = ctx.broker.funds.settleDeposit(id, status, ctx.now))
        ctx.broker.programmes.depositCompleted(*completed);
    return Reply::okMessage(QStringLiteral("Deposit settled"));
}

// A line of any kind in a user's wallet history, dated now or at "createdAt".
Reply addHistoryLine(Context& ctx) {
    WalletTransaction line;
    line.type = requireText(ctx.body, QStringLiteral("type"));
    line.cents = toCents(requireNumber(ctx.body, QStringLiteral("amount")));
    line.direction = optText(ctx.body, QStringLiteral("direction")).value_or(QStringLiteral("IN"));
    line.description = optText(ctx.body, QStringLiteral("description")).value_or(QString());
    // A meta value that is missing or not an object becomes an empty object.
    line.meta = ctx.body.value("meta").toObject();
    line.status = optText(ctx.body, QStringLiteral("status")).value_or(QStringLiteral("COMPLETED"));
    line.createdMs = ctx.now;
    if (const auto at = optText(ctx.body, QStringLiteral("createdAt")))
        line.createdMs = parseIsoTime(*at, QStringLiteral("createdAt"));
    return Reply::ok(
        ctx.broker.funds.addHistoryLine(requireInteger(ctx.body, QStringLiteral("userId")), line));
}

// The broker's review of a whitelisted address, which the stand-in does not simulate.
Reply reviewAddress(Context& ctx) {
    const QJsonValue whitelisted = ctx.body.value("whitelisted");
    if (!whitelisted.isUndefined() && !whitelisted.isBool())
        throw ApiError(400, QStringLiteral("whitelisted must be true or false"));
    // whitelisted has three states: true, false and not given. The last is passed as nullopt, so
    // that leaving the key out is not mistaken for false.
    return Reply::ok(ctx.broker.funds.reviewAddress(
        requireInteger(ctx.body, QStringLiteral("addressId")),
        requireText(ctx.body, QStringLiteral("status")),
        optText(ctx.body, QStringLiteral("rejectedReason")),
        whitelisted.isBool() ? std::optional<bool>(whitelisted.toBool()) : std::nullopt, ctx.now));
}

// Answers with the setting in force, so an empty body just reads it. The flag is consulted when
// someone registers through /auth/register; users created through the control API follow their own
// "verified" key instead.
Reply setConfig(Context& ctx) {
    if (ctx.body.value("emailVerification").isBool())
        ctx.broker.emailVerificationRequired = ctx.body.value("emailVerification").toBool();
    return Reply::ok(QJsonObject{{"emailVerification", ctx.broker.emailVerificationRequired}});
}

} // namespace

// Handlers that need the fault list or the request log capture the server by reference, so it must
// outlive its routes. The others get by with the context alone.
void registerControlRoutes(SimServer& server) {
    server.control("POST", "/price", setPrice);
    server.control("POST", "/advance", advance);
    server.control("GET", "/time", [](Context& ctx) {
        return Reply::ok(timeJson(ctx.now, ctx.broker.market.frozen()));
    });
    server.control("POST", "/freeze", freeze);
    server.control("POST", "/market", marketHours);
    server.control("GET", "/outbox", [](Context& ctx) {
        return Reply::ok(ctx.broker.users.outbox(ctx.query("to").value_or(QString())));
    });
    server.control("POST", "/outbox/clear", [](Context& ctx) {
        ctx.broker.users.clearOutbox();
        return Reply::okMessage(QStringLiteral("Outbox cleared"));
    });
    server.control("POST", "/fault", [&server](Context& ctx) {
        // The id returned here is the handle /fault/remove expects.
        const qint64 id = server.faults().add(Fault::fromJson(ctx.body));
        return Reply::ok(QJsonObject{{"id", id}});
    });
    // Swapping one fault for another without a gap: add the new one, then remove the old one.
    server.control("POST", "/fault/remove", [&server](Context& ctx) {
        if (!server.faults().remove(optInteger(ctx.body, QStringLiteral("id")).value_or(0)))
            throw ApiError(404, QStringLiteral("No such fault"));
        return Reply::okMessage(QStringLiteral("Fault removed"));
    });
    // A hold keeps the matching requests back (after they have been read and logged) until the
    // test releases them, so tests order answers without relying on how long a delay lasts.
    server.control("POST", "/hold", [&server](Context& ctx) {
        QJsonObject o = ctx.body;
        // Overwrites any kind sent in the body, so this route can only add holds. They are stored
        // with the other faults and draw their ids from the same add().
        o.insert("kind", QStringLiteral("hold"));
        const qint64 id = server.faults().add(Fault::fromJson(o));
        return Reply::ok(QJsonObject{{"id", id}});
    });
    server.control("POST", "/release", [&server](Context& ctx) {
        const qint64 id = optInteger(ctx.body, QStringLiteral("id")).value_or(0);
        const int letGo = server.faults().release(id);
        // A negative count means there is no such hold. Zero is a valid answer: the hold exists,
        // but no request was waiting on it.
        if (letGo < 0)
            throw ApiError(404, QStringLiteral("No such hold"));
        return Reply::ok(QJsonObject{{"released", letGo}});
    });
    server.control("GET", "/faults",
                   [&server](Context&) { return Reply::ok(server.faults().list()); });
    server.control("POST", "/faults/clear", [&server](Context&) {
        server.faults().clear();
        return Reply::okMessage(QStringLiteral("Faults cleared"));
    });
    server.control("GET", "/requests/last", [&server](Context& ctx) {
        const auto rec = server.requestLog().last(ctx.query("path").value_or(QString()));
        if (!rec)
            throw ApiError(404, QStringLiteral("No request seen on this path"));
        return Reply::ok(*rec);
    });
    server.control("POST", "/requests/clear", [&server](Context&) {
        server.requestLog().clear();
        return Reply::okMessage(QStringLiteral("Request log cleared"));
    });
    server.control("POST", "/users", createUser);
    server.control("POST", "/account", setAccount);
    server.control("POST", "/config", setConfig);
    server.control("POST", "/announcements", addAnnouncement);
    server.control("POST", "/deposit", settleDeposit);
    server.control("POST", "/address", reviewAddress);
    server.control("POST", "/transaction", addHistoryLine);
}

} // namespace sim
