/*
 * Fetches the signed-in user's alert records and converts them for the chart: the provider passes
 * the session's user id to loadAlerts, which hands the answer to fromRecords.
 */
#include "providers/desktop_alerts.h"

#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/records.h"

#include <QDebug>

namespace desktop_alerts {

QList<ChartAlert> fromRecords(const QJsonArray& list) {
    QList<ChartAlert> alerts;
    for (const QJsonValue& value : list) {
        const QJsonObject record = value.toObject();
        ChartAlert alert{records::alert::id(record), records::alert::symbol(record),
                         records::alert::targetPrice(record).value_or(0),
                         records::alert::direction(record)};
        // An unreadable price became 0 above, so this one test drops it too.
        if (alert.price > 0)
            alerts.append(std::move(alert));
    }
    return alerts;
}

} // namespace desktop_alerts

namespace {

QCoro::Task<QList<ChartAlert>> loadAlerts(std::optional<qint64> userId) {
    if (!userId)
        co_return QList<ChartAlert>();
    try {
        const QJsonArray records = co_await ApiService::instance().getAlerts(*userId);
        co_return desktop_alerts::fromRecords(records);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[desktop_alerts] alerts could not be read:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[desktop_alerts] alerts could not be read";
    }
    // Reached only after a caught exception: watchers see the same empty list as for a user
    // without alerts, and only the debug log tells them apart.
    co_return QList<ChartAlert>();
}

} // namespace

// `ref` is read before the coroutine starts; loadAlerts keeps its own copy of the id across the
// wait.
const state::FutureProvider<QList<ChartAlert>> desktopAlertsProvider(
    QStringLiteral("desktopAlertsProvider"),
    [](state::Ref& ref) { return loadAlerts(ref.watch(authProvider).userId()); },
    state::Lifetime::autoDispose);
