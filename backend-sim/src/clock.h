#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>

namespace sim {

// Wall-clock time that tests can push forward. Monotonic from the start, so a wall-clock
// adjustment of the machine cannot move the market backwards.
class SimClock {
public:
    SimClock()
        : startMs_(QDateTime::currentMSecsSinceEpoch()) {
        timer_.start();
    }

    qint64 nowMs() const { return startMs_ + timer_.elapsed() + offsetMs_.load(); }
    void advance(qint64 ms) { offsetMs_ += ms; }

private:
    qint64 startMs_;
    QElapsedTimer timer_;
    std::atomic<qint64> offsetMs_{0};
};

} // namespace sim
