/*
 * Draws icons from short texts that describe figures on a 24-unit grid. paintGlyph() sets up the
 * grid with an IconGrid, looks up the text in figuresOf() and hands it to drawFigures(), which
 * splits it into figures and leaves paths to pathOf(). Two icons that need computed shapes are
 * built in paintGlyph() itself. Pen and brush changes made by one figure carry over to the next
 * and are undone when the IconGrid goes.
 */
#include "widgets/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <array>

namespace line_icons {

IconGrid::IconGrid(QPainter& painter, const QRectF& box, const QColor& color, qreal strokeWidth)
    : painter_(painter) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.translate(box.topLeft());
    // The two axes scale separately, so a box that is not square stretches the icon. The pen
    // scales too: a width of 1.9 in a 48 by 48 box is 3.8 wide.
    painter_.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

// Undoes the save() of the constructor, so any further save() made on the painter in between must
// have been restored by now.
IconGrid::~IconGrid() {
    painter_.restore();
}

namespace {

QPainterPath pathOf(const QList<QStringView>& tokens) {
    QPainterPath path;
    // Token 0 is the "P" that marked the figure as a path.
    qsizetype i = 1;
    while (i < tokens.size()) {
        const QStringView command = tokens.at(i++);
        // How many numbers follow the command. Z and unknown letters take none, so an unknown one
        // is skipped and reading goes on at the next token.
        const int count = command == u"M" || command == u"L"   ? 2
                          : command == u"Q"                    ? 4
                          : command == u"C" || command == u"A" ? 6
                                                               : 0;
        std::array<qreal, 6> v{};
        // Reading past the end gives an empty token and so 0, which means a path cut short draws
        // wrongly but does not read out of range.
        for (int k = 0; k < count; ++k)
            v[k] = tokens.value(i++).toDouble();
        if (command == u"M")
            path.moveTo(v[0], v[1]);
        else if (command == u"L")
            path.lineTo(v[0], v[1]);
        else if (command == u"Q")
            path.quadTo(v[0], v[1], v[2], v[3]);
        else if (command == u"C")
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (command == u"A")
            path.arcTo(QRectF(v[0], v[1], v[2], v[3]), v[4], v[5]);
        else if (command == u"Z")
            path.closeSubpath();
    }
    return path;
}

// The icons that are figures alone.
QStringView figuresOf(Glyph glyph) {
    switch (glyph) {
    case Glyph::envelope:
        return u"R 3 5.5 18 13 2; P M 3.5 7 L 12 13 L 20.5 7";
    case Glyph::padlock:
        // The shackle's arc starts at 180 degrees, the left point 8, 7.5 where the line before it
        // ended, and sweeps -180, clockwise over the top, to 16, 7.5.
        return u"R 5 10.5 14 10 2; P M 8 10.5 L 8 7.5 A 8 3.5 8 8 180 -180 L 16 10.5;"
               u"L 12 14.5 12 16.5";
    case Glyph::eye:
        return u"P M 2.5 12 Q 12 2.5 21.5 12 Q 12 21.5 2.5 12; E 12 12 3 3";
    case Glyph::eyeCrossed:
        return u"P M 2.5 12 Q 12 2.5 21.5 12 Q 12 21.5 2.5 12; E 12 12 3 3; L 4 4 20 20";
    case Glyph::person:
        return u"E 12 8 3.8 3.8; P M 4.5 20.5 C 4.5 16 8 13.8 12 13.8 C 16 13.8 19.5 16 19.5 20.5";
    case Glyph::phone:
        return u"R 6.5 2.5 11 19 2.2; L 10.5 18.5 13.5 18.5";
    case Glyph::globe:
        return u"E 12 12 9 9; E 12 12 3.8 9; L 3 12 21 12; L 4.5 7.5 19.5 7.5;"
               u"L 4.5 16.5 19.5 16.5";
    case Glyph::giftCard:
        return u"R 3 7 18 13 2; L 3 12 21 12; L 9 7 9 20;"
               u"P M 9 7 C 7 3 4 4.5 6 7 M 9 7 C 11 3 14 4.5 12 7";
    case Glyph::mailOpen:
        return u"P M 3 10 L 12 3.5 L 21 10 L 21 20.5 L 3 20.5 Z; P M 3.5 10.5 L 12 16 L 20.5 10.5";
    case Glyph::key:
        return u"E 7.5 16.5 4 4; L 10.4 13.6 20.5 3.5; L 17.5 6.5 20 9; L 14.8 9.2 16.8 11.2";
    case Glyph::circle:
        return u"E 12 12 9 9";
    case Glyph::backArrow:
        return u"L 20 12 4.5 12; P M 11 5.5 L 4.5 12 L 11 18.5";
    case Glyph::lineChart:
        return u"L 3 3.5 3 20.5; L 3 20.5 21 20.5; P M 6.5 15.5 L 10.5 10.5 L 14 13.5 L 20 6.5";
    case Glyph::pencil:
        return u"P M 4 20 L 5 15.5 L 15.5 5 L 19 8.5 L 8.5 19 Z; L 13 7.5 16.5 11";
    case Glyph::bell:
        return u"P M 5 17 L 6.5 15 L 6.5 10.5 C 6.5 7 9 4.5 12 4.5 C 15 4.5 17.5 7 17.5 10.5"
               u" L 17.5 15 L 19 17 Z; A 10 17.5 4 3.5 180 180; L 12 2.5 12 4.5";
    case Glyph::info:
        // The order matters: the ring and the stem are stroked first, then the brush is set and
        // the pen dropped, so the dot alone is filled.
        return u"E 12 12 9 9; L 12 11 12 16.5; brush; nopen; E 12 7.8 1.2 1.2";
    case Glyph::lockReset:
    // These two have no text; paintGlyph() handles them before it would ask for one.
    case Glyph::checkCircle:
        break;
    }
    return {};
}

} // namespace

void drawFigures(QPainter& p, QStringView figures, const QColor& color) {
    for (QStringView figure : figures.split(u';', Qt::SkipEmptyParts)) {
        const QList<QStringView> t = figure.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (t.isEmpty())
            continue;
        // Numbers count from 1 because token 0 is the kind of figure; a missing one reads as 0.
        const auto n = [&t](qsizetype i) { return t.value(i).toDouble(); };
        const QStringView kind = t.first();
        // For "A", drawArc() takes sixteenths of a degree, so 180 becomes 2880, while the arcs
        // inside a path stay in plain degrees.
        if (kind == u"L")
            p.drawLine(QPointF(n(1), n(2)), QPointF(n(3), n(4)));
        else if (kind == u"E")
            p.drawEllipse(QPointF(n(1), n(2)), n(3), n(4));
        else if (kind == u"R")
            p.drawRoundedRect(QRectF(n(1), n(2), n(3), n(4)), n(5), n(5));
        else if (kind == u"A")
            p.drawArc(QRectF(n(1), n(2), n(3), n(4)), qRound(n(5) * 16), qRound(n(6) * 16));
        else if (kind == u"P")
            p.drawPath(pathOf(t));
        else if (kind == u"brush")
            p.setBrush(color);
        else if (kind == u"nobrush")
            p.setBrush(Qt::NoBrush);
        else if (kind == u"nopen")
            p.setPen(Qt::NoPen);
    }
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    // Has to be a named variable: it keeps the grid in force until the function returns, on every
    // branch.
    const IconGrid grid(p, box, color, 1.9);
    switch (glyph) {
    case Glyph::lockReset: {
        // A padlock inside a turning arrow.
        QPainterPath turn;
        // Moving to the arc's start first avoids a line from the origin. The sweep of -300 runs
        // clockwise from 150 to 210 degrees and leaves a gap of 60 on the left.
        turn.arcMoveTo(QRectF(3, 3, 18, 18), 150);
        turn.arcTo(QRectF(3, 3, 18, 18), 150, -300);
        p.drawPath(turn);
        // The start of the arc, about 4.2, 7.5, where the two strokes of the arrow head meet.
        const QPointF tip = turn.pointAtPercent(0);
        p.drawLine(tip, tip + QPointF(-0.6, -3.6));
        p.drawLine(tip, tip + QPointF(3.4, -0.9));
        drawFigures(
            p, u"R 9 11.5 6 5 1; P M 10.3 11.5 L 10.3 10.3 A 10.3 8.6 3.4 3.4 180 -180 L 13.7 11.5",
            color);
        break;
    }
    case Glyph::checkCircle: {
        // A filled disc with the tick cut out of it.
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7.2, 12.3);
        tick.lineTo(10.6, 15.6);
        tick.lineTo(16.9, 8.9);
        QPainterPathStroker stroker;
        stroker.setWidth(2.4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The tick becomes an outline 2.4 wide and is taken out of the disc, so whatever lies
        // behind the icon shows through it. Without a pen the disc keeps its radius of 10 and the
        // tick its width.
        p.drawPath(disc.subtracted(stroker.createStroke(tick)));
        break;
    }
    default:
        drawFigures(p, figuresOf(glyph), color);
        break;
    }
}

// The path is in grid units and is not scaled here, so it needs an IconGrid or a transform of the
// caller's. Its halves mirror each other about x 12.
QPainterPath shieldPath() {
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11);
    shield.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
    shield.cubicTo(7.5, 19.5, 4, 16, 4, 11);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    return shield;
}

} // namespace line_icons
