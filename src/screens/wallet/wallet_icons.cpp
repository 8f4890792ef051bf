#include "screens/wallet/wallet_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace wallet {

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    switch (glyph) {
    case Glyph::eye:
        line_icons::paintGlyph(p, line_icons::Glyph::eye, box, color);
        return;
    case Glyph::eyeCrossed:
        line_icons::paintGlyph(p, line_icons::Glyph::eyeCrossed, box, color);
        return;
    case Glyph::gift:
        line_icons::paintGlyph(p, line_icons::Glyph::giftCard, box, color);
        return;
    default:
        break;
    }
    line_icons::IconGrid grid(p, box, color, 1.8);
    switch (glyph) {
    case Glyph::historyClock: {
        // A clock whose rim starts with an arrow turning back.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        QPainterPath head;
        head.moveTo(2.5, 9);
        head.lineTo(4.6, 11.7);
        head.lineTo(7.4, 9.7);
        p.drawPath(head);
        p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(12, 12.5), QPointF(15, 14.5));
        break;
    }
    case Glyph::wallet: {
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
        p.drawLine(QPointF(5, 6), QPointF(16, 3.5));
        p.drawRoundedRect(QRectF(14.5, 10.5, 6.5, 5), 1.5, 1.5);
        break;
    }
    case Glyph::plus: {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
    case Glyph::flask: {
        QPainterPath flask;
        flask.moveTo(9.5, 3.5);
        flask.lineTo(9.5, 9.5);
        flask.lineTo(4.5, 18.5);
        flask.quadTo(4, 20.5, 6, 20.5);
        flask.lineTo(18, 20.5);
        flask.quadTo(20, 20.5, 19.5, 18.5);
        flask.lineTo(14.5, 9.5);
        flask.lineTo(14.5, 3.5);
        p.drawPath(flask);
        p.drawLine(QPointF(8, 3.5), QPointF(16, 3.5));
        p.drawLine(QPointF(7, 15), QPointF(17, 15));
        break;
    }
    case Glyph::layers: {
        QPainterPath top;
        top.moveTo(12, 3.5);
        top.lineTo(21, 8.5);
        top.lineTo(12, 13.5);
        top.lineTo(3, 8.5);
        top.closeSubpath();
        p.drawPath(top);
        QPainterPath mid;
        mid.moveTo(3, 12.5);
        mid.lineTo(12, 17.5);
        mid.lineTo(21, 12.5);
        p.drawPath(mid);
        QPainterPath low;
        low.moveTo(3, 16.5);
        low.lineTo(12, 21.5);
        low.lineTo(21, 16.5);
        p.drawPath(low);
        break;
    }
    case Glyph::candlestick: {
        p.drawLine(QPointF(7, 3), QPointF(7, 21));
        p.drawLine(QPointF(17, 3), QPointF(17, 21));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(4.5, 7, 5, 9), 1, 1);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(14.5, 6, 5, 7), 1, 1);
        break;
    }
    case Glyph::risingChart: {
        QPainterPath line;
        line.moveTo(3, 17.5);
        line.lineTo(9, 11.5);
        line.lineTo(13, 15.5);
        line.lineTo(21, 7.5);
        p.drawPath(line);
        QPainterPath head;
        head.moveTo(15.5, 7.5);
        head.lineTo(21, 7.5);
        head.lineTo(21, 13);
        p.drawPath(head);
        break;
    }
    case Glyph::moreVertical: {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 1.9, 1.9);
        break;
    }
    case Glyph::cloudCrossed: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        cloud.cubicTo(3.5, 19, 2, 16.5, 2.5, 14.5);
        cloud.cubicTo(3, 12.5, 5, 11.3, 6.8, 11.5);
        cloud.cubicTo(7.3, 7.5, 10.5, 5, 14, 5.5);
        cloud.cubicTo(17, 6, 19, 8.5, 19.2, 11.2);
        cloud.cubicTo(21.2, 11.6, 22.2, 13.5, 21.8, 15.5);
        cloud.cubicTo(21.4, 17.6, 19.8, 19, 17.5, 19);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    }
    case Glyph::warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
        break;
    }
    default:
        break;
    }
}

IconView::IconView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent)
    : IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {}

void IconView::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    update();
}

void IconView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    paintGlyph(p, glyph_, box, color);
}

} // namespace wallet
