/*
 * Keeps one fractional position and derives the layout from it: setPosition clamps it, and
 * layoutPages then moves, shows and hides the pages. Animations, jumps and drags all take that
 * path and differ in when they report a page. Mouse events are seen through an event filter on the
 * pages and their descendants, where a sideways gesture goes from pressed to dragging and ends in
 * an animation to the chosen page. Starting a drag or a jump cancels a running animation together
 * with its target.
 */
#include "widgets/page_view.h"

#include <QApplication>
#include <QChildEvent>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

PageView::PageView(QWidget* parent)
    : QWidget(parent)
    , animation_(new QVariantAnimation(this)) {
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // Cleared before any signal goes out, so a slot that starts a new animation does not lose
        // its target here.
        const int target = animationTarget_;
        animationTarget_ = -1;
        if (target >= 0) {
            setPosition(target);
            reportIfSettledOn(target);
        }
    });
}

int PageView::addPage(QWidget* page) {
    page->setParent(this);
    // Both lists grow before layoutPages, which reads them by the same index. A page that lands in
    // view is revealed inside this call, before the caller has its index.
    pages_.emplace_back(page);
    shown_.push_back(false);
    watchTree(page);
    layoutPages();
    return count() - 1;
}

QWidget* PageView::page(int index) const {
    return index >= 0 && index < count() ? pages_[std::size_t(index)].data() : nullptr;
}

bool PageView::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

bool PageView::isPageVisible(int index) const {
    return index >= 0 && index < count() && std::abs(index - position_) < 1.0;
}

void PageView::animateToPage(int index, std::chrono::milliseconds duration) {
    if (index < 0 || index >= count())
        return;
    animation_->stop();
    animationTarget_ = index;
    animation_->setDuration(int(duration.count()));
    animation_->setStartValue(position_);
    animation_->setEndValue(double(index));
    animation_->start();
}

void PageView::jumpToPage(int index) {
    if (index < 0 || index >= count())
        return;
    animation_->stop();
    animationTarget_ = -1;
    setPosition(index);
    reportIfSettledOn(index);
}

void PageView::watchTree(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void PageView::setPosition(double position) {
    position_ = std::clamp(position, 0.0, double(std::max(count() - 1, 0)));
    layoutPages();
}

void PageView::reportIfSettledOn(int page) {
    if (page == reported_)
        return;
    reported_ = page;
    emit pageChanged(page);
}

void PageView::layoutPages() {
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count(); ++i) {
        QWidget* page = pages_[std::size_t(i)];
        if (!page)
            continue;
        const double offset = (i - position_) * w;
        // At width 400 and position 1.25, page 1 sits at x = -100 and page 2 at 300; right to left
        // they sit at 100 and -300.
        const int x = int(std::lround(rtl ? -offset : offset));
        page->setGeometry(x, 0, w, height());
        const bool visible = isPageVisible(i);
        const bool wasShown = shown_[std::size_t(i)];
        // Stored before pageRevealed is emitted, so a slot that causes another layout does not get
        // the same reveal twice.
        shown_[std::size_t(i)] = visible;
        page->setVisible(visible);
        if (visible && !wasShown)
            emit pageRevealed(i);
    }
}

void PageView::resizeEvent(QResizeEvent*) {
    layoutPages();
}

void PageView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutPages();
    QWidget::changeEvent(event);
}

void PageView::startDrag(QObject* pressed) {
    dragging_ = true;
    animation_->stop();
    animationTarget_ = -1;
    dragStart_ = position_;
    // The pressed widget lets go where it cannot count as a tap.
    if (auto* target = qobject_cast<QWidget*>(pressed)) {
        const QPointF far(-1e6, -1e6);
        QMouseEvent release(QEvent::MouseButtonRelease, far, target->mapToGlobal(far),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The release passes through this view's own filter too; with dragging_ already set it
        // would end the drag at once without this flag.
        cancelling_ = true;
        QApplication::sendEvent(target, &release);
        cancelling_ = false;
    }
}

void PageView::endDrag() {
    dragging_ = false;
    pressed_ = false;
    // From page 1, a drag to 1.25 rounds to 1 but has moved 0.25, so it goes up to 2; a drag to
    // 1.15 returns to 1.
    const double moved = position_ - dragStart_;
    int target = int(std::lround(position_));
    // A fifth of a page is enough to turn it.
    if (moved > 0.2)
        target = int(std::ceil(position_));
    else if (moved < -0.2)
        target = int(std::floor(position_));
    animateToPage(std::clamp(target, 0, count() - 1));
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    if (cancelling_)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Widgets added to a page later are watched along with their own children, or a drag begun
        // on one that accepts the press would go unnoticed.
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchTree(static_cast<QWidget*>(child));
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && !dragging_) {
            pressed_ = true;
            pressAt_ = e->globalPosition();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            break;
        // Travel of (5, 5) decides nothing yet, (15, 10) starts a drag, and (20, 20) leaves the
        // gesture to the page until the next press.
        const QPointF d = e->globalPosition() - pressAt_;
        if (!dragging_) {
            if (std::abs(d.y()) > dragThreshold && std::abs(d.y()) >= std::abs(d.x())) {
                // Up or down: the page's own scrolling, not ours.
                pressed_ = false;
                break;
            }
            if (std::abs(d.x()) <= dragThreshold || std::abs(d.x()) < std::abs(d.y()))
                break;
            startDrag(watched);
        }
        if (width() > 0) {
            const double dx = layoutDirection() == Qt::RightToLeft ? -d.x() : d.x();
            // With width 400, a pull of 100 px to the left from position 1 gives 1.25.
            setPosition(dragStart_ - dx / width());
            const int under = int(std::lround(position_));
            if (under != reported_) {
                reported_ = under;
                emit pageChanged(under);
            }
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        if (dragging_) {
            endDrag();
            return true;
        }
        pressed_ = false;
        break;
    }
    default:
        break;
    }
    return false;
}
