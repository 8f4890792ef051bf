/*
 * Draws the user's chart drawings and the live preview of the active drawing tool. Each layer
 * method takes the pass's PaintFrame, turns candle index and price into pixels through xOfIndex
 * and yOf, and paints with the small helpers at the top. Those helpers cut straight-edged geometry
 * to a bound slightly larger than the visible area before QPainter sees it, and they drop points
 * that are not finite. The helpers leave their pen and brush set on the canvas, so each layer
 * brackets its work in save() and restore(). Within a layer, later lists paint over earlier ones,
 * so the order of the loops is the stacking order.
 */
#include "phone_chart/chart_painter.h"

#include "chart/chart_paint_kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace phone_chart {

namespace {

// These are opaque base colours that the preview code fades with withOpacity. kRayColour also
// marks the first point of a channel, not just that of a ray.
const QColor kAnchorColour = QColor::fromRgba(0xFF7C3AED);
const QColor kFibColour = QColor::fromRgba(0xFFFFD740);
const QColor kRayColour = QColor::fromRgba(0xFF80DEEA);

// Geometry further than this outside the area that can show it is cut off before it reaches
// QPainter: wide enough for the widest glow (8 px through a blur of sigma 4), and it keeps a point
// millions of pixels away (a zoomed-in chart, an old price) from costing anything.
constexpr double kViewMargin = 64;

// Flat caps end a stroke exactly at its end points, so neighbouring translucent strokes do not
// overlap by a cap. A negative width is raised to 0, which QPen draws as a one-pixel hairline.
QPen strokePen(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen pen(colour, std::max(width, 0.0));
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The segment cut to `bound`; none when nothing of it is inside.
std::optional<QLineF> clipLine(const QPointF& a, const QPointF& b, const QRectF& bound) {
    // Index or price maths can yield NaN or infinity. Stopping them here means strokeLine and
    // glowLine need no check of their own, and neither do their callers.
    if (!chart::paint::isFinite(a) || !chart::paint::isFinite(b))
        return std::nullopt;
    // A rectangle is convex, so with both ends inside the whole segment is inside. It is returned
    // with its exact end points, without a trip through fractions.
    if (bound.contains(a) && bound.contains(b))
        return QLineF(a, b);
    const auto span = chart::paint::clipSpan(a, b, bound);
    if (!span)
        return std::nullopt;
    // The span holds two fractions of the way from a to b. With a at x = -100, b at x = 300 and a
    // bound from 0 to 200, the fractions 0.25 and 0.75 give a segment from 0 to 200.
    const QPointF d = b - a;
    return QLineF(a + d * span->first, a + d * span->second);
}

// A figure cut to `bound` (Sutherland–Hodgman against each edge), so that a corner far away
// never reaches the rasteriser; the figures here are simple, so the cut keeps their shape.
QPainterPath clippedPolygon(const QPolygonF& polygon, const QRectF& bound) {
    QPainterPath path;
    // One corner that is not finite empties the whole figure, because no edge to it could be cut.
    // The caller gets an empty path, which fillPath ignores.
    for (const QPointF& p : polygon) {
        if (!chart::paint::isFinite(p))
            return path;
    }
    // A figure wholly in bounds keeps its own corners and skips the four cuts below.
    if (bound.contains(polygon.boundingRect())) {
        path.addPolygon(polygon);
        path.closeSubpath();
        return path;
    }
    // Inside-ness and crossing point for each of the four edges in turn.
    const auto cut = [](const QPolygonF& in, auto inside, auto cross) {
        QPolygonF out;
        // Each corner is looked at together with the one before it, and the modulo pairs the first
        // corner with the last so the closing edge is cut too. If an earlier cut left nothing, the
        // loop does not run and the modulo by zero is never reached.
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                // On the way in, the crossing point must go before the corner itself, or the
                // outline would fold back on itself.
                if (!inside(prev))
                    out.append(cross(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                // On the way out, just the crossing point is kept and the outside corner is
                // dropped.
                out.append(cross(prev, cur));
            }
        }
        return out;
    };
    const auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            // The divisor cannot be zero: cut asks for a crossing only when a and b lie on
            // different sides of x, so their x values differ. Cutting (-10, 0) to (10, 20) at x =
            // 0 gives y = 0 + 20 * 10 / 20 = 10.
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    const double l = bound.left();
    const double r = bound.right();
    const double t = bound.top();
    const double btm = bound.bottom();
    // The four cuts are chained, each working on the result of the one before. A corner beyond two
    // edges, such as left and top, is therefore removed step by step.
    QPolygonF out = polygon;
    out = cut(
        out, [l](const QPointF& p) { return p.x() >= l; }, atX(l));
    out = cut(
        out, [r](const QPointF& p) { return p.x() <= r; }, atX(r));
    out = cut(
        out, [t](const QPointF& p) { return p.y() >= t; }, atY(t));
    out = cut(
        out, [btm](const QPointF& p) { return p.y() <= btm; }, atY(btm));
    // Fewer than three corners enclose no area, so the figure lies outside the bound and the path
    // stays empty.
    if (out.size() < 3)
        return path;
    path.addPolygon(out);
    path.closeSubpath();
    return path;
}

// Strokes the visible part of a segment and does nothing when none is left. The canvas keeps this
// pen and an empty brush afterwards, so code that then draws text or shapes must set its own.
void strokeLine(QPainter& canvas, const QPointF& a, const QPointF& b, const QPen& pen,
                const QRectF& bound) {
    const auto line = clipLine(a, b, bound);
    if (!line)
        return;
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLine(*line);
}

// A rectangle's outline; corners joined when it is all in view, cut to the view otherwise.
void outlineRect(QPainter& canvas, const QRectF& r, const QPen& pen, const QRectF& bound) {
    if (bound.contains(r)) {
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(r);
        return;
    }
    // Each side is cut separately, so a side that lies wholly out of the bound vanishes while the
    // others stay. Cutting the rectangle as a figure instead would add false edges along the
    // bound.
    strokeLine(canvas, r.topLeft(), r.topRight(), pen, bound);
    strokeLine(canvas, r.topRight(), r.bottomRight(), pen, bound);
    strokeLine(canvas, r.bottomRight(), r.bottomLeft(), pen, bound);
    strokeLine(canvas, r.bottomLeft(), r.topLeft(), pen, bound);
}

// Paints a soft halo along a segment. The segment is cut before it is blurred, so the blur works
// on a path no larger than the bound even when an end point is far away.
void glowLine(QPainter& canvas, const QPointF& a, const QPointF& b, const QColor& colour,
              double width, double sigma, const QRectF& bound) {
    const auto line = clipLine(a, b, bound);
    if (!line)
        return;
    QPainterPath path(line->p1());
    path.lineTo(line->p2());
    paintBlurred(canvas, path, strokePen(colour, width), Qt::NoBrush, sigma);
}

// Fills without an outline, so a translucent colour is laid down once and its rim does not come
// out darker. Empty paths, as clippedPolygon returns for figures out of view, are skipped.
void fillPath(QPainter& canvas, const QPainterPath& path, const QColor& colour) {
    if (path.isEmpty())
        return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    canvas.drawPath(path);
}

// Takes no bound, unlike the line helpers, so it has its own limit: a centre more than a million
// pixels out on either axis is not drawn.
void dot(QPainter& canvas, const QPointF& centre, double radius, const QColor& colour) {
    if (!chart::paint::isFinite(centre) || std::abs(centre.x()) > 1e6 || std::abs(centre.y()) > 1e6)
        return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    canvas.drawEllipse(centre, radius, radius);
}

// Does not check its centre. Its calls in drawAnchorMarker come after that function's own finite
// test, and a new caller has to make the same test.
void ring(QPainter& canvas, const QPointF& centre, double radius, const QColor& colour,
          double width) {
    canvas.setPen(strokePen(colour, width));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(centre, radius, radius);
}

// A handle only where it can be seen: a point far off screen gets none.
void handle(QPainter& canvas, const QPointF& centre, const QColor& colour, const QRectF& bound) {
    if (chart::paint::isFinite(centre) && bound.contains(centre))
        ChartPainter::drawBigHandle(canvas, centre, colour);
}

// The mark of a point a drawing tool has already placed, with its number above it.
void drawAnchorMarker(QPainter& canvas, const QPointF& centre, const QColor& colour,
                      const QString& label) {
    if (!chart::paint::isFinite(centre))
        return;
    // The marker is built from back to front: blurred halo, white outer ring, coloured dot, then a
    // thin white rim on the dot's edge. Changing the order would cover the smaller parts.
    QPainterPath halo;
    halo.addEllipse(centre, 14, 14);
    paintBlurred(canvas, halo, Qt::NoPen, withOpacity(colour, 0.18), 4);
    ring(canvas, centre, 9, withOpacity(Qt::white, 0.85), 1.5);
    dot(canvas, centre, 5, colour);
    ring(canvas, centre, 5, Qt::white, 1);
    // An empty label gives a marker without a tag. The equidistant channel uses this for its first
    // point once the second one is placed.
    if (label.isEmpty())
        return;
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    // The extra 10 and 4 px are padding of 5 px left and right and 2 px above and below. The text
    // position further down uses the same 5 and 2, so they must change together.
    const double w = metrics.horizontalAdvance(label) + 10;
    const double h = metrics.height() + 4;
    // The tag's middle sits 22 px above the point. With a text height of 12 the tag is 16 high and
    // spans 30 to 14 px above the centre, clear of the outer ring's 9 px radius.
    const QRectF tag(centre.x() - w / 2, centre.y() - 22 - h / 2, w, h);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withOpacity(colour, 0.95));
    canvas.drawRoundedRect(tag, 4, 4);
    canvas.setFont(font);
    canvas.setPen(Qt::white);
    // drawText takes the baseline when given a point, so the ascent is added to the top of the
    // text.
    canvas.drawText(QPointF(tag.left() + 5, tag.top() + 2 + metrics.ascent()), label);
}

// A text laid out plain (no markup, no mnemonics), wrapped at `width`.
struct WrappedText {
    // The size is the width of the widest line and the sum of the line heights, known once
    // layoutWrapped has run.
    QTextLayout layout;
    QSizeF size;
};

// Fills the caller's object in place because a QTextLayout cannot be copied. The lines are
// positioned from (0, 0), so the caller chooses the real place when it draws the layout.
void layoutWrapped(WrappedText& out, const QString& text, const QFont& font, double width) {
    QString plain = text;
    // QTextLayout breaks at the Unicode line separator, not at a newline character. The pair must
    // be replaced first: done singly, "a\r\nb" would get two separators and a blank line between a
    // and b.
    plain.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    plain.replace(QLatin1Char('\r'), QChar::LineSeparator);
    out.layout.setText(plain);
    out.layout.setFont(font);
    QTextOption option;
    // Wraps between words where it can, and inside a word that is wider than the line by itself,
    // so no line has to run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout.setTextOption(option);
    out.layout.beginLayout();
    double y = 0;
    double w = 0;
    for (QTextLine line = out.layout.createLine(); line.isValid(); line = out.layout.createLine()) {
        // The width has to be set first: it decides which characters fall on this line, and with
        // that the height and natural width read below.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width is what the text really takes up, not the wrap width, so a short label
        // gets a narrow box.
        w = std::max(w, line.naturalTextWidth());
    }
    out.layout.endLayout();
    out.size = QSizeF(w, y);
}

// Ratios are doubles that may come from arithmetic, so they are compared with a small tolerance
// instead of for equality.
bool sameRatio(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

// Works in two steps. The first draws the shape that follows the pointer and needs the pointer to
// be in the price panel; the second marks the points already placed and does not. Ellipse, arrow
// and equidistant channel have no pointer shape, so for them just the markers appear.
void ChartPainter::paintToolPreview(QPainter& canvas, const PaintFrame& fr) const {
    const QRectF& P = fr.P;
    // The tool's first point in pixels; none when it is not placed or cannot be mapped.
    const auto toPx = [&fr](const std::optional<ChartPoint>& p) -> std::optional<QPointF> {
        if (!p)
            return std::nullopt;
        // Recomputed on each pass from index and price, so a placed point stays on its candle
        // while the chart scrolls or zooms.
        const QPointF px(fr.xOfIndex(p->xIndex), fr.yOf(p->price));
        return chart::paint::isFinite(px) ? std::optional<QPointF>(px) : std::nullopt;
    };
    // The preview is not clipped to the panel; anything beyond the canvas is not seen.
    const QRectF view = QRectF(QPointF(0, 0), fr.size)
                            .adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);

    // The right and bottom edges are excluded, so a pointer exactly on the border with an axis
    // counts as outside the panel.
    const bool cursorIn = in_.cursor && chart::paint::isFinite(*in_.cursor) &&
                          in_.cursor->x() >= P.left() && in_.cursor->x() < P.right() &&
                          in_.cursor->y() >= P.top() && in_.cursor->y() < P.bottom();
    if (cursorIn) {
        const QPointF C = *in_.cursor;
        const QPen pen = strokePen(withOpacity(in_.palette.text, 0.25), 1);
        switch (in_.drawTool) {
        case DrawTool::hLine:
            strokeLine(canvas, QPointF(P.left(), C.y()), QPointF(P.right(), C.y()), pen, view);
            break;
        case DrawTool::vLine:
            strokeLine(canvas, QPointF(C.x(), P.top()), QPointF(C.x(), P.bottom()), pen, view);
            break;
        case DrawTool::trendline:
            if (const auto p1 = toPx(in_.trendP1)) {
                dot(canvas, *p1, 3.2, withOpacity(in_.palette.text, 0.55));
                strokeLine(canvas, *p1, C, pen, view);
            }
            break;
        case DrawTool::box:
            if (const auto p1 = toPx(in_.boxP1)) {
                // The pointer may be left of or above the first point, which would give a negative
                // width or height. normalized() swaps the sides so that the bound test in
                // outlineRect works.
                outlineRect(canvas, QRectF(*p1, C).normalized(), pen, view);
            }
            break;
        case DrawTool::fib:
            if (const auto p1 = toPx(in_.fibP1)) {
                dot(canvas, *p1, 3.2, withOpacity(kFibColour, 0.7));
                strokeLine(canvas, *p1, C, strokePen(withOpacity(kFibColour, 0.3), 1), view);
                const QPen levelPen = strokePen(withOpacity(kFibColour, 0.15), 0.5);
                for (const FibLevel& level : FibObj::defaultLevels()) {
                    // Levels are interpolated in pixels. yOf is linear in price, so this gives the
                    // same place as interpolating prices. From y = 100 to a pointer at y = 300,
                    // level 0.618 lands at 223.6.
                    const double y = p1->y() + (C.y() - p1->y()) * level.value;
                    strokeLine(canvas, QPointF(P.left(), y), QPointF(P.right(), y), levelPen, view);
                }
            }
            break;
        case DrawTool::ray:
            if (const auto p1 = toPx(in_.rayP1)) {
                dot(canvas, *p1, 3.2, withOpacity(kRayColour, 0.7));
                double dx = C.x() - p1->x();
                // A pointer straight above or below the point would divide by zero. A run of one
                // pixel stands in for it and gives a very steep but finite line, which strokeLine
                // then cuts.
                if (dx == 0)
                    dx = 1;
                const double slope = (C.y() - p1->y()) / dx;
                strokeLine(canvas, *p1, QPointF(P.right(), p1->y() + slope * (P.right() - p1->x())),
                           pen, view);
            }
            break;
        case DrawTool::channel:
            if (const auto p1 = toPx(in_.channelP1)) {
                dot(canvas, *p1, 3.2, withOpacity(kRayColour, 0.7));
                strokeLine(canvas, *p1, C, pen, view);
                const QPointF d = C - *p1;
                const double dist = std::hypot(d.x(), d.y());
                // Below one pixel the direction is too uncertain to build a perpendicular from,
                // and a distance of zero would divide by zero.
                if (dist > 1) {
                    // The normal is the direction turned by a quarter and scaled to 30 px. For d =
                    // (30, 40) the distance is 50 and n = (-24, 18), which is 30 long. Dragging to
                    // the right puts the second line below the first, as y grows downwards.
                    const QPointF n = QPointF(-d.y(), d.x()) / dist * 30;
                    strokeLine(canvas, *p1 + n, C + n, pen, view);
                }
            }
            break;
        default:
            break;
        }
    }

    // The points the active tool has placed so far, whatever the cursor does.
    const auto anchor = [&](const std::optional<ChartPoint>& p, const QString& label) {
        const auto px = toPx(p);
        // The view includes the margin, so a marker whose centre is just off the canvas still
        // shows the part that reaches in.
        if (px && view.contains(*px))
            drawAnchorMarker(canvas, *px, kAnchorColour, label);
    };
    const QString one = QStringLiteral("1");
    switch (in_.drawTool) {
    case DrawTool::trendline:
        anchor(in_.trendP1, one);
        break;
    case DrawTool::box:
        anchor(in_.boxP1, one);
        break;
    case DrawTool::fib:
        anchor(in_.fibP1, one);
        break;
    case DrawTool::ray:
        anchor(in_.rayP1, one);
        break;
    case DrawTool::channel:
        anchor(in_.channelP1, one);
        break;
    case DrawTool::ellipse:
        anchor(in_.ellipseP1, one);
        break;
    case DrawTool::arrow:
        anchor(in_.arrowP1, one);
        break;
    case DrawTool::eqChannel:
        // Once the second point is placed, the first keeps its marker but loses its number, and
        // the tag "2" shows which point came last.
        anchor(in_.eqChannelP1, in_.eqChannelP2 ? QString() : one);
        anchor(in_.eqChannelP2, QStringLiteral("2"));
        break;
    default:
        break;
    }
    canvas.restore();
}

// Paints vertical lines, then boxes, then trend lines. No clip is set here, and the bound reaches
// 64 px past the panel, so keeping strokes and glows inside the panel is left to the clip of the
// canvas passed in.
void ChartPainter::paintBackDrawings(QPainter& canvas, const PaintFrame& fr) const {
    const QRectF& P = fr.P;
    const QRectF bound = P.adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin);
    const auto pt = [&fr](double index, double price) {
        return QPointF(fr.xOfIndex(index), fr.yOf(price));
    };
    // The index counts within the list of its own kind, so kind and index must both match. Index 2
    // alone could mean a box as well as a trend line.
    const auto isSelected = [this](SelectedKind kind, qsizetype index) {
        return in_.selected && in_.selected->kind == kind && in_.selected->index == index;
    };

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);

    for (qsizetype i = 0; i < in_.vLines.size(); ++i) {
        const VLineObj& v = in_.vLines[i];
        const bool sel = isSelected(SelectedKind::vLine, i);
        const double x = fr.xOfIndex(v.xIndex);
        // Selection makes the line more opaque and at least 2 px wide without thinning a thick
        // one: a width of 1 becomes 2, a width of 3 stays 3. The other drawings follow the same
        // pattern.
        strokeLine(canvas, QPointF(x, P.top()), QPointF(x, P.bottom()),
                   strokePen(withOpacity(v.color, sel ? 0.85 : 0.35),
                             sel ? std::max(v.strokePx, 2.0) : v.strokePx),
                   bound);
    }

    for (qsizetype i = 0; i < in_.boxes.size(); ++i) {
        const BoxObj& b = in_.boxes[i];
        const bool sel = isSelected(SelectedKind::box, i);
        const QPointF a = pt(b.x1, b.y1);
        const QPointF c = pt(b.x2, b.y2);
        // A corner that is not finite cannot be sorted by normalized() or tested against the bound
        // in outlineRect, so the whole box is skipped first.
        if (!chart::paint::isFinite(a) || !chart::paint::isFinite(c))
            continue;
        // The stored corners may come in either order, and a higher price has a smaller y. After
        // this, topLeft and the others mean what they say for the fill and the handles.
        const QRectF r = QRectF(a, c).normalized();
        if (b.fill) {
            fillPath(
                canvas,
                clippedPolygon(
                    QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}), bound),
                withOpacity(b.color, 0.12));
        }
        outlineRect(canvas, r,
                    strokePen(withOpacity(b.color, sel ? 0.85 : 0.45),
                              sel ? std::max(b.strokePx, 2.0) : b.strokePx),
                    bound);
        if (sel) {
            // Handles go on the four corners of the rectangle, although the object stores just two
            // of them.
            handle(canvas, r.topLeft(), b.color, bound);
            handle(canvas, r.topRight(), b.color, bound);
            handle(canvas, r.bottomLeft(), b.color, bound);
            handle(canvas, r.bottomRight(), b.color, bound);
        }
    }

    for (qsizetype i = 0; i < in_.trendLines.size(); ++i) {
        const TrendLineObj& t = in_.trendLines[i];
        const bool sel = isSelected(SelectedKind::trendLine, i);
        const QPointF a = pt(t.x1, t.y1);
        const QPointF b = pt(t.x2, t.y2);
        // The glow goes down first so that the line stays crisp on top of it. Its width is fixed
        // and does not follow the stored stroke width.
        glowLine(canvas, a, b, withOpacity(t.color, sel ? 0.15 : 0.06), 6, 3, bound);
        strokeLine(canvas, a, b,
                   strokePen(withOpacity(t.color, sel ? 0.85 : 0.4),
                             sel ? std::max(t.strokePx, 2.0) : t.strokePx),
                   bound);
        if (sel) {
            handle(canvas, a, t.color, bound);
            handle(canvas, b, t.color, bound);
        }
    }
    canvas.restore();
}

// Paints Fibonacci levels, rays, channels, ellipses, equidistant channels, arrows, text labels and
// horizontal lines, in that order, so a horizontal line crosses over a label. As with the back
// drawings, no clip is set here.
void ChartPainter::paintFrontDrawings(QPainter& canvas, const PaintFrame& fr) const {
    const QRectF& P = fr.P;
    const QRectF bound = P.adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin);
    // A tighter bound for dashed lines: drawDashedLine builds one piece per dash, so the width of
    // the bound decides how many pieces there are.
    const QRectF dashBound = P.adjusted(-10, -10, 10, 10);
    const auto pt = [&fr](double index, double price) {
        return QPointF(fr.xOfIndex(index), fr.yOf(price));
    };
    const auto isSelected = [this](SelectedKind kind, qsizetype index) {
        return in_.selected && in_.selected->kind == kind && in_.selected->index == index;
    };
    const auto across = [&](double y, const QPen& pen) {
        strokeLine(canvas, QPointF(P.left(), y), QPointF(P.right(), y), pen, bound);
    };
    const auto quad = [&](const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d) {
        return clippedPolygon(QPolygonF({a, b, c, d}), bound);
    };

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);

    // Fibonacci retracements.
    QFont fibFont(QStringLiteral("monospace"));
    // If the system has no family called "monospace", the hint steers Qt's font matching to a
    // fixed-width one.
    fibFont.setStyleHint(QFont::Monospace);
    fibFont.setPixelSize(12);
    const QFontMetricsF fibMetrics(fibFont);
    const int digits = std::clamp(in_.digits, 0, 12);
    for (qsizetype i = 0; i < in_.fibs.size(); ++i) {
        const FibObj& f = in_.fibs[i];
        const bool sel = isSelected(SelectedKind::fib, i);
        for (const FibLevel& level : f.activeLevels()) {
            // Level 0 is the first point's price and level 1 the second's; values beyond that
            // range extend past them. From 1.1000 to 1.2000, level 0.618 is 1.1618.
            const double price = f.y1 + (f.y2 - f.y1) * level.value;
            const double y = fr.yOf(price);
            // The 10 px of slack matter at the bottom edge: the label stands above its line, so it
            // can still be in view when the line has just left the panel.
            if (!std::isfinite(y) || y < P.top() - 10 || y > P.bottom() + 10)
                continue;
            across(y, strokePen(withOpacity(level.color, 0.6), 0.8));
            if (sameRatio(level.value, 0.382) || sameRatio(level.value, 0.5) ||
                sameRatio(level.value, 0.618)) {
                glowLine(canvas, QPointF(P.left(), y), QPointF(P.right(), y),
                         withOpacity(level.color, 0.08), 6, 3, bound);
            }
            // With the price 1.1618 and five digits this reads "61.8%  1.16180".
            const QString text = QString::number(level.value * 100, 'f', 1) +
                                 QStringLiteral("%  ") + QString::number(price, 'f', digits);
            canvas.setFont(fibFont);
            canvas.setPen(withOpacity(level.color, 0.8));
            // The text's lower edge ends 2 px above the line, so the line does not run through the
            // digits.
            const double top = y - fibMetrics.height() - 2;
            canvas.drawText(QPointF(P.left() + 6, top + fibMetrics.ascent()), text);
        }
        // The shaded zone is computed from the two end prices, not from the active levels, so it
        // appears even when the 0.382 and 0.618 lines are switched off.
        const double zoneA = fr.yOf(f.y1 + (f.y2 - f.y1) * 0.382);
        const double zoneB = fr.yOf(f.y1 + (f.y2 - f.y1) * 0.618);
        if (std::isfinite(zoneA) && std::isfinite(zoneB)) {
            const QRectF zone =
                QRectF(QPointF(P.left(), zoneA), QPointF(P.right(), zoneB)).normalized();
            fillPath(canvas,
                     quad(zone.topLeft(), zone.topRight(), zone.bottomRight(), zone.bottomLeft()),
                     withOpacity(f.color, 0.04));
        }
        if (sel) {
            // The handles sit on the two stored points, while the level lines run across the whole
            // panel.
            handle(canvas, pt(f.x1, f.y1), f.color, bound);
            handle(canvas, pt(f.x2, f.y2), f.color, bound);
        }
    }

    // Rays: always to the right edge, whichever side the second point is on.
    for (qsizetype i = 0; i < in_.rays.size(); ++i) {
        const RayObj& r = in_.rays[i];
        const bool sel = isSelected(SelectedKind::ray, i);
        const QPointF a = pt(r.x1, r.y1);
        const QPointF b = pt(r.x2, r.y2);
        double dx = b.x() - a.x();
        if (dx == 0)
            dx = 1;
        // The line through both points is evaluated at the right edge. For a = (100, 200), b =
        // (50, 250) and an edge at 400 the slope is -1 and the end is (400, -100): with b to the
        // left, the ray runs away from it.
        const QPointF end(P.right(), a.y() + (b.y() - a.y()) / dx * (P.right() - a.x()));
        glowLine(canvas, a, end, withOpacity(r.color, sel ? 0.18 : 0.1), sel ? 7 : 5, 3, bound);
        strokeLine(canvas, a, end,
                   strokePen(withOpacity(r.color, sel ? 0.95 : 0.7),
                             sel ? std::max(r.strokePx, 2.0) : r.strokePx),
                   bound);
        if (sel) {
            handle(canvas, a, r.color, bound);
            handle(canvas, b, r.color, bound);
        }
    }

    // Parallel channels.
    for (qsizetype i = 0; i < in_.channels.size(); ++i) {
        const ChannelObj& c = in_.channels[i];
        const bool sel = isSelected(SelectedKind::channel, i);
        const QPointF a = pt(c.x1, c.y1);
        const QPointF b = pt(c.x2, c.y2);
        // The offset is a price, not a pixel distance, so the gap between the two lines grows and
        // shrinks with the price scale.
        const QPointF pa = pt(c.x1, c.y1 + c.yOffset);
        const QPointF pb = pt(c.x2, c.y2 + c.yOffset);
        const QPen pen = strokePen(withOpacity(c.color, sel ? 0.95 : 0.7),
                                   sel ? std::max(c.strokePx, 2.0) : c.strokePx);
        strokeLine(canvas, a, b, pen, bound);
        strokeLine(canvas, pa, pb, pen, bound);
        // The corners go round the outline: along the base line, then back along the parallel one.
        // Swapping pb and pa would cross the sides and fill a bow tie.
        fillPath(canvas, quad(a, b, pb, pa), withOpacity(c.color, sel ? 0.1 : 0.05));
        glowLine(canvas, a, b, withOpacity(c.color, sel ? 0.2 : 0.1), sel ? 7 : 5, 3, bound);
        if (sel) {
            handle(canvas, a, c.color, bound);
            handle(canvas, b, c.color, bound);
            // The third handle is at the middle of the parallel line, the one place that stands
            // for the offset and not for a base point.
            handle(canvas, (pa + pb) / 2, c.color, bound);
        }
    }

    // Ellipses.
    for (qsizetype i = 0; i < in_.ellipses.size(); ++i) {
        const EllipseObj& e = in_.ellipses[i];
        const bool sel = isSelected(SelectedKind::ellipse, i);
        const QPointF a = pt(e.x1, e.y1);
        const QPointF b = pt(e.x2, e.y2);
        // The reach test below compares coordinates, and comparisons with NaN are false, so a bad
        // oval would pass it.
        if (!chart::paint::isFinite(a) || !chart::paint::isFinite(b))
            continue;
        const QRectF r = QRectF(a, b).normalized();
        // An oval that cannot reach the panel is not drawn at all.
        if (r.right() < bound.left() || r.left() > bound.right() || r.bottom() < bound.top() ||
            r.top() > bound.bottom())
            continue;
        // An oval has no straight edges for clippedPolygon to cut, so one that reaches the bound
        // goes to the painter whole.
        QPainterPath oval;
        oval.addEllipse(r);
        if (e.fill)
            fillPath(canvas, oval, withOpacity(e.color, sel ? 0.18 : 0.1));
        canvas.setPen(strokePen(withOpacity(e.color, sel ? 0.95 : 0.55),
                                sel ? std::max(e.strokePx, 2.0) : e.strokePx));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawPath(oval);
        if (sel) {
            // The handles mark the corners of the surrounding rectangle, which lie outside the
            // curve itself.
            handle(canvas, r.topLeft(), e.color, bound);
            handle(canvas, r.topRight(), e.color, bound);
            handle(canvas, r.bottomLeft(), e.color, bound);
            handle(canvas, r.bottomRight(), e.color, bound);
        }
    }

    // Equidistant channels: point 3 sets the parallel line's price distance from the base line.
    for (qsizetype i = 0; i < in_.eqChannels.size(); ++i) {
        const EqChannelObj& q = in_.eqChannels[i];
        const bool sel = isSelected(SelectedKind::eqChannel, i);
        // This is the base line's price at the third point's index. With (10, 1.10), (20, 1.20)
        // and a third point (15, 1.25), base is 1.15 and d is 0.10, so the parallel line runs from
        // 1.20 to 1.30. If both base points share an index there is no slope to follow, and the
        // first price is used.
        const double base = std::abs(q.x2 - q.x1) >= 1e-9
                                ? q.y1 + (q.x3 - q.x1) / (q.x2 - q.x1) * (q.y2 - q.y1)
                                : q.y1;
        const double d = q.y3 - base;
        const QPointF a = pt(q.x1, q.y1);
        const QPointF b = pt(q.x2, q.y2);
        const QPointF pa = pt(q.x1, q.y1 + d);
        const QPointF pb = pt(q.x2, q.y2 + d);
        // Half the distance gives the middle line; in the same example it runs from 1.15 to 1.25.
        const QPointF ma = pt(q.x1, q.y1 + d / 2);
        const QPointF mb = pt(q.x2, q.y2 + d / 2);
        if (q.fill)
            fillPath(canvas, quad(a, b, pb, pa), withOpacity(q.color, sel ? 0.1 : 0.06));
        glowLine(canvas, a, b, withOpacity(q.color, sel ? 0.15 : 0.08), 6, 3, bound);
        const QPen pen = strokePen(withOpacity(q.color, sel ? 0.95 : 0.65),
                                   sel ? std::max(q.strokePx, 2.0) : q.strokePx);
        strokeLine(canvas, a, b, pen, bound);
        strokeLine(canvas, pa, pb, pen, bound);
        // The middle line is 0.4 px thinner than the outer ones but never under 1 px: a stroke of
        // 1.5 gives 1.1, a stroke of 1.2 gives 1.
        drawDashedLine(canvas, ma, mb,
                       strokePen(withOpacity(q.color, 0.45), std::max(q.strokePx - 0.4, 1.0)), 5, 4,
                       dashBound);
        if (sel) {
            handle(canvas, a, q.color, bound);
            handle(canvas, b, q.color, bound);
            handle(canvas, pt(q.x3, q.y3), q.color, bound);
        }
    }

    // Arrows: the head's size follows the stored width, not the selected one.
    for (qsizetype i = 0; i < in_.arrows.size(); ++i) {
        const ArrowObj& ar = in_.arrows[i];
        const bool sel = isSelected(SelectedKind::arrow, i);
        const QPointF tail = pt(ar.x1, ar.y1);
        const QPointF head = pt(ar.x2, ar.y2);
        if (!chart::paint::isFinite(tail) || !chart::paint::isFinite(head))
            continue;
        glowLine(canvas, tail, head, withOpacity(ar.color, sel ? 0.18 : 0.08), 6, 3, bound);
        strokeLine(canvas, tail, head,
                   strokePen(withOpacity(ar.color, sel ? 0.95 : 0.75),
                             sel ? std::max(ar.strokePx, 2.0) : ar.strokePx, Qt::RoundCap),
                   bound);
        const QPointF shaft = head - tail;
        const double length = std::hypot(shaft.x(), shaft.y());
        // With tail and head on the same spot there is no direction to point in, and dividing by
        // the length would fail, so the head is left out.
        if (length > 0.01) {
            const QPointF u = shaft / length;
            // L is the head's length and h half its width, both in pixels. A stroke of 2 gives
            // 11.8 and 6.9, so the head is 13.8 px across.
            const double L = ar.strokePx * 1.4 + 9;
            const double h = ar.strokePx * 0.7 + 5.5;
            // The middle of the head's back edge, L pixels behind the tip along the shaft. The two
            // back corners lie h to either side of it along the normal n.
            const QPointF base = head - u * L;
            const QPointF n(-u.y(), u.x());
            fillPath(canvas, clippedPolygon(QPolygonF({head, base + n * h, base - n * h}), bound),
                     withOpacity(ar.color, sel ? 0.95 : 0.85));
        }
        if (sel) {
            handle(canvas, tail, ar.color, bound);
            handle(canvas, head, ar.color, bound);
        }
    }

    // Text labels: the anchor is the text's left edge at its vertical middle.
    for (qsizetype i = 0; i < in_.textLabels.size(); ++i) {
        const TextLabelObj& t = in_.textLabels[i];
        const bool sel = isSelected(SelectedKind::textLabel, i);
        const QPointF anchorPt = pt(t.xIndex, t.price);
        if (!chart::paint::isFinite(anchorPt))
            continue;
        QFont font;
        // The size is limited before it is rounded to an int, and it stays at least 1 because
        // QFont rejects a pixel size of zero or less.
        font.setPixelSize(std::max(1, int(std::lround(std::clamp(t.fontSize, 1.0, 512.0)))));
        font.setWeight(QFont::DemiBold);
        WrappedText text;
        // The text has to be laid out before the visibility test, because the box is known only
        // from its wrapped size.
        layoutWrapped(text, t.text, font, 240);
        const double x = anchorPt.x();
        const double y = anchorPt.y();
        const double th = text.size.height();
        // Padding is 6 px at the sides and 3 px above and below. A text of 100 by 20 anchored at
        // (200, 300) gets a box from (194, 287) to (306, 313), with the text itself starting at x
        // = 200.
        const QRectF box(x - 6, y - th / 2 - 3, text.size.width() + 12, th + 6);
        if (!box.intersects(bound))
            continue;
        canvas.setPen(strokePen(withOpacity(t.color, sel ? 0.9 : 0.45), sel ? 1.4 : 1));
        canvas.setBrush(withOpacity(in_.palette.bgScale, sel ? 0.95 : 0.78));
        canvas.drawRoundedRect(box, 4, 4);
        // The layout draws with the painter's current pen, which still holds the faded frame
        // colour, so the text colour is set first.
        canvas.setPen(t.color);
        text.layout.draw(&canvas, QPointF(x, y - th / 2));
        if (sel)
            handle(canvas, QPointF(x - 6, y), t.color, bound);
    }

    // Horizontal lines: no handles and no price badge.
    for (qsizetype i = 0; i < in_.hLines.size(); ++i) {
        const HLineObj& h = in_.hLines[i];
        const bool sel = isSelected(SelectedKind::hLine, i);
        const double y = fr.yOf(h.price);
        // A price that does not map to a finite y needs no check here: clipLine rejects it for the
        // glow and again for the line.
        glowLine(canvas, QPointF(P.left(), y), QPointF(P.right(), y),
                 withOpacity(h.color, sel ? 0.15 : 0.06), 8, 4, bound);
        across(y, strokePen(withOpacity(h.color, sel ? 0.9 : 0.55),
                            sel ? std::max(h.strokePx, 2.0) : h.strokePx));
    }
    canvas.restore();
}

// Only the part of the segment inside `bound` is dashed, in the phase the whole segment would
// have: a point far off screen must not turn into millions of invisible dashes.
void ChartPainter::drawDashedLine(QPainter& canvas, const QPointF& from, const QPointF& to,
                                  const QPen& pen, double dash, double gap, const QRectF& bound) {
    // The dash must be positive because the loop below moves on by dash plus gap; a period of zero
    // would never reach the end.
    if (!chart::paint::isFinite(from) || !chart::paint::isFinite(to) || !(dash > 0) ||
        !std::isfinite(dash) || !std::isfinite(gap))
        return;
    // A negative gap counts as none, so the dashes touch and the line looks solid.
    gap = std::max(gap, 0.0);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Written as a negated comparison so that NaN is turned away too. A segment this short has no
    // usable direction.
    if (!(length >= 0.001) || !std::isfinite(length))
        return;
    const auto span = chart::paint::clipSpan(from, to, bound);
    if (!span)
        return;
    const QPointF u = d / length;
    const double start = span->first * length;
    const double stop = span->second * length;
    const double period = dash + gap;
    // Starts at the last dash that begins at or before the visible part, which keeps the pattern
    // still while the bound moves along the line. With dash 5, gap 4 and a start at 20, t is 18:
    // the first piece is 20 to 23 and the next 27 to 32.
    double t = std::floor(start / period) * period;
    // Up to 64 pieces fit on the stack; a longer run moves to the heap.
    QVarLengthArray<QLineF, 64> pieces;
    while (t < stop) {
        const double a = std::max(t, start);
        const double e = std::min({t + dash, length, stop});
        // When the visible part begins inside a gap, the first dash ends before it starts and is
        // dropped. With t = 18 and a start at 24, the dash would end at 23.
        if (e > a)
            pieces.append(QLineF(from + u * a, from + u * e));
        t += period;
    }
    if (pieces.isEmpty())
        return;
    canvas.save();
    // Each dash is a segment of its own, so the pen should have flat caps: round or square ones
    // would lengthen the dashes into the gaps.
    canvas.setPen(pen);
    canvas.drawLines(pieces.constData(), int(pieces.size()));
    canvas.restore();
}

} // namespace phone_chart
