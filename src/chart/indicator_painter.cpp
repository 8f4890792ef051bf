#include "chart/indicator_painter.h"

#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "chart/paint_area.h"
#include "chart/price_series_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace chart {

using namespace paint;

namespace {

constexpr QRgb kStochDefault = 0xFFFF2D55;
// The first overlay badge's top in the plot.
constexpr double kBadgesTop = 8;
constexpr QRgb kPlusDiDefault = 0xFF00E676;
constexpr QRgb kMinusDiDefault = 0xFFFF5252;

struct Window {
    int start = 0;
    int end = 0;
};

// The window of an indicator list: the visible candles, cut to the list's own length.
Window windowOf(const ChartCoords& c, int candleCount, double width) {
    if (candleCount <= 0)
        return {};
    const qint64 start = std::clamp<qint64>(c.firstIndex, 0, candleCount - 1);
    const double reach = double(c.firstIndex) + std::ceil(width / c.candleWidth) + 2;
    const double end =
        std::isnan(reach) ? double(start) : std::clamp(reach, double(start), double(candleCount));
    return {int(start), int(end)};
}

// A line through the existing values of [start, end), each placed at its candle's centre and
// the y the mapping gives; values that are none or map to no number give no point.
void polyline(QPainter& p, const IndicatorValues& values, int start, int end, const ChartCoords& c,
              const std::function<double(double)>& yOf, const QColor& color, double width,
              double plotHeight, const PaintArea& area = PaintArea()) {
    end = std::min<int>(end, int(values.size()));
    if (start >= end)
        return;
    QPolygonF points;
    points.reserve(end - start);
    for (int i = start; i < end; ++i) {
        const auto& v = values[i];
        if (!v)
            continue;
        const double y = foldY(yOf(*v), plotHeight);
        if (std::isnan(y))
            continue;
        points.append(QPointF(c.candleCenterX(i), y));
    }
    if (points.isEmpty())
        return;
    if (points.size() == 1) {
        p.setPen(strokePen(color, width, Qt::RoundCap, Qt::RoundJoin));
        p.drawPoint(points.first());
        return;
    }
    if (area.isWhole()) {
        strokePolyline(p, points, color, width, Qt::RoundCap);
        return;
    }
    // Only the stretches that reach the area, each with one segment more at either end: every
    // vertex inside keeps both neighbours, so its joins (and the offsets of a wide stroke's
    // lines) come out as in the whole line, and the ends that differ lie outside the area.
    const double reach = width + 6;
    const auto reaches = [&](qsizetype j) {
        return area.touches(
            QRectF(points[j], points[j + 1]).normalized().adjusted(-reach, -reach, reach, reach));
    };
    const qsizetype segments = points.size() - 1;
    qsizetype from = -1, to = -1; // the stretch being gathered, in points
    const auto flush = [&] {
        if (from < 0)
            return;
        strokePolyline(
            p, from == 0 && to == points.size() - 1 ? points : points.mid(from, to - from + 1),
            color, width, Qt::RoundCap);
        from = to = -1;
    };
    for (qsizetype j = 0; j < segments; ++j) {
        if (!reaches(j))
            continue;
        const qsizetype first = std::max<qsizetype>(j - 1, 0);
        const qsizetype last = std::min<qsizetype>(j + 2, points.size() - 1);
        if (from >= 0 && first <= to) {
            to = std::max(to, last);
        } else {
            flush();
            from = first;
            to = last;
        }
    }
    flush();
}

// An overlay line, its values placed by price.
void drawIndicatorLine(QPainter& p, const IndicatorValues& values, const QColor& color, int start,
                       int end, const ChartCoords& c, const PaintArea& area,
                       double strokeWidth = 1.4) {
    polyline(
        p, values, start, end, c, [&](double v) { return c.priceToY(v); }, color, strokeWidth,
        c.plotHeight(), area);
}

// The tint between the upper and lower bands of [start, end). Within a repaint of `area` only the
// stretches of candles that reach it are filled, each with one candle more at either end: the
// tint is filled without edge smoothing, so a pixel is tinted when its centre lies between the
// bands' edges, and within the stretch those are the same edges as the whole tint's.
void drawBollingerEnvelope(QPainter& p, const IndicatorSeries& s, int start, int end,
                           const ChartCoords& c, const PaintArea& area) {
    const double h = c.plotHeight();
    const auto yAt = [&](const IndicatorValues& values, int i) -> std::optional<double> {
        if (i >= values.size() || !values[i])
            return std::nullopt;
        const double y = foldY(c.priceToY(*values[i]), h);
        return std::isnan(y) ? std::nullopt : std::optional<double>(y);
    };
    const auto fill = [&](int from, int to) { // candles [from, to)
        QPolygonF tint;
        for (int i = from; i < to; ++i) {
            if (const auto y = yAt(s.secondValues, i))
                tint.append(QPointF(c.candleCenterX(i), *y));
        }
        if (tint.isEmpty())
            return;
        for (int i = to - 1; i >= from; --i) {
            if (const auto y = yAt(s.thirdValues, i))
                tint.append(QPointF(c.candleCenterX(i), *y));
        }
        p.drawPolygon(tint);
    };
    // The bands are drawn over the area's edges, so it is filled without edge smoothing, which
    // costs a fraction of a smoothed fill of this many edges.
    const KeepLook look(p);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(areaBrush(withOpacity(QColor::fromRgba(s.config.color), 0.08)));
    end = std::min<int>(end, int(std::min(s.secondValues.size(), s.thirdValues.size())));
    bool whole = area.isWhole();
    // A candle without both bands breaks the tint into parts the stretches would not match.
    for (int i = start; i < end && !whole; ++i)
        whole = yAt(s.secondValues, i).has_value() != yAt(s.thirdValues, i).has_value() ||
                !yAt(s.secondValues, i);
    if (whole) {
        fill(start, end);
        return;
    }
    int from = -1, to = -1; // the stretch being gathered, in candles
    for (int i = start; i + 1 < end; ++i) {
        const double x0 = c.candleCenterX(i), x1 = c.candleCenterX(i + 1);
        const double top = std::min(*yAt(s.secondValues, i), *yAt(s.secondValues, i + 1));
        const double bottom = std::max(*yAt(s.thirdValues, i), *yAt(s.thirdValues, i + 1));
        const QRectF reach =
            QRectF(QPointF(x0, std::min(top, bottom)), QPointF(x1, std::max(top, bottom)))
                .adjusted(-2, -2, 2, 2);
        if (!area.touches(reach))
            continue;
        const int first = std::max(i - 1, start);
        const int last = std::min(i + 3, end); // one past
        if (from >= 0 && first <= to) {
            to = std::max(to, last);
        } else {
            if (from >= 0)
                fill(from, to);
            from = first;
            to = last;
        }
    }
    if (from >= 0)
        fill(from, to);
}

// Over the panel's background, like the badges over the plot.
void drawTitle(QPainter& p, const QRectF& panel, const IndicatorSeries& s, const QColor& bg) {
    const LegendInk ink = legendInk(QColor::fromRgba(s.config.color), bg);
    const ChartText title(s.config.displayName(), ink.text, 700, 11);
    paintLegend(p, title, QPointF(panel.left() + 8, panel.top() + 4), ink.backing);
}

void drawLevel(QPainter& p, const QRectF& panel, double y, double level,
               const DesktopChartPalette& pal) {
    drawDashedLine(p, QPointF(0, y), QPointF(panel.right(), y), pal.divider, 0.5, 4, 3);
    const ChartText label(QString::number(level, 'f', 0), pal.textDim, 500, 9);
    label.paint(p, QPointF(panel.right() + 6, y - label.height() / 2));
}

// RSI, stochastic, Williams %R and ADX: a fixed scale with level lines.
void drawFixedPane(QPainter& p, const QRectF& panel, const IndicatorSeries& s, Window w,
                   const ChartCoords& c, const DesktopChartPalette& pal, const PaintArea& area) {
    const PanelScale scale = fixedPanelScale(s.config.kind);
    const auto yOf = [&](double v) { return scale.yOf(v, panel); };

    QList<double> levels;
    switch (s.config.kind) {
    case IndicatorKind::rsi:
        levels = {30, 70};
        break;
    case IndicatorKind::stochastic:
        levels = {20, 80};
        break;
    case IndicatorKind::williamsR:
        levels = {-20, -80};
        break;
    case IndicatorKind::adx:
        levels = {25};
        break;
    default:
        break;
    }
    for (const double level : levels)
        drawLevel(p, panel, yOf(level), level, pal);
    drawTitle(p, panel, s, pal.bg);

    const double h = c.plotHeight();
    const QColor main = QColor::fromRgba(s.config.color);
    p.save();
    p.setClipRect(panel, Qt::IntersectClip);
    switch (s.config.kind) {
    case IndicatorKind::stochastic:
        polyline(p, s.mainValues, w.start, w.end, c, yOf, main, 1.4, h, area);
        polyline(p, s.secondValues, w.start, w.end, c, yOf,
                 QColor::fromRgba(s.config.secondaryColor.value_or(kStochDefault)), 1.2, h, area);
        break;
    case IndicatorKind::adx:
        polyline(p, s.secondValues, w.start, w.end, c, yOf,
                 QColor::fromRgba(s.config.secondaryColor.value_or(kPlusDiDefault)), 1.2, h, area);
        polyline(p, s.thirdValues, w.start, w.end, c, yOf,
                 QColor::fromRgba(s.config.tertiaryColor.value_or(kMinusDiDefault)), 1.2, h, area);
        polyline(p, s.mainValues, w.start, w.end, c, yOf, main, 1.6, h, area);
        break;
    default:
        polyline(p, s.mainValues, w.start, w.end, c, yOf, main, 1.4, h, area);
        break;
    }
    p.restore();
}

void drawAtrPane(QPainter& p, const QRectF& panel, const IndicatorSeries& s, Window w,
                 const ChartCoords& c, const DesktopChartPalette& pal, const PaintArea& area) {
    const PanelScale scale = atrScale(s.mainValues, w.start, w.end);
    drawTitle(p, panel, s, pal.bg);
    p.save();
    p.setClipRect(panel, Qt::IntersectClip);
    polyline(
        p, s.mainValues, w.start, w.end, c, [&](double v) { return scale.yOf(v, panel); },
        QColor::fromRgba(s.config.color), 1.4, c.plotHeight(), area);
    p.restore();
}

void drawMacdPane(QPainter& p, const QRectF& panel, const IndicatorSeries& s, Window w,
                  const ChartCoords& c, const DesktopChartPalette& pal, const PaintArea& area) {
    const PanelScale scale = macdScale(s, w.start, w.end);
    const auto yOf = [&](double v) { return scale.yOf(v, panel); };
    const double zero = yOf(0);
    strokeLine(p, QLineF(0, zero, panel.right(), zero), pal.divider, 0.8);

    p.save();
    p.setClipRect(panel, Qt::IntersectClip);
    const double barWidth = candleBodyWidth(c.candleWidth);
    QVarLengthArray<QRectF, 512> bars[2];
    const int histEnd = std::min<int>(w.end, int(s.thirdValues.size()));
    for (int i = w.start; i < histEnd; ++i) {
        const auto& v = s.thirdValues[i];
        if (!v)
            continue;
        const double y = yOf(*v);
        if (std::isnan(y))
            continue;
        const double x = c.candleCenterX(i);
        const QRectF bar(x - barWidth / 2, std::min(y, zero), barWidth, std::abs(y - zero));
        if (area.touches(bar.adjusted(-1, -1, 1, 1)))
            bars[*v >= 0 ? 0 : 1].append(bar);
    }
    const QColor barColors[2] = {withAlpha(pal.green, 140), withAlpha(pal.red, 140)};
    for (int k = 0; k < 2; ++k)
        fillBars(p, bars[k].constData(), int(bars[k].size()), barColors[k]);
    const double h = c.plotHeight();
    polyline(p, s.mainValues, w.start, w.end, c, yOf, QColor::fromRgba(s.config.color), 1.4, h,
             area);
    polyline(p, s.secondValues, w.start, w.end, c, yOf,
             s.config.secondaryColor ? QColor::fromRgba(*s.config.secondaryColor) : pal.text, 1.2,
             h, area);
    p.restore();
    drawTitle(p, panel, s, pal.bg);
}

// The divider above a panel and the panel's background with its axis column.
void drawPanelDivider(QPainter& p, const QRectF& panel, const DesktopChartPalette& pal) {
    strokeLine(p, QLineF(0, panel.top() - 2, panel.right() + kPriceAxisWidth, panel.top() - 2),
               pal.divider, 0.8);
    p.fillRect(QRectF(panel.left(), panel.top(), panel.width() + kPriceAxisWidth, panel.height()),
               areaBrush(pal.bg));
}

// The pane of the series' kind; a series of an overlay kind draws nothing here.
void drawSinglePanel(QPainter& p, const QRectF& panel, const IndicatorSeries& s, Window w,
                     const ChartCoords& c, const DesktopChartPalette& pal, const PaintArea& area) {
    switch (s.config.kind) {
    case IndicatorKind::rsi:
    case IndicatorKind::stochastic:
    case IndicatorKind::williamsR:
    case IndicatorKind::adx:
        drawFixedPane(p, panel, s, w, c, pal, area);
        break;
    case IndicatorKind::macd:
        drawMacdPane(p, panel, s, w, c, pal, area);
        break;
    case IndicatorKind::atr:
        drawAtrPane(p, panel, s, w, c, pal, area);
        break;
    case IndicatorKind::sma:
    case IndicatorKind::ema:
    case IndicatorKind::bb:
        break;
    }
}

} // namespace

double PanelScale::yOf(double value, const QRectF& panel) const {
    double v = value;
    if (clamped)
        v = std::clamp(v, std::min(top, bottom), std::max(top, bottom));
    return panel.top() + (top - v) / (top - bottom) * panel.height();
}

QRectF indicatorPanelRect(const ChartCoords& c, int index) {
    const QRectF plot = c.plotRect();
    return QRectF(0, plot.bottom() + kPanelGap + (kPanelHeight + kPanelGap) * index, plot.width(),
                  kPanelHeight);
}

PanelScale atrScale(const IndicatorValues& values, int start, int end) {
    double low = 0, high = 0;
    bool any = false;
    end = std::min<int>(end, int(values.size()));
    for (int i = std::max(start, 0); i < end; ++i) {
        const auto& v = values[i];
        if (!v || !std::isfinite(*v))
            continue;
        low = any ? std::min(low, *v) : *v;
        high = any ? std::max(high, *v) : *v;
        any = true;
    }
    if (!any) {
        low = 0;
        high = 1;
    } else if (high - low < 1e-12) {
        // A flat window: centre the scale on the value, so the line lies in the middle of the
        // panel whatever its size, instead of on a 0 .. 1 scale it may lie far outside of.
        const double mid = (low + high) / 2;
        const double half = mid != 0 ? std::abs(mid) * 0.5 : 0.5;
        low = mid - half;
        high = mid + half;
    }
    const double pad = (high - low) * 0.1;
    return PanelScale{high + pad, low - pad, false};
}

PanelScale macdScale(const IndicatorSeries& s, int start, int end) {
    double low = 0, high = 0;
    bool any = false;
    for (const IndicatorValues* list : {&s.mainValues, &s.secondValues, &s.thirdValues}) {
        const int listEnd = std::min<int>(end, int(list->size()));
        for (int i = std::max(start, 0); i < listEnd; ++i) {
            const auto& v = (*list)[i];
            if (!v || !std::isfinite(*v))
                continue;
            low = any ? std::min(low, *v) : *v;
            high = any ? std::max(high, *v) : *v;
            any = true;
        }
    }
    double m = 1;
    if (any && low != high)
        m = std::max(std::abs(low), std::abs(high));
    else if (any && low != 0)
        // A flat window of one value: scale to its magnitude so it stays inside the panel.
        m = std::abs(low);
    if (!std::isfinite(m * 1.16) || !(m > 0))
        m = 1;
    return PanelScale{m * 1.16, -m * 1.16, true};
}

PanelScale fixedPanelScale(IndicatorKind kind) {
    if (kind == IndicatorKind::williamsR)
        return PanelScale{0, -100, true};
    return PanelScale{100, 0, true};
}

void drawIndicators(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    drawIndicators(p, in, c, PaintArea());
}

void drawIndicators(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                    const PaintArea& area) {
    const QRectF plot = c.plotRect();
    if (in.overlaySeries.isEmpty() || in.candles.isEmpty() || !(plot.width() > 0) ||
        !(plot.height() > 0))
        return;
    p.save();
    p.setClipRect(plot, Qt::IntersectClip);
    const ChartCoords::Window w = c.visibleWindow(int(in.candles.size()));
    // The lines are clipped to the plot: what they reach beside it does not count.
    const PaintArea inPlot = area.within(plot);
    for (const IndicatorSeries& s : in.overlaySeries) {
        const QColor color = QColor::fromRgba(s.config.color);
        switch (s.config.kind) {
        case IndicatorKind::bb: {
            drawBollingerEnvelope(p, s, w.start, w.end, c, inPlot);
            const QColor band = withOpacity(color, 0.7);
            drawIndicatorLine(p, s.secondValues, band, w.start, w.end, c, inPlot);
            drawIndicatorLine(p, s.thirdValues, band, w.start, w.end, c, inPlot);
            drawIndicatorLine(p, s.mainValues, color, w.start, w.end, c, inPlot, 1.0);
            break;
        }
        case IndicatorKind::sma:
        case IndicatorKind::ema:
            drawIndicatorLine(p, s.mainValues, color, w.start, w.end, c, inPlot);
            break;
        default:
            break;
        }
    }
    p.restore();
}

void drawIndicatorBadges(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    const QRectF plot = c.plotRect();
    if (in.overlaySeries.isEmpty() || !(plot.width() > 0) || !(plot.height() > 0))
        return;
    const QColor bg = in.colors().bg;
    double y = kBadgesTop;
    for (const IndicatorSeries& s : in.overlaySeries) {
        const LegendInk ink = legendInk(QColor::fromRgba(s.config.color), bg);
        const ChartText badge(s.config.displayName(), ink.text, 700, 11);
        paintLegend(p, badge, QPointF(plot.left() + 10, y), ink.backing);
        y += badge.height() + 2;
    }
}

double indicatorBadgesBottom(const ChartPaintInputs& in, const ChartCoords& c) {
    const QRectF plot = c.plotRect();
    if (in.overlaySeries.isEmpty() || !(plot.width() > 0) || !(plot.height() > 0))
        return 0;
    // A backing reaches a pixel below the last badge's line.
    return kBadgesTop + double(in.overlaySeries.size()) * (ChartText::lineHeight(700, 11) + 2) - 1;
}

double indicatorBadgesRight(const ChartPaintInputs& in, const ChartCoords& c) {
    const QRectF plot = c.plotRect();
    if (in.overlaySeries.isEmpty() || !(plot.width() > 0) || !(plot.height() > 0))
        return 0;
    double widest = 0;
    for (const IndicatorSeries& s : in.overlaySeries)
        widest = std::max(widest, ChartText(s.config.displayName(), Qt::white, 700, 11).width());
    // The badges start 10 px in and their backing reaches 2 px past the text.
    return plot.left() + 10 + widest + 2;
}

void drawPanelIndicators(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                         const PaintArea& area) {
    if (in.panelSeries.isEmpty())
        return;
    const DesktopChartPalette& pal = in.colors();
    const int n = int(in.candles.size());
    for (int i = 0; i < int(in.panelSeries.size()); ++i) {
        const QRectF panel = indicatorPanelRect(c, i);
        // From the divider's stroke above it to the level labels in the axis beside it.
        if (!area.touches(QRectF(0, panel.top() - 3, c.size.width(), panel.height() + 3)))
            continue;
        drawPanelDivider(p, panel, pal);
        if (n > 0 && panel.width() > 0)
            drawSinglePanel(p, panel, in.panelSeries[i], windowOf(c, n, panel.width()), c, pal,
                            area);
    }
}

QList<PanelScale> panelScales(const ChartPaintInputs& in, const ChartCoords& c) {
    QList<PanelScale> scales;
    const int n = int(in.candles.size());
    for (int i = 0; i < int(in.panelSeries.size()); ++i) {
        const IndicatorSeries& s = in.panelSeries[i];
        const Window w = windowOf(c, n, indicatorPanelRect(c, i).width());
        switch (s.config.kind) {
        case IndicatorKind::atr:
            scales.append(atrScale(s.mainValues, w.start, w.end));
            break;
        case IndicatorKind::macd:
            scales.append(macdScale(s, w.start, w.end));
            break;
        default:
            scales.append(fixedPanelScale(s.config.kind));
            break;
        }
    }
    return scales;
}

} // namespace chart
