/*
 * Watches one widget through an event filter and runs a single-shot timer that shows the tip.
 * Entering starts the delay, moving restarts it while no tip is up, and leaving, pressing or
 * hiding stops it. The object is a child of its widget and is deleted with it.
 */
#include "widgets/resting_tip.h"

#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

namespace ui_kit {

RestingTip::RestingTip(QWidget* widget, int delayMs, Place place, QString text)
    : QObject(widget)
    , widget_(widget)
    , text_(std::move(text))
    , place_(place) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const QString tip = tipText();
        // Checked again, as the widget's state and its tool tip may have changed during the delay.
        if (!widget_->isVisible() || !widget_->underMouse() || tip.isEmpty())
            return;
        const QPoint at = place_ == Place::atPointer
                              ? QCursor::pos()
                              : widget_->mapToGlobal(QPoint(widget_->width() / 2, 0));
        QToolTip::showText(at, tip, widget_);
    });
    widget->installEventFilter(this);
}

QString RestingTip::tipText() const {
    // Read at each use, so a later change of the widget's own tool tip is picked up.
    return text_.isEmpty() ? widget_->toolTip() : text_;
}

bool RestingTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        // Starting a running timer begins its delay anew.
        timer_.start();
        break;
    case QEvent::MouseMove:
        // The tip waits for the pointer to rest.
        if (!QToolTip::isVisible())
            timer_.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        timer_.stop();
        // Another widget's tip that has just come up stays.
        if (QToolTip::isVisible() && QToolTip::text() == tipText())
            QToolTip::hideText();
        break;
    case QEvent::ToolTip:
        // The platform's own delayed tip is replaced by the timer.
        return true;
    default:
        break;
    }
    return false;
}

} // namespace ui_kit
