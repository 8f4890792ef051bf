// Trading accounts of the signed-in user: "/app/accounts...". Funds, wallets and account
// management join this file's neighbours as their own route tables.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

#include <QJsonArray>

namespace sim {

namespace {

Reply accountList(Context& ctx) {
    ctx.checkQueryUser();
    QJsonArray data;
    for (const Account* a : ctx.broker.trading.accountsOf(ctx.userId()))
        if (a->kind != AccountKind::wallet) // wallets have their own list
            data.append(a->toJson());
    return Reply::ok(data);
}

Reply accountOverview(Context& ctx) {
    const qint64 id = parseId(ctx.match(1), QStringLiteral("accountId"));
    const Account& acc = ctx.broker.trading.ownedAccount(ctx.userId(), id);
    if (acc.kind == AccountKind::wallet)
        throw ApiError(404, QStringLiteral("Account not found"));
    return Reply::ok(ctx.broker.trading.overview(ctx.userId(), id, ctx.now));
}

} // namespace

void registerAccountRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("GET", "/app/accounts", A::user, accountList);
    server.route("GET", R"(/app/accounts/(\d+)/overview)", A::user, accountOverview);
}

} // namespace sim
