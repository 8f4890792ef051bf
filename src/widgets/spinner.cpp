/*
 * Draws a turning arc whose length swells and shrinks. A 16 ms timer advances one phase counter,
 * from which painting derives both angles; it runs only between the show and hide events, so a
 * hidden spinner does no work.
 */
#include "widgets/spinner.h"

#include "app/app_colors.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
    , stroke_(strokeWidth) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 1000 steps come to about 12.003 turns, an even number of them, so angle and length
        // almost match at the wrap and no jump shows.
        phase_ = (phase_ + 1) % 1000;
        update();
    });
}

void Spinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Spinner::showEvent(QShowEvent*) {
    timer_.start();
}

void Spinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_.isValid() ? color_ : AppColors::current().accent, stroke_);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const qreal inset = stroke_ / 2 + 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // One turn every 1.3 s; the arc grows and shrinks between 20 and 270 degrees.
    const double t = phase_ * 16.0 / 1333.0;
    const double sweep = 20.0 + 250.0 * (0.5 - 0.5 * std::cos(t * 2.0 * M_PI * 0.5));
    const double start = std::fmod(t * 360.0 * 1.0, 360.0);
    // Qt counts in sixteenths of a degree, and negative angles run clockwise.
    p.drawArc(r, static_cast<int>(-start * 16), static_cast<int>(-sweep * 16));
}
