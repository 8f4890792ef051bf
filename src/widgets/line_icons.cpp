#include "widgets/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace line_icons {

IconGrid::IconGrid(QPainter& painter, const QRectF& box, const QColor& color, qreal strokeWidth)
    : painter_(painter) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.translate(box.topLeft());
    painter_.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

IconGrid::~IconGrid() {
    painter_.restore();
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    const IconGrid grid(p, box, color, 1.9);
    switch (glyph) {
    case Glyph::envelope: {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        QPainterPath flap;
        flap.moveTo(3.5, 7);
        flap.lineTo(12, 13);
        flap.lineTo(20.5, 7);
        p.drawPath(flap);
        break;
    }
    case Glyph::padlock: {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    }
    case Glyph::eye:
    case Glyph::eyeCrossed: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == Glyph::eyeCrossed)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case Glyph::person: {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        QPainterPath shoulders;
        shoulders.moveTo(4.5, 20.5);
        shoulders.cubicTo(4.5, 16, 8, 13.8, 12, 13.8);
        shoulders.cubicTo(16, 13.8, 19.5, 16, 19.5, 20.5);
        p.drawPath(shoulders);
        break;
    }
    case Glyph::phone: {
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    }
    case Glyph::globe: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 3.8, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    }
    case Glyph::giftCard: {
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(9, 7), QPointF(9, 20));
        QPainterPath bow;
        bow.moveTo(9, 7);
        bow.cubicTo(7, 3, 4, 4.5, 6, 7);
        bow.moveTo(9, 7);
        bow.cubicTo(11, 3, 14, 4.5, 12, 7);
        p.drawPath(bow);
        break;
    }
    case Glyph::lockReset: {
        // A padlock inside a turning arrow.
        QPainterPath turn;
        turn.arcMoveTo(QRectF(3, 3, 18, 18), 150);
        turn.arcTo(QRectF(3, 3, 18, 18), 150, -300);
        p.drawPath(turn);
        const QPointF tip = turn.pointAtPercent(0);
        p.drawLine(tip, tip + QPointF(-0.6, -3.6));
        p.drawLine(tip, tip + QPointF(3.4, -0.9));
        p.drawRoundedRect(QRectF(9, 11.5, 6, 5), 1, 1);
        QPainterPath shackle;
        shackle.moveTo(10.3, 11.5);
        shackle.lineTo(10.3, 10.3);
        shackle.arcTo(QRectF(10.3, 8.6, 3.4, 3.4), 180, -180);
        shackle.lineTo(13.7, 11.5);
        p.drawPath(shackle);
        break;
    }
    case Glyph::mailOpen: {
        QPainterPath body;
        body.moveTo(3, 10);
        body.lineTo(12, 3.5);
        body.lineTo(21, 10);
        body.lineTo(21, 20.5);
        body.lineTo(3, 20.5);
        body.closeSubpath();
        p.drawPath(body);
        QPainterPath fold;
        fold.moveTo(3.5, 10.5);
        fold.lineTo(12, 16);
        fold.lineTo(20.5, 10.5);
        p.drawPath(fold);
        break;
    }
    case Glyph::key: {
        p.drawEllipse(QPointF(7.5, 16.5), 4, 4);
        p.drawLine(QPointF(10.4, 13.6), QPointF(20.5, 3.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(20, 9));
        p.drawLine(QPointF(14.8, 9.2), QPointF(16.8, 11.2));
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
        p.drawPath(disc.subtracted(stroker.createStroke(tick)));
        break;
    }
    case Glyph::circle: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    }
    case Glyph::backArrow: {
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        QPainterPath head;
        head.moveTo(11, 5.5);
        head.lineTo(4.5, 12);
        head.lineTo(11, 18.5);
        p.drawPath(head);
        break;
    }
    case Glyph::lineChart: {
        p.drawLine(QPointF(3, 3.5), QPointF(3, 20.5));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        QPainterPath line;
        line.moveTo(6.5, 15.5);
        line.lineTo(10.5, 10.5);
        line.lineTo(14, 13.5);
        line.lineTo(20, 6.5);
        p.drawPath(line);
        break;
    }
    case Glyph::pencil: {
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(5, 15.5);
        body.lineTo(15.5, 5);
        body.lineTo(19, 8.5);
        body.lineTo(8.5, 19);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case Glyph::bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(6.5, 15);
        bell.lineTo(6.5, 10.5);
        bell.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
        bell.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
        bell.lineTo(17.5, 15);
        bell.lineTo(19, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 2.5), QPointF(12, 4.5));
        break;
    }
    case Glyph::info: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
        break;
    }
    }
}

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
