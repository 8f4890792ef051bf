/*
 * Turns the visible slice of a candle list into pixels inside the price plot. drawCandles clips to
 * the plot, gets an index range from the coordinates and hands it to one of two painters, which
 * clamp it again to the list. paintCandleBodies gathers wick and body rectangles per direction and
 * fills them in batches, while paintCloseLine builds one polyline and, on request, a gradient
 * polygon under it. Heikin-Ashi is only a derived list sent through the body painter, so its
 * indices and x positions match the source candles.
 */
#include "chart/price_series_painter.h"

#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "chart/paint_area.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace chart {

using namespace paint;

// A slot of 10 gives a body of 7; a slot of 1 gives 1, not 0.7, so very narrow slots have bodies
// as wide as themselves or wider.
double candleBodyWidth(double candleWidth) {
    return std::clamp(candleWidth * 0.7, 1.0, 100.0);
}

Candles heikinAshi(const Candles& candles) {
    if (candles.isEmpty())
        return candles;
    Candles out;
    out.reserve(candles.size());
    double prevOpen = 0, prevClose = 0;
    for (qsizetype i = 0; i < candles.size(); ++i) {
        const DCandle& c = candles[i];
        // Each open needs the derived candle before it. With a first candle of open 10, high 14,
        // low 8, close 12, open and close both become 11, and the second candle opens at 11.
        const double open = i == 0 ? (c.open + c.close) / 2 : (prevOpen + prevClose) / 2;
        const double close = (c.open + c.high + c.low + c.close) / 4;
        // The derived open can lie outside the source candle's range after a gap, so the extremes
        // are widened to hold it.
        const double high = std::max({c.high, open, close});
        const double low = std::min({c.low, open, close});
        out.append(DCandle{c.time, open, high, low, close});
        prevOpen = open;
        prevClose = close;
    }
    return out;
}

void drawCandles(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    drawCandles(p, in, c, PaintArea());
}

void drawCandles(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                 const PaintArea& area) {
    const QRectF plot = c.plotRect();
    // The negated comparisons also turn away a NaN size.
    if (!(plot.width() > 0) || !(plot.height() > 0) || in.candles.isEmpty())
        return;
    p.save();
    // Intersecting keeps a clip the caller has already set, instead of replacing it.
    p.setClipRect(plot, Qt::IntersectClip);
    const ChartCoords::Window w = c.visibleWindow(int(in.candles.size()));
    const DesktopChartPalette& pal = in.colors();
    switch (in.chartType) {
    case ChartType::candles:
        paintCandleBodies(p, in.candles, w.start, w.end, c, pal, &area);
        break;
    case ChartType::line:
        paintCloseLine(p, in.candles, w.start, w.end, false, c, pal);
        break;
    case ChartType::area:
        paintCloseLine(p, in.candles, w.start, w.end, true, c, pal);
        break;
    case ChartType::heikinAshi:
        // Derived from the whole list, not from w.start: a later starting point would change the
        // opens as the chart scrolls.
        paintCandleBodies(p, heikinAshi(in.candles), w.start, w.end, c, pal, &area);
        break;
    }
    p.restore();
}

void paintCandleBodies(QPainter& p, const Candles& candles, int start, int end,
                       const ChartCoords& c, const DesktopChartPalette& palette,
                       const PaintArea* area) {
    start = std::max(start, 0);
    end = std::min<int>(end, int(candles.size()));
    if (start >= end)
        return;
    const double h = c.plotHeight();
    // Columns on the device-pixel grid: the wick is whole device pixels wide, and the body as many
    // more on each side, so the wick is the body's centre column at every pixel ratio (the body's
    // width is rounded down to the wick's parity for that).
    const QTransform t = p.deviceTransform();
    // Device pixels per logical pixel. A rotated, sheared or mirrored painter has no usable column
    // grid, so scale 1 and offset 0 stand in.
    const double sx = t.m11() > 0 && !t.isRotating() ? t.m11() : 1;
    const double dx = t.m11() > 0 && !t.isRotating() ? t.dx() : 0;
    const double wickDevice = std::max(1.0, std::round(sx));
    // With a slot of 10 at scale 1.5, the wick is 2 device pixels and the body rounds from 10.5 to
    // 11; the odd difference of 9 lowers it to 10, leaving 4 on each side.
    double bodyDevice = std::max(wickDevice, std::round(candleBodyWidth(c.candleWidth) * sx));
    if (std::fmod(bodyDevice - wickDevice, 2) != 0)
        bodyDevice = std::max(wickDevice, bodyDevice - 1);
    const double side = (bodyDevice - wickDevice) / 2;
    const auto logicalX = [sx, dx](double device) { return (device - dx) / sx; };
    // One batch per colour: bodies of one candle never reach the next candle's wick, so the
    // result equals painting wick and body candle by candle. A wick is a bar one pixel wide.
    QVarLengthArray<QRectF, 512> wicks[2];
    QVarLengthArray<QRectF, 512> bodies[2];
    for (int i = start; i < end; ++i) {
        const DCandle& k = candles[i];
        // Index 0 is up, 1 is down; an unchanged close counts as up.
        const int up = k.close >= k.open ? 0 : 1;
        const double x = c.candleCenterX(i);
        const double yHigh = foldY(c.priceToY(k.high), h);
        const double yLow = foldY(c.priceToY(k.low), h);
        const double yOpen = foldY(c.priceToY(k.open), h);
        const double yClose = foldY(c.priceToY(k.close), h);
        if (std::isnan(yHigh) || std::isnan(yLow) || std::isnan(yOpen) || std::isnan(yClose))
            continue;
        // Rounds the wick's left edge to a whole device pixel. A centre of 21 at scale 1.5 with no
        // offset is 31.5, so a wick of 2 covers 31 to 33.
        const double wickLeft = std::floor(x * sx + dx - wickDevice / 2 + 0.5);
        if (!std::isfinite(wickLeft))
            continue;
        // The tested rectangle has the body's full width, and the added pixel covers a flat body
        // stretched downwards below.
        if (area && !area->isWhole() &&
            !area->touches(QRectF(QPointF(logicalX(wickLeft - side), std::min(yHigh, yLow)),
                                  QPointF(logicalX(wickLeft + wickDevice + side),
                                          std::max({yHigh, yLow, yOpen + 1, yClose + 1})))))
            continue;
        wicks[up].append(QRectF(QPointF(logicalX(wickLeft), std::min(yHigh, yLow)),
                                QPointF(logicalX(wickLeft + wickDevice), std::max(yHigh, yLow))));
        const double top = std::min(yOpen, yClose);
        double bottom = std::max(yOpen, yClose);
        // Keeps a candle with equal open and close visible: 50 to 50 becomes 50 to 51.
        if (bottom - top < 1)
            bottom = top + 1;
        bodies[up].append(QRectF(QPointF(logicalX(wickLeft - side), top),
                                 QPointF(logicalX(wickLeft + wickDevice + side), bottom)));
    }
    const QColor colors[2] = {palette.green, palette.red};
    // Wicks of both colours go first, so that bodies cover them.
    for (int k = 0; k < 2; ++k)
        fillBars(p, wicks[k].constData(), int(wicks[k].size()), colors[k]);
    for (int k = 0; k < 2; ++k)
        fillBars(p, bodies[k].constData(), int(bodies[k].size()), colors[k]);
}

void paintCloseLine(QPainter& p, const Candles& candles, int start, int end, bool fill,
                    const ChartCoords& c, const DesktopChartPalette& palette) {
    start = std::max(start, 0);
    end = std::min<int>(end, int(candles.size()));
    if (end - start < 2)
        return;
    const QRectF plot = c.plotRect();
    QPolygonF line;
    line.reserve(end - start + 2);
    for (int i = start; i < end; ++i) {
        const double y = foldY(c.priceToY(candles[i].close), plot.height());
        // A skipped point leaves no gap, as its neighbours are joined directly; the count is
        // therefore checked again after the loop.
        if (std::isnan(y))
            continue;
        line.append(QPointF(c.candleCenterX(i), y));
    }
    if (line.size() < 2)
        return;
    if (fill) {
        QPolygonF area = line;
        // Two corners on the plot's bottom edge, under the last point and then the first, close
        // the shape. They go into a copy, so the stroke below does not follow them.
        area.append(QPointF(line.last().x(), plot.bottom()));
        area.append(QPointF(line.first().x(), plot.bottom()));
        // Spans the plot rather than the line, so the tint at a given height does not depend on
        // the prices.
        QLinearGradient gradient(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
        gradient.setColorAt(0, withOpacity(palette.brand, 0.35));
        gradient.setColorAt(1, withOpacity(palette.brand, 0.02));
        // The line covers the area's top edge and the plot's edges bound the rest, so it is
        // filled without edge smoothing, at a fraction of the cost.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawPolygon(area);
        p.restore();
    }
    // Drawn after the restore, with the caller's render hints back, and over the fill.
    strokePolyline(p, line, palette.brand, 1.6);
}

} // namespace chart
