#include "state/poll_clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>

namespace state {

namespace {

class TimerClock : public PollClock {
public:
    QObject* every(QObject* context, std::chrono::milliseconds period,
                   std::function<void()> tick) override {
        auto* timer = new QTimer(context);
        QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
        timer->start(period);
        return timer;
    }
    QObject* after(QObject* context, std::chrono::milliseconds delay,
                   std::function<void()> fire) override {
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fire = std::move(fire)] {
            timer->deleteLater();
            fire();
        });
        timer->start(delay);
        return timer;
    }
};

TimerClock timerClock;
PollClock* installed = nullptr;

// The coroutine waiting on one waitFor; resumed exactly once.
struct Waiter {
    std::coroutine_handle<> handle;
    bool done = false;
    bool fired = false;
};

struct WaitAwaiter {
    QObject* context;
    std::chrono::milliseconds delay;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter->handle = handle;
        const std::shared_ptr<Waiter> w = waiter;
        QObject* timer = PollClock::current().after(context, delay, [w] {
            if (w->done)
                return;
            w->done = true;
            w->fired = true;
            w->handle.resume();
        });
        // The timer object also goes when it fires (before or after firing, depending on the
        // clock): only a timer that never fired ends the wait without firing, on a later turn.
        // The later turn is posted to the application object, so a wait still open when the
        // program ends is dropped with the application's queue instead of outliving it in the
        // event dispatcher.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QObject::connect(timer, &QObject::destroyed, app, [w, app] {
            QMetaObject::invokeMethod(
                app,
                [w] {
                    if (w->done)
                        return;
                    w->done = true;
                    w->handle.resume();
                },
                Qt::QueuedConnection);
        });
    }
    bool await_resume() const noexcept { return waiter->fired; }
};

} // namespace

QCoro::Task<bool> waitFor(QObject* context, std::chrono::milliseconds delay) {
    if (!context)
        co_return false;
    // Awaited as a named object: gcc 12 can destroy an awaited temporary twice, and this one
    // owns a shared pointer.
    WaitAwaiter awaiter{context, delay};
    const bool fired = co_await awaiter;
    co_return fired;
}

PollClock& PollClock::current() {
    return installed ? *installed : timerClock;
}

void PollClock::setCurrent(PollClock* clock) {
    installed = clock;
}

QObject* ManualPollClock::every(QObject* context, std::chrono::milliseconds period,
                                std::function<void()> tick) {
    auto entry = std::make_shared<Entry>();
    entry->handle = new QObject(context);
    entry->period = std::max(period, std::chrono::milliseconds(1));
    entry->due = now_ + entry->period;
    entry->tick = std::move(tick);
    entry->order = started_++;
    entries_.push_back(entry);
    return entry->handle;
}

QObject* ManualPollClock::after(QObject* context, std::chrono::milliseconds delay,
                                std::function<void()> fire) {
    auto entry = std::make_shared<Entry>();
    entry->handle = new QObject(context);
    entry->period = std::max(delay, std::chrono::milliseconds(0));
    entry->due = now_ + entry->period;
    entry->tick = std::move(fire);
    entry->order = started_++;
    entry->once = true;
    entries_.push_back(entry);
    return entry->handle;
}

void ManualPollClock::prune() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) { return e->handle.isNull(); }),
                   entries_.end());
}

void ManualPollClock::advance(std::chrono::milliseconds step) {
    const auto target = now_ + std::max(step, std::chrono::milliseconds(0));
    for (;;) {
        prune();
        auto next = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        if (next == entries_.end() || (*next)->due > target)
            break;
        // Held by a copy: the tick may stop its own timer or start others.
        const std::shared_ptr<Entry> entry = *next;
        now_ = entry->due;
        entry->due += entry->period;
        const auto tick = entry->tick;
        // A single shot is spent before it fires, so that it can start its successor.
        if (entry->once)
            delete entry->handle.data();
        tick();
    }
    now_ = target;
}

int ManualPollClock::activeTimers() const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [](const auto& e) { return !e->handle.isNull(); }));
}

} // namespace state
