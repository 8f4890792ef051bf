/*
 * Paints a scrolling list of trade cards directly on one viewport, without a widget per row, and
 * turns presses on them into taps and long presses. setRows stores the rows and the expanded id;
 * relayout then derives each card's top and the scroll range from cardHeight, and painting and hit
 * testing both read those tops. While a card opens or closes, resize_ drives relayout on its ticks
 * with blended heights. tops_ has to match rows_, so a change of rows, width or chip texts needs
 * relayout before the next paint or hit test.
 */
#include "screens/history/history_cards.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/phone_labels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace history_tab {

namespace {

constexpr int sideMargin = 12;
constexpr int gap = 8;
constexpr int padding = 12;
constexpr int collapsedHeight = 66;
constexpr int chipHeight = 22;
constexpr int chipSpacing = 6;
constexpr QRgb sideOrange = 0xFFFF9800;

// The match is exact: a side other than "BUY", an empty or lower-case one included, gets the
// orange.
QColor sideColour(const QString& side) {
    return side == QLatin1String("BUY") ? AppColors::current().info : QColor::fromRgba(sideOrange);
}

// chipRects measures with this font and paintCard draws with it; two different fonts would make
// texts overflow their chips.
QFont chipFont() {
    return AppTheme::font(11, QFont::Medium);
}

// The expanded card's chips laid out in rows of the given width, from (0, 0).
QList<QRect> chipRects(const QList<Chip>& chips, int width) {
    const QFontMetrics fm(chipFont());
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    for (const Chip& chip : chips) {
        // The 16 is the 8 px inset on either side that paintCard takes off again before it places
        // label and value.
        const int w = fm.horizontalAdvance(chip.label) + fm.horizontalAdvance(QLatin1Char(' ')) +
                      fm.horizontalAdvance(chip.value) + 16;
        // The x > 0 test keeps a chip wider than the row on the current line instead of leaving an
        // empty line above it. With width 200, chips of 90, 90 and 60 land at x 0, x 96 and, as
        // 192 + 60 exceeds 200, at x 0 on the next line, y 28.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight + chipSpacing;
        }
        rects.append(QRect(x, y, w, chipHeight));
        x += w + chipSpacing;
    }
    return rects;
}

} // namespace

CardList::CardList(QWidget* parent)
    : QAbstractScrollArea(parent)
    , longPress_(new QTimer(this))
    , resize_(new QVariantAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the scroll position: relayout sets its range, and painting
    // and hit testing read its value.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    longPress_->setSingleShot(true);
    longPress_->setInterval(longPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // The rows may have been replaced by a shorter list while the finger was down, so the
        // index is checked again.
        if (pressIndex_ < 0 || pressIndex_ >= count())
            return;
        // Set before the signal, so that the release ending this press does not count as a tap
        // too.
        longFired_ = true;
        emit longPressed(pressIndex_);
    });
    resize_->setObjectName(QStringLiteral("cardResize"));
    resize_->setDuration(resizeMs);
    // The value is a plain progress from 0 to 1 shared by the resizing cards; cardHeight applies
    // it to each card's own pair of heights.
    resize_->setStartValue(0.0);
    resize_->setEndValue(1.0);
    resize_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(resize_, &QVariantAnimation::valueChanged, this, [this] {
        relayout();
        viewport()->update();
    });
    connect(resize_, &QVariantAnimation::finished, this, [this] {
        // Without entries cardHeight goes back to the resting heights, which follow the current
        // width and texts.
        resizing_.clear();
        relayout();
        viewport()->update();
    });
}

void CardList::setRows(const QList<Row>& rows, const std::optional<QString>& expandedId) {
    // The cards that open or close start from the height they show now.
    QList<Resize> resizing;
    // A hidden list takes the new heights at once, without animation.
    if (expandedId != expanded_ && isVisible()) {
        // Read before rows_ and expanded_ are replaced, because cardHeight works on the old state.
        // A card caught halfway through a resize thus goes on from its halfway height.
        QHash<QString, int> shown;
        for (int i = 0; i < count(); ++i)
            shown.insert(rows_.at(i).id, cardHeight(i));
        for (const Row& row : rows) {
            const bool changes = row.id == expanded_ || row.id == expandedId;
            // A row that was not in the list before has no height to start from and appears at its
            // resting height; a repeated id is entered once. Moving the expansion from A to B
            // gives two entries, A shrinking and B growing.
            if (changes && shown.contains(row.id) &&
                std::none_of(resizing.cbegin(), resizing.cend(),
                             [&](const Resize& r) { return r.id == row.id; }))
                resizing.append({row.id, shown.value(row.id),
                                 restingHeight(row, expandedId && row.id == *expandedId)});
        }
    }
    rows_ = rows;
    expanded_ = expandedId;
    if (!resizing.isEmpty()) {
        // start() can reach relayout at once through valueChanged, so the rows, the expanded id
        // and the new entries must be in place before it.
        resize_->stop();
        resizing_ = resizing;
        // New rows that start no resize leave a running one alone, so a data refresh does not cut
        // it short. The entries are keyed by id and still find their cards when the order changes.
        resize_->start();
    } else if (resize_->state() != QAbstractAnimation::Running) {
        resizing_.clear();
    }
    relayout();
    viewport()->update();
}

void CardList::setSwapLabel(const QString& label) {
    swapLabel_ = label;
    // The label goes into the card texts, so the chips may wrap differently and change the
    // expanded height.
    relayout();
    viewport()->update();
}

void CardList::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

bool CardList::isExpanded(int index) const {
    return expanded_ && index >= 0 && index < count() && rows_.at(index).id == *expanded_;
}

// The height a card has when no animation touches it. It depends on the viewport width, since a
// narrower card wraps its chips onto more lines.
int CardList::restingHeight(const Row& row, bool expanded) const {
    if (!expanded)
        return collapsedHeight;
    // Takes off the margins, the padding and the 4 px side stripe: a 360 px viewport leaves 308.
    const int inner = viewport()->width() - 2 * sideMargin - 2 * padding - 4;
    const QList<QRect> chips = chipRects(cardTexts(row, swapLabel_).chips, inner);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: two lines of chips end
    // at 28 + 22 = 50.
    const int chipsHeight = chips.isEmpty() ? 0 : chips.back().bottom() + 1;
    // The 17 is 4 above the divider, 9 from it to the chips and 4 below them, as paintCard draws
    // them. Two lines of chips give 66 + 17 + 50 = 133.
    return collapsedHeight + 17 + chipsHeight;
}

int CardList::cardHeight(int index) const {
    const Row& row = rows_.at(index);
    const int resting = restingHeight(row, isExpanded(index));
    if (resizing_.isEmpty())
        return resting;
    for (const Resize& r : resizing_) {
        if (r.id == row.id) {
            const double t = resize_->currentValue().toDouble();
            // From 66 to 133 at progress 0.5 is 99.5, rounded to 100.
            return int(std::lround(r.from + (r.to - r.from) * t));
        }
    }
    return resting;
}

// Tops are in content coordinates, before scrolling. Three collapsed cards start at 4, 78 and 152,
// and the content is 226 + 12 = 238 high.
void CardList::relayout() {
    tops_.resize(rows_.size());
    int y = 4;
    for (int i = 0; i < rows_.size(); ++i) {
        tops_[i] = y;
        y += cardHeight(i) + gap;
    }
    contentHeight_ = y + 12;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(40);
    // Setting the range also pulls the scroll value back when the content has become shorter;
    // content that fits gives the range 0 to 0.
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
}

QRect CardList::cardRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    return QRect(sideMargin, tops_.at(index) - verticalScrollBar()->value(),
                 viewport()->width() - 2 * sideMargin, cardHeight(index));
}

int CardList::indexAt(QPoint pos) const {
    const int y = pos.y() + verticalScrollBar()->value();
    // Finds the last card starting at or above y; tops_ is ascending, as a binary search requires.
    // With tops 4, 78 and 152, y 80 gives card 1. y 72 gives card 0, which ends at 69, so the
    // contains() test below turns the gap into -1.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    if (it == tops_.begin())
        return -1;
    const int index = int(it - tops_.begin()) - 1;
    return cardRect(index).contains(pos) ? index : -1;
}

void CardList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    if (rows_.isEmpty()) {
        paintEmpty(p);
        return;
    }
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    auto first = std::upper_bound(tops_.begin(), tops_.end(), top);
    // Starts with the card that may be cut by the upper edge; the max covers a scroll position
    // above the first top.
    int index = std::max(0, int(first - tops_.begin()) - 1);
    for (; index < count() && tops_.at(index) < bottom; ++index)
        paintCard(p, index, cardRect(index));
}

void CardList::paintCard(QPainter& p, int index, const QRect& card) const {
    const AppColors& c = AppColors::current();
    const Row& row = rows_.at(index);
    const CardTexts t = cardTexts(row, swapLabel_);
    const bool expanded = isExpanded(index);
    const QColor side = sideColour(row.side);
    // Laid out from the reading start, then mirrored within the card for right-to-left; the
    // texts themselves are numbers and codes and keep their own order.
    const Qt::LayoutDirection direction = layoutDirection();
    const auto at = [&](const QRect& logical) {
        return QStyle::visualRect(direction, card, logical);
    };
    const auto align = [&](Qt::Alignment logical) {
        return QStyle::visualAlignment(direction, logical);
    };
    const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment end = Qt::AlignRight | Qt::AlignVCenter;

    p.save();
    // align() has already mirrored the alignments; a right-to-left painter would flip them a
    // second time.
    p.setLayoutDirection(Qt::LeftToRight);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, c.cardBackground);
    // The clip gives the side stripe the card's rounded corners. It is lifted before the outline,
    // whose pen reaches beyond the path and would lose its outer half.
    p.setClipPath(shape);
    p.fillRect(at(QRect(card.left(), card.top(), 4, card.height())), side);
    p.setClipping(false);
    p.setPen(QPen(expanded ? c.accent : withOpacity(c.border, 0.5), expanded ? 1.5 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // A card changing height shows what fits.
    p.setClipRect(card);

    const int left = card.left() + padding + 4;
    const int right = card.right() - padding;
    // Line 1: symbol, side badge, lots; the net at the far end.
    const QRect line1(left, card.top() + padding, right - left, 20);
    p.setFont(AppTheme::font(14, QFont::Bold));
    const QFontMetrics big(p.font());
    const QString net = t.net;
    const int netWidth = big.horizontalAdvance(net);
    p.setPen(ui_kit::toneColour(t.netTone));
    p.drawText(at(line1), align(end), net);
    // Reserves 130 px for the badge and the lots. A 307 px line with an 80 px net leaves the
    // symbol 97; it is never elided to less than 60.
    const int symbolRoom = std::max(0, line1.width() - netWidth - 130);
    const QString symbol = big.elidedText(row.symbol, Qt::ElideRight, std::max(symbolRoom, 60));
    p.setPen(c.textPrimary);
    p.drawText(at(line1), align(start), symbol);
    // x runs in left-to-right coordinates even when the layout is mirrored; at() converts each
    // rectangle, and only the badge's width is fed back.
    int x = left + big.horizontalAdvance(symbol) + 8;
    p.setFont(AppTheme::font(10, QFont::Bold));
    const QFontMetrics small(p.font());
    const QString sideText = small.elidedText(row.side, Qt::ElideRight, 60);
    const QRect badge =
        at(QRect(x, line1.center().y() - 8, small.horizontalAdvance(sideText) + 10, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(side, 0.15));
    p.drawRoundedRect(badge, 4, 4);
    p.setPen(side);
    p.drawText(badge, Qt::AlignCenter, sideText);
    x += badge.width() + 8;
    p.setFont(AppTheme::font(11));
    p.setPen(c.textSecondary);
    p.drawText(at(QRect(x, line1.top(), std::max(0, right - netWidth - 8 - x), line1.height())),
               align(start), t.lots);

    // Line 2: the prices with an arrow pointing onwards; the close time at the far end.
    const QRect line2(left, line1.bottom() + 5, right - left, 18);
    p.setFont(AppTheme::font(12));
    const QFontMetrics prices(p.font());
    p.setPen(withOpacity(c.textSecondary, 0.9));
    const QString arrow =
        direction == Qt::RightToLeft ? QStringLiteral("  ←  ") : QStringLiteral("  →  ");
    int px = left;
    for (const QString& part : {t.open, arrow, t.close}) {
        const int w = prices.horizontalAdvance(part);
        p.drawText(at(QRect(px, line2.top(), w, line2.height())), start, part);
        px += w;
    }
    p.setFont(AppTheme::font(11));
    p.drawText(at(line2), align(end), t.closeTime);

    // Tests the height rather than the expanded state, so a closing card keeps its chips until it
    // is shut. They stay at their final places and the card clip uncovers or hides them.
    if (cardHeight(index) > collapsedHeight) {
        const int dividerY = card.top() + collapsedHeight + 4;
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        p.drawLine(left, dividerY, right, dividerY);
        const QList<QRect> rects = chipRects(t.chips, right - left);
        p.setFont(chipFont());
        const QFontMetrics fm(p.font());
        for (int i = 0; i < rects.size(); ++i) {
            const Chip& chip = t.chips.at(i);
            const QRect r = at(rects.at(i).translated(left, dividerY + 9));
            const QColor colour = ui_kit::toneColour(chip.tone);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(colour, 0.1));
            p.drawRoundedRect(r, 6, 6);
            // Inside the chip the label comes first in reading order, a space before the value.
            const int labelWidth = fm.horizontalAdvance(chip.label);
            // This local gap, the width of a space, hides the file's gap between cards.
            const int gap = fm.horizontalAdvance(QLatin1Char(' '));
            const QRect inner = r.adjusted(8, 0, -8, 0);
            const QRect labelRect(inner.left(), inner.top(), labelWidth, inner.height());
            const QRect valueRect = inner.adjusted(labelWidth + gap, 0, 0, 0);
            p.setPen(c.textSecondary);
            p.drawText(QStyle::visualRect(direction, inner, labelRect), align(start), chip.label);
            p.setPen(colour);
            p.drawText(QStyle::visualRect(direction, inner, valueRect), align(start), chip.value);
        }
    }
    p.restore();
}

void CardList::paintEmpty(QPainter& p) const {
    const AppColors& c = AppColors::current();
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0 - 40);
    // A clock with a turning-back arrow: the history icon.
    p.setPen(QPen(withOpacity(c.textSecondary, 0.5), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree: from 200 degrees, 320 clockwise, leaving 40 open.
    // The tail's factors 0.94 and 0.34 are the cosine and sine of that start, so the arrow head
    // sits on the arc's end.
    p.drawArc(QRectF(centre.x() - 26, centre.y() - 26, 52, 52), 200 * 16, -320 * 16);
    p.drawLine(centre, centre + QPointF(0, -14));
    p.drawLine(centre, centre + QPointF(10, 8));
    const QPointF tail(centre.x() - 26 * 0.94, centre.y() + 26 * 0.34);
    p.drawLine(tail, tail + QPointF(-6, -4));
    p.drawLine(tail, tail + QPointF(5, -6));
    p.setFont(AppTheme::font(14));
    p.setPen(c.textSecondary);
    p.drawText(QRectF(0, centre.y() + 40, viewport()->width(), 24), Qt::AlignCenter, emptyText_);
}

void CardList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CardList::scrollContentsBy(int, int) {
    // Cards are painted from the scroll value, so scrolling has to repaint the viewport.
    viewport()->update();
}

void CardList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressPos_ = event->position().toPoint();
    pressIndex_ = indexAt(pressPos_);
    longFired_ = false;
    if (pressIndex_ >= 0)
        longPress_->start();
}

void CardList::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: a move of 6 and 5 px ends the press, one of 5 and 5
    // does not. After that neither a tap nor a long press follows.
    if (pressIndex_ >= 0 && (event->position().toPoint() - pressPos_).manhattanLength() > 10) {
        longPress_->stop();
        pressIndex_ = -1;
    }
}

void CardList::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    const int index = pressIndex_;
    // Cleared before the signal, so a slot that replaces the rows finds no press pending.
    pressIndex_ = -1;
    if (event->button() != Qt::LeftButton || longFired_ || index < 0)
        return;
    // The release must hit the card of the press, which also drops the tap when a resize has moved
    // another card under the pointer.
    if (indexAt(event->position().toPoint()) == index)
        emit tapped(index);
}

} // namespace history_tab
