#pragma once

#include "instruments.h"

#include <QString>
#include <QVector>

namespace sim {

struct Candle {
    qint64 t = 0; // bar open time, seconds since the epoch
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    qint64 volume = 0; // tick volume
};

// The price of every instrument as a pure function of the seed and the tick (250 ms steps of
// the simulated clock): a sum of hashed, linearly interpolated noise over scales from half a
// second to half a year, so a random-walk-like path can be read at any time in the past
// without storing it, and two runs with the same seed see the same history. Currencies walk
// against the dollar and forex pairs are their quotients, so crosses stay consistent.
//
// On top of the path, price segments record what tests changed: a price set by hand shifts
// the path from that tick on, and a frozen market holds each price still. Ticks before a
// change keep their prices, as a real market's history would.
//
// Not thread-safe; the owner serialises access.
class Market {
public:
    static constexpr qint64 tickMs = 250;

    explicit Market(quint64 seed);

    static qint64 tickOf(qint64 ms);

    // Bid rounded to the instrument's digits.
    double bid(int index, qint64 tick) const;
    double ask(int index, qint64 tick, PriceTier tier) const;
    // Dollars per unit of a currency at a tick ("USD" gives 1).
    double usdPerUnit(const QString& currency, qint64 tick) const;
    // The tick the quote at `tick` was set at: a held price keeps the time it was set.
    qint64 quoteTick(int index, qint64 tick) const;

    void setBid(int index, double bid, qint64 tick);
    void setFrozen(bool frozen, qint64 tick);
    bool frozen() const { return frozen_; }

    bool isOpen(int index) const { return open_.value(index, true); }
    void setOpen(int index, bool open); // index -1: every instrument

    // Up to `limit` bars of `periodSec` seconds, buckets counted from the epoch, ascending;
    // the last one is the bar in progress, whose close is the bid at `nowMs`.
    QVector<Candle> candles(int index, qint64 periodSec, int limit, qint64 nowMs) const;

private:
    struct Segment {
        qint64 tick = 0;
        bool frozen = false;
        double factor = 1; // applied to the path while not frozen
        double value = 0;  // the held bid while frozen
    };

    double uniform(quint64 stream, int level, qint64 cell) const;
    double walk(quint64 stream, qint64 tick, double dailyVolatility) const;
    double path(int index, qint64 tick) const;
    void addSegment(int index, const Segment& s);

    quint64 seed_;
    bool frozen_ = false;
    QVector<QVector<Segment>> segments_;
    QVector<bool> open_;
};

} // namespace sim
