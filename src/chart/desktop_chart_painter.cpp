/*
 * Turns one set of inputs, fixed when the painter is built, into a frame. The public paint calls
 * resize the coordinates and hand paintLayers an area, a range of layers and a crosshair flag;
 * paintCrosshair draws the topmost layer by itself. paintLayers works out the ticks and label
 * places once and passes them to the draw helpers, whose order decides what covers what. The tick
 * and text helpers are static and work from their arguments plus, for times, the local time zone.
 * shouldRepaint compares the inputs of two painters to tell whether a new frame is needed.
 */
#include "chart/desktop_chart_painter.h"

#include "chart/chart_paint_kit.h"
#include "chart/drawing_painter.h"
#include "chart/indicator_painter.h"
#include "chart/paint_area.h"
#include "chart/price_series_painter.h"

#include <QDateTime>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace chart {

using namespace paint;

namespace {

// Must stay in ascending order, since niceCandleStride takes the first entry that is large enough.
// With one-minute candles, 60 is an hour and 1440 a day.
constexpr int kCandleStrides[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 240, 360, 720, 1440};
// Indexed by month minus one. The names are fixed English ones and do not follow the system's
// language.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// More values than any tick count asks for; reached only when the step is lost in the
// precision of the prices.
constexpr int kMaxNiceTicks = 64;

// Pads with a leading zero, 7 to "07"; a longer number is left whole.
QString twoDigits(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

// Compares content in list order, so a rebuilt list with equal lines causes no repaint. A further
// field of the line that comes to affect the picture has to be added here.
bool sameTradeLines(const QList<TradeLine>& a, const QList<TradeLine>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].price != b[i].price || a[i].kind != b[i].kind || a[i].label != b[i].label)
            return false;
    }
    return true;
}

// The same comparison by content for alerts; the id counts too, so replacing an alert by another
// at the same price is a change.
bool sameAlerts(const QList<AlertLine>& a, const QList<AlertLine>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].price != b[i].price || a[i].direction != b[i].direction ||
            a[i].alertId != b[i].alertId)
            return false;
    }
    return true;
}

// Compares identity, not elements, so the cost does not grow with the list. The old painter still
// holds its copy, so writing to the owner's list detaches it and the change shows here. Equal
// lists with separate data count as different, which costs a repaint but leaves no outdated frame.
template <class L> bool sameList(const L& a, const L& b) {
    return a.size() == b.size() && a.isSharedWith(b);
}

} // namespace

// Returns a reference into the shared palette, not a copy: it holds while these inputs keep their
// palette. Callers need no null test.
const DesktopChartPalette& ChartPaintInputs::colors() const {
    return palette ? *palette : *DesktopChartPalette::darkPreset();
}

DesktopChartPainter::DesktopChartPainter(ChartPaintInputs inputs)
    : in_(std::move(inputs)) {}

// The paint calls all take their geometry from here, so parts of a frame painted separately at the
// same size line up.
ChartCoords DesktopChartPainter::coordsFor(QSizeF size) const {
    if (size.width() > 0 && size.height() > 0 && size != in_.coords.size)
        return in_.coords.withSize(size);
    return in_.coords;
}

void DesktopChartPainter::paint(QPainter& painter, QSizeF size) const {
    paintLayers(painter, coordsFor(size), true, PaintArea());
}

void DesktopChartPainter::paintBelowCrosshair(QPainter& painter, QSizeF size) const {
    paintLayers(painter, coordsFor(size), false, PaintArea());
}

void DesktopChartPainter::paintBelowCrosshair(QPainter& painter, QSizeF size,
                                              const QRegion& area) const {
    paintLayers(painter, coordsFor(size), false, PaintArea(area));
}

void DesktopChartPainter::paintUnderLivePrices(QPainter& painter, QSizeF size,
                                               const QRegion* area) const {
    paintLayers(painter, coordsFor(size), false, area ? PaintArea(*area) : PaintArea(),
                Layers::underLivePrices);
}

void DesktopChartPainter::paintFromLivePrices(QPainter& painter, QSizeF size,
                                              const QRegion& area) const {
    paintLayers(painter, coordsFor(size), false, PaintArea(area), Layers::fromLivePrices);
}

void DesktopChartPainter::paintCrosshair(QPainter& painter, QSizeF size) const {
    const ChartCoords c = coordsFor(size);
    // Comes before the save, so leaving here needs no restore, and before drawCrosshair, which
    // reads the position without testing it.
    if (!in_.crosshairPosition || !in_.crosshair)
        return;
    // The same clip, hints and text direction as in paintLayers, so the crosshair looks alike
    // whether it is painted with the frame or over a kept one.
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), c.size), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setLayoutDirection(Qt::LeftToRight);
    drawCrosshair(painter, c);
    painter.restore();
}

// The band needs both its ends: the anchor already clicked and the pointer.
bool DesktopChartPainter::showsRubberBand() const {
    return in_.pendingAnchor.has_value() && in_.crosshairPosition.has_value();
}

// The first block holds the layers under the live prices, and the rest those from them up.
// Layers::all runs both, underLivePrices returns between them and fromLivePrices skips the first.
// A new layer has to go on the right side of that split, or a cache would keep something that
// moves with the quote.
void DesktopChartPainter::paintLayers(QPainter& p, const ChartCoords& c, bool withCrosshair,
                                      const PaintArea& area, Layers layers) const {
    p.save();
    // Within any clip the caller set: a frame cache repaints only the parts a quote moved.
    p.setClipRect(QRectF(QPointF(0, 0), c.size), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setLayoutDirection(Qt::LeftToRight);
    const DesktopChartPalette& pal = in_.colors();

    // The time ticks (local-time arithmetic per candle) only for the layers that show them.
    std::optional<QList<int>> timesKept;
    // Works the ticks out on the first call and keeps them, so the grid and the time scale share
    // one list. With the grid off and the axis untouched they are not worked out at all.
    const auto times = [&]() -> const QList<int>& {
        if (!timesKept)
            timesKept = timeTicks(c, in_.candles, in_.tfSeconds);
        return *timesKept;
    };
    if (layers != Layers::fromLivePrices) {
        // Covers the whole canvas, axes and panels included, so the other layers have to come
        // after it.
        p.fillRect(QRectF(QPointF(0, 0), c.size), areaBrush(pal.bg));
        // One list for both the grid and the price scale, so that lines and labels fall on the
        // same prices.
        const QList<double> prices = priceTicks(c);
        if (in_.gridOn)
            drawGrid(p, c, prices, times());
        drawCandles(p, in_, c, area);
        drawIndicators(p, in_, c, area);
        drawDrawings(p, in_, c, area);
        // The scale from the plot's edge, its divider's stroke included.
        if (area.touches(
                QRectF(c.plotRect().right() - 1, 0, kPriceAxisWidth + 1, c.plotRect().height())))
            drawRightScale(p, c, prices);
    }
    // This early way out needs its own restore to match the save at the top.
    if (layers == Layers::underLivePrices) {
        p.restore();
        return;
    }
    if (in_.bidAskLine)
        drawLivePriceLine(p, c);
    // Tested here although drawBottomScale tests it again: times() is an argument of the call and
    // would be worked out even for an axis the area does not touch.
    if (area.touches(timeAxisReach(c)))
        drawBottomScale(p, c, times(), area);
    drawAxisDividers(p, c);
    drawIndicatorBadges(p, in_, c);
    // The panels below the plot: their dividers' strokes start 1.6 px below it, and the area
    // reaches 2 px round what it is asked about. A pixel at the plot's bottom edge (which a
    // repaint's clip takes to keep its bounds) does not reach them.
    if (area.touches(QRectF(0, c.plotRect().bottom() + 3.6, c.size.width(), c.panelsHeight)))
        drawPanelIndicators(p, in_, c, area);
    // The trade, alert and live-price labels make room for one another: placed once for all
    // three layers.
    std::optional<LineLabelPlaces> places;
    // The condition joins those of the three layers that read `places`, so it is set wherever it
    // is dereferenced below. Another layer that uses it must be added here.
    if (!in_.tradeLines.isEmpty() || !in_.alertLines.isEmpty() || in_.bidAskLine)
        places = placeLineLabels(p, in_, c);
    if (!in_.tradeLines.isEmpty())
        drawTradeLines(p, in_, c, area, *places);
    if (in_.ghostBadges)
        drawGhostHandles(p, in_, c);
    if (!in_.alertLines.isEmpty())
        drawAlerts(p, in_, c, area, *places);
    // The live price's tags go over every other tag, which make room for them.
    if (in_.bidAskLine)
        drawLivePriceTags(p, in_, c, *places);
    if (withCrosshair && in_.crosshairPosition && in_.crosshair)
        drawCrosshair(p, c);
    p.restore();
}

// An input that affects the picture has to be compared here, or the chart would go on showing the
// old frame. The revisions take no part.
bool DesktopChartPainter::shouldRepaint(const DesktopChartPainter& oldPainter) const {
    const ChartPaintInputs& a = in_;
    const ChartPaintInputs& o = oldPainter.in_;
    if (!sameList(a.candles, o.candles) || a.coords != o.coords)
        return true;
    if (a.crosshairPosition != o.crosshairPosition || a.hoverIndex != o.hoverIndex)
        return true;
    if (a.lastClose != o.lastClose || a.livePrice != o.livePrice || a.ask != o.ask ||
        a.stale != o.stale)
        return true;
    if (a.digits != o.digits || a.tfSeconds != o.tfSeconds || a.chartType != o.chartType)
        return true;
    if (!sameTradeLines(a.tradeLines, o.tradeLines))
        return true;
    if (!sameList(a.overlaySeries, o.overlaySeries) || !sameList(a.panelSeries, o.panelSeries) ||
        !sameList(a.drawings, o.drawings))
        return true;
    if (a.selectedTradeId != o.selectedTradeId || a.selectedDrawingId != o.selectedDrawingId)
        return true;
    if (!sameAlerts(a.alertLines, o.alertLines))
        return true;
    // The palette is compared by pointer. ChartSettings::toPalette() builds a new object for the
    // custom theme, so the caller has to hand on the same one from frame to frame to avoid
    // needless repaints.
    return a.pendingAnchor != o.pendingAnchor || a.palette != o.palette || a.gridOn != o.gridOn ||
           a.bidAskLine != o.bidAskLine || a.crosshair != o.crosshair ||
           a.ghostBadges != o.ghostBadges;
}

// ---- ticks ----------------------------------------------------------------------------------

int DesktopChartPainter::requestedPriceTickCount(double plotHeight) {
    // A height of 480 gives 9.6, rounded to 10; 60 gives 1.2, raised to 2; 900 gives 18, cut to
    // 12.
    return int(std::lround(std::clamp(plotHeight / 50, 2.0, 12.0)));
}

QList<double> DesktopChartPainter::priceTicks(const ChartCoords& c) {
    const double h = c.plotHeight();
    // Written as a negation so that a NaN height ends here too.
    if (!(h > 0))
        return {};
    return niceTicks(requestedPriceTickCount(h), c.minPrice, c.maxPrice);
}

// For 8 ticks from 1.0812 to 1.0934 the raw step is 0.001525, its magnitude 0.001 and the ratio
// 1.525, so the step is 0.002. Counting starts at 1.080, which lies below the range and is
// dropped, leaving 1.082 to 1.092: six values. With low above high no value passes both bounds and
// the list is empty.
QList<double> DesktopChartPainter::niceTicks(int count, double low, double high) {
    const double span = std::abs(high - low);
    if (!(span > 0) || count < 1 || !std::isfinite(span) || !std::isfinite(low))
        return {};
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / magnitude;
    double step = magnitude;
    // The ratio lies between 1 and 10 and goes to 1, 2, 5 or 10. A step below the raw one gives
    // more ticks than asked for: 0 to 29 with a count of 10 has a ratio of 2.9, a step of 2 and 15
    // ticks.
    if (r >= 7)
        step = 10 * magnitude;
    else if (r >= 3)
        step = 5 * magnitude;
    else if (r >= 1.5)
        step = 2 * magnitude;
    // A multiple of the step at or below `low`, so the ticks keep to the same round prices while
    // the range moves.
    const double start = std::floor(low / step) * step;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(start))
        return {};
    // A millionth of a step of slack at both ends, for rounding. Adding 0.1 three times gives
    // slightly more than 0.3 and would otherwise miss a `high` of 0.3.
    const double lowest = low - step * 1e-6;
    const double limit = high + step * 1e-6;
    // The number of values is fixed before any is made: repeated addition of a step that is
    // lost in the precision of the prices (1e16 with a step of 0.5) would never pass `limit`.
    const double steps = std::floor((limit - start) / step);
    if (!(steps >= 0))
        return {};
    // Limited while still a double, since converting one too large for an int is undefined. The 1
    // added counts the start value itself.
    const int n = int(std::min(steps, double(kMaxNiceTicks - 1))) + 1;
    QList<double> ticks;
    ticks.reserve(n);
    double v = start;
    for (int i = 0; i < n && v <= limit; ++i, v += step) {
        // The comparison with the last tick drops repeats: at 1e16 adding 0.5 leaves the value
        // unchanged, so it is kept once.
        if (v >= lowest && (ticks.isEmpty() || v > ticks.last()))
            ticks.append(v);
    }
    return ticks;
}

// The number of candles that fill 90 px: a width of 8 gives 11.25, rounded to 11, which
// niceCandleStride raises to 15, or 120 px between ticks. A zero, negative or NaN width gives the
// upper limit.
int DesktopChartPainter::timeTickTarget(double candleWidth) {
    if (!(candleWidth > 0))
        return 5000;
    return int(std::lround(std::clamp(90 / candleWidth, 1.0, 5000.0)));
}

int DesktopChartPainter::niceCandleStride(int target) {
    for (const int stride : kCandleStrides) {
        if (stride >= target)
            return stride;
    }
    // Beyond the largest listed stride the target is used as it is, so 1500 stays 1500.
    return target;
}

namespace {

// Rounds down where C++ division rounds towards zero: -61 / 60 is -1 there and -2 here. Without it
// the slots on both sides of the epoch would share the number 0. `b` must not be 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Seconds to add to UTC for local time at that moment, daylight saving included; negative west of
// Greenwich.
int utcOffsetAt(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).offsetFromUtc();
}

// The slot of a time on the grid of timeframes, with the local offset already known.
qint64 slotAt(qint64 epochMs, int tfSeconds, int utcOffset) {
    // From 28 days up, a slot is one calendar month whatever the exact length, because months
    // differ in length. January 2024 is 2024 * 12 + 0 = 24288. The offset passed in is not used
    // here.
    if (tfSeconds >= 28 * 86400) {
        const QDate d = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).date();
        return qint64(d.year()) * 12 + d.month() - 1;
    }
    // With the offset added, days begin at local midnight and not at midnight UTC.
    const qint64 local = floorDiv(epochMs, 1000) + utcOffset;
    // Day 0 gives slot 0; day 4, the first Monday after it, gives (4 + 3) / 7 = 1.
    if (tfSeconds == 7 * 86400) // weeks from a Monday: the epoch's day was a Thursday
        return floorDiv(floorDiv(local, 86400) + 3, 7);
    // The lower bound of 1 keeps a timeframe of 0 from dividing by zero.
    return floorDiv(local, std::max(tfSeconds, 1));
}

} // namespace

// Looks up the offset for this one time; timeTicks calls slotAt directly so that it can share one
// lookup among many candles.
qint64 DesktopChartPainter::timeSlot(qint64 epochMs, int tfSeconds) {
    return slotAt(epochMs, tfSeconds, utcOffsetAt(epochMs));
}

QList<int> DesktopChartPainter::timeTicks(const ChartCoords& c, const Candles& candles,
                                          int tfSeconds) {
    const double w = c.plotRect().width();
    const qint64 n = candles.size();
    if (!(w > 0) || n <= 0 || !(c.candleWidth > 0))
        return {};
    // The first index may lie outside the list, so it is brought into it before any candle is
    // read.
    const qint64 first = std::clamp<qint64>(c.firstIndex, 0, n - 1);
    // Kept as a double, because a tiny candle width can give a quotient too large for an integer.
    // NaN is sorted out and the value clamped before the conversion below.
    const double reach = double(c.firstIndex) + std::ceil(w / c.candleWidth);
    const qint64 last =
        qint64(std::isnan(reach) ? double(first) : std::clamp(reach, double(first), double(n - 1)));
    const qint64 stride = niceCandleStride(timeTickTarget(c.candleWidth));
    // The local offset is looked up once when it is the same at both ends of the range (no
    // change of daylight saving time in view), else candle by candle.
    const qint64 from = std::max<qint64>(first - 1, 0);
    const int startOffset = utcOffsetAt(candles[from].time);
    const bool oneOffset = startOffset == utcOffsetAt(candles[last].time);
    const auto slotOf = [&](qint64 i) {
        const qint64 t = candles[i].time;
        return slotAt(t, tfSeconds, oneOffset ? startOffset : utcOffsetAt(t));
    };
    // A candle is ticked when it opens a new period of `stride` slots: on the period's first
    // slot itself, or as the first candle after a gap that crossed into a new period.
    QList<int> ticks;
    std::optional<qint64> previous;
    // The candle just left of the view counts as the predecessor, so the first visible one is
    // ticked by the same test as when it stood further right.
    if (first > 0)
        previous = slotOf(first - 1);
    for (qint64 i = first; i <= last; ++i) {
        const qint64 slot = slotOf(i);
        // With a stride of 15, going from slot 14 to 15 ticks, and so does a gap from 14 to 17; 15
        // to 16 does not. A slot that repeats or steps back, as when clocks are set back, is not
        // ticked. The very first candle has no predecessor and is ticked only on a multiple of the
        // stride.
        const bool ticked =
            previous ? slot > *previous && floorDiv(slot, stride) != floorDiv(*previous, stride)
                     : floorDiv(slot, stride) * stride == slot;
        if (ticked)
            ticks.append(int(i));
        previous = slot;
    }
    return ticks;
}

QStringList DesktopChartPainter::timeLabels(const Candles& candles, const QList<int>& ticks,
                                            bool withYear) {
    QStringList labels;
    labels.reserve(ticks.size());
    // No real day or month is -1, so the first label is a date.
    int prevDay = -1, prevMonth = -1;
    for (const int i : ticks) {
        // An index outside the list gets an empty text and is not skipped, because callers pair
        // labels with ticks by position.
        if (i < 0 || i >= candles.size()) {
            labels.append(QString());
            continue;
        }
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(candles[i].time, Qt::LocalTime);
        const QDate d = t.date();
        const QTime tm = t.time();
        if (d.day() == prevDay && d.month() == prevMonth) {
            labels.append(twoDigits(tm.hour()) + u':' + twoDigits(tm.minute()));
        } else {
            // An invalid date has month 0; the clamp keeps the index inside kMonths.
            QString date = twoDigits(d.day()) + u' ' +
                           QLatin1String(kMonths[std::clamp(d.month(), 1, 12) - 1]);
            if (withYear)
                date += u' ' + QString::number(d.year());
            labels.append(date);
        }
        prevDay = d.day();
        prevMonth = d.month();
    }
    return labels;
}

QString DesktopChartPainter::crosshairTimeText(qint64 epochMs, bool withYear) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime);
    QString date = twoDigits(t.date().day()) + u'/' + twoDigits(t.date().month());
    if (withYear)
        date += u'/' + QString::number(t.date().year());
    return date + u' ' + twoDigits(t.time().hour()) + u':' + twoDigits(t.time().minute());
}

// The two signs are chosen separately, as they can differ: from an open of -2 to a close of -1 the
// change is +1 but the percentage -50.
QString DesktopChartPainter::changeText(const DCandle& k, int digits) {
    const double change = k.close - k.open;
    const double percent = k.open == 0 ? 0 : change / k.open * 100;
    return (change >= 0 ? QStringLiteral("+") : QString()) + formatPrice(change, digits) +
           QStringLiteral(" (") + (percent >= 0 ? QStringLiteral("+") : QString()) +
           QString::number(percent, 'f', 2) + QStringLiteral("%)");
}

// ---- frame layers ---------------------------------------------------------------------------

void DesktopChartPainter::drawGrid(QPainter& p, const ChartCoords& c,
                                   const QList<double>& priceTicks,
                                   const QList<int>& timeTicks) const {
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    // Collected first so that one call strokes them all in one colour and width; up to 64 lines
    // need no heap allocation.
    QVarLengthArray<QLineF, 64> lines;
    for (const double tick : priceTicks) {
        const double y = c.priceToY(tick);
        if (y >= 0 && y <= plot.height())
            lines.append(QLineF(0, y, plot.right(), y));
    }
    for (const int i : timeTicks) {
        const double x = c.candleCenterX(i);
        // The last candle in timeTicks may be just partly in view, with its centre beyond the
        // plot; its line is left out.
        if (x >= 0 && x <= plot.right())
            lines.append(QLineF(x, 0, x, plot.bottom()));
    }
    strokeLines(p, lines.constData(), int(lines.size()), withOpacity(in_.colors().divider, 0.35),
                0.5);
}

void DesktopChartPainter::drawRightScale(QPainter& p, const ChartCoords& c,
                                         const QList<double>& ticks) const {
    const QRectF plot = c.plotRect();
    if (!(plot.height() > 0))
        return;
    const DesktopChartPalette& pal = in_.colors();
    const double right = plot.right();
    // Drawn after the candles and drawings, so the fill hides anything that ran over the plot's
    // right edge into the scale.
    p.fillRect(QRectF(right, 0, kPriceAxisWidth, plot.height()), areaBrush(pal.bg));
    strokeLine(p, QLineF(right, 0, right, plot.height()), pal.divider, 1);
    for (const double tick : ticks) {
        const double y = c.priceToY(tick);
        if (!(y >= 0 && y <= plot.height()))
            continue;
        strokeLine(p, QLineF(right, y, right + 5, y), pal.divider, 1);
        const ChartText label(formatPrice(tick, in_.digits), pal.text, 600, 11);
        // Centred on the tick's height, 4 px after the end of its 5 px mark.
        label.paint(p, QPointF(right + 9, y - label.height() / 2));
    }
}

void DesktopChartPainter::drawLivePriceLine(QPainter& p, const ChartCoords& c) const {
    drawLivePriceLines(p, in_, c);
}

// Reaches one pixel above and below the axis for the divider's stroke. paintLayers and
// drawBottomScale both test this rectangle, so they agree on when the axis needs painting.
QRectF DesktopChartPainter::timeAxisReach(const ChartCoords& c) {
    const QRectF plot = c.plotRect();
    return QRectF(0, plot.bottom() + c.panelsHeight - 1, plot.width() + kPriceAxisWidth,
                  kTimeAxisHeight + 2);
}

void DesktopChartPainter::drawBottomScale(QPainter& p, const ChartCoords& c,
                                          const QList<int>& ticks, const PaintArea& area) const {
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || in_.candles.isEmpty())
        return;
    const DesktopChartPalette& pal = in_.colors();
    const double top = plot.bottom() + c.panelsHeight;
    const double width = plot.width() + kPriceAxisWidth;
    if (!area.touches(timeAxisReach(c)))
        return;
    p.fillRect(QRectF(0, top, width, kTimeAxisHeight), areaBrush(pal.bg));
    strokeLine(p, QLineF(0, top, width, top), pal.divider, 1);

    // Ticks out of view are dropped before the labels are made: timeLabels puts the date on the
    // first one it gets, which has to be one that shows.
    QList<int> shown;
    for (const int i : ticks) {
        const double x = c.candleCenterX(i);
        if (i >= 0 && i < in_.candles.size() && x >= 0 && x <= plot.right())
            shown.append(i);
    }
    // The dates carry the year where the visible candles reach into another year.
    const ChartCoords::Window window = c.visibleWindow(int(in_.candles.size()));
    bool withYear = false;
    // The window's end is exclusive, hence the last candle at end - 1. An empty window has no
    // candle to read and leaves the year off.
    if (window.end > window.start) {
        const auto yearOf = [this](int i) {
            return QDateTime::fromMSecsSinceEpoch(in_.candles[i].time, Qt::LocalTime).date().year();
        };
        withYear = yearOf(window.start) != yearOf(window.end - 1);
    }
    // Made for all shown ticks, not just those the area touches: a text depends on the label
    // before it, so a partial repaint would otherwise write a date where the full frame has a
    // time.
    const QStringList labels = timeLabels(in_.candles, shown, withYear);
    // The marks and labels a repaint reaches (a quote's column crosses the axis).
    QVarLengthArray<QLineF, 32> marks;
    for (const int i : shown) {
        const double x = c.candleCenterX(i);
        if (area.touches(QRectF(x - 2, top, 4, 4)))
            marks.append(QLineF(x, top, x, top + 4));
    }
    strokeLines(p, marks.constData(), int(marks.size()), pal.divider, 1);
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const ChartText label(labels[k], pal.text, 500, 11);
        const QPointF at(c.candleCenterX(shown[k]) - label.width() / 2, top + 7);
        // The 2 px margin allows for glyph edges that reach past the measured box.
        if (area.touches(QRectF(at, QSizeF(label.width(), label.height())).adjusted(-2, -2, 2, 2)))
            label.paint(p, at);
    }
}

// The vertical line runs the full canvas height, past the panels and the time axis; the horizontal
// one ends at the price scale.
void DesktopChartPainter::drawAxisDividers(QPainter& p, const ChartCoords& c) const {
    const QRectF plot = c.plotRect();
    const QLineF lines[2] = {QLineF(plot.right(), 0, plot.right(), c.size.height()),
                             QLineF(0, plot.bottom(), plot.right(), plot.bottom())};
    strokeLines(p, lines, 2, in_.colors().divider, 0.8);
}

void DesktopChartPainter::drawCrosshair(QPainter& p, const ChartCoords& c) const {
    const QRectF plot = c.plotRect();
    const QPointF pos = *in_.crosshairPosition;
    // The comparisons are all false for NaN, so isFinite is needed to stop such a position.
    if (pos.x() < 0 || pos.x() > plot.right() || pos.y() < 0 || pos.y() > plot.bottom() ||
        !isFinite(pos))
        return;
    const DesktopChartPalette& pal = in_.colors();
    // Checked against the list because the time tag and the tooltip read the candle at this index.
    const bool hovering =
        in_.hoverIndex && *in_.hoverIndex >= 0 && *in_.hoverIndex < in_.candles.size();
    // The vertical line snaps to the candle's centre while the horizontal one follows the pointer,
    // so the price tag gives the price under the mouse.
    const double x = in_.hoverIndex ? c.candleCenterX(*in_.hoverIndex) : pos.x();

    const QColor lineColor = withOpacity(pal.text, 0.45);
    drawDashedLine(p, QPointF(x, 0), QPointF(x, plot.bottom()), lineColor, 0.7);
    drawDashedLine(p, QPointF(0, pos.y()), QPointF(plot.right(), pos.y()), lineColor, 0.7);

    // The tags are filled with the text colour; their figures take the background colour, which
    // contrasts with it in every palette (white figures would vanish on the dark theme's white
    // tag).
    const QColor tagFill = withOpacity(pal.text, 0.85);
    // Made opaque because a custom background colour may be stored with a lower alpha, which would
    // fade the figures.
    const QColor tagText = withAlpha(pal.bg, 255);
    const ChartText price(formatPrice(c.yToPrice(pos.y()), in_.digits), tagText, 700, 11);
    drawAxisTag(p, plot.right(), pos.y(), price, tagFill);

    if (hovering) {
        const ChartText time(
            crosshairTimeText(in_.candles[*in_.hoverIndex].time, in_.tfSeconds >= 86400), tagText,
            700, 11);
        const double boxWidth = time.width() + 14;
        // Centred on the line but held inside the plot: with a plot 800 wide and a box of 100, x =
        // 780 gives 700 and x = 10 gives 0. The outer max wins when the box is wider than the
        // plot.
        const double left = std::max(std::min(x - boxWidth / 2, plot.right() - boxWidth), 0.0);
        const QRectF box(left, plot.bottom() + 2, boxWidth, time.height() + 6);
        p.fillRect(box, areaBrush(tagFill));
        time.paint(p, QPointF(box.left() + 7, box.top() + 3));
        drawOhlcTooltip(p, c);
    }
}

// Needs a hover index inside the list, which drawCrosshair has checked. The box stays in the top
// left corner, so the coordinates are not used.
void DesktopChartPainter::drawOhlcTooltip(QPainter& p, const ChartCoords&) const {
    const DCandle& k = in_.candles[*in_.hoverIndex];
    const DesktopChartPalette& pal = in_.colors();
    // A candle that closes where it opened counts as a gain.
    const QColor up = k.close >= k.open ? pal.green : pal.red;
    const int d = in_.digits;

    struct Span {
        QString text;
        QColor color;
        int weight;
    };
    // One run for each change of colour or weight; the gaps are runs of their own, so the summed
    // widths include them.
    const Span spans[] = {
        {QStringLiteral("O "), pal.textDim, 400},
        {formatPrice(k.open, d), pal.text, 400},
        {QStringLiteral("  "), pal.text, 400},
        {QStringLiteral("H "), pal.textDim, 400},
        {formatPrice(k.high, d), pal.text, 400},
        {QStringLiteral("  "), pal.text, 400},
        {QStringLiteral("L "), pal.textDim, 400},
        {formatPrice(k.low, d), pal.text, 400},
        {QStringLiteral("  "), pal.text, 400},
        {QStringLiteral("C "), pal.textDim, 400},
        {formatPrice(k.close, d), pal.text, 400},
        {QStringLiteral("   "), pal.text, 400},
        {changeText(k, d), up, 700},
    };
    // Measured in a first pass, because the box lies behind the text and its size has to be known
    // before any text is painted.
    std::vector<ChartText> texts;
    texts.reserve(std::size(spans));
    double width = 0, height = 0;
    for (const Span& s : spans) {
        texts.emplace_back(s.text, s.color, s.weight, 11, false);
        width += texts.back().width();
        height = std::max(height, texts.back().height());
    }
    // Leaves 8 px beside the text and 4 px above and below it; the start at x = 16 and y = 10
    // further down follows from these numbers and has to change with them.
    const QRectF box(8, 6, width + 16, height + 8);
    p.setPen(Qt::NoPen);
    p.setBrush(areaBrush(withOpacity(pal.card, 0.92)));
    p.drawRoundedRect(box, 4, 4);
    p.setBrush(Qt::NoBrush);
    double x = 16;
    for (const ChartText& t : texts) {
        t.paint(p, QPointF(x, 10));
        x += t.width();
    }
}

} // namespace chart
