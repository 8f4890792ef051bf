/*
 * Lets a content widget be dragged aside over a tinted background. Mouse events decide whether a
 * press is a swipe, and both the drag and the slide animation go through setOffset(), which moves
 * the content and repaints the space it uncovers. On release animateTo() slides the row out or
 * back, and its dismissed_ flag decides whether the end of the slide emits dismissed().
 */
#include "widgets/swipe_row.h"

#include "app/app_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cstdlib>

namespace ui_kit {
namespace {

// Movement before a press becomes a swipe (or is left to the list).
constexpr int swipeSlop = 8;

} // namespace

SwipeRow::SwipeRow(QWidget* content, const Look& look, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , look_(look)
    , slide_(new QVariantAnimation(this)) {
    // The row now owns the content. There is no layout: setOffset() alone sets the content's
    // geometry, which is why a resize calls it again.
    content_->setParent(this);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toInt()); });
    // A slide stopped early does not emit finished(), so only one that reaches its end can report.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (dismissed_)
            emit dismissed();
    });
    setSizePolicy(content_->sizePolicy());
    // The row is as tall as its content allows (a card of a fixed height keeps it).
    setMinimumHeight(content_->minimumHeight());
    setMaximumHeight(content_->maximumHeight());
}

QSize SwipeRow::sizeHint() const {
    return content_->sizeHint().expandedTo(content_->minimumSize());
}

QSize SwipeRow::minimumSizeHint() const {
    return content_->minimumSizeHint().expandedTo(content_->minimumSize());
}

int SwipeRow::startSign() const {
    return layoutDirection() == Qt::RightToLeft ? -1 : 1;
}

void SwipeRow::resizeEvent(QResizeEvent*) {
    setOffset(offset_);
}

void SwipeRow::setOffset(int offset) {
    offset_ = offset;
    // In a left-to-right layout an offset of 50 puts the content at x = -50; mirrored, at x = 50.
    content_->setGeometry(-startSign() * offset_, 0, width(), height());
    update();
}

void SwipeRow::paintEvent(QPaintEvent*) {
    if (offset_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect uncovered = startSign() > 0 ? QRect(width() - offset_, 0, offset_, height())
                                            : QRect(0, 0, offset_, height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    p.setClipPath(clip);
    // The background function must be set, since calling an empty std::function throws; an empty
    // icon is simply skipped.
    p.fillRect(uncovered, look_.background(AppColors::current()));
    if (!look_.icon)
        return;
    // The icon sits at the end edge, where the uncovered space opens first.
    const int size = look_.iconSize;
    const int x = startSign() > 0 ? width() - look_.iconMargin - size : look_.iconMargin;
    look_.icon(p, QRectF(x, (height() - size) / 2.0, size, size));
}

void SwipeRow::mousePressEvent(QMouseEvent* event) {
    // Once dismissal has begun, a press can no longer stop the slide.
    if (event->button() != Qt::LeftButton || dismissed_) {
        event->ignore();
        return;
    }
    slide_->stop();
    pressed_ = true;
    swiping_ = false;
    pressAt_ = event->position().toPoint() + QPoint(-startSign() * offset_, 0);
    event->accept();
}

void SwipeRow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPoint moved = event->position().toPoint() - pressAt_;
    if (!swiping_) {
        if (std::abs(moved.x()) < swipeSlop && std::abs(moved.y()) < swipeSlop)
            return;
        // Decided once per press: an equal move such as 8 by 8 counts as a swipe, and later
        // vertical movement no longer matters.
        if (std::abs(moved.y()) > std::abs(moved.x())) {
            pressed_ = false; // upright: not a swipe
            return;
        }
        swiping_ = true;
    }
    // Only towards the start edge; the other way the row stays put.
    setOffset(std::clamp(-startSign() * moved.x(), 0, width()));
}

void SwipeRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasSwiping = pressed_ && swiping_;
    pressed_ = false;
    swiping_ = false;
    if (!wasSwiping) {
        // The press may have stopped a slide back halfway, so it is started again.
        if (offset_ != 0)
            animateTo(0, false);
        return;
    }
    // At a width of 300 and a share of 0.4, an offset of 120 or more dismisses.
    if (offset_ >= width() * look_.dismissShare)
        animateTo(width(), true);
    else
        animateTo(0, false);
}

void SwipeRow::animateTo(int target, bool dismiss) {
    dismissed_ = dismiss;
    slide_->stop();
    slide_->setDuration(look_.slideMs);
    slide_->setStartValue(offset_);
    slide_->setEndValue(target);
    slide_->start();
}

} // namespace ui_kit
