/*
 * Paints the technical indicators of the candle chart: paintOverlays draws the ones that share the
 * price panel, and paintSubPanels draws the ones that have a panel of their own. The same path
 * runs through both: an indicator function turns the candles into lines of optional values, a path
 * builder maps the visible indices to pixels, and glowPath and strokePath put the result on the
 * canvas. Indices are candle indices throughout, and PaintFrame supplies the visible range and the
 * mapping to x and price y. Both entry points save the painter on the way in and restore it on the
 * way out, because the helpers change pen, brush and font without putting them back.
 */
#include "chart/chart_paint_kit.h"
#include "phone_chart/chart_painter.h"
#include "phone_chart/phone_indicators.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace phone_chart {

namespace {

constexpr double kOffPanelSlack = 10; // px a leading-span point may lie outside the panel
// Width of the value strip at the right. The label box in _drawIndAxis starts 4 px in and is 58 px
// wide, so it ends 2 px before the strip does; change these numbers together.
constexpr double kAxisWidth = 64;
constexpr double kTickEdge = 6; // ticks closer than this to a panel edge stay unlabelled

// One label on the value axis. The y is already a canvas coordinate, mapped by the same function
// as the panel's lines, so labels and lines agree.
struct AxisTick {
    double y;
    QString label;
};

QPen strokePen(const QColor& colour, double width) {
    QPen pen(colour, width);
    // Qt's default square cap would run half a pen width past each end. strokePath draws separate
    // segments, so flat caps keep them from reaching beyond their shared vertices.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QFont pixelFont(int size, QFont::Weight weight) {
    QFont font;
    // Pixels rather than points, because captions and labels are placed by fixed pixel offsets and
    // must not grow with the screen's resolution.
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

void addPoint(QPainterPath& path, const QPointF& point) {
    // The test has to be on elementCount: isEmpty() is still true when the path holds just its
    // starting move, so each new point would replace the start and no line would ever form.
    if (path.elementCount() == 0)
        path.moveTo(point);
    else
        path.lineTo(point);
}

// One line over the visible candles: missing values are skipped and the gaps bridged by the
// neighbouring points, never broken.
QPainterPath linePath(const IndicatorLine& values, const PaintFrame& fr,
                      const std::function<double(double)>& yOf) {
    QPainterPath path;
    // Values may be shorter than the candle list, or empty; then last is -1 and the loop does not
    // run. The explicit qsizetype is needed because fr.l and size() differ in type.
    const qsizetype last = std::min<qsizetype>(fr.l, values.size() - 1);
    for (qsizetype k = std::max(fr.f, 0); k <= last; ++k) {
        if (!values[k])
            continue;
        const QPointF point(fr.xOfIndex(double(k)), yOf(*values[k]));
        // A value can be present and still map to infinity or NaN, for example on a degenerate
        // scale; such a point is bridged like a missing one.
        if (std::isfinite(point.x()) && std::isfinite(point.y()))
            addPoint(path, point);
    }
    return path;
}

// For values in price units, which share the candles' own vertical scale. Sub-panels call linePath
// with their own mapping instead.
QPainterPath pricePath(const IndicatorLine& values, const PaintFrame& fr) {
    return linePath(values, fr, [&fr](double v) { return fr.yOf(v); });
}

// The leading spans run on past the newest candle by the base period; points well outside the
// panel are dropped so a long history scrolled far left costs nothing.
QPainterPath linePathFromForward(const IndicatorLine& values, const PaintFrame& fr, int forward) {
    QPainterPath path;
    // The shift into the future is already in the array: index k is drawn at slot k, and the array
    // may hold entries beyond the last candle. With fr.l = 99 and forward = 26 the loop runs to
    // index 125 if the array is that long.
    const qsizetype last = std::min<qsizetype>(qsizetype(fr.l) + forward, values.size() - 1);
    for (qsizetype k = std::max(fr.f, 0); k <= last; ++k) {
        if (!values[k])
            continue;
        const double x = fr.xOfIndex(double(k));
        if (x < fr.P.left() - kOffPanelSlack || x > fr.P.right() + kOffPanelSlack)
            continue;
        const double y = fr.yOf(*values[k]);
        if (std::isfinite(x) && std::isfinite(y))
            addPoint(path, QPointF(x, y));
    }
    return path;
}

// The polyline as separate segments. Qt's raster engine strokes a wide antialiased polyline
// through its general path filler, some forty times slower than the same segments drawn as
// lines; at these widths the segments' overlap at each vertex does not show.
QList<QLineF> segments(const QPainterPath& path) {
    QList<QLineF> out;
    out.reserve(path.elementCount());
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element to = path.elementAt(i);
        // A segment needs the element before it as its start, hence the loop from 1. A move starts
        // a new run and yields nothing, so n points joined in one run give n - 1 segments.
        if (to.isLineTo()) {
            const QPainterPath::Element from = path.elementAt(i - 1);
            out.append(QLineF(from.x, from.y, to.x, to.y));
        }
    }
    return out;
}

void strokePath(QPainter& canvas, const QPainterPath& path, const QColor& colour, double width) {
    // A single point has no segment to draw, so an indicator with one visible value leaves no
    // mark.
    if (path.elementCount() < 2)
        return;
    canvas.setPen(strokePen(colour, width));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLines(segments(path));
}

void glowPath(QPainter& canvas, const QPainterPath& path, const QColor& colour, double width,
              double sigma) {
    // True as well for a path with just its starting move, so the glow and the line of strokePath
    // vanish together for a lone point.
    if (path.isEmpty())
        return;
    paintBlurred(canvas, path, strokePen(colour, width), Qt::NoBrush, sigma);
}

// A moving average: a soft glow under a thin line.
void paintAverage(QPainter& canvas, const QPainterPath& path, const QColor& colour,
                  double glowOpacity, double lineOpacity, double lineWidth) {
    // The glow goes first so that the sharp line lies on top of it.
    glowPath(canvas, path, withOpacity(colour, glowOpacity), 6, 4);
    strokePath(canvas, path, withOpacity(colour, lineOpacity), lineWidth);
}

// Text laid out left to right with its top-left corner at `topLeft`; returns its advance.
double drawTextAt(QPainter& canvas, const QPointF& topLeft, const QString& text, const QFont& font,
                  const QColor& colour) {
    canvas.setFont(font);
    canvas.setPen(colour);
    const QFontMetricsF metrics(font);
    // drawText takes the baseline, not the top, so the font's ascent is added. The font and pen
    // set here stay on the canvas.
    canvas.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    return metrics.horizontalAdvance(text);
}

// Text in a line's own colour over the chart: on a backing of the background, shaded until it
// reads, where the colour itself does not (see chart::paint::legendInk).
double drawLegendAt(QPainter& canvas, const QPointF& topLeft, const QString& text,
                    const QFont& font, const QColor& colour, const QColor& background) {
    // The ink decides both the text colour and whether a backing is painted at all; without one
    // the text goes straight onto the chart.
    const chart::paint::LegendInk ink = chart::paint::legendInk(colour, background);
    if (ink.backing) {
        const QFontMetricsF metrics(font);
        // The box is measured on the trimmed text so that a trailing space, used as a gap before
        // the next caption, gets no backing. The returned advance still includes that space.
        const QRectF box(topLeft,
                         QSizeF(metrics.horizontalAdvance(text.trimmed()), metrics.height()));
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(*ink.backing);
        canvas.drawRoundedRect(box.adjusted(-2, -1, 2, 1), 3, 3);
        // Resets the brush so the backing's fill does not carry over to shapes drawn later.
        canvas.setBrush(Qt::NoBrush);
    }
    return drawTextAt(canvas, topLeft, text, font, ink.text);
}

// Keeps one close per candle in the same order, so an index into an indicator computed from this
// list is also a candle index.
QList<double> closesOf(const QList<CandleX>& candles) {
    QList<double> out;
    out.reserve(candles.size());
    for (const CandleX& c : candles)
        out.append(c.close);
    return out;
}

// The smallest and largest value present in the visible candles of any of the lines.
std::optional<std::pair<double, double>>
visibleRange(const PaintFrame& fr, std::initializer_list<const IndicatorLine*> lines) {
    // Stays empty when no line has a finite value in view; callers must handle that case before
    // scaling.
    std::optional<std::pair<double, double>> range;
    for (const IndicatorLine* line : lines) {
        const qsizetype last = std::min<qsizetype>(fr.l, line->size() - 1);
        for (qsizetype k = std::max(fr.f, 0); k <= last; ++k) {
            const std::optional<double>& v = (*line)[k];
            // NaN must not get in: comparisons with it are false, so as the first value it would
            // stay in the range for good.
            if (!v || !std::isfinite(*v))
                continue;
            if (!range)
                range.emplace(*v, *v);
            range->first = std::min(range->first, *v);
            range->second = std::max(range->second, *v);
        }
    }
    return range;
}

// The value axis at the right of a sub-panel. Ticks within 6 px of the panel's edges are not
// labelled: half of their text would fall on the neighbouring panel.
void _drawIndAxis(QPainter& canvas, const QRectF& panel, double width, const QList<AxisTick>& ticks,
                  const ChartPalette& palette) {
    // Measured from the width of the whole frame, not from the panel's right edge, so the strips
    // of all panels line up.
    const double left = width - kAxisWidth;
    canvas.fillRect(QRectF(left, panel.top(), kAxisWidth, panel.height()), palette.bgScale);
    // A pen of width 0 is cosmetic in Qt: one device pixel wide whatever the scale.
    canvas.setPen(QPen(withOpacity(Qt::white, 0.12), 0));
    canvas.drawLine(QPointF(left, panel.top()), QPointF(left, panel.bottom()));
    const QFont font = pixelFont(12, QFont::Normal);
    QColor colour = palette.text2;
    colour.setAlpha(115);
    canvas.setFont(font);
    canvas.setPen(colour);
    const double lineHeight = QFontMetricsF(font).height();
    for (const AxisTick& tick : ticks) {
        // A tick exactly 6 px from an edge is still drawn. The test also drops ticks that lie
        // outside the panel altogether, so callers may pass values beyond the visible scale.
        if (!std::isfinite(tick.y) || tick.y < panel.top() + kTickEdge ||
            tick.y > panel.bottom() - kTickEdge)
            continue;
        canvas.drawText(QRectF(left + 4, tick.y - lineHeight / 2, 58, lineHeight),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tick.label);
    }
}

// The drawing steps common to the sub-panels, bound to one panel rectangle. It keeps references to
// the canvas, inputs and frame, so it must not outlive the paint call that made it. Divider and
// levels come first, then the lines between beginLines and endLines, then caption and axis, since
// later steps cover earlier ones.
class SubPanelPainter {
public:
    SubPanelPainter(QPainter& canvas, const ChartPainterInputs& in, const PaintFrame& fr,
                    const QRectF& rect)
        : canvas_(canvas)
        , in_(in)
        , fr_(fr)
        , rect_(rect) {}

    void divider(const QColor& colour) {
        canvas_.setPen(QPen(colour, 0));
        canvas_.drawLine(QPointF(rect_.left(), rect_.top()), QPointF(rect_.right(), rect_.top()));
    }

    void level(double y) {
        canvas_.setPen(strokePen(withOpacity(in_.palette.grid, 0.6), 1));
        canvas_.drawLine(QPointF(rect_.left(), y), QPointF(rect_.right(), y));
    }

    void dashedLevel(double y) {
        // The panel rectangle is handed over as the last argument along with the dash lengths of 4
        // and 3 px.
        ChartPainter::drawDashedLine(canvas_, QPointF(rect_.left(), y), QPointF(rect_.right(), y),
                                     strokePen(withOpacity(Qt::white, 0.12), 0.8), 4, 3, rect_);
    }

    // Clips to the panel so that strokes and glows do not spill into a neighbour. Each call needs
    // a matching endLines: the clip sits on the painter's save stack, and a missing restore would
    // also cut off everything drawn afterwards.
    void beginLines() {
        canvas_.save();
        canvas_.setClipRect(rect_, Qt::IntersectClip);
    }
    void endLines() { canvas_.restore(); }

    // Just builds the path, without painting, so one path can serve both glow and line and may be
    // made before beginLines.
    QPainterPath path(const IndicatorLine& values, const std::function<double(double)>& yOf) {
        return linePath(values, fr_, yOf);
    }
    void line(const QPainterPath& path, const QColor& colour, double opacity, double width) {
        strokePath(canvas_, path, withOpacity(colour, opacity), width);
    }
    void glow(const QPainterPath& path, const QColor& colour) {
        glowPath(canvas_, path, withOpacity(colour, 0.15), 5, 3);
    }

    // Returns the advance of the text, trailing spaces included, so that a caller can continue on
    // the same row, as the ADX panel does.
    double caption(const QString& text) {
        return drawTextAt(canvas_, captionAt(), text, pixelFont(12, QFont::Bold),
                          in_.palette.text2);
    }
    QPointF captionAt() const { return QPointF(rect_.left() + 6, rect_.top() + 4); }

    void axis(const QList<AxisTick>& ticks) {
        _drawIndAxis(canvas_, rect_, fr_.size.width(), ticks, in_.palette);
    }

    double top() const { return rect_.top(); }
    double bottom() const { return rect_.bottom(); }
    double height() const { return rect_.height(); }

private:
    QPainter& canvas_;
    const ChartPainterInputs& in_;
    const PaintFrame& fr_;
    QRectF rect_;
};

// Fixed notation keeps small values from switching to an exponent: 0.00001234 is shown as 0.0000,
// not as 1.234e-05.
QString fixed4(double v) {
    return QString::number(v, 'f', 4);
}

} // namespace

// Draws the enabled overlays in a fixed order: averages, Bollinger bands, VWAP, then Ichimoku on
// top. Every series is computed from the full candle list and cut to the visible part when its
// path is built, so scrolling does not change the values.
void ChartPainter::paintOverlays(QPainter& canvas, const PaintFrame& fr) const {
    const QList<double> closes = closesOf(in_.candles);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);

    if (in_.smaOn)
        paintAverage(canvas, pricePath(sma(closes, in_.smaPeriod), fr), in_.smaColor, 0.15, 0.85,
                     1.2);
    if (in_.emaOn)
        paintAverage(canvas, pricePath(ema(closes, in_.emaPeriod), fr), in_.emaColor, 0.15, 0.85,
                     1.2);

    if (in_.bbOn) {
        const BollingerLines bands = bbands(closes, in_.bbPeriod, in_.bbStdDev);
        const QPainterPath up = pricePath(bands.up, fr);
        const QPainterPath low = pricePath(bands.low, fr);
        const QPainterPath mid = pricePath(bands.mid, fr);
        glowPath(canvas, up, withOpacity(in_.bbColor, 0.1), 5, 3);
        glowPath(canvas, low, withOpacity(in_.bbColor, 0.1), 5, 3);
        // One visible point on the upper line counts as empty here, as there is no area to fill.
        if (!up.isEmpty()) {
            // The band: along the upper line, back along the lower one.
            QPainterPath band = up;
            const qsizetype last = std::min<qsizetype>(fr.l, bands.low.size() - 1);
            // Walks backwards so that the outline goes round the band; going forwards again would
            // make it cross itself. The index must be signed: with the first candle in view, k
            // ends the loop by reaching -1. Missing values are bridged as in linePath.
            for (qsizetype k = last; k >= std::max(fr.f, 0); --k) {
                if (!bands.low[k])
                    continue;
                const QPointF point(fr.xOfIndex(double(k)), fr.yOf(*bands.low[k]));
                if (std::isfinite(point.x()) && std::isfinite(point.y()))
                    band.lineTo(point);
            }
            band.closeSubpath();
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(withOpacity(in_.bbColor, 0.04));
            canvas.drawPath(band);
        }
        // The lines follow the fill so that its tint does not lie over them.
        strokePath(canvas, up, withOpacity(in_.bbColor, 0.65), 1);
        strokePath(canvas, low, withOpacity(in_.bbColor, 0.65), 1);
        strokePath(canvas, mid, withOpacity(in_.bbColor, 0.85), 1.1);
    }

    if (in_.vwapOn && in_.candles.size() >= 2) {
        const QPainterPath path = pricePath(vwap(in_.candles), fr);
        glowPath(canvas, path, withOpacity(in_.vwapColor, 0.18), 6, 4);
        strokePath(canvas, path, withOpacity(in_.vwapColor, 0.9), 1.4);
    }

    // Needs more candles than the kijun period: with a period of 26, 26 candles draw nothing and
    // 27 do.
    if (in_.ichimokuOn && in_.candles.size() > in_.kijunPeriod) {
        const IchimokuLines lines =
            ichimoku(in_.candles, in_.tenkanPeriod, in_.kijunPeriod, in_.senkouBPeriod);
        // A negative period counts as no shift, so the loops never end before the last visible
        // candle.
        const int forward = std::max(in_.kijunPeriod, 0);

        // The cloud, one quadrilateral per slot, green where span A is above span B. The slots
        // do not overlap, so each colour's quadrilaterals are filled together as one path: one
        // antialiased fill instead of one per slot, and no seams between neighbours.
        QPainterPath risingCloud;
        QPainterPath fallingCloud;
        risingCloud.setFillRule(Qt::WindingFill);
        fallingCloud.setFillRule(Qt::WindingFill);
        const qsizetype spanEnd = std::min(lines.senkouA.size(), lines.senkouB.size());
        const qsizetype lastK = qsizetype(fr.l) + forward;
        // Each slot spans k to k + 1, so it needs a value at both ends of both spans; k + 1 <
        // spanEnd guards the second read. A gap in either span leaves a hole in the cloud, while
        // the span lines bridge it.
        for (qsizetype k = std::max(fr.f, 0); k <= lastK && k + 1 < spanEnd; ++k) {
            const std::optional<double>& a0 = lines.senkouA[k];
            const std::optional<double>& a1 = lines.senkouA[k + 1];
            const std::optional<double>& b0 = lines.senkouB[k];
            const std::optional<double>& b1 = lines.senkouB[k + 1];
            if (!a0 || !a1 || !b0 || !b1)
                continue;
            const double x1 = fr.xOfIndex(double(k));
            const double x2 = fr.xOfIndex(double(k + 1));
            // Compares the slot's far edge on each side, so a slot partly in view is kept.
            if (x2 < fr.P.left() - kOffPanelSlack || x1 > fr.P.right() + kOffPanelSlack)
                continue;
            // The corners run along span A and back along span B. The left edge alone picks the
            // colour: if A goes from 10 to 12 while B goes from 11 to 11, the whole slot counts as
            // falling, although the spans cross inside it. Equal values on the left also count as
            // falling.
            const QPolygonF quad(
                {{x1, fr.yOf(*a0)}, {x2, fr.yOf(*a1)}, {x2, fr.yOf(*b1)}, {x1, fr.yOf(*b0)}});
            (*a0 > *b0 ? risingCloud : fallingCloud).addPolygon(quad);
        }
        // The slack lets slots reach past the panel, so the fill is clipped to it. The inner save
        // and restore limits the clip to the cloud.
        canvas.save();
        canvas.setClipRect(fr.P, Qt::IntersectClip);
        canvas.fillPath(risingCloud, withOpacity(QColor::fromRgba(0xFF66BB6A), 0.13));
        canvas.fillPath(fallingCloud, withOpacity(QColor::fromRgba(0xFFEF5350), 0.13));
        canvas.restore();

        // The spans take the builder that reads on past the last visible candle; the other three
        // lines stop at it.
        strokePath(canvas, linePathFromForward(lines.senkouA, fr, forward),
                   withOpacity(in_.senkouAColor, 0.85), 1);
        strokePath(canvas, linePathFromForward(lines.senkouB, fr, forward),
                   withOpacity(in_.senkouBColor, 0.85), 1);
        strokePath(canvas, pricePath(lines.tenkan, fr), withOpacity(in_.tenkanColor, 0.95), 1.4);
        strokePath(canvas, pricePath(lines.kijun, fr), withOpacity(in_.kijunColor, 0.95), 1.4);
        strokePath(canvas, pricePath(lines.chikou, fr), withOpacity(chikouColor(), 0.85), 1.1);

        const QString caption = QStringLiteral("Ichimoku(%1,%2,%3)")
                                    .arg(in_.tenkanPeriod)
                                    .arg(in_.kijunPeriod)
                                    .arg(in_.senkouBPeriod);
        // Keeps the brackets and commas of the caption in order when the application runs in a
        // right-to-left language.
        canvas.setLayoutDirection(Qt::LeftToRight);
        drawTextAt(canvas, QPointF(fr.P.left() + 6, fr.P.top() + 22), caption,
                   pixelFont(11, QFont::DemiBold), withOpacity(in_.palette.text2, 0.8));
    }
    canvas.restore();
}

// Draws each sub-panel whose rectangle is set in the frame's layout; that, not a setting read
// here, decides what is shown. With none set it returns before any series is computed.
void ChartPainter::paintSubPanels(QPainter& canvas, const PaintFrame& fr) const {
    const PanelRects& panels = fr.panels;
    if (!panels.rsi && !panels.stoch && !panels.macd && !panels.atr && !panels.adx && !panels.willR)
        return;
    const QList<double> closes = closesOf(in_.candles);
    const QColor softWhite = withOpacity(Qt::white, 0.12);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Under a right-to-left layout Qt would mirror AlignLeft and push the axis labels to the other
    // side of their box.
    canvas.setLayoutDirection(Qt::LeftToRight);

    if (panels.rsi) {
        SubPanelPainter p(canvas, in_, fr, *panels.rsi);
        // Maps 0 to the bottom edge and 100 to the top: in a panel 100 px high, 70 lies 70 px
        // above the bottom.
        auto yR = [&p](double v) { return p.bottom() - v / 100 * p.height(); };
        p.divider(softWhite);
        p.level(yR(30));
        p.level(yR(70));
        p.beginLines();
        p.line(p.path(rsi(closes, in_.rsiPeriod), yR), in_.rsiColor, 0.9, 1.6);
        p.endLines();
        p.caption(QStringLiteral("RSI(%1)").arg(in_.rsiPeriod));
        QList<AxisTick> ticks;
        // 0 and 100 fall exactly on the panel's edges, so _drawIndAxis leaves them out; in a low
        // panel, 20 and 80 can go the same way.
        for (const int v : {0, 20, 30, 50, 70, 80, 100})
            ticks.append({yR(v), QString::number(v)});
        p.axis(ticks);
    }

    if (panels.stoch) {
        SubPanelPainter p(canvas, in_, fr, *panels.stoch);
        // The same 0 to 100 scale as RSI; %K and %D share it, so their crossings can be read
        // directly.
        auto yS = [&p](double v) { return p.bottom() - v / 100 * p.height(); };
        QList<double> highs;
        QList<double> lows;
        highs.reserve(in_.candles.size());
        lows.reserve(in_.candles.size());
        for (const CandleX& c : in_.candles) {
            highs.append(c.high);
            lows.append(c.low);
        }
        const StochLines lines = stoch(highs, lows, closes, in_.stochKPeriod, in_.stochDPeriod);
        p.divider(softWhite);
        p.level(yS(20));
        p.level(yS(80));
        p.beginLines();
        p.line(p.path(lines.k, yS), in_.stochKColor, 0.9, 1.6);
        p.line(p.path(lines.d, yS), in_.stochDColor, 0.9, 1.6);
        p.endLines();
        p.caption(QStringLiteral("Stoch(%1,%2)").arg(in_.stochKPeriod).arg(in_.stochDPeriod));
        QList<AxisTick> ticks;
        for (const int v : {0, 20, 50, 80, 100})
            ticks.append({yS(v), QString::number(v)});
        p.axis(ticks);
    }

    if (panels.macd) {
        SubPanelPainter p(canvas, in_, fr, *panels.macd);
        const MacdLines lines = macd(closes, in_.macdFast, in_.macdSlow, in_.macdSignal);
        // Both lines feed one range so that they share a scale and cross where their values do.
        const auto range = visibleRange(fr, {&lines.macd, &lines.signal});
        // Without a value in view the scale falls back to -1 to 1, so the axis still has labels.
        double lo = range ? range->first : -1;
        double hi = range ? range->second : 1;
        // A flat range would make the mapping divide by zero. Two lines resting at 0.5 get the
        // range 0.4999 to 0.5001 and are drawn at mid-height.
        if (lo == hi) {
            lo -= 0.0001;
            hi += 0.0001;
        }
        // A fifth of the range above and below, so the lines stay clear of the dividers.
        const double margin = (hi - lo) * 0.2;
        const double mapLo = lo - margin;
        const double mapHi = hi + margin;
        auto yM = [&](double v) { return p.bottom() - (v - mapLo) / (mapHi - mapLo) * p.height(); };
        p.divider(softWhite);
        p.beginLines();
        p.line(p.path(lines.macd, yM), in_.macdColor, 0.9, 1.6);
        p.line(p.path(lines.signal, yM), in_.macdSignalColor, 0.9, 1.6);
        p.endLines();
        p.caption(QStringLiteral("MACD(%1,%2,%3)")
                      .arg(in_.macdFast)
                      .arg(in_.macdSlow)
                      .arg(in_.macdSignal));
        // Zero need not be in view: for values from 2 to 4 the scale starts at 1.6, so 0 maps
        // below the panel and the axis drops its label.
        p.axis({{yM(hi), fixed4(hi)}, {yM(lo), fixed4(lo)}, {yM(0), QStringLiteral("0")}});
    }

    if (panels.atr) {
        SubPanelPainter p(canvas, in_, fr, *panels.atr);
        const IndicatorLine values = atr(in_.candles, in_.atrPeriod);
        const auto range = visibleRange(fr, {&values});
        p.divider(in_.palette.grid);
        QList<AxisTick> ticks;
        // Without a value in view there is no range to map: no line and no labels.
        if (range) {
            const double min = range->first;
            // Keeps the divisor in yA above zero when all visible values are equal; the line then
            // runs along the bottom edge.
            const double max = range->second > min ? range->second : min + 0.0001;
            auto yA = [&](double v) {
                // The largest value reaches 85% of the height, which leaves room for the caption.
                // In a panel 100 px high the maximum is 85 px up, the middle 42.5 px, and the
                // minimum sits on the bottom edge, where the axis leaves it unlabelled.
                return p.bottom() - (v - min) / (max - min) * p.height() * 0.85;
            };
            const QPainterPath path = p.path(values, yA);
            p.beginLines();
            p.glow(path, in_.atrColor);
            p.line(path, in_.atrColor, 0.85, 1.2);
            p.endLines();
            const double middle = (min + max) / 2;
            ticks = {{yA(max), fixed4(max)}, {yA(middle), fixed4(middle)}, {yA(min), fixed4(min)}};
        }
        p.caption(QStringLiteral("ATR(%1)").arg(in_.atrPeriod));
        p.axis(ticks);
    }

    if (panels.adx) {
        SubPanelPainter p(canvas, in_, fr, *panels.adx);
        // 100 reaches 92% of the height: in a panel 100 px high, the level at 25 is 23 px above
        // the bottom.
        auto yA = [&p](double v) { return p.bottom() - v / 100 * p.height() * 0.92; };
        const AdxLines lines = adx(in_.candles, in_.adxPeriod);
        p.divider(in_.palette.grid);
        p.dashedLevel(yA(25));
        const QPainterPath adxPath = p.path(lines.adx, yA);
        p.beginLines();
        p.glow(adxPath, in_.adxColor);
        p.line(p.path(lines.plusDI, yA), in_.plusDiColor, 0.85, 1);
        p.line(p.path(lines.minusDI, yA), in_.minusDiColor, 0.85, 1);
        // The ADX line comes after the directional lines, so it stays on top where they cross.
        p.line(adxPath, in_.adxColor, 0.95, 1.4);
        p.endLines();
        // The directional captions share the title's baseline in their own smaller type.
        const QPointF at = p.captionAt();
        // The trailing space is part of the advance and makes the gap before +DI.
        const double advance = p.caption(QStringLiteral("ADX(%1) ").arg(in_.adxPeriod));
        const QFont title = pixelFont(12, QFont::Bold);
        const QFont small = pixelFont(11, QFont::DemiBold);
        const double baseline = at.y() + QFontMetricsF(title).ascent();
        // drawLegendAt takes the top of the text and adds the small font's ascent back, so that
        // ascent is subtracted here. With ascents of 11 and 10 px the small text starts 1 px lower
        // and both rest on one baseline.
        const double smallTop = baseline - QFontMetricsF(small).ascent();
        const double plusAdvance =
            drawLegendAt(canvas, QPointF(at.x() + advance, smallTop), QStringLiteral("+DI "), small,
                         in_.plusDiColor, in_.palette.bgMain);
        drawLegendAt(canvas, QPointF(at.x() + advance + plusAdvance, smallTop),
                     QStringLiteral("-DI"), small, in_.minusDiColor, in_.palette.bgMain);
        p.axis({{yA(75), QStringLiteral("75")},
                {yA(50), QStringLiteral("50")},
                {yA(25), QStringLiteral("25")}});
    }

    if (panels.willR) {
        SubPanelPainter p(canvas, in_, fr, *panels.willR);
        // Williams %R runs from 0 down to -100, so the sign is flipped and y is measured from the
        // top. In a panel 100 px high, -20 lies 18.4 px and -80 lies 73.6 px below the top, and
        // the last 8 px stay free.
        auto yW = [&p](double v) { return p.top() + (-v / 100) * p.height() * 0.92; };
        p.divider(in_.palette.grid);
        p.dashedLevel(yW(-20));
        p.dashedLevel(yW(-80));
        const QPainterPath path = p.path(williamsR(in_.candles, in_.willRPeriod), yW);
        p.beginLines();
        p.glow(path, in_.willRColor);
        p.line(path, in_.willRColor, 0.95, 1.3);
        p.endLines();
        p.caption(QStringLiteral("Williams %R(%1)").arg(in_.willRPeriod));
        p.axis({{yW(-20), QStringLiteral("-20")},
                {yW(-50), QStringLiteral("-50")},
                {yW(-80), QStringLiteral("-80")}});
    }
    canvas.restore();
}

} // namespace phone_chart
