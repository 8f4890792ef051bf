#include "widgets/modal_overlay.h"

#include "widgets/snack_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace ui_kit {

ModalOverlay::ModalOverlay(QWidget* context, double barrierOpacity)
    : QWidget(context->window())
    , context_(context)
    , previousFocus_(QApplication::focusWidget())
    , host_(context->window())
    , barrierOpacity_(barrierOpacity) {
    setFocusPolicy(Qt::StrongFocus);
    host_->installEventFilter(this);
    // A widget announces its destruction after its own members are gone: from here on nothing
    // may call into it.
    connect(context, &QObject::destroyed, this, [this] {
        contextGone_ = true;
        finish();
    });
    setGeometry(host_->rect());
}

ModalOverlay::~ModalOverlay() {
    // Whoever awaits the result must not wait for ever when the window goes first.
    if (!finished_) {
        finished_ = true;
        emit finished(result_);
    }
}

void ModalOverlay::present() {
    relayout();
    show();
    raise();
    // Messages stay readable above the sheet: a failure is usually reported while it is open.
    SnackBar::restack(host_);
    setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::finish(const QVariant& result) {
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    hide();
    SnackBar::restack(host_);
    if (contextAlive() && previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    emit finished(result);
    deleteLater();
}

QCoro::Task<QVariant> ModalOverlay::waitFinished(QPointer<ModalOverlay> overlay) {
    if (!overlay)
        co_return QVariant();
    if (overlay->isFinished())
        co_return overlay->result();
    const QVariant result = co_await qCoro(overlay.data(), &ModalOverlay::finished);
    co_return result;
}

ModalOverlay* ModalOverlay::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<ModalOverlay*>(const_cast<QWidget*>(w)))
            return overlay;
    return nullptr;
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * barrierOpacity_))));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    pressedOutside_ = !panelRect().contains(event->position().toPoint());
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event) {
    const bool outside = !panelRect().contains(event->position().toPoint());
    if (pressedOutside_ && outside && dismissible_)
        finish();
    pressedOutside_ = false;
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (dismissible_)
            finish();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::wheelEvent(QWheelEvent* event) {
    // The page under the barrier does not scroll.
    event->accept();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        relayout();
    } else if (watched != host_ && event->type() == QEvent::LayoutRequest) {
        // A panel whose content changed (an error line shown, a field grown) fits it anew, once
        // the content's own layout has taken the change.
        QMetaObject::invokeMethod(
            this, [this] { relayout(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui_kit
