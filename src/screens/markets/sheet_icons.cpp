/*
 * Draws the icons of the sheets as strokes on a 24-unit grid, in one colour. paintSheetIcon hands
 * three of them to the shared glyph painter and draws the others itself under an IconGrid, with
 * helpers for the star and bell shapes that several icons share. SheetIconView holds one icon and
 * forwards its paint call here.
 */
#include "screens/markets/sheet_icons.h"

#include "widgets/line_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace markets {
namespace {

// Ten corners 36 degrees apart, alternating between radius 9.5 and 4.2. The first angle is -90
// degrees, which is up because y grows downwards, so the top tip is at (12, 12.6 - 9.5) = (12,
// 3.1). The lower tips reach about y 20.3, so a centre slightly below 12 keeps the star near the
// middle of the grid.
QPolygonF starShape() {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9.5 : 4.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + r * std::cos(a), 12.6 + r * std::sin(a));
    }
    return star;
}

// Two curves meet at the top (12, 4.5) to form the dome, the sides flare out to the rim at y 18,
// and a short line below is the clapper. It uses the pen, brush and transform already on the
// painter, so a caller can shrink it.
void bellBody(QPainter& p) {
    QPainterPath bell;
    bell.moveTo(6, 16.5);
    bell.lineTo(6, 11);
    bell.cubicTo(6, 7, 8.5, 4.5, 12, 4.5);
    bell.cubicTo(15.5, 4.5, 18, 7, 18, 11);
    bell.lineTo(18, 16.5);
    bell.lineTo(19.5, 18);
    bell.lineTo(4.5, 18);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawLine(QPointF(10.5, 20.5), QPointF(13.5, 20.5));
}

} // namespace

void paintSheetIcon(QPainter& p, SheetIcon icon, const QRectF& box, const QColor& color) {
    using line_icons::Glyph;
    // These three take the box themselves, so they return before the grid is set up on the
    // painter.
    switch (icon) {
    case SheetIcon::info:
        line_icons::paintGlyph(p, Glyph::info, box, color);
        return;
    case SheetIcon::lineChart:
        line_icons::paintGlyph(p, Glyph::lineChart, box, color);
        return;
    case SheetIcon::checkCircle:
        line_icons::paintGlyph(p, Glyph::checkCircle, box, color);
        return;
    default:
        break;
    }
    // A named local, so it lives until the function ends; the cases below give coordinates on the
    // 24-unit grid, not in those of the box.
    const line_icons::IconGrid grid(p, box, color, 1.9);
    switch (icon) {
    case SheetIcon::magnifier:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case SheetIcon::star:
        p.drawPolygon(starShape());
        break;
    case SheetIcon::starFilled:
        // The same outline as the plain star plus a fill, so switching between the two does not
        // shift the shape.
        p.setBrush(color);
        p.drawPolygon(starShape());
        break;
    case SheetIcon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case SheetIcon::dragHandle:
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(5, y), QPointF(19, y));
        break;
    case SheetIcon::cross:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case SheetIcon::candlestick:
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.setBrush(color);
        p.drawRect(QRectF(5.5, 7, 5, 9));
        // Without this reset the second body would be filled like the first instead of hollow.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(13.5, 9, 5, 6));
        break;
    case SheetIcon::copy:
        p.drawRoundedRect(QRectF(8.5, 8.5, 11, 12), 2, 2);
        // Left open at the lower right, where the front sheet covers the back one.
        p.drawPolyline(QPolygonF({{5.5, 16}, {4.5, 16}, {4.5, 4.5}, {14.5, 4.5}, {14.5, 6}}));
        break;
    case SheetIcon::bellPlus:
        p.save();
        // Shrinks and shifts the bell to clear the top right corner: its right edge goes from 19.5
        // to 19.5 * 0.88 - 1.5 = 15.66, left of the plus that starts at 16.5. The restore comes
        // before the plus, which is placed in plain grid units.
        p.translate(-1.5, 1.5);
        p.scale(0.88, 0.88);
        bellBody(p);
        p.restore();
        p.drawLine(QPointF(19.5, 2.5), QPointF(19.5, 8.5));
        p.drawLine(QPointF(16.5, 5.5), QPointF(22.5, 5.5));
        break;
    case SheetIcon::bellOff:
        bellBody(p);
        p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case SheetIcon::bellRinging:
        bellBody(p);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this one runs from 100 to 180 degrees, and its mirror image on the right from 0 to 80.
        p.drawArc(QRectF(1.5, 4, 5, 9), 100 * 16, 80 * 16);
        p.drawArc(QRectF(17.5, 4, 5, 9), 0, 80 * 16);
        break;
    case SheetIcon::upDownArrows:
        p.drawLine(QPointF(8, 4), QPointF(8, 19));
        p.drawPolyline(QPolygonF({{4.5, 7.5}, {8, 4}, {11.5, 7.5}}));
        p.drawLine(QPointF(16, 5), QPointF(16, 20));
        p.drawPolyline(QPolygonF({{12.5, 16.5}, {16, 20}, {19.5, 16.5}}));
        break;
    case SheetIcon::arrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 19));
        p.drawPolyline(QPolygonF({{6, 13}, {12, 19}, {18, 13}}));
        break;
    case SheetIcon::arrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawPolyline(QPolygonF({{6, 11}, {12, 5}, {18, 11}}));
        break;
    case SheetIcon::trash:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}}));
        p.drawPolyline(QPolygonF({{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}}));
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
        break;
    default:
        break;
    }
}

SheetIconView::SheetIconView(SheetIcon icon, int size, ui_kit::ColorOf color, QWidget* parent)
    : IconWidget(size, std::move(color), parent)
    , icon_(icon) {}

void SheetIconView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    paintSheetIcon(p, icon_, box, color);
}

} // namespace markets
