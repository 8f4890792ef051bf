#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>

namespace sim {

// Wall-clock time that tests can push forward. Monotonic from the start, so a wall-clock
// adjustment of the machine cannot move the market backwards.
// A clock started at a given moment stands still there and moves only when pushed: every run
// then serves the same candles and quotes, which is what comparing rendered screens needs.
class SimClock {
public:
    explicit SimClock(qint64 stillAtMs = 0)
        : startMs_(stillAtMs > 0 ? stillAtMs : QDateTime::currentMSecsSinceEpoch())
        , still_(stillAtMs > 0) {
        timer_.start();
    }

    qint64 nowMs() const { return startMs_ + (still_ ? 0 : timer_.elapsed()) + offsetMs_.load(); }
    void advance(qint64 ms) { offsetMs_ += ms; }

private:
    qint64 startMs_;
    bool still_;
    QElapsedTimer timer_;
    std::atomic<qint64> offsetMs_{0};
};

} // namespace sim
