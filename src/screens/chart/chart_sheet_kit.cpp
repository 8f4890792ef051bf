/*
 * Paints three small controls and animates one of them. Each control keeps its look as data and
 * asks for theme colours inside paintEvent, so a plain repaint on AppTheme::changed is enough to
 * recolour it. The switch holds a knob position from 0 to 1, which setOn() and its animation write
 * and paintEvent reads. A click does not move the knob by itself: the owner answers clicked() by
 * calling setOn().
 */
#include "screens/chart/chart_sheet_kit.h"

#include "app/app_theme.h"

#include <QPainter>

namespace chart_screen {

SheetSwitch::SheetSwitch(const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(look_.size);
    slide_.setDuration(150);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SheetSwitch::setOn(bool on) {
    const qreal target = on ? 1 : 0;
    // Asking again for the target the knob is already sliding to must not restart the slide, or
    // the remaining distance would get a fresh 150 ms.
    if (slide_.state() == QAbstractAnimation::Running && slide_.endValue().toReal() == target)
        return;
    slide_.stop();
    // A hidden switch takes its end position at once, so it does not start sliding when its sheet
    // opens.
    if (!isVisible() || position_ == target) {
        position_ = target;
        update();
        return;
    }
    // The slide starts where the knob stands: turned off at 0.4, it goes from 0.4 back to 0
    // without a jump.
    slide_.setStartValue(position_);
    slide_.setEndValue(target);
    slide_.start();
}

void SheetSwitch::setLook(const Look& look) {
    look_ = look;
    update();
}

void SheetSwitch::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colours blend with the knob's travel, so a sliding knob changes colour as it goes.
    const qreal t = position_;
    const QColor track = lerpColor(look_.offTrack(c), look_.onTrack(c), t);
    const QColor knob = lerpColor(look_.offKnob(c), look_.onKnob(c), t);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal inset = (r.height() - look_.knob) / 2;
    // With the default 40 x 22 look and an 18 px knob the inset is 2 and the travel 18, so the
    // knob's left edge runs from 2 to 20.
    const qreal travel = r.width() - 2 * inset - look_.knob;
    p.setBrush(knob);
    p.drawEllipse(QRectF(inset + travel * t, inset, look_.knob, look_.knob));
}

SwatchButton::SwatchButton(const QColor& colour, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , colour_(colour)
    , look_(look) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(look_.size);
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SwatchButton::setColour(const QColor& colour) {
    if (colour_ == colour)
        return;
    colour_ = colour;
    update();
}

void SwatchButton::setLook(const Look& look) {
    look_ = look;
    setFixedSize(look_.size);
    update();
}

void SwatchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // border inside the widget.
    const qreal half = look_.borderWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(QPen(look_.border(AppColors::current()), look_.borderWidth));
    p.setBrush(colour_);
    p.drawRoundedRect(r, look_.radius, look_.radius);
}

StepButton::StepButton(bool plus, QWidget* parent)
    : QAbstractButton(parent)
    , plus_(plus) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // The sign is only painted, so the button needs a name for accessibility tools.
    setAccessibleName(plus ? QStringLiteral("plus") : QStringLiteral("minus"));
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void StepButton::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.border);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setPen(QPen(c.textPrimary, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF m = QRectF(rect()).center();
    p.drawLine(m - QPointF(5, 0), m + QPointF(5, 0));
    if (plus_)
        p.drawLine(m - QPointF(0, 5), m + QPointF(0, 5));
}

} // namespace chart_screen
