#pragma once

// The line icons the pages draw themselves. Every icon is designed on a 24-unit grid and scaled
// to the box it is given; its strokes have round caps and joins.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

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
