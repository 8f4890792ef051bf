/*
 * Draws the glyphs of the profile pages as vector shapes, so they can be painted at any size and
 * in any colour. glyphOf translates a promotion's icon into a Glyph, paintGlyph draws it, and
 * IconView wraps one glyph in a widget that calls paintGlyph when it is painted. The shapes have
 * fixed coordinates laid out around the centre (12, 12), with y growing downwards. The globe and
 * the mail glyph are passed on to line_icons instead.
 */
#include "screens/profile/profile_icons.h"

#include "widgets/line_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace profile_icons {

namespace {

// Builds a closed five-pointed star from ten corners that alternate between the outer and the
// inner radius. The closer the two radii, the blunter the points.
QPainterPath starPath(QPointF centre, qreal outer, qreal inner) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        // Starts at -90 degrees, which is straight up because y grows downwards, and moves 36
        // degrees per corner. With centre (12, 12) and outer radius 10, corner 0 is (12, 2);
        // corner 1 lies on the inner radius at -54 degrees.
        const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF at(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(at);
        else
            star.lineTo(at);
    }
    star.closeSubpath();
    return star;
}

// Draws the hub and the toothed rim with the pen already set on the painter, in the same
// coordinates as the other glyphs.
void paintGear(QPainter& p) {
    p.drawEllipse(QPointF(12, 12), 3, 3);
    // Eight teeth around a ring.
    QPainterPath gear;
    constexpr int teeth = 8;
    // Four corners per tooth, 32 in all: inner, outer, outer, inner. Two neighbouring inner
    // corners form the gap between two teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        const bool outer = i % 4 == 1 || i % 4 == 2;
        const qreal r = outer ? 9.5 : 7.3;
        // The step is 360 / 32 = 11.25 degrees, shifted back by half a step. The outer corners 1
        // and 2 of the first tooth thus lie at 5.625 and 16.875 degrees.
        const qreal a = (i - 0.5) * 2 * std::numbers::pi / (teeth * 4);
        const QPointF at(12 + r * std::cos(a), 12 + r * std::sin(a));
        if (i == 0)
            gear.moveTo(at);
        else
            gear.lineTo(at);
    }
    gear.closeSubpath();
    p.drawPath(gear);
}

} // namespace

Glyph glyphOf(profile_hub::PromoIcon icon) {
    using profile_hub::PromoIcon;
    // Without a default label, a compiler that warns about unhandled enum values can point out a
    // new PromoIcon that has no case here.
    switch (icon) {
    case PromoIcon::bitcoin:
        return Glyph::bitcoin;
    case PromoIcon::coin:
        return Glyph::coin;
    case PromoIcon::autoGraph:
        return Glyph::autoGraph;
    case PromoIcon::star:
        return Glyph::star;
    case PromoIcon::rocket:
        return Glyph::rocket;
    case PromoIcon::giftCard:
        return Glyph::giftCard;
    case PromoIcon::trendingUp:
        return Glyph::trendingUp;
    case PromoIcon::diamond:
        return Glyph::diamond;
    case PromoIcon::bolt:
        return Glyph::bolt;
    case PromoIcon::savings:
        return Glyph::savings;
    case PromoIcon::percent:
        return Glyph::percent;
    case PromoIcon::localOffer:
        return Glyph::localOffer;
    case PromoIcon::celebration:
        return Glyph::celebration;
    case PromoIcon::premium:
        return Glyph::premium;
    }
    // Reached only for a value outside the listed icons, which then shows as a star.
    return Glyph::star;
}

// Draws one glyph into the box. strokeWidth has no effect on the globe and the mail glyph, which
// go to line_icons without it.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color,
                qreal strokeWidth) {
    if (glyph == Glyph::globe) {
        line_icons::paintGlyph(p, line_icons::Glyph::globe, box, color);
        return;
    }
    if (glyph == Glyph::mail) {
        line_icons::paintGlyph(p, line_icons::Glyph::envelope, box, color);
        return;
    }
    // The coordinates below take no account of the box; box, colour and stroke width are handed to
    // this grid, so it has to be set up before the first shape is drawn.
    line_icons::IconGrid grid(p, box, color, strokeWidth);
    switch (glyph) {
    case Glyph::shieldCheck:
        p.drawPath(line_icons::shieldPath());
        p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15.5, 9.5}}));
        break;
    case Glyph::shield:
        p.drawPath(line_icons::shieldPath());
        break;
    case Glyph::wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.drawRoundedRect(QRectF(14, 10.5, 7, 5), 1.5, 1.5);
        break;
    case Glyph::people:
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 0 to 180 * 16 is the upper half of the ellipse: shoulders from (15, 19) over (9, 14) to
        // (3, 19).
        p.drawArc(QRectF(3, 14, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.6, 2.6);
        p.drawArc(QRectF(13, 14.5, 9, 8), 0, 180 * 16);
        break;
    case Glyph::handshake:
        p.drawPolyline(QPolygonF({{2, 9}, {6, 7}, {10, 9}, {14, 7}, {18, 9}, {22, 7}}));
        p.drawPolyline(QPolygonF({{6, 12}, {10, 16}, {12, 15}, {14, 17}, {18, 13}}));
        p.drawLine(QPointF(10, 9), QPointF(14, 13));
        break;
    case Glyph::copyAll:
        p.drawRoundedRect(QRectF(8, 3, 12, 14), 2, 2);
        // Only the part of the rear sheet that sticks out is drawn. The line stops at (5, 7) and
        // (16, 20), short of the front sheet, which begins at x = 8 and ends at y = 17.
        p.drawPolyline(QPolygonF({{5, 7}, {4, 7}, {4, 21}, {16, 21}, {16, 20}}));
        break;
    case Glyph::barChart:
        p.drawLine(QPointF(6, 20), QPointF(6, 12));
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawLine(QPointF(18, 20), QPointF(18, 9));
        break;
    case Glyph::giftCard:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(12, 7), QPointF(12, 20));
        // The two loops of the bow touch at x = 12, above the ribbon, and rest on the top edge of
        // the box at y = 7.
        p.drawEllipse(QRectF(8, 3.5, 4, 3.5));
        p.drawEllipse(QRectF(12, 3.5, 4, 3.5));
        break;
    case Glyph::headset:
        // The band ends at (4, 11) and (20, 11), level with the tops of the two ear pieces.
        p.drawArc(QRectF(4, 3, 16, 16), 0, 180 * 16);
        p.drawRoundedRect(QRectF(3.5, 11, 4, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(16.5, 11, 4, 7), 1.5, 1.5);
        p.drawPolyline(QPolygonF({{18.5, 18}, {18.5, 20}, {13, 21}}));
        break;
    case Glyph::chatBubble: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
        p.drawPath(bubble);
        // The tail starts and ends on the lower edge of the bubble, 4 + 13 = 17.
        p.drawPolyline(QPolygonF({{8, 17}, {7, 21}, {12, 17}}));
        break;
    }
    case Glyph::document:
        p.drawPolygon(QPolygonF({{6, 2.5}, {14, 2.5}, {19, 7.5}, {19, 21.5}, {6, 21.5}}));
        p.drawLine(QPointF(9, 12), QPointF(16, 12));
        p.drawLine(QPointF(9, 16), QPointF(16, 16));
        break;
    case Glyph::settings:
        paintGear(p);
        break;
    case Glyph::logout:
        p.drawPolyline(QPolygonF({{10, 4}, {4, 4}, {4, 20}, {10, 20}}));
        p.drawLine(QPointF(9, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({{16, 8}, {20, 12}, {16, 16}}));
        break;
    case Glyph::layers:
        p.drawPolygon(QPolygonF({{12, 3}, {21, 8}, {12, 13}, {3, 8}}));
        // The lower layers show only their front edges, each 4 units below the one above: the
        // front corners are at y = 13, 17 and 21.
        p.drawPolyline(QPolygonF({{3, 12}, {12, 17}, {21, 12}}));
        p.drawPolyline(QPolygonF({{3, 16}, {12, 21}, {21, 16}}));
        break;
    case Glyph::verified:
        // An inner radius of 7.8 against 10 gives shallow points, so the shape reads as a seal
        // with room for the tick.
        p.drawPath(starPath({12, 12}, 10, 7.8));
        p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15.5, 9.5}}));
        break;
    case Glyph::chevron:
        p.drawPolyline(QPolygonF({{9, 5}, {16, 12}, {9, 19}}));
        break;
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::arrowDown:
        p.drawPolyline(QPolygonF({{6, 9}, {12, 15}, {18, 9}}));
        break;
    case Glyph::telegram:
        p.drawPolygon(QPolygonF({{2.5, 11}, {21, 3.5}, {17.5, 20.5}, {11, 15.5}}));
        p.drawPolyline(QPolygonF({{21, 3.5}, {9, 14}, {9.5, 19.5}, {11, 15.5}}));
        break;
    case Glyph::loudspeaker:
        p.drawPolygon(QPolygonF({{3, 9}, {8, 9}, {17, 4}, {17, 20}, {8, 15}, {3, 15}}));
        p.drawLine(QPointF(8, 15), QPointF(9.5, 21));
        p.drawLine(QPointF(20, 10), QPointF(20, 14));
        break;
    case Glyph::openInNew:
        // The frame is left open between (11, 4) and (20, 13), where the arrow leaves through the
        // corner.
        p.drawPolyline(QPolygonF({{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}}));
        p.drawLine(QPointF(11, 13), QPointF(20, 4));
        p.drawPolyline(QPolygonF({{14, 4}, {20, 4}, {20, 10}}));
        break;
    case Glyph::gavel:
        // The head is drawn as a level rectangle around its own centre, moved to (11, 9) and
        // turned by 45 degrees. The state is restored before the handle and the base line, whose
        // coordinates are those of the untilted grid.
        p.save();
        p.translate(11, 9);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-5, -3, 10, 6), 1, 1);
        p.restore();
        p.drawLine(QPointF(12.5, 10.5), QPointF(20, 18));
        p.drawLine(QPointF(3, 21), QPointF(12, 21));
        break;
    case Glyph::warning:
        p.drawPolygon(QPolygonF({{12, 3}, {22, 20.5}, {2, 20.5}}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        // A point is drawn with the pen, so the size of this dot follows the stroke width.
        p.drawPoint(QPointF(12, 17.5));
        break;
    case Glyph::bank:
        p.drawPolygon(QPolygonF({{3, 9}, {12, 3.5}, {21, 9}}));
        for (const qreal x : {6.0, 10.0, 14.0, 18.0})
            p.drawLine(QPointF(x, 11), QPointF(x, 18));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        break;
    case Glyph::bitcoin:
        p.drawLine(QPointF(8, 5), QPointF(14, 5));
        // From -90 degrees over a span of 180 is the right half of the ellipse. The upper bowl
        // reaches x = 17 and the lower one x = 18.
        p.drawArc(QRectF(10, 5, 7, 7), -90 * 16, 180 * 16);
        p.drawArc(QRectF(10, 12, 8, 7), -90 * 16, 180 * 16);
        p.drawLine(QPointF(9, 4), QPointF(9, 20));
        p.drawLine(QPointF(8, 12), QPointF(14, 12));
        p.drawLine(QPointF(8, 19), QPointF(14, 19));
        p.drawLine(QPointF(11, 2.5), QPointF(11, 5));
        p.drawLine(QPointF(11, 19), QPointF(11, 21.5));
        break;
    case Glyph::coin:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        // Two three-quarter arcs make the S: the upper runs from (15, 9.5) over the top and the
        // left to (12, 12), the lower from (9, 14.5) under the bottom and the right to the same
        // point.
        p.drawArc(QRectF(9, 7, 6, 5), 0, 270 * 16);
        p.drawArc(QRectF(9, 12, 6, 5), 180 * 16, 270 * 16);
        p.drawLine(QPointF(12, 5.5), QPointF(12, 18.5));
        break;
    case Glyph::autoGraph:
    // Both glyphs share the rising line and its arrowhead; autoGraph adds a small star in the free
    // corner at the upper left.
    case Glyph::trendingUp:
        p.drawPolyline(QPolygonF({{3, 18}, {9, 12}, {13, 15}, {21, 7}}));
        p.drawPolyline(QPolygonF({{16, 7}, {21, 7}, {21, 12}}));
        if (glyph == Glyph::autoGraph)
            p.drawPath(starPath({6.5, 6}, 3, 1.2));
        break;
    case Glyph::star:
        // The centre is half a unit low because a five-pointed star reaches less far down than up:
        // this one spans about 3 to 20.2.
        p.drawPath(starPath({12, 12.5}, 9.5, 4));
        break;
    case Glyph::rocket: {
        QPainterPath body;
        body.moveTo(12, 2.5);
        body.cubicTo(16, 6, 16, 12, 14.5, 16);
        body.lineTo(9.5, 16);
        // Mirrors the first curve about x = 12, so 16 becomes 8 and 14.5 becomes 9.5; the two fins
        // mirror each other in the same way.
        body.cubicTo(8, 12, 8, 6, 12, 2.5);
        p.drawPath(body);
        p.drawEllipse(QPointF(12, 9), 1.5, 1.5);
        p.drawPolyline(QPolygonF({{9, 12}, {6, 15}, {6, 18}, {9.5, 16}}));
        p.drawPolyline(QPolygonF({{15, 12}, {18, 15}, {18, 18}, {14.5, 16}}));
        p.drawLine(QPointF(12, 18), QPointF(12, 21.5));
        break;
    }
    case Glyph::diamond:
        p.drawPolygon(QPolygonF({{7, 4}, {17, 4}, {21, 9}, {12, 21}, {3, 9}}));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawPolyline(QPolygonF({{9, 9}, {12, 21}, {15, 9}}));
        break;
    case Glyph::bolt:
        p.drawPolygon(
            QPolygonF({{13, 2}, {5, 13.5}, {11.5, 13.5}, {10.5, 22}, {19, 10}, {12.5, 10}}));
        break;
    case Glyph::savings:
        p.drawEllipse(QRectF(3.5, 7, 16, 12));
        p.drawLine(QPointF(8, 18), QPointF(8, 21));
        p.drawLine(QPointF(15, 18), QPointF(15, 21));
        p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 9.5));
        p.drawEllipse(QPointF(16, 11.5), 0.6, 0.6);
        p.drawPolyline(QPolygonF({{17.5, 7.8}, {19, 4.5}, {14, 7}}));
        break;
    case Glyph::percent:
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
        break;
    case Glyph::localOffer:
        p.drawPolygon(QPolygonF({{3, 3}, {11, 3}, {21, 13}, {13, 21}, {3, 11}}));
        p.drawEllipse(QPointF(7.5, 7.5), 1.5, 1.5);
        break;
    case Glyph::celebration:
        p.drawPolygon(QPolygonF({{3, 21}, {8, 8}, {16, 16}}));
        p.drawLine(QPointF(14, 7), QPointF(17, 4));
        p.drawLine(QPointF(17, 10), QPointF(21, 9));
        p.drawLine(QPointF(12, 4), QPointF(12, 2));
        p.drawLine(QPointF(19, 14), QPointF(21, 15));
        break;
    case Glyph::premium:
        p.drawEllipse(QPointF(12, 9.5), 6.5, 6.5);
        p.drawPath(starPath({12, 9.5}, 3.2, 1.4));
        // The ribbon starts near the rim of the medal and is notched at (12, 20) between its two
        // ends at y = 22.
        p.drawPolyline(QPolygonF({{8, 15}, {8, 22}, {12, 20}, {16, 22}, {16, 15}}));
        break;
    // Both have returned at the top of the function, so nothing is left to draw.
    case Glyph::globe:
    case Glyph::mail:
        break;
    }
}

IconView::IconView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent)
    : ui_kit::IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {
    // Clicks go through to the widget behind, so an icon placed on a button or a row does not
    // swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Mirrors the chevron alone; the other glyphs look the same in both layout directions. The
// mirroring is done here and not in paintGlyph, so code that calls paintGlyph directly gets a
// chevron pointing right.
void IconView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    if (glyph_ == Glyph::chevron && layoutDirection() == Qt::RightToLeft) {
        // The chevron points the way the page goes: to the left in right-to-left text.
        p.translate(box.center().x() * 2, 0);
        // Together with the shift this maps x to 2 * centre - x, a flip about the middle of the
        // box. In a box from 0 to 20 the shift is 20, and x = 5 lands on 15. Without the shift the
        // glyph would be flipped out of the box.
        p.scale(-1, 1);
    }
    paintGlyph(p, glyph_, box, color);
}

} // namespace profile_icons
