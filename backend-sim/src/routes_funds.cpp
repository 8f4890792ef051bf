// Wallets, trading-account management and money: "/app/wallets...", "/app/accounts/create",
// "/archive", "/leverage", "/topup", "/history/wallet", "/wallet/deposit", "/wallet/withdraw",
// "/app/transfer" and the withdrawal whitelist "/app/wallet-addresses...".

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

// Translates wallet, account and money requests into calls on ctx.broker.funds and shapes the
// answers. registerFundsRoutes binds the paths to handlers, which read their fields from the JSON
// body and pass them on with the caller's id or user record. A field refused by an ApiError leaves
// the handler before the funds call, so nothing has been changed by then. Calls that make a new
// record answer through created(), which overwrites the status of an ordinary ok reply with 201.
// The handlers keep no state of their own between requests.
Reply created(const QJsonValue& data, const QString& message) {
    Reply r = Reply::ok(data, message);
    r.status = 201;
    return r;
}

// Accepts a JSON true or false and nothing else: a missing key, 0, 1 or "true" ends in a 400.
// Without the isBool() test, toBool() would turn each of those into false, and archiveAccount
// would take that as a request to restore.
bool requireBool(const QJsonObject& body, const QString& key) {
    const QJsonValue v = body.value(key);
    if (!v.isBool())
        throw ApiError(400, QStringLiteral("%1 must be true or false").arg(key));
    return v.toBool();
}

Reply createWallet(Context& ctx) {
    ctx.checkBodyUser();
    // The currency may be left out, in which case the wallet is opened in USD.
    const QString currency =
        optText(ctx.body, QStringLiteral("currency")).value_or(QStringLiteral("USD"));
    return created(ctx.broker.funds.createWallet(ctx.userId(), currency, ctx.now),
                   QStringLiteral("Wallet created"));
}

Reply createAccount(Context& ctx) {
    ctx.checkBodyUser();
    // The type is required, while a request without a leverage gets 200.
    return created(ctx.broker.funds.createAccount(
                       ctx.userId(), requireText(ctx.body, QStringLiteral("type")),
                       optInteger(ctx.body, QStringLiteral("leverage")).value_or(200), ctx.now),
                   QStringLiteral("Account created"));
}

Reply archiveAccount(Context& ctx) {
    // Both fields are read into locals before the call, so the id is dealt with ahead of the flag.
    // The flag is needed twice, for the change and for the wording of the answer.
    const qint64 id = requireInteger(ctx.body, QStringLiteral("accountId"));
    const bool archived = requireBool(ctx.body, QStringLiteral("archived"));
    return Reply::ok(ctx.broker.funds.setArchived(ctx.userId(), id, archived),
                     archived ? QStringLiteral("Account archived")
                              : QStringLiteral("Account restored"));
}

Reply changeLeverage(Context& ctx) {
    return Reply::ok(ctx.broker.funds.setLeverage(
                         ctx.userId(), requireInteger(ctx.body, QStringLiteral("accountId")),
                         requireInteger(ctx.body, QStringLiteral("leverage")), ctx.now),
                     QStringLiteral("Leverage updated"));
}

Reply topUp(Context& ctx) {
    return Reply::ok(ctx.broker.funds.topUpDemo(
                         ctx.userId(), requireInteger(ctx.body, QStringLiteral("accountId")),
                         requireNumber(ctx.body, QStringLiteral("amount"))),
                     QStringLiteral("Demo account topped up"));
}

// The terminal takes a deposit only from a 200 answer.
Reply deposit(Context& ctx) {
    // Uses Reply::ok although a payment address is created, because created() would turn the
    // status into 201.
    return Reply::ok(ctx.broker.funds.deposit(
                         ctx.userId(), requireInteger(ctx.body, QStringLiteral("accountId")),
                         requireNumber(ctx.body, QStringLiteral("amountUsd")),
                         requireText(ctx.body, QStringLiteral("cryptoCurrency")), ctx.now),
                     QStringLiteral("Payment address created"));
}

Reply withdraw(Context& ctx) {
    // The destination is the id of a saved address, not address text. The whole user record is
    // passed here, where deposit and transfer pass only the id.
    return Reply::ok(
        ctx.broker.funds.withdraw(*ctx.user, requireInteger(ctx.body, QStringLiteral("walletId")),
                                  requireInteger(ctx.body, QStringLiteral("addressId")),
                                  requireNumber(ctx.body, QStringLiteral("amount")), ctx.now),
        QStringLiteral("Withdrawal request submitted"));
}

Reply transfer(Context& ctx) {
    // The result holds two things: the record that becomes the reply's data, and the bonus credit
    // in cents that was moved with the money.
    const auto result = ctx.broker.funds.transfer(
        ctx.userId(), requireInteger(ctx.body, QStringLiteral("sourceId")),
        requireInteger(ctx.body, QStringLiteral("destId")),
        requireNumber(ctx.body, QStringLiteral("amount")), ctx.now);
    Reply r = Reply::ok(result.record, QStringLiteral("Transfer completed"));
    // Named only when bonus credit actually moved along.
    if (result.creditCents > 0) {
        // toObject() returns a copy, so the extended object has to be assigned back to r.body or
        // the added field would be lost.
        QJsonObject body = r.body.toObject();
        body.insert("creditMoved", fromCents(result.creditCents));
        r.body = body;
    }
    return r;
}

Reply listAddresses(Context& ctx) {
    // Built by hand so that the list stands under "addresses" at the top level of the body, next
    // to "status".
    return Reply{200, QJsonObject{{"status", "ok"},
                                  {"addresses", ctx.broker.funds.addresses(ctx.userId())}}};
}

Reply addAddress(Context& ctx) {
    // The label is optional and becomes an empty string. ctx.linkBase goes along because the
    // confirmation mail contains a link back to this server.
    return created(
        ctx.broker.funds.addAddress(*ctx.user, requireText(ctx.body, QStringLiteral("address")),
                                    requireText(ctx.body, QStringLiteral("network")),
                                    optText(ctx.body, QStringLiteral("label")).value_or(QString()),
                                    ctx.linkBase, ctx.now),
        QStringLiteral("Check your e-mail to confirm this address"));
}

// Reads the first capture group, so it fits only routes whose pattern has the id there. The
// pattern admits digits but does not limit how many, so a number too large for qint64 can still
// arrive at parseId.
qint64 addressId(const Context& ctx) {
    return parseId(ctx.match(1), QStringLiteral("address id"));
}

} // namespace

// Handlers that use ctx.user or ctx.userId() depend on a signed-in caller and so are registered
// with A::user. Changing such a route to A::open would take away the user they rely on.
void registerFundsRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("GET", "/app/wallets", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.funds.wallets(ctx.userId()));
    });
    server.route("POST", "/app/wallets/create", A::user, createWallet);
    server.route("POST", "/app/accounts/create", A::user, createAccount);
    server.route("POST", "/app/accounts/archive", A::user, archiveAccount);
    server.route("POST", "/app/accounts/leverage", A::user, changeLeverage);
    server.route("POST", "/app/accounts/topup", A::user, topUp);
    server.route("GET", "/history/wallet", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.funds.transactions(ctx.userId()));
    });
    server.route("POST", "/wallet/deposit", A::user, deposit);
    server.route("POST", "/wallet/withdraw", A::user, withdraw);
    server.route("POST", "/app/transfer", A::user, transfer);

    server.route("GET", "/app/wallet-addresses", A::user, listAddresses);
    server.route("POST", "/app/wallet-addresses", A::user, addAddress);
    // The raw string keeps \d+ free of double backslashes. Its group is what addressId() reads.
    server.route("DELETE", R"(/app/wallet-addresses/(\d+))", A::user, [](Context& ctx) {
        ctx.broker.funds.removeAddress(ctx.userId(), addressId(ctx));
        return Reply::okMessage(QStringLiteral("Address removed"));
    });
    server.route("POST", R"(/app/wallet-addresses/(\d+)/resend-email)", A::user, [](Context& ctx) {
        ctx.broker.funds.resendAddressMail(*ctx.user, addressId(ctx), ctx.linkBase, ctx.now);
        return Reply::okMessage(QStringLiteral("Confirmation e-mail sent"));
    });
    // The link in the confirmation mail: opened in a browser, so neither key nor token.
    server.route("GET", "/app/wallet-addresses/confirm", A::open, [](Context& ctx) {
        // No user is involved here: the token alone has to identify the address. A missing token
        // is passed on as an empty string, and a refusal comes back as false, which becomes the
        // 400 below.
        if (!ctx.broker.funds.confirmAddressByToken(ctx.query("token").value_or(QString()),
                                                    ctx.now))
            return Reply::error(400, QStringLiteral("Invalid or expired confirmation link"));
        return Reply::okMessage(QStringLiteral("Address confirmed"));
    });
    // The second way to confirm an address: the signed-in user sends a code instead of opening the
    // link. It cannot clash with the route above, since that one is a GET and \d+ does not match
    // the word "confirm".
    server.route("POST", R"(/app/wallet-addresses/(\d+)/confirm)", A::user, [](Context& ctx) {
        return Reply::ok(ctx.broker.funds.confirmAddressByCode(
                             ctx.userId(), addressId(ctx),
                             requireText(ctx.body, QStringLiteral("code")), ctx.now),
                         QStringLiteral("Address confirmed"));
    });
}

} // namespace sim
