/*
 * Paints a rounded card filled with a two-colour gradient.
 */
#include "widgets/header_card.h"

#include <QLinearGradient>
#include <QPainter>

namespace ui_kit {

GradientHeaderCard::GradientHeaderCard(QWidget* parent, qreal radius)
    : QWidget(parent)
    , radius_(radius) {
    setObjectName(QStringLiteral("gradientHeaderCard"));
}

void GradientHeaderCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at the current width, so after a resize the second colour still lands
    // exactly on the right edge.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor::fromRgba(kStart));
    gradient.setColorAt(1, QColor::fromRgba(kEnd));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

} // namespace ui_kit
