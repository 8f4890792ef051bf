#include "providers/desktop_trading_streams.h"

#include "providers/desktop_selected_account.h"
#include "services/api_service.h"
#include "state/poll_clock.h"

#include <QDebug>

#include <memory>
#include <utility>

namespace desktop_streams {

QJsonArray ListMemory::onAnswer(const QJsonArray& answer, bool asIs) {
    if (!asIs && answer.isEmpty() && !last_.isEmpty() && streak_ < ignoredEmptyAnswers) {
        ++streak_;
        return last_;
    }
    streak_ = 0;
    last_ = answer;
    return last_;
}

} // namespace desktop_streams

const state::NotifierProvider<RefreshTrigger>
    desktopTradesRefreshTrigger(QStringLiteral("desktopTradesRefreshTrigger"));
const state::NotifierProvider<RefreshTrigger>
    desktopPendingsRefreshTrigger(QStringLiteral("desktopPendingsRefreshTrigger"));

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
    QJsonArray deliver;
    try {
        const QJsonArray answer = co_await (ApiService::instance().*(run->read))(run->accountId);
        deliver = run->memory.onAnswer(answer, asIs);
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
                 const state::NotifierProvider<RefreshTrigger>& trigger, Read read,
                 const char* tag) {
    auto run = std::make_shared<StreamRun>();
    run->accountId = ref.watch(desktopSelectedAccountProvider);
    run->read = read;
    run->tag = tag;
    // Listened to, not watched: a bump asks for a read without rebuilding the instance.
    ref.listen(trigger, [run, sink](int) {
        run->asIs = true;
        tick(run, sink);
    });
    tick(run, sink);
    state::PollClock::current().inStep(ref.context(), desktop_streams::pollPeriod,
                                       [run, sink] { tick(run, sink); });
}

} // namespace

const state::StreamProvider<QJsonArray> desktopOpenTradesProvider(
    QStringLiteral("desktopOpenTradesProvider"),
    [](state::Ref& ref, state::StreamSink<QJsonArray> sink) {
        buildStream(ref, sink, desktopTradesRefreshTrigger, &ApiService::getOpenTradesShared,
                    "open trades");
    },
    state::Lifetime::autoDispose);

const state::StreamProvider<QJsonArray> desktopPendingOrdersProvider(
    QStringLiteral("desktopPendingOrdersProvider"),
    [](state::Ref& ref, state::StreamSink<QJsonArray> sink) {
        buildStream(ref, sink, desktopPendingsRefreshTrigger, &ApiService::getPendingOrdersShared,
                    "pending orders");
    },
    state::Lifetime::autoDispose);
