#pragma once

// The line icons the pages draw themselves. Every icon is designed on a 24-unit grid and scaled
// to the box it is given; its strokes have round caps and joins.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace line_icons {

// While it lives, `painter` draws on the 24-unit grid of an icon placed in `box`: antialiased,
// without a brush, with a round-capped, round-joined pen of `strokeWidth` grid units in `color`.
// The painter's former state comes back when it goes.
class IconGrid {
public:
    IconGrid(QPainter& painter, const QRectF& box, const QColor& color, qreal strokeWidth);
    ~IconGrid();
    IconGrid(const IconGrid&) = delete;
    IconGrid& operator=(const IconGrid&) = delete;

private:
    QPainter& painter_;
};

// Draws an icon written as figures on the 24-unit grid (inside an IconGrid), one after another in
// the painter's pen and brush. Figures are separated by ";":
//   L x1 y1 x2 y2          a line
//   E cx cy rx ry          an ellipse
//   R x y w h r            a rounded rectangle
//   A x y w h start span   an arc, angles in degrees
//   P ...                  a path: M x y, L x y, Q cx cy x y, C x1 y1 x2 y2 x y,
//                          A x y w h start sweep (an arc joined to the path), Z
//   brush, nobrush, nopen  fill what follows in `color`, stop filling, drop the outline
void drawFigures(QPainter& p, QStringView figures, const QColor& color);

// The icons of the sign-in, registration and password-reset pages.
enum class Glyph {
    envelope,
    padlock,
    eye,
    eyeCrossed,
    person,
    phone,
    globe,
    giftCard,
    lockReset,
    mailOpen,
    key,
    checkCircle,
    circle,
    backArrow,
    lineChart,
    pencil,
    bell,
    info,
};

// The outline of a shield on the 24-unit grid: flat top, pointed foot.
QPainterPath shieldPath();

// Draws `glyph` into `box` in `color`.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);

} // namespace line_icons
