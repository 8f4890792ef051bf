/*
 * Converts between candle index and time, and moves drawn objects from one to the other. An x
 * coordinate is a fractional index that holds only for the candles it was set on, while the time
 * beside it outlasts a reload. Saving turns indices into times with setTimesFromIndices; after a
 * load, resyncShapesFromTimestamps and then remapTimeAnchoredObjects turn times back into indices.
 * All three walk their lists through forEachXOf, so they differ only in the lambda and the lists
 * they name.
 */
#include "screens/chart/chart_drawings.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace chart_screen {

using phone_chart::CandleX;
using phone_chart::DrawTool;

namespace {

// Times computed in reals stay inside what a stored time can hold.
constexpr double drawingTimeLimit = 9.2e18;

// a − b as a real, without the overflow of 64-bit subtraction at the ends of the range.
double timeGap(qint64 a, qint64 b) {
    // Subtracting the smaller from the larger as unsigned is exact even when the gap exceeds the
    // signed range; the sign is put back on the real. With a = -3 and b = 5 the second branch
    // gives -8.
    return a >= b ? static_cast<double>(static_cast<quint64>(a) - static_cast<quint64>(b))
                  : -static_cast<double>(static_cast<quint64>(b) - static_cast<quint64>(a));
}

// Clamping comes before the cast because casting a real outside the 64-bit range is undefined; the
// limit lies just below 2^63, about 9.22e18.
qint64 heldTime(double ms) {
    return static_cast<qint64>(std::clamp(ms, -drawingTimeLimit, drawingTimeLimit));
}

// Calls f(x, t) for each x coordinate of an object with its time.
template <class Obj, class F> void forEachX(Obj& obj, F&& f) {
    // The members of the type decide at compile time: one pair with xIndex, otherwise two, and a
    // third where x3 exists.
    if constexpr (requires { obj.xIndex; }) {
        f(obj.xIndex, obj.t);
    } else {
        f(obj.x1, obj.t1);
        f(obj.x2, obj.t2);
        if constexpr (requires { obj.x3; })
            f(obj.x3, obj.t3);
    }
}

template <class F, class... Lists> void forEachXOf(F&& f, Lists&... lists) {
    (
        [&] {
            for (auto& obj : lists)
                forEachX(obj, f);
        }(),
        ...);
}

} // namespace

std::optional<qint64> timeFromIndex(const QList<CandleX>& candles, double x) {
    const qsizetype n = candles.size();
    if (n == 0)
        return std::nullopt;
    const double i = std::round(x);
    if (i >= 0 && i < static_cast<double>(n))
        return candles[static_cast<qsizetype>(i)].t;
    if (n >= 2) {
        // With the first candles at 600000 and 660000, x = -2 gives 600000 - 2 * 60000 = 480000.
        const double d = timeGap(candles[1].t, candles[0].t);
        if (d > 0 && i < 0)
            return heldTime(static_cast<double>(candles[0].t) + i * d);
        if (d > 0 && i >= static_cast<double>(n))
            return heldTime(static_cast<double>(candles[n - 1].t) +
                            (i - static_cast<double>(n - 1)) * d);
    }
    // A NaN index ends here as well, since it fails every comparison above.
    return candles[0].t;
}

double indexFromTime(const QList<CandleX>& candles, qint64 t) {
    const qsizetype n = candles.size();
    if (n == 0)
        return 0;
    if (t <= candles[0].t) {
        const double d = n >= 2 ? timeGap(candles[1].t, candles[0].t) : 0;
        return d > 0 ? timeGap(t, candles[0].t) / d : 0;
    }
    if (t >= candles[n - 1].t) {
        const double e = n >= 2 ? timeGap(candles[n - 1].t, candles[n - 2].t) : 0;
        return static_cast<double>(n - 1) + (e > 0 ? timeGap(t, candles[n - 1].t) / e : 0);
    }
    // The first candle not before t closes the pair around it.
    const auto next = std::lower_bound(candles.cbegin() + 1, candles.cend(), t,
                                       [](const CandleX& c, qint64 time) { return c.t < time; });
    // Both ends have returned above, so next is one of candles 1 to n - 1 and i + 1 is valid. With
    // candles at 600000, 660000 and 720000, t = 675000 gives i = 1 and 1 + 15000 / 60000 = 1.25.
    const qsizetype i = (next - candles.cbegin()) - 1;
    const double g = timeGap(candles[i + 1].t, candles[i].t);
    return static_cast<double>(i) + (g > 0 ? timeGap(t, candles[i].t) / g : 0);
}

qint64 timeAtXIndex(const QList<CandleX>& candles, double x) {
    const qsizetype n = candles.size();
    if (n == 0)
        return QDateTime::currentSecsSinceEpoch() * 1000;
    const double whole = std::floor(x);
    // The negated test sends NaN to candle 0 too, and the cast sees only values already inside the
    // series. With three candles, 1.9 gives candle 1 and 7 gives candle 2.
    const qsizetype i = !(whole > 0)                          ? 0
                        : whole >= static_cast<double>(n - 1) ? n - 1
                                                              : static_cast<qsizetype>(whole);
    return candles[i].t;
}

int nearestIndexByTime(const QList<CandleX>& candles, qint64 t) {
    const qsizetype n = candles.size();
    if (n == 0)
        return 0;
    qsizetype lo = 0;
    qsizetype hi = n - 1;
    // When the loop ends without a hit, hi is lo - 1; either may have left the list, which the two
    // tests below catch.
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        const qint64 time = candles[mid].t;
        if (time == t)
            return static_cast<int>(mid);
        if (time < t)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (hi < 0)
        return 0;
    if (lo >= n)
        return static_cast<int>(n - 1);
    // Here candle hi lies before t and candle lo after it, so both distances are positive.
    const quint64 after = static_cast<quint64>(candles[lo].t) - static_cast<quint64>(t);
    const quint64 before = static_cast<quint64>(t) - static_cast<quint64>(candles[hi].t);
    // Candles at 600000 and 660000 with t = 630000 are both 30000 away, and the strict comparison
    // picks the earlier.
    return static_cast<int>(after < before ? lo : hi);
}

// Choosing the same tool again also starts its placement over, as the points are dropped whatever
// the tool was.
void DrawingsState::setDrawTool(DrawTool tool) {
    drawTool = tool;
    trendP1.reset();
    boxP1.reset();
    fibP1.reset();
    rayP1.reset();
    channelP1.reset();
    ellipseP1.reset();
    arrowP1.reset();
    eqChannelP1.reset();
    eqChannelP2.reset();
}

QString DrawingsState::toolHint() const {
    const QString place = QStringLiteral(" (Tap to place)");
    auto twoPoints = [](const std::optional<phone_chart::ChartPoint>& p1) {
        return p1 ? QStringLiteral(" (Tap point 2/2)") : QStringLiteral(" (Tap point 1/2)");
    };
    switch (drawTool) {
    case DrawTool::none:
        return {};
    case DrawTool::hLine:
        return QStringLiteral("Horizontal Line") + place;
    case DrawTool::vLine:
        return QStringLiteral("Vertical Line") + place;
    case DrawTool::trendline:
        return QStringLiteral("Trendline") + twoPoints(trendP1);
    case DrawTool::box:
        return QStringLiteral("Rectangle") + twoPoints(boxP1);
    case DrawTool::fib:
        return QStringLiteral("Fibonacci") + twoPoints(fibP1);
    case DrawTool::ray:
        return QStringLiteral("Ray") + twoPoints(rayP1);
    case DrawTool::channel:
        return QStringLiteral("Channel") + twoPoints(channelP1);
    case DrawTool::ellipse:
        return QStringLiteral("Ellipse") + twoPoints(ellipseP1);
    case DrawTool::text:
        return QStringLiteral("Text") + place;
    case DrawTool::arrow:
        return QStringLiteral("Arrow") + twoPoints(arrowP1);
    case DrawTool::eqChannel:
        return QStringLiteral("Equidistant Channel") +
               (!eqChannelP1   ? QStringLiteral(" (Tap point 1/3)")
                : !eqChannelP2 ? QStringLiteral(" (Tap point 2/3)")
                               : QStringLiteral(" (Tap point 3/3)"));
    }
    return {};
}

void DrawingsState::clearObjects() {
    hLines.clear();
    vLines.clear();
    trendLines.clear();
    boxes.clear();
    fibs.clear();
    rays.clear();
    channels.clear();
    ellipses.clear();
    textLabels.clear();
    arrows.clear();
    eqChannels.clear();
}

void DrawingsState::setTimesFromIndices(const QList<CandleX>& candles) {
    if (candles.isEmpty())
        return;
    // Times already held are overwritten, and x itself keeps its fraction: at x = 1.4 the object
    // records the time of candle 1.
    forEachXOf([&](double& x, std::optional<qint64>& t) { t = timeFromIndex(candles, x); }, vLines,
               trendLines, boxes, fibs, rays, channels, ellipses, textLabels, arrows, eqChannels);
}

void DrawingsState::resyncShapesFromTimestamps(const QList<CandleX>& candles) {
    if (candles.isEmpty())
        return;
    forEachXOf(
        [&](double& x, const std::optional<qint64>& t) {
            if (t)
                x = indexFromTime(candles, *t);
        },
        vLines, trendLines, boxes, fibs, rays, channels);
}

void DrawingsState::remapTimeAnchoredObjects(const QList<CandleX>& candles) {
    if (candles.isEmpty())
        return;
    forEachXOf(
        [&](double& x, std::optional<qint64>& t) {
            // The time must be filled in before x changes, because it is taken from the candle
            // under the present index. A time outside the loaded candles puts x on the first or
            // last one.
            if (!t)
                t = timeAtXIndex(candles, x);
            x = nearestIndexByTime(candles, *t);
        },
        vLines, trendLines, boxes, ellipses, textLabels, arrows, eqChannels);
}

} // namespace chart_screen
