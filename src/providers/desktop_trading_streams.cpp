#include "providers/desktop_trading_streams.h"

#include "providers/desktop_selected_account.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/poll_clock.h"

#include <QDebug>

#include <memory>
#include <utility>

namespace desktop_streams {

namespace {

QString idOf(const QJsonValue& record) {
    return json::idOf(record.toObject(), {QStringLiteral("id")}).value_or(QString());
}

QJsonArray without(const QJsonArray& list, const QSet<QString>& ids) {
    QJsonArray kept;
    for (const QJsonValue& record : list) {
        if (!ids.contains(idOf(record)))
            kept.append(record);
    }
    return kept;
}

} // namespace

QJsonArray ListMemory::onAnswer(const QJsonArray& given, bool asIs, std::optional<int> begunAt) {
    QJsonArray answer = given;
    if (!closed_.isEmpty()) {
        if (begunAt && *begunAt != closes_)
            answer = without(answer, closed_);
        else
            closed_.clear();
    }
    if (!asIs && answer.isEmpty() && !last_.isEmpty() && streak_ < ignoredEmptyAnswers) {
        ++streak_;
        return last_;
    }
    streak_ = 0;
    last_ = answer;
    return last_;
}

bool ListMemory::dropClosed(const QStringList& ids) {
    if (ids.isEmpty())
        return false;
    const QSet<QString> gone(ids.begin(), ids.end());
    ++closes_;
    closed_ += gone;
    const QJsonArray kept = without(last_, gone);
    if (kept.size() == last_.size())
        return false;
    last_ = kept;
    return true;
}

void positionsClosed(const QStringList& ids) {
    if (!ids.isEmpty() && state::ProviderScope::hasCurrent())
        state::ProviderScope::current().notifier(desktopClosedPositions).closed(ids);
}

} // namespace desktop_streams

const state::NotifierProvider<RefreshTrigger>
    desktopTradesRefreshTrigger(QStringLiteral("desktopTradesRefreshTrigger"));
const state::NotifierProvider<RefreshTrigger>
    desktopPendingsRefreshTrigger(QStringLiteral("desktopPendingsRefreshTrigger"));
const state::NotifierProvider<ClosedPositionsNotifier>
    desktopClosedPositions(QStringLiteral("desktopClosedPositions"));

namespace {

using Read = QCoro::Task<QJsonArray> (ApiService::*)(qint64);

// One running instance of a stream.
struct StreamRun {
    qint64 accountId = 0;
    Read read = nullptr;
    const char* tag = "";
    bool busy = false;
    // A bump asked for the next read: it follows an action on the chart, so it is taken as it is.
    bool asIs = false;
    desktop_streams::ListMemory memory;
};

// Started without being awaited (at once, on every tick and on every trigger bump): catches
// everything itself.
QCoro::Task<> tick(std::shared_ptr<StreamRun> run, state::StreamSink<QJsonArray> sink) {
    // Ticks from the timer and the trigger share the flag, so a bump during a read is dropped
    // and the next tick catches up.
    if (run->busy || run->accountId == 0)
        co_return;
    run->busy = true;
    // Taken here, not at the bump: a read already under way may have left before the action
    // landed.
    const bool asIs = std::exchange(run->asIs, false);
    const int begunAt = run->memory.readBegins();
    QJsonArray deliver;
    try {
        const QJsonArray answer = co_await (ApiService::instance().*(run->read))(run->accountId);
        deliver = run->memory.onAnswer(answer, asIs, begunAt);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[desktop_streams]" << run->tag << "read failed:" << e.what();
        deliver = run->memory.onFailure();
    } catch (...) {
        qDebug().noquote() << "[desktop_streams]" << run->tag << "read failed";
        deliver = run->memory.onFailure();
    }
    // Cleared first: a watcher that bumps the trigger on this delivery gets its read.
    run->busy = false;
    // A sink whose instance was disposed meanwhile delivers nothing.
    sink.push(deliver);
}

void buildStream(state::Ref& ref, state::StreamSink<QJsonArray> sink,
                 const state::NotifierProvider<RefreshTrigger>& trigger, Read read, const char* tag,
                 bool positions) {
    auto run = std::make_shared<StreamRun>();
    run->accountId = ref.watch(desktopSelectedAccountProvider);
    run->read = read;
    run->tag = tag;
    // Listened to, not watched: a bump asks for a read without rebuilding the instance.
    ref.listen(trigger, [run, sink](int) {
        run->asIs = true;
        tick(run, sink);
    });
    if (positions) {
        ref.listen(desktopClosedPositions, [run, sink](const ClosedPositions& closed) {
            if (run->memory.dropClosed(closed.ids))
                sink.push(run->memory.last());
        });
    }
    tick(run, sink);
    state::PollClock::current().inStep(ref.context(), desktop_streams::pollPeriod,
                                       [run, sink] { tick(run, sink); });
}

} // namespace

const state::StreamProvider<QJsonArray> desktopOpenTradesProvider(
    QStringLiteral("desktopOpenTradesProvider"),
    [](state::Ref& ref, state::StreamSink<QJsonArray> sink) {
        buildStream(ref, sink, desktopTradesRefreshTrigger, &ApiService::getOpenTradesShared,
                    "open trades", true);
    },
    state::Lifetime::autoDispose);

const state::StreamProvider<QJsonArray> desktopPendingOrdersProvider(
    QStringLiteral("desktopPendingOrdersProvider"),
    [](state::Ref& ref, state::StreamSink<QJsonArray> sink) {
        buildStream(ref, sink, desktopPendingsRefreshTrigger, &ApiService::getPendingOrdersShared,
                    "pending orders", false);
    },
    state::Lifetime::autoDispose);
