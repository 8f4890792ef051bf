#pragma once

// Refreshing a future or stream provider and waiting for the answer, as a pull-to-refresh does:
// its spinner stays until the new value (or failure) has come, never for a fixed time.

#include "state/provider_scope.h"
#include "state/providers.h"
#include "state/signal_wait.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace state {

// Tells the awaiting refresh that the new value arrived.
class ValueArrival : public QObject {
    Q_OBJECT
signals:
    void arrived();
};

// Invalidates `provider` and completes once its rebuilt value or failure has arrived (at most
// `limit` later, so a lost answer cannot hold a spinner for ever).
template <class P>
QCoro::Task<> refreshAndWait(const P& provider,
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    auto& scope = ProviderScope::current();
    auto arrival = std::make_unique<ValueArrival>();
    QPointer<ValueArrival> guard(arrival.get());
    scope.invalidate(provider);
    auto done = std::make_shared<bool>(false);
    scope.listen(provider, arrival.get(), [guard, done](const typename P::Value& value) {
        if (value.isLoading || *done || !guard)
            return;
        *done = true;
        emit guard->arrived();
    });
    // Listening builds it again; a build that needed no request may have ended already.
    if (!scope.read(provider).isLoading)
        co_return;
    co_await signalWithin(arrival.get(), &ValueArrival::arrived, limit);
}

} // namespace state
