#pragma once

// The clock of the polling loops. Every loop that refreshes data on a period (the quote feed,
// the desktop trading streams) starts its repeating timer through PollClock::current(), so that
// tests can put a ManualPollClock in place and move time by hand instead of waiting real seconds.
//
// Loops that poll the same data on the same period (the desktop trades pane and the chart's
// trading streams) tick in step, so that their reads go out together and share one request.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace state {

class PollClock {
public:
    virtual ~PollClock() = default;

    // Calls `tick` every `period`, first after one period, until the returned timer object or
    // `context` (its parent) is destroyed.
    virtual QObject* every(QObject* context, std::chrono::milliseconds period,
                           std::function<void()> tick) = 0;
    // Like every(), in step with every other timer of the same period started this way: all of
    // them fire in the same event-loop turn. Their common beat is set by the first of them, one
    // period after it starts; a later one first fires on the first beat at least half a period
    // after it starts (the beat nearest to one period from then). The beat ends with the last
    // of them, and the next one sets a new beat.
    virtual QObject* inStep(QObject* context, std::chrono::milliseconds period,
                            std::function<void()> tick) = 0;
    // Calls `fire` once, `delay` from now, unless the returned timer object or `context` (its
    // parent) is destroyed first. The timer object goes away by itself once it has fired.
    virtual QObject* after(QObject* context, std::chrono::milliseconds delay,
                           std::function<void()> fire) = 0;

    // The clock in force: a QTimer-based one unless a test installed another.
    static PollClock& current();
    // Installs `clock` for timers started from now on; nullptr restores the real clock. The
    // caller keeps ownership.
    static void setCurrent(PollClock* clock);
};

// Completes `delay` from now on the clock in force (PollClock::after) with true. When `context`
// is destroyed first it completes with false on a later event-loop turn, so that an awaiting
// coroutine still ends; it must not touch `context` then.
QCoro::Task<bool> waitFor(QObject* context, std::chrono::milliseconds delay);

// A clock that only moves when told to.
class ManualPollClock : public PollClock {
public:
    QObject* every(QObject* context, std::chrono::milliseconds period,
                   std::function<void()> tick) override;
    QObject* inStep(QObject* context, std::chrono::milliseconds period,
                    std::function<void()> tick) override;
    QObject* after(QObject* context, std::chrono::milliseconds delay,
                   std::function<void()> fire) override;

    // Moves time forward by `step`, firing every expiry inside it in time order (timers that
    // expire at the same moment fire in the order they were started).
    void advance(std::chrono::milliseconds step);
    std::chrono::milliseconds now() const { return now_; }
    // Timers still running.
    int activeTimers() const;

private:
    struct Entry {
        QPointer<QObject> handle;
        std::chrono::milliseconds period;
        std::chrono::milliseconds due;
        std::function<void()> tick;
        quint64 order = 0;
        bool once = false;
        bool inStep = false;
    };
    void prune();

    std::vector<std::shared_ptr<Entry>> entries_;
    std::chrono::milliseconds now_{0};
    quint64 started_ = 0;
};

} // namespace state
