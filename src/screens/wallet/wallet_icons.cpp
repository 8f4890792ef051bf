#include "screens/wallet/wallet_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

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
    case Glyph::info:
        line_icons::paintGlyph(p, line_icons::Glyph::info, box, color);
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
    case Glyph::checkCircle: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        QPainterPath tick;
        tick.moveTo(7.8, 12.3);
        tick.lineTo(10.8, 15.2);
        tick.lineTo(16.4, 9.2);
        p.drawPath(tick);
        break;
    }
    case Glyph::hourglass: {
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        QPainterPath glass;
        glass.moveTo(7.5, 3);
        glass.cubicTo(7.5, 8, 12, 10, 12, 12);
        glass.cubicTo(12, 14, 7.5, 16, 7.5, 21);
        glass.moveTo(16.5, 3);
        glass.cubicTo(16.5, 8, 12, 10, 12, 12);
        glass.cubicTo(12, 14, 16.5, 16, 16.5, 21);
        p.drawPath(glass);
        break;
    }
    case Glyph::unreadLetter: {
        p.drawRoundedRect(QRectF(2.5, 6, 16, 13), 2, 2);
        QPainterPath flap;
        flap.moveTo(2.8, 7);
        flap.lineTo(10.5, 13);
        flap.lineTo(18.2, 7);
        p.drawPath(flap);
        p.setBrush(color);
        p.drawEllipse(QPointF(19, 5.5), 2.6, 2.6);
        break;
    }
    case Glyph::crossCircle:
    case Glyph::errorCircle: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        if (glyph == Glyph::crossCircle) {
            p.drawLine(QPointF(9, 9), QPointF(15, 15));
            p.drawLine(QPointF(15, 9), QPointF(9, 15));
        } else {
            p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 16.3), 1.2, 1.2);
        }
        break;
    }
    case Glyph::timerOff: {
        p.drawArc(QRectF(4, 5, 16, 16), 0, 360 * 16);
        p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
        p.drawLine(QPointF(12, 9), QPointF(12, 13));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    }
    case Glyph::questionCircle: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        QPainterPath hook;
        hook.moveTo(9.4, 9.6);
        hook.cubicTo(9.4, 7.6, 14.6, 7.2, 14.6, 9.8);
        hook.cubicTo(14.6, 11.8, 12, 11.8, 12, 14);
        p.drawPath(hook);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 16.9), 1.15, 1.15);
        break;
    }
    case Glyph::copy: {
        p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12.5), 2, 2);
        QPainterPath back;
        back.moveTo(15.5, 5.5);
        back.lineTo(15.5, 4.5);
        back.quadTo(15.5, 3, 14, 3);
        back.lineTo(5, 3);
        back.quadTo(3.5, 3, 3.5, 4.5);
        back.lineTo(3.5, 14);
        back.quadTo(3.5, 15.5, 5, 15.5);
        back.lineTo(5.5, 15.5);
        p.drawPath(back);
        break;
    }
    case Glyph::refresh: {
        p.drawArc(QRectF(4, 4, 16, 16), 40 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(19.8, 4.5);
        head.lineTo(19.4, 9.3);
        head.lineTo(14.7, 8.6);
        p.drawPath(head);
        break;
    }
    case Glyph::bin: {
        p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
        QPainterPath lid;
        lid.moveTo(9, 6);
        lid.lineTo(9, 3.5);
        lid.lineTo(15, 3.5);
        lid.lineTo(15, 6);
        p.drawPath(lid);
        QPainterPath can;
        can.moveTo(5.5, 6);
        can.lineTo(6.6, 20.5);
        can.lineTo(17.4, 20.5);
        can.lineTo(18.5, 6);
        p.drawPath(can);
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
        break;
    }
    case Glyph::paste: {
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 17), 2, 2);
        p.drawRoundedRect(QRectF(8.5, 2.5, 7, 4), 1.2, 1.2);
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 16), QPointF(13.5, 16));
        break;
    }
    case Glyph::settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            gear.moveTo(12 + 6.2 * std::cos(a), 12 + 6.2 * std::sin(a));
            gear.lineTo(12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
        }
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 6.2, 6.2);
        break;
    }
    case Glyph::clock: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    }
    case Glyph::arrowUp: {
        p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
        p.drawLine(QPointF(5.5, 11), QPointF(12, 4.5));
        p.drawLine(QPointF(18.5, 11), QPointF(12, 4.5));
        break;
    }
    case Glyph::swapHorizontal: {
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawLine(QPointF(15.5, 4.5), QPointF(19, 8));
        p.drawLine(QPointF(15.5, 11.5), QPointF(19, 8));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawLine(QPointF(8.5, 12.5), QPointF(5, 16));
        p.drawLine(QPointF(8.5, 19.5), QPointF(5, 16));
        break;
    }
    case Glyph::swapVertical: {
        p.drawLine(QPointF(8, 20), QPointF(8, 5));
        p.drawLine(QPointF(4.5, 8.5), QPointF(8, 5));
        p.drawLine(QPointF(11.5, 8.5), QPointF(8, 5));
        p.drawLine(QPointF(16, 4), QPointF(16, 19));
        p.drawLine(QPointF(12.5, 15.5), QPointF(16, 19));
        p.drawLine(QPointF(19.5, 15.5), QPointF(16, 19));
        break;
    }
    case Glyph::coin: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(7, 7, 10, 10));
        break;
    }
    case Glyph::paymentCard: {
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        break;
    }
    case Glyph::chevronRight: {
        p.drawLine(QPointF(9, 5.5), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 12), QPointF(9, 18.5));
        break;
    }
    case Glyph::plusCircle: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    }
    case Glyph::speedometer: {
        // A dial open at the bottom with its needle.
        p.drawArc(QRectF(3, 4, 18, 18), -30 * 16, 240 * 16);
        p.drawLine(QPointF(12, 13), QPointF(16, 8.5));
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 13), 1.4, 1.4);
        break;
    }
    case Glyph::archiveBox:
    case Glyph::unarchiveBox: {
        p.drawRoundedRect(QRectF(3, 4, 18, 4.5), 1, 1);
        QPainterPath box;
        box.moveTo(4.5, 8.5);
        box.lineTo(4.5, 19);
        box.quadTo(4.5, 20.5, 6, 20.5);
        box.lineTo(18, 20.5);
        box.quadTo(19.5, 20.5, 19.5, 19);
        box.lineTo(19.5, 8.5);
        p.drawPath(box);
        if (glyph == Glyph::archiveBox) {
            p.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
        } else {
            p.drawLine(QPointF(12, 18), QPointF(12, 11.5));
            p.drawLine(QPointF(9.5, 14), QPointF(12, 11.5));
            p.drawLine(QPointF(14.5, 14), QPointF(12, 11.5));
        }
        break;
    }
    case Glyph::arrowDown: {
        p.drawLine(QPointF(12, 4), QPointF(12, 19.5));
        p.drawLine(QPointF(5.5, 13), QPointF(12, 19.5));
        p.drawLine(QPointF(18.5, 13), QPointF(12, 19.5));
        break;
    }
    case Glyph::receipt: {
        QPainterPath slip;
        slip.moveTo(5, 21);
        slip.lineTo(5, 3);
        slip.lineTo(7.3, 4.5);
        slip.lineTo(9.6, 3);
        slip.lineTo(12, 4.5);
        slip.lineTo(14.4, 3);
        slip.lineTo(16.7, 4.5);
        slip.lineTo(19, 3);
        slip.lineTo(19, 21);
        slip.lineTo(16.7, 19.5);
        slip.lineTo(14.4, 21);
        slip.lineTo(12, 19.5);
        slip.lineTo(9.6, 21);
        slip.lineTo(7.3, 19.5);
        slip.closeSubpath();
        p.drawPath(slip);
        p.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
        p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    }
    case Glyph::calendar: {
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    }
    case Glyph::close: {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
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
