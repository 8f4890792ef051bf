/*
 * Draws a row of tabs and turns clicks into a signal, without moving the selection itself. A
 * release is matched against itemRect(), the same geometry that painting uses, and tabTapped goes
 * out; the selection moves when setCurrentIndex() is called. That call remembers the old tab and
 * starts a short animation, whose every step repaints the bar with one indicator growing and the
 * other shrinking.
 */
#include "app/phone_tab_bar.h"

#include "app/app_theme.h"
#include "platform/haptics.h"
#include "widgets/line_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The vertical measures are added up in sizeHint() and stepped through in paintEvent(); a new one
// has to enter both, or the label no longer fits its item.
constexpr int outerMargin = 4;
constexpr int itemPadding = 6;
constexpr int indicatorHeight = 3;
constexpr int indicatorWidth = 20;
constexpr int indicatorGap = 4;
constexpr int iconSize = 22;
constexpr int labelGap = 2;
const QColor indicatorColor = QColor::fromRgba(0xFF7C4DFF);

QFont labelFont(bool selected) {
    return AppTheme::font(12, selected ? QFont::DemiBold : QFont::Normal, 0.2);
}

// The label's font, a little smaller where a language's word is wider than its tab (the bold of
// the selected tab most of all), down to a size still read at a glance.
QFont fittedFont(bool selected, const QString& label, qreal room) {
    QFont font = labelFont(selected);
    // Shrinks one pixel at a time and stops at 9, even if the word is still too wide; paintEvent()
    // then elides it.
    while (font.pixelSize() > 9 && QFontMetricsF(font).horizontalAdvance(label) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}
} // namespace

PhoneTabBar::PhoneTabBar(QStringList labels, QWidget* parent)
    : QWidget(parent)
    , labels_(std::move(labels)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    indicator_.setDuration(200);
    indicator_.setStartValue(0.0);
    indicator_.setEndValue(1.0);
    // The value is not passed on: each step only asks for a repaint, and paintEvent() reads the
    // progress itself.
    connect(&indicator_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void PhoneTabBar::setLabels(QStringList labels) {
    labels_ = std::move(labels);
    update();
}

QSize PhoneTabBar::sizeHint() const {
    const int labelHeight = QFontMetrics(labelFont(true)).height();
    // Without the label this comes to 8 + 12 + 3 + 4 + 22 + 2 + 1 = 52 px. The last 1 is the extra
    // pixel itemRect() leaves at the top for the border.
    const int height = 2 * outerMargin + 2 * itemPadding + indicatorHeight + indicatorGap +
                       iconSize + labelGap + labelHeight + 1;
    return QSize(390, height);
}

void PhoneTabBar::setCurrentIndex(int index) {
    // Repeating the selected index must not restart the animation, and an index without a label is
    // ignored.
    if (index == current_ || index < 0 || index >= labels_.size())
        return;
    previous_ = current_;
    current_ = index;
    // Stopped first because start() does nothing on a running animation; a quick second change
    // thus begins again from 0.
    indicator_.stop();
    indicator_.start();
    update();
}

QRect PhoneTabBar::itemRect(int index) const {
    if (labels_.isEmpty())
        return {};
    const QRect inner = rect().adjusted(outerMargin, outerMargin + 1, -outerMargin, -outerMargin);
    const int n = labels_.size();
    // Both edges come from the running total, so neighbours meet without gaps and rounding never
    // adds up. A 390 px bar has 382 px inside; five items get widths of 76, 76, 77, 76 and 77.
    const int left = inner.left() + inner.width() * index / n;
    const int right = inner.left() + inner.width() * (index + 1) / n;
    // QRect::right() is the last pixel inside, hence the - 1 when mirroring: in a 390 px bar the
    // first item spans 4 to 79 and moves to 390 - 79 - 1 = 310, ending at 385.
    QRect r(left, inner.top(), right - left, inner.height());
    // Mirrored in right-to-left languages: the first tab sits at the right.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(rect().width() - r.right() - 1);
    return r;
}

void PhoneTabBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < labels_.size(); ++i) {
        if (!itemRect(i).contains(e->position().toPoint()))
            continue;
        // current_ stays as it is here; the receiver of the signal has to call setCurrentIndex()
        // for the bar to change.
        if (i != current_) {
            platform::haptics::selectionClick();
            emit tabTapped(i);
        }
        return;
    }
}

void PhoneTabBar::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor barBackground =
        AppColors::isDark() ? QColor::fromRgba(0xFF0A0A0A) : QColor(Qt::white);
    p.fillRect(rect(), barBackground);
    // The 0.5 px top border.
    p.fillRect(QRectF(0, 0, width(), 0.5), c.border);

    // Outside a run t is 1, so the selected tab has its full 20 px bar even before the first
    // animation. At t = 0.25 the new bar is 5 px wide and the old one 15.
    const double t = indicator_.state() == QAbstractAnimation::Running
                         ? indicator_.currentValue().toDouble()
                         : 1.0;
    for (int i = 0; i < labels_.size(); ++i) {
        const QRect item = itemRect(i);
        const bool selected = i == current_;
        double indicator = 0;
        if (selected)
            indicator = indicatorWidth * t;
        else if (i == previous_)
            indicator = indicatorWidth * (1.0 - t);
        // QRect::center() gives a whole pixel, and the half moves to the middle of it: an item
        // from 4 to 79 yields 41.5.
        const qreal cx = item.center().x() + 0.5;
        qreal y = item.top() + itemPadding;
        if (indicator > 0.5) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(cx - indicator / 2, y, indicator, indicatorHeight), 2, 2);
            p.fillPath(bar, indicatorColor);
        }
        // Advances whether or not a bar was drawn, so that the icons of all tabs stay on one line.
        y += indicatorHeight + indicatorGap;
        const QColor ink = selected ? c.textPrimary : withOpacity(c.textSecondary, 0.7);
        paintTabIcon(p, QRectF(cx - iconSize / 2.0, y, iconSize, iconSize), i, selected, ink,
                     barBackground);
        y += iconSize + labelGap;
        const qreal room = item.width() - 4;
        const QFont font = fittedFont(selected, labels_[i], room);
        p.setFont(font);
        p.setPen(ink);
        const QFontMetricsF metrics(font);
        // Taken from the unshrunk font, so a label in a smaller size is centred in the same height
        // as the others.
        const qreal labelHeight = QFontMetricsF(labelFont(selected)).height();
        p.drawText(QRectF(item.left(), y, item.width(), labelHeight), Qt::AlignCenter,
                   metrics.elidedText(labels_[i], Qt::ElideRight, room));
    }
}

void paintTabIcon(QPainter& p, const QRectF& box, int index, bool filled, const QColor& color,
                  const QColor& background) {
    // The shapes use fixed coordinates between about 2 and 22 whatever the box measures; fitting
    // them to it is left to the grid.
    const line_icons::IconGrid grid(p, box, color, filled ? 2.0 : 1.7);
    switch (index) {
    case 0: { // candlestick chart
        const struct {
            qreal x, wickTop, top, bottom, wickBottom;
        } candles[] = {{5, 5, 8, 15, 19}, {12, 3, 6, 12, 16}, {19, 8, 11, 18, 21}};
        for (const auto& k : candles) {
            // The wick is drawn in two pieces that stop at the body, which keeps an outlined
            // candle hollow. The first one has wicks from 5 to 8 and 15 to 19 around a body from 8
            // to 15.
            p.drawLine(QPointF(k.x, k.wickTop), QPointF(k.x, k.top));
            p.drawLine(QPointF(k.x, k.bottom), QPointF(k.x, k.wickBottom));
            const QRectF body(k.x - 2.2, k.top, 4.4, k.bottom - k.top);
            if (filled) {
                p.setBrush(color);
                p.drawRoundedRect(body, 0.8, 0.8);
                p.setBrush(Qt::NoBrush);
            } else {
                p.drawRoundedRect(body, 0.8, 0.8);
            }
        }
        break;
    }
    case 1: { // rising line chart
        QPainterPath line;
        line.moveTo(3, 18);
        line.lineTo(9, 12);
        line.lineTo(13, 15);
        line.lineTo(21, 6);
        if (filled) {
            // The area is the line carried down to the base at 21 and closed. It is filled before
            // the line is stroked, so the stroke stays on top at full strength.
            QPainterPath area = line;
            area.lineTo(21, 21);
            area.lineTo(3, 21);
            area.closeSubpath();
            QColor fill = color;
            fill.setAlphaF(color.alphaF() * 0.3);
            p.fillPath(area, fill);
        }
        p.drawPath(line);
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        break;
    }
    case 2: { // vertical swap arrows
        auto arrow = [&](qreal x, bool up) {
            // y grows downwards, so dir points from the tip back along the shaft: the wings end at
            // 3 + 4.5 = 7.5 for the up arrow and at 21 - 4.5 = 16.5 for the down arrow.
            const qreal tip = up ? 3 : 21, tail = up ? 17 : 7;
            p.drawLine(QPointF(x, tip), QPointF(x, tail));
            QPainterPath head;
            const qreal dir = up ? 1 : -1;
            head.moveTo(x, tip);
            head.lineTo(x - 4, tip + 4.5 * dir);
            if (filled) {
                head.lineTo(x + 4, tip + 4.5 * dir);
                head.closeSubpath();
                p.setBrush(color);
                p.drawPath(head);
                p.setBrush(Qt::NoBrush);
            } else {
                // Back to the tip for the second wing, which leaves the head an open chevron
                // instead of a triangle.
                head.moveTo(x, tip);
                head.lineTo(x + 4, tip + 4.5 * dir);
                p.drawPath(head);
            }
        };
        arrow(8, true);
        arrow(16, false);
        break;
    }
    case 3: { // long receipt
        QPainterPath paper;
        paper.moveTo(5, 2.5);
        paper.lineTo(19, 2.5);
        paper.lineTo(19, 21.5);
        // The torn lower edge, from right to left: x is 17.25, 13.75, 10.25 and 6.75, with y going
        // between 19.5 and 21.5.
        for (int i = 0; i < 4; ++i) {
            const qreal x = 19 - (i + 0.5) * 3.5;
            paper.lineTo(x, i % 2 == 0 ? 19.5 : 21.5);
        }
        paper.lineTo(5, 21.5);
        paper.closeSubpath();
        if (filled) {
            p.fillPath(paper, color);
            // On solid paper the text lines need the bar's background colour to show, as if cut
            // out.
            p.setPen(QPen(background, 1.6, Qt::SolidLine, Qt::RoundCap));
        } else {
            p.drawPath(paper);
        }
        for (qreal y : {7.5, 11.5, 15.5})
            p.drawLine(QPointF(8.5, y), QPointF(15.5, y));
        break;
    }
    case 4: { // person
        const QRectF head(8, 3, 8, 8);
        QPainterPath body;
        body.moveTo(4, 21);
        body.cubicTo(4, 16, 8, 14, 12, 14);
        body.cubicTo(16, 14, 20, 16, 20, 21);
        body.closeSubpath();
        if (filled) {
            p.setBrush(color);
            p.drawEllipse(head);
            p.drawPath(body);
        } else {
            p.drawEllipse(head);
            p.drawPath(body);
        }
        break;
    }
    default:
        // A tab beyond the fifth gets its label and indicator but no icon.
        break;
    }
}
