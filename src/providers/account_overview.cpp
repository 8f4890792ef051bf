#include "providers/account_overview.h"

#include "providers/auth_provider.h"
#include "providers/selected_account.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/poll_clock.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

namespace account_overview {

std::optional<OverviewSnapshotRecord>
snapshotFor(const state::AsyncValue<OverviewSnapshotRecord>& value, qint64 selectedAccountId) {
    if (!value.hasValue() || value.value().accountId != selectedAccountId)
        return std::nullopt;
    return value.value();
}

OverviewSnapshotRecord merge(qint64 accountId, const PollParts& parts,
                             const std::optional<OverviewSnapshotRecord>& previous) {
    OverviewSnapshotRecord before;
    if (previous && previous->accountId == accountId)
        before = *previous;
    OverviewSnapshotRecord snapshot;
    snapshot.accountId = accountId;
    snapshot.account = parts.account.value_or(before.account);
    snapshot.openTrades = parts.openTrades.value_or(before.openTrades);
    snapshot.pendingOrders = parts.pendingOrders.value_or(before.pendingOrders);
    return snapshot;
}

} // namespace account_overview

namespace {

using Sink = state::StreamSink<OverviewSnapshotRecord>;

// One stream's life: the account it polls and the build it belongs to.
struct OverviewRun {
    qint64 accountId = 0;
    QPointer<QObject> context;
};

QCoro::Task<> poll(std::shared_ptr<OverviewRun> run, Sink sink);

void scheduleNext(const std::shared_ptr<OverviewRun>& run, const Sink& sink) {
    if (run->context.isNull() || !sink.isActive())
        return;
    state::PollClock::current().after(run->context, account_overview::pollPeriod,
                                      [run, sink] { poll(run, sink); });
}

// Started by the clock without being awaited: catches everything itself.
QCoro::Task<> poll(std::shared_ptr<OverviewRun> run, Sink sink) {
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    account_overview::PollParts parts;
    auto& api = ApiService::instance();
    // All three go out before the first is awaited.
    auto overviewTask = api.getAccountOverview(run->accountId);
    auto tradesTask = api.getOpenTradesStrict(run->accountId);
    auto pendingTask = api.getPendingOrdersStrict(run->accountId);
    try {
        const QJsonObject overview = co_await std::move(overviewTask);
        if (!overview.isEmpty())
            parts.account = overview;
    } catch (...) {
    }
    std::optional<QString> failure;
    try {
        const QJsonArray trades = co_await std::move(tradesTask);
        parts.openTrades = trades;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Failed to load open trades");
    }
    try {
        const QJsonArray orders = co_await std::move(pendingTask);
        parts.pendingOrders = orders;
    } catch (const std::exception& e) {
        failure = failure.value_or(QString::fromUtf8(e.what()));
    } catch (...) {
        failure = failure.value_or(QStringLiteral("Failed to load pending orders"));
    }
    // A stream replaced or disposed meanwhile emits nothing and polls no more.
    if (!sink.isActive())
        co_return;
    const std::optional<OverviewSnapshotRecord> previous = sink.last();
    if (failure && !(previous && previous->accountId == run->accountId)) {
        // Nothing of this account to carry over: an empty list here would read as no positions,
        // so the readers get the failure instead, and the poll goes on.
        sink.error(*failure);
        scheduleNext(run, sink);
        co_return;
    }
    OverviewSnapshotRecord snapshot = account_overview::merge(run->accountId, parts, previous);
    snapshot.polledAtMs = startedAt;
    sink.push(snapshot);
    scheduleNext(run, sink);
}

} // namespace

const state::StreamProvider<OverviewSnapshotRecord> accountOverviewProvider(
    QStringLiteral("accountOverviewProvider"),
    [](state::Ref& ref, Sink sink) {
        // Both watched before any test, so a change of either always starts a new stream.
        const AuthState auth = ref.watch(authProvider);
        const qint64 accountId = ref.watch(selectedAccountProvider);
        const bool hasUser =
            auth.dbUser.has_value() && json::isPresent(auth.dbUser->value(QStringLiteral("id")));
        if (!hasUser || accountId == 0) {
            OverviewSnapshotRecord empty;
            empty.accountId = accountId;
            sink.push(empty);
            return;
        }
        auto run = std::make_shared<OverviewRun>();
        run->accountId = accountId;
        run->context = ref.context();
        scheduleNext(run, sink);
    },
    state::Lifetime::autoDispose);
