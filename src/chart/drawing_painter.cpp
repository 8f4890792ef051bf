/*
 * Turns chart drawings into strokes, fills and labels over the plot, and supplies the geometry
 * that painting and bounds share. drawDrawings clips the painter to the plot, packs the call's
 * state into a Layer and hands each drawing, in list order, to the painter for its kind. Anchors
 * pass through anchorPoint, which snaps a time to a candle and maps a price to a y; rayLine,
 * channelShift and arrowHead then derive the shapes. On a partial repaint drawingBounds is asked
 * first, so its rectangle has to cover whatever the matching painter can draw, or parts stay
 * unpainted.
 */
#include "chart/drawing_painter.h"

#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "chart/paint_area.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace chart {

using namespace paint;

namespace {

// Geometry is cut to the plot widened by this margin before it is drawn: wider than any stroke,
// so the visible result is the same, while an anchor priced far outside the view never hands
// the rasteriser an extreme coordinate.
constexpr double kCutMargin = 64;

// State shared by the helpers during one drawDrawings call. Apart from the two rectangles it holds
// references, so it must not outlive that call's arguments or its local paint area. The cut
// rectangle is the plot grown by kCutMargin on each side.
struct Layer {
    QPainter& p;
    const ChartPaintInputs& in;
    const ChartCoords& c;
    QRectF plot;
    QRectF cut;
    // What is being painted, inside the plot: the parts of a drawing wholly outside it (a fib
    // level's label, a line's price tag) are skipped.
    const PaintArea& area;
};

QColor colorOf(const ChartDrawing& d) {
    return QColor::fromRgba(d.color());
}

// White on a drawing's chip where it reads, else the theme's text or background colour.
QColor chipText(const Layer& l, const QColor& fill) {
    // The fill may be translucent (text labels pass theirs at 0.85 opacity), so the text colour is
    // chosen against the fill laid over an opaque background, not against the raw colour.
    const DesktopChartPalette& pal = l.in.colors();
    const QColor bg = withAlpha(pal.bg, 255);
    return textOnFill(Qt::white, flatten(fill, bg), pal.text, bg);
}

// A stroke between two points, cut to the widened plot first. Round caps are only drawn at ends
// that survive the cut (the others lie out of sight anyway).
void segment(Layer& l, QPointF a, QPointF b, const QColor& color, double width,
             Qt::PenCapStyle cap = Qt::FlatCap) {
    const auto part = clipLine(QLineF(a, b), l.cut);
    if (!part)
        return;
    strokeLine(l.p, *part, color, width, cap);
}

void dot(Layer& l, QPointF at, const QColor& color) {
    // The cut reaches 64 px past the plot and a dot's radius is 4.5 px, so a dot skipped here
    // could not have shown inside the plot.
    if (!l.cut.contains(at))
        return;
    l.p.setPen(Qt::NoPen);
    l.p.setBrush(color);
    l.p.drawEllipse(at, kSelectionDotRadius, kSelectionDotRadius);
    // Leaves the painter without a brush, so that an outline drawn next is not filled with the
    // dot's colour.
    l.p.setBrush(Qt::NoBrush);
}

// True when a side of the bounds lies 100000 px or more beyond the cut. The test is a negated
// chain of comparisons, so a bound that is not a number also counts as far outside. Shapes that
// pass are drawn as they are, which spares them the cost of polygon clipping.
bool farOutside(const QPolygonF& points, const QRectF& cut) {
    const QRectF bounds = points.boundingRect();
    return !(bounds.left() > cut.left() - 1e5 && bounds.right() < cut.right() + 1e5 &&
             bounds.top() > cut.top() - 1e5 && bounds.bottom() < cut.bottom() + 1e5);
}

// A filled area, cut to the widened plot first when its corners lie far outside. A faint tint
// under an outline (the fills of rectangles, ellipses and channels) is filled without edge
// smoothing: its edges lie under the strokes or are too faint to show steps, and the smoothed
// fill of a large area costs several times as much.
void fillPolygon(Layer& l, const QPolygonF& polygon, const QColor& color, bool smoothEdges = true) {
    // One corner that is not finite drops the whole fill, since neither the bounds test nor the
    // clipping could give a meaningful shape from it.
    for (const QPointF& pt : polygon) {
        if (!isFinite(pt))
            return;
    }
    const KeepLook look(l.p);
    l.p.setRenderHint(QPainter::Antialiasing, smoothEdges);
    l.p.setPen(Qt::NoPen);
    l.p.setBrush(areaBrush(color));
    if (farOutside(polygon, l.cut))
        l.p.drawPolygon(polygon.intersected(QPolygonF(l.cut)));
    else
        l.p.drawPolygon(polygon);
}

// A faint tint of an ellipse, as above.
template <class F> void tint(Layer& l, F&& fill) {
    // Sets the pen and the edge smoothing but no brush; the callback has to set its own before it
    // draws.
    const KeepLook look(l.p);
    l.p.setRenderHint(QPainter::Antialiasing, false);
    l.p.setPen(Qt::NoPen);
    fill();
}

// A level's label, kept: the chart repaints the same few levels frame after frame, and formatting
// their numbers costs more than painting them. Made on the UI thread only, like chart text.
QString keptFibLevelLabel(int levelIndex, double price, int digits) {
    static QHash<QPair<quint64, quint64>, QString> kept;
    // The price enters the key by its bits, so only an identical double finds the kept text. The
    // level index fills the upper 32 bits of the second half and the digits the lower: index 3
    // with 2 digits gives 3 * 2^32 + 2 = 12884901890. The quint32 cast keeps a negative digit
    // count from spilling into the index bits.
    const QPair<quint64, quint64> key(std::bit_cast<quint64>(price),
                                      quint64(levelIndex) << 32 | quint32(digits));
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return *it;
    // Prices change while a drawing is moved, and each new one adds entries, so the cache is
    // emptied at 4096. Labels handed out earlier are unaffected because they are returned by
    // value.
    if (kept.size() >= 4096)
        kept.clear();
    return *kept.insert(key, fibLevelLabel(kFibLevels[size_t(levelIndex)], price, digits));
}

void drawHorizontal(Layer& l, const HorizontalLineDrawing& d) {
    const double y = l.c.priceToY(d.price);
    // Written as a negated range so that a y that is not a number is rejected too. The tag goes
    // with its line: once the line leaves the plot, neither is painted.
    if (!(y >= 0 && y <= l.plot.height()))
        return;
    const QColor c = colorOf(d);
    strokeLine(l.p, QLineF(0, y, l.plot.width(), y), c, d.strokeWidth());
    const QRectF box = horizontalLineTagRect(d.price, l.in.digits, y);
    // Checked before the price is formatted for painting, with 1 px to spare for smoothed edges.
    if (!l.area.touches(box.adjusted(-1, -1, 1, 1)))
        return;
    const ChartText text(formatPrice(d.price, l.in.digits), chipText(l, c), 700, 10);
    fillRoundedRect(l.p, box, 3, c);
    // The tag box starts at x 6 and is 10 px wider and 4 px higher than its text, so starting at
    // 11 and 2 px below the top centres the text. These numbers must follow horizontalLineTagRect.
    text.paint(l.p, QPointF(11, box.top() + 2));
}

void drawVertical(Layer& l, const VerticalLineDrawing& d) {
    // A time between two candles lands on the later one and a time past the end on the last, so
    // the line stands at a candle's centre and not at a proportional position.
    const auto index = candleIndexAtMs(l.in.candles, d.time);
    if (!index)
        return;
    const double x = l.c.candleCenterX(*index);
    if (!(x >= 0 && x <= l.plot.right()))
        return;
    strokeLine(l.p, QLineF(x, 0, x, l.plot.bottom()), colorOf(d), d.strokeWidth());
}

void drawTwoPoint(Layer& l, const TwoPointDrawing& d, bool selected) {
    const auto a = anchorPoint(l.in.candles, l.c, d.time1, d.price1);
    const auto b = anchorPoint(l.in.candles, l.c, d.time2, d.price2);
    if (!a || !b || !isFinite(*a) || !isFinite(*b))
        return;
    const QColor c = colorOf(d);
    const double w = d.strokeWidth();
    // Selection asks for dots, but the arrow and ray cases withdraw them when their anchors give
    // no direction.
    bool dots = selected;

    switch (d.kind()) {
    case DrawingKind::trendline:
        segment(l, *a, *b, c, w, Qt::RoundCap);
        break;
    case DrawingKind::rectangle: {
        QRectF box = QRectF(*a, *b).normalized();
        // Cutting the box moves its far edges onto the cut border, 64 px beyond the plot, where
        // their strokes stay out of sight. Leaving the switch on an empty result still lets the
        // selection dots be tried below.
        if (farOutside(QPolygonF(box), l.cut)) {
            box = box.intersected(l.cut);
            if (box.isEmpty())
                break;
        }
        fillFlatRect(l.p, box, withOpacity(c, 0.12));
        strokeRect(l.p, box, c, w);
        break;
    }
    case DrawingKind::ellipse: {
        const QRectF box = QRectF(*a, *b).normalized();
        // QRectF::intersects reports false for a rectangle without width or height, so a flat
        // ellipse would always fail this test. The size conditions let it through to be drawn as a
        // thin line.
        if (!box.intersects(l.cut.adjusted(-w, -w, w, w)) && box.width() > 0 && box.height() > 0)
            break;
        QPolygonF outline;
        if (farOutside(QPolygonF(box), l.cut)) {
            // Only an anchor priced absurdly far from the view gets here; a sampled outline
            // keeps the curve flattening bounded.
            const int n = 2048;
            outline.reserve(n);
            for (int i = 0; i < n; ++i) {
                // Steps of 2 pi / 2048 run once round the curve: i = 0 is the right end and i =
                // 512 the lowest point on screen, as y grows downwards. The modulo in the stroke
                // loop joins point 2047 back to point 0.
                const double t = 2 * std::numbers::pi * i / n;
                outline.append(QPointF(box.center().x() + box.width() / 2 * std::cos(t),
                                       box.center().y() + box.height() / 2 * std::sin(t)));
            }
            fillPolygon(l, outline, withOpacity(c, 0.10), false);
            for (int i = 0; i < n; ++i)
                segment(l, outline[i], outline[(i + 1) % n], c, w);
        } else {
            tint(l, [&] {
                l.p.setBrush(areaBrush(withOpacity(c, 0.10)));
                l.p.drawEllipse(box);
            });
            strokeEllipse(l.p, box, c, w);
        }
        break;
    }
    case DrawingKind::arrow: {
        segment(l, *a, *b, c, w, Qt::RoundCap);
        // No head means the anchors practically coincide or their distance is not finite, so the
        // dots are left out as well.
        const auto head = arrowHead(*a, *b, w);
        if (head)
            fillPolygon(l, *head, c);
        else
            dots = false;
        break;
    }
    case DrawingKind::ray: {
        const auto line = rayLine(*a, *b, l.plot.right());
        if (line) {
            segment(l, line->p1(), line->p2(), c, w, Qt::RoundCap);
        } else {
            // Both anchors on one candle: straight down when the through-point is lower on the
            // screen, else straight up; no selection dots.
            const double endY = b->y() > a->y() ? l.plot.bottom() : 0;
            segment(l, *a, QPointF(a->x(), endY), c, w);
            dots = false;
        }
        break;
    }
    case DrawingKind::fibonacci: {
        // The line between the anchors is drawn first, so the level lines and labels lie over it.
        segment(l, *a, *b, withOpacity(c, 0.8), w);
        const double left = std::min(a->x(), b->x());
        const double labelX = std::max(a->x(), b->x()) + 6;
        const QColor levelColor = withOpacity(c, 0.5);
        const LegendInk ink = legendInk(withOpacity(c, 0.85), l.in.colors().bg);
        for (int index = 0; index < int(kFibLevels.size()); ++index) {
            const double level = kFibLevels[size_t(index)];
            // Level 0 sits on the first anchor's price and level 1 on the second's: from 100 to
            // 200, level 0.236 is 123.6. The y then comes from priceToY, not from a blend of the
            // two screen positions, so a level stands where the chart shows that price.
            const double price = d.price1 + (d.price2 - d.price1) * level;
            const double y = l.c.priceToY(price);
            if (!(y >= 0 && y <= l.plot.height()))
                continue;
            if (l.area.touches(QRectF(QPointF(left - 2, y - 2), QPointF(l.plot.right(), y + 2))))
                segment(l, QPointF(left, y), QPointF(l.plot.right(), y), levelColor, 0.8);
            // With the right-hand anchor close to the plot's edge there is no room for labels, yet
            // the level lines are still drawn.
            if (labelX > l.plot.right())
                continue;
            // The label only where a repaint reaches it; its text is not even made for a row
            // the repaint misses.
            const double rowHalf = ChartText::lineHeight(600, 9) / 2 + 2;
            if (!l.area.touches(QRectF(QPointF(labelX - 2, y - rowHalf),
                                       QPointF(l.c.size.width() + 2, y + rowHalf))))
                continue;
            const ChartText label(keptFibLevelLabel(index, price, l.in.digits), ink.text, 600, 9);
            const QPointF at(labelX, y - label.height() / 2);
            if (l.area.touches(
                    QRectF(at, QSizeF(label.width(), label.height())).adjusted(-2, -2, 2, 2)))
                paintLegend(l.p, label, at, ink.backing);
        }
        break;
    }
    default:
        break;
    }

    if (dots) {
        dot(l, *a, c);
        dot(l, *b, c);
    }
}

void drawChannel(Layer& l, const ChannelDrawing& d, bool selected) {
    const auto a = anchorPoint(l.in.candles, l.c, d.time1, d.price1);
    const auto b = anchorPoint(l.in.candles, l.c, d.time2, d.price2);
    const auto c3 = anchorPoint(l.in.candles, l.c, d.time3, d.price3);
    if (!a || !b || !c3)
        return;
    // Without a usable base line there is no parallel either, so nothing of the channel is
    // painted, dots included.
    const auto shift = channelShift(*a, *b, *c3);
    if (!shift)
        return;
    const QColor c = colorOf(d);
    segment(l, *a, *b, c, d.strokeWidth(), Qt::RoundCap);
    segment(l, *a + *shift, *b + *shift, c, d.strokeWidth(), Qt::RoundCap);
    // The corners run along the base line and back along the parallel; listing them in another
    // order could make the outline cross itself.
    fillPolygon(l, QPolygonF({*a, *b, *b + *shift, *a + *shift}), withOpacity(c, 0.07), false);
    if (selected) {
        dot(l, *a, c);
        dot(l, *b, c);
        dot(l, *c3, c);
    }
}

void drawTextLabel(Layer& l, const TextLabelDrawing& d, bool selected) {
    const auto t = anchorPoint(l.in.candles, l.c, d.time, d.price);
    // The anchor alone decides visibility: when it leaves the plot the whole label disappears,
    // even if its box would still reach in.
    if (!t ||
        !(t->x() >= 0 && t->x() <= l.plot.right() && t->y() >= 0 && t->y() <= l.plot.height()))
        return;
    const QColor c = colorOf(d);
    const QColor fill = withOpacity(c, 0.85);
    const ChartText text(d.text, chipText(l, fill), 600, 11);
    // Same box as textLabelBox, built here from the text already made for painting. Font, offsets
    // and padding have to change in both places together, because bounds come from that function.
    const QRectF box(t->x() + 6, t->y() - (text.height() + 6) / 2, text.width() + 12,
                     text.height() + 6);
    fillRoundedRect(l.p, box, 3, fill);
    if (selected) {
        l.p.setPen(strokePen(withOpacity(Qt::white, 0.6), 1.2));
        l.p.setBrush(Qt::NoBrush);
        l.p.drawRoundedRect(box, 3, 3);
    }
    l.p.setBrush(Qt::NoBrush);
    text.paint(l.p, QPointF(box.left() + 6, box.top() + 3));
    if (selected)
        dot(l, *t, c);
}

} // namespace

std::optional<int> candleIndexAtMs(const Candles& candles, qint64 epochMs) {
    if (candles.isEmpty())
        return std::nullopt;
    // The binary search needs the candles in ascending time order. With candles at 100, 200 and
    // 300, time 150 gives index 1, 200 also gives 1, 350 gives the last index 2, and a time before
    // 100 gives 0.
    const auto it = std::lower_bound(candles.cbegin(), candles.cend(), epochMs,
                                     [](const DCandle& c, qint64 t) { return c.time < t; });
    if (it == candles.cend())
        return int(candles.size() - 1);
    return int(it - candles.cbegin());
}

std::optional<QPointF> anchorPoint(const Candles& candles, const ChartCoords& coords, qint64 time,
                                   double price) {
    const auto index = candleIndexAtMs(candles, time);
    if (!index)
        return std::nullopt;
    // Two different times that fall on the same candle get the same x, which is how a ray can end
    // up without a horizontal direction.
    return QPointF(coords.candleCenterX(*index), coords.priceToY(price));
}

QString fibLevelLabel(double level, double price, int digits) {
    // The exact comparison works because the levels come from constants. 0 and 1 print as "0%" and
    // "100%", the others with one decimal, so 0.5 becomes "50.0%".
    const bool whole = level == 0 || level == 1;
    return QString::number(level * 100, 'f', whole ? 0 : 1) + QStringLiteral("%  ") +
           formatPrice(price, digits);
}

std::optional<QLineF> rayLine(QPointF o, QPointF p, double plotRight) {
    const double dx = p.x() - o.x();
    // The negated test refuses both a near-vertical pair, whose slope would explode, and a dx that
    // is not a number.
    if (!(std::abs(dx) >= 1e-9))
        return std::nullopt;
    const double slope = (p.y() - o.y()) / dx;
    const double endX = o.x() <= p.x() ? plotRight : 0;
    // Extends the line through p to the chosen edge. From (10, 100) through (20, 90) with the
    // right edge at 110, the slope is -1 and the end is (110, 90 - 90) = (110, 0).
    return QLineF(o, QPointF(endX, p.y() + slope * (endX - p.x())));
}

std::optional<QPointF> channelShift(QPointF a, QPointF b, QPointF c) {
    const QPointF ab = b - a;
    const double length = std::hypot(ab.x(), ab.y());
    if (!(length >= 1e-6) || !std::isfinite(length))
        return std::nullopt;
    // Projects a-c onto the unit normal of a-b, which leaves only the part of c's offset across
    // the base line. For a (0, 0), b (10, 0) and c (4, 3) the shift is (0, 3). The distance is
    // signed, so c may lie on either side, and swapping a and b flips both normal and distance and
    // gives the same shift.
    const QPointF n(-ab.y() / length, ab.x() / length);
    const QPointF ac = c - a;
    const double d = ac.x() * n.x() + ac.y() * n.y();
    return n * d;
}

std::optional<QPolygonF> arrowHead(QPointF tail, QPointF head, double strokeWidth) {
    const QPointF v = head - tail;
    const double length = std::hypot(v.x(), v.y());
    if (!(length >= 1e-6) || !std::isfinite(length))
        return std::nullopt;
    const QPointF u = v / length;
    const QPointF perp(-u.y(), u.x());
    // The head grows with the stroke and not with the arrow's length. At width 2 it is 14 px long
    // and 14 px wide: for a tip at (100, 0) coming from (0, 0), the rear corners are (86, 7) and
    // (86, -7).
    const double s = 2 * strokeWidth + 10;
    const QPointF base = head - u * s;
    return QPolygonF({head, base + perp * (s / 2), base - perp * (s / 2)});
}

QRectF textLabelBox(const QString& text, QPointF anchor) {
    // The text is made only to be measured, so its colour has no effect. A text 40 wide and 14
    // high anchored at (100, 50) gives a box at (106, 40), 52 wide and 20 high.
    const ChartText t(text, Qt::white, 600, 11);
    return QRectF(anchor.x() + 6, anchor.y() - (t.height() + 6) / 2, t.width() + 12,
                  t.height() + 6);
}

QRectF horizontalLineTagRect(double price, int digits, double y) {
    const ChartText t(formatPrice(price, digits), Qt::white, 700, 10);
    // Centred on y: a text 30 wide and 12 high at y 50 gives a tag at (6, 42), 40 wide and 16
    // high.
    return QRectF(6, y - t.height() / 2 - 2, t.width() + 10, t.height() + 4);
}

namespace {

// Room around a drawing's geometry for its stroke, caps, arrow head and selection dots.
double reachOf(const ChartDrawing& d) {
    // A stroke of width 2 gives 4 + 12 + 4.5 = 20.5 px. A negative width counts as 0, so it cannot
    // shrink the reach.
    return 2 * std::max(d.strokeWidth(), 0.0) + 12 + kSelectionDotRadius;
}

QRectF around(std::initializer_list<QPointF> points, double reach) {
    // The infinite start values let the first point set all four sides. The list must hold at
    // least one point, or the rectangle stays inside out.
    double left = qInf(), top = qInf(), right = -qInf(), bottom = -qInf();
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
}

} // namespace

std::optional<QRectF> drawingBounds(const ChartDrawing& drawing, const Candles& candles,
                                    const ChartCoords& c, int digits) {
    const QRectF plot = c.plotRect();
    const double reach = reachOf(drawing);
    const auto anchor = [&](qint64 time, double price) {
        return anchorPoint(candles, c, time, price);
    };
    switch (drawing.kind()) {
    case DrawingKind::horizontalLine: {
        const auto& d = static_cast<const HorizontalLineDrawing&>(drawing);
        const double y = c.priceToY(d.price);
        const QRectF tag = horizontalLineTagRect(d.price, digits, y);
        // The tag can stand out above and below the stroke, or past the right edge of a narrow
        // plot, so the bounds take the outer side of each.
        return QRectF(
            QPointF(0, std::min(y - reach, tag.top())),
            QPointF(std::max(plot.width(), tag.right()), std::max(y + reach, tag.bottom())));
    }
    case DrawingKind::verticalLine: {
        const auto& d = static_cast<const VerticalLineDrawing&>(drawing);
        const auto index = candleIndexAtMs(candles, d.time);
        if (!index)
            return std::nullopt;
        const double x = c.candleCenterX(*index);
        return QRectF(QPointF(x - reach, 0), QPointF(x + reach, plot.bottom()));
    }
    case DrawingKind::channel: {
        const auto& d = static_cast<const ChannelDrawing&>(drawing);
        const auto a = anchor(d.time1, d.price1), b = anchor(d.time2, d.price2),
                   c3 = anchor(d.time3, d.price3);
        if (!a || !b || !c3)
            return std::nullopt;
        // A degenerate channel gets a zero shift and still returns a rectangle. Bounds that are
        // too large cost only a needless paint attempt.
        const QPointF shift = channelShift(*a, *b, *c3).value_or(QPointF());
        return around({*a, *b, *c3, *a + shift, *b + shift}, reach);
    }
    case DrawingKind::textLabel: {
        const auto& d = static_cast<const TextLabelDrawing&>(drawing);
        const auto t = anchor(d.time, d.price);
        if (!t)
            return std::nullopt;
        // The box begins 6 px right of the anchor, so the anchor's own surroundings are joined in
        // to cover its selection dot.
        return textLabelBox(d.text, *t).united(around({*t}, reach)).adjusted(-2, -2, 2, 2);
    }
    default:
        break;
    }
    // The kinds handled above have returned, so what remains must be a two-point drawing; a new
    // kind of another class needs its own case before this cast.
    const auto& d = static_cast<const TwoPointDrawing&>(drawing);
    const auto a = anchor(d.time1, d.price1), b = anchor(d.time2, d.price2);
    if (!a || !b)
        return std::nullopt;
    switch (d.kind()) {
    case DrawingKind::ray: {
        // To the plot's edge the ray points at, or straight up or down to it.
        const auto line = rayLine(*a, *b, plot.right());
        if (line)
            return around({*a, *b, line->p2()}, reach);
        // Covers both vertical directions instead of repeating the painter's choice between up and
        // down.
        return around({*a, *b, QPointF(a->x(), 0), QPointF(a->x(), plot.bottom())}, reach);
    }
    case DrawingKind::fibonacci: {
        // The levels run to the plot's right edge; their labels start right of both anchors.
        const double labelRoom = 16;
        // Levels run from 0 to 1, so their prices stay between the two anchor prices and the
        // anchors give the vertical extent. The extra room takes in labels that stand half above
        // or below the outermost levels.
        return around({*a, *b, QPointF(plot.right(), a->y())}, reach + labelRoom);
    }
    default:
        return around({*a, *b}, reach);
    }
}

void drawDrawings(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    drawDrawings(p, in, c, PaintArea());
}

void drawDrawings(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                  const PaintArea& area) {
    // A first anchor may be waiting for its second while the chart has no drawings yet, so an
    // empty list alone does not end the work.
    if (in.drawings.isEmpty() && !in.pendingAnchor)
        return;
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    p.save();
    p.setClipRect(plot, Qt::IntersectClip);
    // The drawings are clipped to the plot: what they reach beside it does not count.
    const PaintArea inPlot = area.within(plot);
    Layer l{p,     in, c, plot, plot.adjusted(-kCutMargin, -kCutMargin, kCutMargin, kCutMargin),
            inPlot};

    for (const DrawingPtr& drawing : in.drawings) {
        if (!drawing)
            continue;
        // A full repaint skips the bounds, which would measure text and place anchors only to let
        // the drawings through.
        if (!area.isWhole()) {
            const auto bounds = drawingBounds(*drawing, in.candles, c, in.digits);
            if (!bounds || !inPlot.touches(*bounds))
                continue;
        }
        // Compared by id and not by pointer, because an edited drawing is a new object that keeps
        // its id.
        const bool selected = in.selectedDrawingId && drawing->id() == *in.selectedDrawingId;
        switch (drawing->kind()) {
        case DrawingKind::horizontalLine:
            drawHorizontal(l, static_cast<const HorizontalLineDrawing&>(*drawing));
            break;
        case DrawingKind::verticalLine:
            drawVertical(l, static_cast<const VerticalLineDrawing&>(*drawing));
            break;
        case DrawingKind::channel:
            drawChannel(l, static_cast<const ChannelDrawing&>(*drawing), selected);
            break;
        case DrawingKind::textLabel:
            drawTextLabel(l, static_cast<const TextLabelDrawing&>(*drawing), selected);
            break;
        default:
            drawTwoPoint(l, static_cast<const TwoPointDrawing&>(*drawing), selected);
            break;
        }
    }

    // The rubber band needs both the placed anchor and a crosshair to stretch to. It joins screen
    // points directly, without snapping to a candle, and comes last so that it lies over the
    // finished drawings.
    if (in.pendingAnchor && in.crosshairPosition)
        segment(l, *in.pendingAnchor, *in.crosshairPosition, in.colors().brand, 1.4);
    p.restore();
}

} // namespace chart
