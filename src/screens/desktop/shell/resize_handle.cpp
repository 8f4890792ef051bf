/*
 * Provides the adjustable edges of the desktop panes: a bar that is dragged to resize, a clickable
 * strip with an arrow, and a pane that folds behind such a strip. The bar reports pointer movement
 * as increments and resizes nothing itself. A tap on the pane's strip likewise only calls
 * onToggle_; the pane folds when set() is called with the new state. set() then creates or
 * destroys the content, replaces the strip and moves extent() towards its target, announcing
 * changes through onExtentChanged so that the owner can lay the pane out again.
 */
#include "screens/desktop/shell/resize_handle.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/line_icons.h"
#include "widgets/resting_tip.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace workspace {

// ---- resize handle ---------------------------------------------------------------------------

ResizeHandle::ResizeHandle(HandleAxis axis, std::function<void(double)> onDrag,
                           std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent)
    , axis_(axis)
    , onDrag_(std::move(onDrag))
    , onEnd_(std::move(onEnd)) {
    setObjectName(QStringLiteral("resizeHandle"));
    // A vertical handle is an upright bar that moves sideways, hence the horizontal resize cursor
    // and the fixed width; its length is left to the layout.
    setCursor(axis == HandleAxis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    if (axis == HandleAxis::vertical)
        setFixedWidth(thickness);
    else
        setFixedHeight(thickness);
    highlight_.setDuration(120);
    highlight_.setStartValue(0.0);
    highlight_.setEndValue(0.0);
    connect(&highlight_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// The line grows from 1 px at rest to 3 px when fully highlighted; halfway through the fade it is
// 2 px.
double ResizeHandle::lineThickness() const {
    const double t = highlight_.currentValue().toDouble();
    return 1 + 2 * t;
}

void ResizeHandle::setHighlight() {
    // Dragging keeps the highlight on even when the pointer outruns the bar and leaves it.
    const double target = hovered_ || dragging_ ? 1.0 : 0.0;
    // Compared with the end value, not the current one, so a repeated call during a fade towards
    // the same target does not restart it.
    if (highlight_.endValue().toDouble() == target)
        return;
    const double from = highlight_.currentValue().toDouble();
    highlight_.stop();
    highlight_.setStartValue(from);
    highlight_.setEndValue(target);
    highlight_.start();
}

// Global coordinates are needed because the handle itself may move as the pane is resized; local
// ones would shift under a pointer that stands still.
double ResizeHandle::along(const QPointF& globalPos) const {
    return axis_ == HandleAxis::vertical ? globalPos.x() : globalPos.y();
}

void ResizeHandle::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    const double t = highlight_.currentValue().toDouble();
    const double line = lineThickness();
    const QColor colour = lerpColor(c.border, QColor::fromRgba(activeColor), t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool vertical = axis_ == HandleAxis::vertical;
    const double mid = (vertical ? width() : height()) / 2.0;
    const auto band = [&](double thick) {
        return vertical ? QRectF(mid - thick / 2, 0, thick, height())
                        : QRectF(0, mid - thick / 2, width(), thick);
    };
    if (t > 0) {
        // The glow: the accent at 40 %, spread by half a pixel and fading over six.
        QColor glow = QColor::fromRgba(activeColor);
        // Six overlapping bands, drawn from the widest and faintest inwards, add up to a soft
        // falloff. At t = 1 the line is 3 px, so the bands shrink from 10 px to 5 px while their
        // opacity rises from about 0.02 to 0.11.
        for (int step = 6; step >= 1; --step) {
            glow.setAlphaF(0.4 * t * (1.0 - step / 7.0) / 3.0);
            p.fillRect(band(line + 1 + step), glow);
        }
    }
    // Drawn last so that the glow does not tint the line.
    p.fillRect(band(line), colour);
}

void ResizeHandle::enterEvent(QEnterEvent*) {
    hovered_ = true;
    setHighlight();
}

void ResizeHandle::leaveEvent(QEvent*) {
    hovered_ = false;
    setHighlight();
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored press is passed on to the parent widget.
        event->ignore();
        return;
    }
    dragging_ = true;
    last_ = along(event->globalPosition());
    setHighlight();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const double now = along(event->globalPosition());
    const double delta = now - last_;
    // Stored on every move, so each call gets only the step since the last one: a press at 400
    // followed by moves to 403 and 401 reports 3 and then -2. Movement purely along the bar gives
    // 0 and is not reported.
    last_ = now;
    if (delta != 0 && onDrag_)
        onDrag_(delta);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button during a drag does not end it.
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    setHighlight();
    if (onEnd_)
        onEnd_();
}

// Ends the drag without calling onEnd_, and the release that may still follow is ignored because
// dragging_ is already false. Steps already sent to onDrag_ are not undone. A second call does
// nothing, so several events may report the same interruption.
void ResizeHandle::cancelDrag() {
    if (!dragging_)
        return;
    dragging_ = false;
    setHighlight();
}

void ResizeHandle::hideEvent(QHideEvent*) {
    cancelDrag();
}

void ResizeHandle::changeEvent(QEvent* event) {
    // This event is sent when the window gains activation as well as when it loses it, so the
    // current state has to be checked.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        cancelDrag();
    QWidget::changeEvent(event);
}

bool ResizeHandle::event(QEvent* event) {
    // The pointer grab was taken away mid-drag (a system dialog, a window switch).
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        cancelDrag();
    return QWidget::event(event);
}

// ---- edge toggle strip -----------------------------------------------------------------------

void paintStripIcon(QPainter& p, StripIcon icon, const QRectF& box, const QColor& color) {
    const line_icons::IconGrid grid(p, box, color, 2.2);
    QPainterPath path;
    switch (icon) {
    case StripIcon::chevronLeft:
        path.moveTo(14.5, 6);
        path.lineTo(8.5, 12);
        path.lineTo(14.5, 18);
        break;
    case StripIcon::chevronRight:
        path.moveTo(9.5, 6);
        path.lineTo(15.5, 12);
        path.lineTo(9.5, 18);
        break;
    // The shaft and the head are separate subpaths, both meeting at the tip.
    case StripIcon::arrowDown:
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        path.moveTo(6, 13);
        path.lineTo(12, 19);
        path.lineTo(18, 13);
        break;
    case StripIcon::arrowUp:
        path.moveTo(12, 19);
        path.lineTo(12, 5);
        path.moveTo(6, 11);
        path.lineTo(12, 5);
        path.lineTo(18, 11);
        break;
    }
    p.drawPath(path);
}

EdgeToggleStrip::EdgeToggleStrip(bool horizontal, int thickness, StripIcon icon,
                                 const QString& tooltip, std::function<void()> onTap,
                                 QWidget* parent)
    : QWidget(parent)
    , horizontal_(horizontal)
    , thickness_(thickness)
    , icon_(icon)
    , onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("edgeToggleStrip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    new ui_kit::RestingTip(this, 500, ui_kit::RestingTip::Place::aboveCentre);
    hover_.setDuration(140);
    hover_.setStartValue(0.0);
    hover_.setEndValue(0.0);
    connect(&hover_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void EdgeToggleStrip::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    const double t = hover_.currentValue().toDouble();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (t > 0)
        p.fillRect(rect(), withOpacity(c.accent, 0.2 * t));
    const QColor colour = lerpColor(withOpacity(c.textSecondary, 0.28), c.accent, t);
    // The icon grows with the hover, from 15.3 px at rest to the full 18 px.
    const double side = 18 * (0.85 + 0.15 * t);
    const QPointF centre = QRectF(rect()).center();
    // The chevrons point along the row, which a right-to-left layout mirrors.
    StripIcon icon = icon_;
    if (isRightToLeft() && icon == StripIcon::chevronLeft)
        icon = StripIcon::chevronRight;
    else if (isRightToLeft() && icon == StripIcon::chevronRight)
        icon = StripIcon::chevronLeft;
    paintStripIcon(p, icon, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                   colour);
}

void EdgeToggleStrip::enterEvent(QEnterEvent*) {
    hovered_ = true;
    hover_.stop();
    // Starting from the current value keeps a quick enter and leave smooth: a fade interrupted at
    // 0.4 turns back from 0.4.
    hover_.setStartValue(hover_.currentValue());
    hover_.setEndValue(1.0);
    hover_.start();
}

void EdgeToggleStrip::leaveEvent(QEvent*) {
    hovered_ = false;
    hover_.stop();
    hover_.setStartValue(hover_.currentValue());
    hover_.setEndValue(0.0);
    hover_.start();
}

void EdgeToggleStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onTap_) {
        // The tap may destroy this strip (a fold rebuilds its pane's edge): run it afterwards.
        QMetaObject::invokeMethod(
            this, [tap = onTap_] { tap(); }, Qt::QueuedConnection);
    }
}

// ---- collapsible side ------------------------------------------------------------------------

CollapsibleSide::CollapsibleSide(SideKind kind, std::function<QWidget*()> build,
                                 std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , build_(std::move(build))
    , onToggle_(std::move(onToggle)) {
    animation_.setDuration(animationMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] {
        if (onExtentChanged)
            onExtentChanged();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Outside an animation the target is returned directly, so a change without animation needs no
// update of the animation's values.
double CollapsibleSide::extent() const {
    if (animation_.state() == QAbstractAnimation::Running)
        return animation_.currentValue().toDouble();
    return targetExtent();
}

void CollapsibleSide::set(bool collapsed, double size, bool animate) {
    // Must be read before collapsed_ and size_ change, because it is the starting point of the
    // animation.
    const double from = extent();
    const bool first = !initialised_;
    // The first call counts as a change even if the requested state equals the initial one;
    // otherwise the strip and the content would not be created.
    const bool foldChanged = first || collapsed != collapsed_;
    initialised_ = true;
    collapsed_ = collapsed;
    size_ = size;
    if (foldChanged) {
        if (collapsed_) {
            // Folding destroys the content before the closing animation begins, so any state held
            // only by those widgets is lost.
            delete content_;
        } else if (!content_ && build_) {
            content_ = build_();
            if (content_) {
                // Reparenting hands ownership to the pane but also hides the widget, hence the
                // explicit show(). build_ may return null, which leaves the pane with just its
                // strip.
                content_->setParent(this);
                content_->show();
            }
        }
        rebuildStrip();
    }
    // Comparing the target with the present extent is not enough while moving. A pane on its way
    // to 300 that is at 200 when 200 is requested has to, and from, equal, yet must be stopped
    // from travelling on; the check of the end value covers that.
    const double to = targetExtent();
    if (!animate || first) {
        // With the animation stopped, extent() already reports the target, but no valueChanged
        // signal announces it, so the owner is notified by hand.
        animation_.stop();
        if (onExtentChanged)
            onExtentChanged();
    } else if (to != from || (animation_.state() == QAbstractAnimation::Running &&
                              animation_.endValue().toDouble() != to)) {
        // Retargeted from where the pane is now, so a drag is followed smoothly.
        animation_.stop();
        animation_.setStartValue(from);
        animation_.setEndValue(to);
        animation_.start();
    }
    // A new strip or content needs its geometry now, since no resize event follows if the pane
    // keeps its size.
    placeChildren();
}

// Replaced on each fold change because the arrow, thickness and tool tip differ between the two
// states. The arrow shows which way the edge will move. The old strip may be the one just tapped,
// which is why taps are delivered queued.
void CollapsibleSide::rebuildStrip() {
    delete strip_;
    const bool horizontal = kind_ != SideKind::bottom;
    StripIcon icon = StripIcon::chevronLeft;
    switch (kind_) {
    case SideKind::leading:
        icon = collapsed_ ? StripIcon::chevronRight : StripIcon::chevronLeft;
        break;
    case SideKind::trailing:
        icon = collapsed_ ? StripIcon::chevronLeft : StripIcon::chevronRight;
        break;
    case SideKind::bottom:
        icon = collapsed_ ? StripIcon::arrowUp : StripIcon::arrowDown;
        break;
    }
    strip_ = new EdgeToggleStrip(
        horizontal, collapsed_ ? collapsedExtent : stripThickness, icon,
        collapsed_ ? QStringLiteral("Expand panel") : QStringLiteral("Collapse panel"),
        [this] {
            if (onToggle_)
                onToggle_();
        },
        this);
    strip_->show();
}

void CollapsibleSide::placeChildren() {
    // Resize events can arrive before the first set(), when there is no strip yet.
    if (!strip_)
        return;
    const int w = width(), h = height();
    if (collapsed_) {
        // When folded, the strip covers the whole pane, so a click anywhere on it expands it.
        strip_->setGeometry(0, 0, w, h);
        return;
    }
    const int s = stripThickness;
    QRect content;
    switch (kind_) {
    case SideKind::leading:
        // The pane may be narrower than the strip during an animation, and the clamp keeps the
        // content's width from going negative.
        content = QRect(0, 0, std::max(0, w - s), h);
        strip_->setGeometry(w - s, 0, s, h);
        break;
    case SideKind::trailing:
        strip_->setGeometry(0, 0, s, h);
        content = QRect(s, 0, std::max(0, w - s), h);
        break;
    case SideKind::bottom:
        strip_->setGeometry(0, 0, w, s);
        content = QRect(0, s, w, std::max(0, h - s));
        break;
    }
    // The side panes were placed for left-to-right; this swaps the strip and the content over in a
    // right-to-left layout. The bottom pane's parts span the full width, so mirroring would not
    // change them.
    if (kind_ != SideKind::bottom) {
        strip_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), strip_->geometry()));
        content = QStyle::visualRect(layoutDirection(), rect(), content);
    }
    if (content_)
        content_->setGeometry(content);
}

void CollapsibleSide::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), appColors(this).cardBackground);
}

void CollapsibleSide::resizeEvent(QResizeEvent*) {
    placeChildren();
}

} // namespace workspace
