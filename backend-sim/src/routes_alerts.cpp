// Price alerts: "/app/alerts".

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

// Serves the signed-in user's price alerts by turning each request into one call on the broker's
// alert book. The owner passed on is ctx.userId(), so an id in the path selects an alert but not
// whose it is. The handlers run their user check first, on the query for list and delete and on
// the body for create and update.
Reply listAlerts(Context& ctx) {
    ctx.checkQueryUser();
    return Reply::ok(ctx.broker.alerts.list(ctx.userId()));
}

Reply createAlert(Context& ctx) {
    ctx.checkBodyUser();
    Reply r =
        Reply::ok(ctx.broker.alerts.create(
                      ctx.userId(), requireText(ctx.body, QStringLiteral("symbol")),
                      requireNumber(ctx.body, QStringLiteral("targetPrice")),
                      optText(ctx.body, QStringLiteral("direction")).value_or(QString()), ctx.now),
                  QStringLiteral("Alert created"));
    // Only the status of the finished reply is replaced, so a new alert answers 201 in the same
    // shape as the others.
    r.status = 201;
    return r;
}

Reply updateAlert(Context& ctx) {
    ctx.checkBodyUser();
    const qint64 id = parseId(ctx.match(1), QStringLiteral("alert id"));
    // The price is required even when only the direction changes; a missing direction goes on as
    // an empty string.
    return Reply::ok(ctx.broker.alerts.update(
                         ctx.userId(), id, requireNumber(ctx.body, QStringLiteral("targetPrice")),
                         optText(ctx.body, QStringLiteral("direction")).value_or(QString()),
                         ctx.now),
                     QStringLiteral("Alert updated"));
}

Reply deleteAlert(Context& ctx) {
    ctx.checkQueryUser();
    ctx.broker.alerts.remove(ctx.userId(), parseId(ctx.match(1), QStringLiteral("alert id")));
    return Reply::okMessage(QStringLiteral("Alert deleted"));
}

} // namespace

void registerAlertRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("GET", "/app/alerts", A::user, listAlerts);
    server.route("POST", "/app/alerts", A::user, createAlert);
    server.route("PATCH", R"(/app/alerts/(\d+))", A::user, updateAlert);
    server.route("DELETE", R"(/app/alerts/(\d+))", A::user, deleteAlert);
}

} // namespace sim
