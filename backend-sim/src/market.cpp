/*
 * Computes bids, asks and candles for each instrument from a seed and a tick number, with no
 * stored price history. uniform hashes seed, stream, level and cell into a number, walk adds such
 * numbers up over 26 time scales, and path turns the sum into a price. bid lays the latest segment
 * at or before the tick over that path and rounds it; asks, currency rates and candles are built
 * on bid. setBid and setFrozen change prices by adding segments.
 */
#include "market.h"

#include "json_util.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int kLevels = 26; // 2^26 ticks = about 194 days: beyond that the path reverts
constexpr double kTicksPerDay = 86400.0 * 1000.0 / Market::tickMs;
constexpr int kCandleSamples = 24;

// The SplitMix64 step: neighbouring inputs give outputs that look unrelated, and the unsigned
// arithmetic wraps by definition.
quint64 mix(quint64 x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Rounds towards minus infinity where C++ division truncates: -1 over 250 gives 0 and then -1.
// Cells and ticks thus keep equal widths across zero.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Starting value in dollars of the currencies the forex pairs are made of.
double currencyStart(const QString& ccy) {
    if (ccy == QLatin1String("EUR"))
        return 1.085;
    if (ccy == QLatin1String("GBP"))
        return 1.27;
    if (ccy == QLatin1String("AUD"))
        return 0.655;
    if (ccy == QLatin1String("NZD"))
        return 0.605;
    if (ccy == QLatin1String("CAD"))
        return 1.0 / 1.365;
    if (ccy == QLatin1String("CHF"))
        return 1.0 / 0.865;
    if (ccy == QLatin1String("JPY"))
        return 1.0 / 149.0;
    return 1.0;
}

quint64 currencyStream(const QString& ccy) {
    quint64 h = 1000;
    for (QChar c : ccy)
        h = h * 131 + c.unicode();
    return h;
}

} // namespace

Market::Market(quint64 seed)
    : seed_(mix(seed ^ 0x5EEDULL))
    , segments_(instruments().size())
    , open_(instruments().size(), true) {}

qint64 Market::tickOf(qint64 ms) {
    return floorDiv(ms, tickMs);
}

double Market::uniform(quint64 stream, int level, qint64 cell) const {
    const quint64 h = mix(mix(seed_ ^ (stream * 0xD6E8FEB86659FD93ULL) ^ quint64(level)) ^
                          static_cast<quint64>(cell));
    // Keeps the top 53 bits, which a double holds exactly, and scales them to -1 inclusive up to 1
    // exclusive.
    return double(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// Each level draws a line between hashed values at the ends of a cell of 2^k ticks, so
// neighbouring cells meet without a jump. Tick 5 at k = 2 has span 4, cell 1 and frac 0.25.
// Amplitude grows with the square root of the span, as in a random walk.
double Market::walk(quint64 stream, qint64 tick, double dailyVolatility) const {
    const double sigmaTick = dailyVolatility / std::sqrt(kTicksPerDay);
    double sum = 0;
    for (int k = 1; k <= kLevels; ++k) {
        const qint64 span = qint64(1) << k;
        const qint64 cell = floorDiv(tick, span);
        const double frac = double(tick - cell * span) / double(span);
        const double a = uniform(stream, k, cell);
        const double b = uniform(stream, k, cell + 1);
        sum += 0.5 * sigmaTick * std::sqrt(double(span)) * (a + (b - a) * frac);
    }
    return sum;
}

double Market::path(int index, qint64 tick) const {
    const Instrument& ins = instruments()[index];
    double p;
    if (ins.isForex()) {
        const double base = currencyStart(ins.baseCurrency) *
                            std::exp(walk(currencyStream(ins.baseCurrency), tick, 0.0045));
        const double quote = currencyStart(ins.quoteCurrency) *
                             std::exp(walk(currencyStream(ins.quoteCurrency), tick, 0.0045));
        p = base / quote;
    } else {
        p = ins.startPrice * std::exp(walk(quint64(2000 + index), tick, ins.dailyVolatility));
    }
    // Quotes flicker by a couple of points from tick to tick, as they do on a live feed.
    p += 2.0 * ins.point() * uniform(quint64(3000 + index), 0, tick);
    return p;
}

double Market::bid(int index, qint64 tick) const {
    const Instrument& ins = instruments()[index];
    double p;
    const auto& segs = segments_[index];
    // Finds the first segment after the tick, so the one before it is in force, including one that
    // starts at this very tick.
    auto it = std::upper_bound(segs.begin(), segs.end(), tick,
                               [](qint64 t, const Segment& s) { return t < s.tick; });
    if (it == segs.begin()) {
        p = path(index, tick);
    } else {
        const Segment& s = *(it - 1);
        p = s.frozen ? s.value : path(index, tick) * s.factor;
    }
    // The floor of one point keeps the bid above zero, which usdPerUnit needs to divide by it.
    return std::max(roundTo(p, ins.digits), ins.point());
}

qint64 Market::quoteTick(int index, qint64 tick) const {
    const auto& segs = segments_[index];
    auto it = std::upper_bound(segs.begin(), segs.end(), tick,
                               [](qint64 t, const Segment& s) { return t < s.tick; });
    if (it != segs.begin() && (it - 1)->frozen)
        return (it - 1)->tick;
    return tick;
}

double Market::ask(int index, qint64 tick, PriceTier tier) const {
    const Instrument& ins = instruments()[index];
    return roundTo(bid(index, tick) + spreadPoints(ins, tier) * ins.point(), ins.digits);
}

double Market::usdPerUnit(const QString& currency, qint64 tick) const {
    if (currency == QLatin1String("USD"))
        return 1.0;
    int i = instrumentIndex(currency + QStringLiteral("USD"));
    if (i >= 0 && instruments()[i].isForex())
        return bid(i, tick);
    i = instrumentIndex(QStringLiteral("USD") + currency);
    if (i >= 0)
        return 1.0 / bid(i, tick);
    return 1.0;
}

void Market::addSegment(int index, const Segment& s) {
    auto& segs = segments_[index];
    // Dropping segments at the same or a later tick keeps the list strictly ascending, which the
    // binary searches in bid and quoteTick need.
    while (!segs.isEmpty() && segs.last().tick >= s.tick)
        segs.removeLast();
    segs.append(s);
}

void Market::setBid(int index, double bid, qint64 tick) {
    Segment s;
    s.tick = tick;
    if (frozen_) {
        s.frozen = true;
        s.value = bid;
    } else {
        s.factor = bid / path(index, tick);
    }
    addSegment(index, s);
}

void Market::setFrozen(bool frozen, qint64 tick) {
    if (frozen == frozen_)
        return;
    for (int i = 0; i < segments_.size(); ++i) {
        // The bid is read before addSegment, which may drop the segment that produced it. On a
        // thaw the factor makes the path continue from the held price.
        const double current = bid(i, tick);
        Segment s;
        s.tick = tick;
        s.frozen = frozen;
        s.value = current;
        s.factor = current / path(i, tick);
        addSegment(i, s);
    }
    frozen_ = frozen;
}

void Market::setOpen(int index, bool open) {
    if (index < 0)
        open_.fill(open);
    else if (index < open_.size())
        open_[index] = open;
}

QVector<Candle> Market::candles(int index, qint64 periodSec, int limit, qint64 nowMs) const {
    QVector<Candle> out;
    const qint64 periodMs = periodSec * 1000;
    const qint64 ticksPerBar = periodMs / tickMs;
    const qint64 nowTick = tickOf(nowMs);
    const qint64 lastBucket = floorDiv(nowMs, periodMs) * periodMs;
    const qint64 available = lastBucket / periodMs + 1; // no bars before the epoch
    const qint64 count = std::min<qint64>(limit, available);
    out.reserve(int(count));
    for (qint64 k = count - 1; k >= 0; --k) {
        const qint64 bucket = lastBucket - k * periodMs;
        const qint64 t0 = bucket / tickMs;
        // The bar in progress ends at the current tick. For 60-second bars at 90 s, t0 is 240 and
        // t1 is 360 rather than 479.
        const qint64 t1 = std::min(t0 + ticksPerBar - 1, nowTick);
        Candle c;
        c.t = bucket / 1000;
        c.open = bid(index, t0);
        c.close = bid(index, t1);
        c.high = std::max(c.open, c.close);
        c.low = std::min(c.open, c.close);
        const qint64 n = std::min<qint64>(t1 - t0 + 1, kCandleSamples);
        // Open and close are already read, so at most 22 ticks in between are sampled. A bar of
        // one tick skips the loop, where n - 1 would be a zero divisor.
        for (qint64 j = 1; j + 1 < n; ++j) {
            const double p = bid(index, t0 + (t1 - t0) * j / (n - 1));
            c.high = std::max(c.high, p);
            c.low = std::min(c.low, p);
        }
        // Hashing the bar's start gives 0.55 to 0.90 of its ticks as volume, the same share on
        // each read.
        const double activity = 0.55 + 0.35 * std::fabs(uniform(quint64(4000 + index), 0, bucket));
        c.volume = std::max<qint64>(1, qint64(double(t1 - t0 + 1) * activity));
        out.append(c);
    }
    return out;
}

} // namespace sim
