/*
 * Draws a quote row's candle and badge onto the caller's painter and builds the fonts for the
 * badge labels. Both paint routines save the painter first and restore it on every way out, so
 * their pens, brushes and hints do not leak into later drawing. The candle scales its own values
 * to the canvas height, while the badge takes its labels and font size from the look it is given.
 * Label fonts are sized through rowFont with the painter's device, because the conversion depends
 * on that device's DPI.
 */
#include "screens/markets/quote_painters.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace markets {
namespace {

constexpr QRgb risingColor = 0xFF00E676;
constexpr QRgb fallingColor = 0xFFFF5252;

// Leaves its font and pen set on the painter, so a caller that draws a shape afterwards has to
// choose its pen again.
void paintLabel(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

void SessionCandle::paint(QPainter& p, QSizeF canvas) const {
    const double w = canvas.width();
    const double h = canvas.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Both values must be missing; a candle with just one of them above 0 is still drawn below.
    if (v_.open <= 0 && v_.high <= 0) {
        p.setPen(QPen(withOpacity(Qt::white, 0.1), 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(w / 2, 4), QPointF(w / 2, h - 4));
        p.restore();
        return;
    }
    const QColor color = QColor::fromRgba(v_.close >= v_.open ? risingColor : fallingColor);
    const double range = v_.high - v_.low;
    // A flat day has no range to divide by, so 0.05% of the open stands in: an open of 2000 gives
    // 1. The fallback to 1 covers an open that is not above 0.
    double scale = range > 0 ? range : 0.0005 * v_.open;
    if (scale <= 0)
        scale = 1;

    p.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    // With a real range the quotient is 1 and the wick fills the canvas height; on a flat day it
    // has no length.
    p.drawLine(QPointF(w / 2, 0), QPointF(w / 2, range / scale * h));

    // Distances run down from the high, as y grows downwards. On a height of 30 with high 110, low
    // 100, open 102 and close 108, the open lands at 24 and the close at 6.
    const double yOpen = (v_.high - v_.open) / scale * h;
    const double yClose = (v_.high - v_.close) / scale * h;
    const double top = std::min(yOpen, yClose);
    double bottom = std::max(yOpen, yClose);
    // Keeps the body visible when open and close nearly meet.
    if (bottom - top < 2)
        bottom = top + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(QPointF(w / 2 - 2.5, top), QPointF(w / 2 + 2.5, bottom)), 0.5, 0.5);
    p.restore();
}

bool SessionCandle::shouldRepaint(const SessionCandle& previous) const {
    // Written with != so that a value that is not a number compares as changed.
    const CandleValues& a = v_;
    const CandleValues& b = previous.v_;
    return a.open != b.open || a.high != b.high || a.low != b.low || a.close != b.close;
}

QFont rowFont(double pixelSize, int weight, const QPaintDevice* device, double letterSpacing) {
    QFont font = QGuiApplication::font();
    // Points are pixels times 72 over the DPI, so 12 pixels at 96 DPI become 9 points. Without a
    // usable device 96 is assumed. Going through points keeps fractions, as Qt's pixel size is a
    // whole number.
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

void paintBadge(QPainter& p, QPointF origin, const BadgeLook& look, const AppColors& colors) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(origin, QSizeF(badgeSize, badgeSize));
    const QPaintDevice* device = p.device();
    switch (look.kind) {
    case BadgeLook::Kind::symbol:
    case BadgeLook::Kind::plain: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(look.box.background));
        p.drawRoundedRect(box, 7, 7);
        const bool known = look.kind == BadgeLook::Kind::symbol;
        // A known symbol gets heavier, tighter lettering in its own colour; a plain one uses the
        // theme's secondary text colour.
        const QFont font =
            known ? rowFont(look.fontSize, 800, device, -0.3) : rowFont(look.fontSize, 700, device);
        paintLabel(p, box, look.box.label, font,
                   known ? QColor::fromRgba(look.box.text) : colors.textSecondary);
        break;
    }
    case BadgeLook::Kind::pair: {
        const QFont font = rowFont(look.fontSize, 800, device);
        const QRectF base(origin, QSizeF(22, 22));
        // An offset of 10 plus a side of 22 reaches exactly the badge's 32, so changing one of
        // these means adjusting the others.
        const QRectF quote(origin + QPointF(10, 10), QSizeF(22, 22));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(look.base.background));
        p.drawRoundedRect(base, 5, 5);
        paintLabel(p, base, look.base.label, font, QColor::fromRgba(look.base.text));
        // The quote square covers the base one, outlined in black so the two stay apart; the
        // outline lies inside the square's edge.
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor::fromRgba(look.quote.background));
        // The inset of 0.6 is half the 1.2 pen, which is centred on the path, and the radius
        // shrinks from 5 to 4.4 to match.
        p.drawRoundedRect(quote.adjusted(0.6, 0.6, -0.6, -0.6), 4.4, 4.4);
        paintLabel(p, quote, look.quote.label, font, QColor::fromRgba(look.quote.text));
        break;
    }
    }
    p.restore();
}

} // namespace markets
