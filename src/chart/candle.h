#pragma once

// One bar of the desktop chart. A candle list is ordered oldest first by time, one per bucket.

#include <QList>
#include <QtGlobal>

namespace chart {

struct DCandle {
    qint64 time = 0; // open time, epoch milliseconds
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;

    // Same time and open with a new close, high and low (folding a live price into the bar).
    DCandle copyWith(double newClose, double newHigh, double newLow) const {
        return {time, open, newHigh, newLow, newClose};
    }

    bool operator==(const DCandle&) const = default;
};

using Candles = QList<DCandle>;

} // namespace chart
