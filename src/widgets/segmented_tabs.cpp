/*
 * Paints equal tabs with a sliding highlight and optional count badges in one widget, without
 * child widgets. tabRect() is the shared geometry for painting and hit testing, including the
 * right-to-left order. current_ changes at once on a selection, while position_ follows through
 * the animation and places the highlight. Taps go through the mouse handlers, which select first
 * and then emit; setCurrentIndex() on its own emits nothing.
 */
#include "widgets/segmented_tabs.h"

#include "app/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ui_kit {

// counts_ gets one entry for each label, and neither list changes its length later, so an index
// checked against count() fits both.
SegmentedTabs::SegmentedTabs(const QStringList& labels, const Look& look, QWidget* parent)
    : QWidget(parent)
    , labels_(labels)
    , counts_(size_t(labels.size()), 0)
    , look_(look)
    , animation_(new QVariantAnimation(this)) {
    setFixedHeight(look_.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    animation_->setDuration(look_.animationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SegmentedTabs::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_)
        return;
    current_ = index;
    // A slide still running is stopped where it is; the new one starts from that position_, so the
    // highlight does not jump.
    animation_->stop();
    if (isVisible() && look_.animationMs > 0) {
        animation_->setStartValue(position_);
        animation_->setEndValue(double(index));
        animation_->start();
    } else {
        // With nothing to see or no duration, the highlight goes straight to its tab.
        position_ = index;
    }
    update();
}

void SegmentedTabs::setLabel(int index, const QString& text) {
    if (index < 0 || index >= count())
        return;
    labels_[index] = text;
    update();
}

void SegmentedTabs::setCount(int index, int count) {
    if (index < 0 || index >= this->count() || counts_[size_t(index)] == count)
        return;
    counts_[size_t(index)] = count;
    update();
}

int SegmentedTabs::countOf(int index) const {
    return index >= 0 && index < count() ? counts_[size_t(index)] : 0;
}

QRect SegmentedTabs::tabRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    const int inner = width() - 2 * look_.padding;
    // Both edges come from the same formula, so rounding leaves no gaps: 300 wide with a padding
    // of 4 and three tabs, the edges are 4, 101, 198 and 296, and the last tab is one pixel wider.
    const int left = look_.padding + inner * index / count();
    const int right = look_.padding + inner * (index + 1) / count();
    QRect r(left, look_.padding, right - left, height() - 2 * look_.padding);
    // QRect::right() is the last pixel inside, hence the - 1: tab 0 at 4 to 100 moves to 199 to
    // 295 in a width of 300.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.right() - 1);
    return r;
}

QSize SegmentedTabs::sizeHint() const {
    // Measured in the selected weight, so that a label's selected form is what the width allows
    // for. All tabs are equal, so the widest label sets the size: three tabs with a widest label
    // of 60 ask for 3 * 108 + 8 = 332.
    const QFontMetrics fm(AppTheme::font(look_.textPx, look_.selectedWeight));
    int widest = 0;
    for (const QString& label : labels_)
        widest = std::max(widest, fm.horizontalAdvance(label));
    return {count() * (widest + 48) + 2 * look_.padding, look_.height};
}

QSize SegmentedTabs::minimumSizeHint() const {
    // Well below the preferred width; paintEvent() then shortens the labels with an ellipsis.
    return {count() * 40, look_.height};
}

int SegmentedTabs::tabAt(const QPoint& pos) const {
    // Each tab is grown by the padding, so a press on the track's rim counts too. Where grown
    // neighbours overlap, the lower index wins.
    for (int i = 0; i < count(); ++i)
        if (tabRect(i)
                .adjusted(-look_.padding, -look_.padding, look_.padding, look_.padding)
                .contains(pos))
            return i;
    return -1;
}

void SegmentedTabs::mousePressEvent(QMouseEvent* event) {
    // Another button stores -1, which no tab matches on release.
    pressed_ = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    event->accept();
}

void SegmentedTabs::mouseReleaseEvent(QMouseEvent* event) {
    const int tab = tabAt(event->position().toPoint());
    const int pressed = pressed_;
    pressed_ = -1;
    // Sliding off to another tab before the release cancels the tap.
    if (tab < 0 || tab != pressed)
        return;
    // Compared before setCurrentIndex() overwrites current_.
    const bool changed = tab != current_;
    setCurrentIndex(tab);
    emit tapped(tab);
    if (changed)
        emit currentChanged(tab);
}

void SegmentedTabs::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look_.track(c));
    p.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    // An empty row shows its bare track; the clamp below needs at least one tab.
    if (count() == 0)
        return;

    // The highlight between the two tabs it lies across.
    const int lower = std::clamp(int(std::floor(position_)), 0, count() - 1);
    // On the last tab both neighbours are the same, and the highlight stays put.
    const int upper = std::min(lower + 1, count() - 1);
    const double t = position_ - lower;
    const QRectF a = tabRect(lower);
    const QRectF b = tabRect(upper);
    // At position 1.25 with tabs at 101 and 198, the left edge is 101 + 97 * 0.25 = 125.25. On a
    // right-to-left page b lies left of a, so the same sum slides the other way.
    const QRectF highlight(a.left() + (b.left() - a.left()) * t, a.top(), a.width(), a.height());
    // A smaller radius than the track's, as the highlight lies inside it: 12 - 4 / 2 = 10. It does
    // not go below 0.
    const qreal inner = std::max<qreal>(0, look_.radius - look_.padding / 2.0);
    p.setBrush(look_.highlight(c));
    p.drawRoundedRect(highlight, inner, inner);

    for (int i = 0; i < count(); ++i) {
        const bool selected = i == current_;
        const QFont font =
            AppTheme::font(look_.textPx, selected ? look_.selectedWeight : look_.weight);
        const QColor color = selected ? look_.selectedText(c) : look_.text(c);
        const QRect r = tabRect(i);
        const QFontMetrics fm(font);
        const QString text = fm.elidedText(labels_[i], Qt::ElideRight, r.width() - 8);
        const int textWidth = fm.horizontalAdvance(text);
        const int n = counts_[size_t(i)];
        const QString badge = n > 0 ? QString::number(n) : QString();
        const QFont badgeFont = AppTheme::font(std::max(9, look_.textPx - 3), QFont::Bold);
        const QFontMetrics bfm(badgeFont);
        // At least as wide as the pill is high, so a single digit sits in a circle and longer
        // numbers stretch it.
        const int badgeWidth = n > 0 ? std::max(16, bfm.horizontalAdvance(badge) + 8) : 0;
        const int gap = n > 0 ? 6 : 0;
        const int total = textWidth + gap + badgeWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Label, gap and badge are centred as one block: 40 + 6 + 16 = 62 in a tab of 97 starts 17
        // from its left. Right to left, the badge takes the left end and the label follows it.
        int x = r.left() + (r.width() - total) / 2;
        const QRect textRect(rtl ? x + badgeWidth + gap : x, r.top(), textWidth, r.height());
        p.setFont(font);
        p.setPen(color);
        p.drawText(textRect, Qt::AlignCenter, text);
        if (n > 0) {
            const QRectF pill(rtl ? x : x + textWidth + gap, r.center().y() - 8 + 0.5, badgeWidth,
                              16);
            p.setPen(Qt::NoPen);
            // Tinted from the label's own colour, so the badge changes along with the selection.
            p.setBrush(withOpacity(color, 0.2));
            p.drawRoundedRect(pill, 8, 8);
            p.setFont(badgeFont);
            p.setPen(color);
            p.drawText(pill, Qt::AlignCenter, badge);
        }
    }
}

} // namespace ui_kit
