#pragma once

// Awaiting a signal with a time limit.
//
// QCoro's own limit is not used: its timer and the signal's queued call can both be due in one
// pass of the event loop, and when the timer runs first it resumes the coroutine, which frees the
// awaiter that the signal's call, already posted, then runs on. Here both ends fire one
// object once, so only one call is ever posted, and that object goes with the waiting coroutine.

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace state {

// Fires once: the first of `fire(true)` (the awaited signal) and `fire(false)` (the limit) wins.
class OneShot : public QObject {
    Q_OBJECT
public:
    void fire(bool arrived) {
        if (fired_)
            return;
        fired_ = true;
        arrived_ = arrived;
        emit fired();
    }
    bool hasFired() const { return fired_; }
    bool arrived() const { return arrived_; }

signals:
    void fired();

private:
    bool fired_ = false;
    bool arrived_ = false;
};

// Completes when `sender` emits `signal`, after `limit`, or once `sender` is gone, whichever comes
// first; true when the signal came in time. The connection is made before the first suspension, so
// a caller can create the task, start what will emit, and then await it.
template <class Sender, class Signal>
QCoro::Task<bool> signalWithin(Sender* sender, Signal signal, std::chrono::milliseconds limit) {
    auto shot = std::make_unique<OneShot>();
    OneShot* target = shot.get();
    QObject::connect(sender, signal, target, [target] { target->fire(true); });
    QTimer::singleShot(limit, target, [target] { target->fire(false); });
    // A sender that goes will never emit: the wait ends then rather than at the limit, so that
    // nothing is left waiting when the program ends first. Queued: the waiting coroutine must
    // not go on inside the sender's destructor.
    QObject::connect(
        sender, &QObject::destroyed, target, [target] { target->fire(false); },
        Qt::QueuedConnection);
    co_await qCoro(target, &OneShot::fired);
    co_return target->arrived();
}

} // namespace state
