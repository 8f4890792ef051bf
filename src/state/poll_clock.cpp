#include "state/poll_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <map>
#include <memory>

namespace state {

namespace {

// The one timer of the in-step timers of a period: each of them is a member, a handle object
// owned by its context; a member goes with its handle, and the beat with its last member.
class Beat : public QObject {
public:
    explicit Beat(std::chrono::milliseconds period)
        : QObject(QCoreApplication::instance())
        , period_(period) {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
        timer_.start(period_);
    }

    QObject* join(QObject* context, std::function<void()> tick) {
        auto member = std::make_shared<Member>();
        member->handle = new QObject(context);
        member->tick = std::move(tick);
        // Never sooner than half a period: the first beat from there is the nearest to one
        // period from now. A first member meets the beat one period from now.
        member->notBeforeMs = clock_.elapsed() + period_.count() / 2;
        members_.push_back(member);
        connect(member->handle, &QObject::destroyed, this, [this] { prune(); });
        return member->handle;
    }

    bool isEmpty() const { return members_.empty(); }

private:
    struct Member {
        QPointer<QObject> handle;
        std::function<void()> tick;
        qint64 notBeforeMs = 0;
    };

    void fire() {
        const qint64 now = clock_.elapsed();
        // Held by copies: a tick may end its own timer or others, or start new ones.
        const std::vector<std::shared_ptr<Member>> due = members_;
        for (const auto& member : due) {
            if (member->handle && now >= member->notBeforeMs)
                member->tick();
        }
    }

    void prune() {
        std::erase_if(members_, [](const auto& m) { return m->handle.isNull(); });
        if (members_.empty()) {
            timer_.stop();
            deleteLater();
        }
    }

    std::chrono::milliseconds period_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<std::shared_ptr<Member>> members_;
};

class TimerClock : public PollClock {
public:
    QObject* every(QObject* context, std::chrono::milliseconds period,
                   std::function<void()> tick) override {
        auto* timer = new QTimer(context);
        QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
        timer->start(period);
        return timer;
    }
    QObject* inStep(QObject* context, std::chrono::milliseconds period,
                    std::function<void()> tick) override {
        QPointer<Beat>& beat = beats_[period.count()];
        // A beat whose last member has just gone is on its way out.
        if (!beat || beat->isEmpty())
            beat = new Beat(period);
        return beat->join(context, std::move(tick));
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

private:
    std::map<qint64, QPointer<Beat>> beats_;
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

QObject* ManualPollClock::inStep(QObject* context, std::chrono::milliseconds period,
                                 std::function<void()> tick) {
    QObject* handle = every(context, period, std::move(tick));
    const std::shared_ptr<Entry> entry = entries_.back();
    entry->inStep = true;
    prune();
    const auto beat = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e != entry && e->inStep && e->period == entry->period;
    });
    if (beat == entries_.end())
        return handle;
    // The beat of that period nearest to one period from now, at least half a period away.
    const auto notBefore = now_ + entry->period / 2;
    auto due = (*beat)->due;
    while (due < notBefore)
        due += entry->period;
    while (due - entry->period >= notBefore)
        due -= entry->period;
    entry->due = due;
    return handle;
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
