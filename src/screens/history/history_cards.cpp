#include "screens/history/history_cards.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/phone_labels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace history_tab {

namespace {

constexpr int sideMargin = 12;
constexpr int gap = 8;
constexpr int padding = 12;
constexpr int collapsedHeight = 66;
constexpr int chipHeight = 22;
constexpr int chipSpacing = 6;
constexpr QRgb sideOrange = 0xFFFF9800;

QColor sideColour(const QString& side) {
    return side == QLatin1String("BUY") ? AppColors::current().info : QColor::fromRgba(sideOrange);
}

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
        const int w = fm.horizontalAdvance(chip.label + QLatin1Char(' ') + chip.value) + 16;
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
    , longPress_(new QTimer(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    longPress_->setSingleShot(true);
    longPress_->setInterval(longPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (pressIndex_ < 0 || pressIndex_ >= count())
            return;
        longFired_ = true;
        emit longPressed(pressIndex_);
    });
}

void CardList::setRows(const QList<Row>& rows, const std::optional<QString>& expandedId) {
    rows_ = rows;
    expanded_ = expandedId;
    relayout();
    viewport()->update();
}

void CardList::setSwapLabel(const QString& label) {
    swapLabel_ = label;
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

int CardList::cardHeight(int index) const {
    if (!isExpanded(index))
        return collapsedHeight;
    const int inner = viewport()->width() - 2 * sideMargin - 2 * padding - 4;
    const QList<QRect> chips = chipRects(cardTexts(rows_.at(index), swapLabel_).chips, inner);
    const int chipsHeight = chips.isEmpty() ? 0 : chips.back().bottom() + 1;
    return collapsedHeight + 17 + chipsHeight;
}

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

    p.save();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, c.cardBackground);
    p.setClipPath(shape);
    p.fillRect(QRect(card.left(), card.top(), 4, card.height()), side);
    p.setClipping(false);
    p.setPen(QPen(expanded ? c.accent : withOpacity(c.border, 0.5), expanded ? 1.5 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const int left = card.left() + padding + 4;
    const int right = card.right() - padding;
    // Line 1: symbol, side badge, lots; the net at the far end.
    const QRect line1(left, card.top() + padding, right - left, 20);
    p.setFont(AppTheme::font(14, QFont::Bold));
    const QFontMetrics big(p.font());
    const QString net = t.net;
    const int netWidth = big.horizontalAdvance(net);
    p.setPen(ui_kit::toneColour(t.netTone));
    p.drawText(line1, Qt::AlignRight | Qt::AlignVCenter, net);
    const int symbolRoom = std::max(0, line1.width() - netWidth - 130);
    const QString symbol = big.elidedText(row.symbol, Qt::ElideRight, std::max(symbolRoom, 60));
    p.setPen(c.textPrimary);
    p.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter, symbol);
    int x = left + big.horizontalAdvance(symbol) + 8;
    p.setFont(AppTheme::font(10, QFont::Bold));
    const QFontMetrics small(p.font());
    const QString sideText = small.elidedText(row.side, Qt::ElideRight, 60);
    const QRect badge(x, line1.center().y() - 8, small.horizontalAdvance(sideText) + 10, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(side, 0.15));
    p.drawRoundedRect(badge, 4, 4);
    p.setPen(side);
    p.drawText(badge, Qt::AlignCenter, sideText);
    x = badge.right() + 8;
    p.setFont(AppTheme::font(11));
    p.setPen(c.textSecondary);
    p.drawText(QRect(x, line1.top(), std::max(0, right - netWidth - 8 - x), line1.height()),
               Qt::AlignLeft | Qt::AlignVCenter, t.lots);

    // Line 2: the prices; the close time at the far end.
    const QRect line2(left, line1.bottom() + 5, right - left, 18);
    p.setFont(AppTheme::font(12));
    p.setPen(withOpacity(c.textSecondary, 0.9));
    p.drawText(line2, Qt::AlignLeft | Qt::AlignVCenter, t.open + QStringLiteral("  →  ") + t.close);
    p.setFont(AppTheme::font(11));
    p.drawText(line2, Qt::AlignRight | Qt::AlignVCenter, t.closeTime);

    if (expanded) {
        const int dividerY = card.top() + collapsedHeight + 4;
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        p.drawLine(left, dividerY, right, dividerY);
        const QList<QRect> rects = chipRects(t.chips, right - left);
        p.setFont(chipFont());
        const QFontMetrics fm(p.font());
        for (int i = 0; i < rects.size(); ++i) {
            const Chip& chip = t.chips.at(i);
            const QRect r = rects.at(i).translated(left, dividerY + 9);
            const QColor colour = ui_kit::toneColour(chip.tone);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(colour, 0.1));
            p.drawRoundedRect(r, 6, 6);
            const QString label = chip.label + QLatin1Char(' ');
            p.setPen(c.textSecondary);
            p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
            p.setPen(colour);
            p.drawText(r.adjusted(8 + fm.horizontalAdvance(label), 0, 0, 0),
                       Qt::AlignLeft | Qt::AlignVCenter, chip.value);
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
    if (pressIndex_ >= 0 && (event->position().toPoint() - pressPos_).manhattanLength() > 10) {
        longPress_->stop();
        pressIndex_ = -1;
    }
}

void CardList::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    const int index = pressIndex_;
    pressIndex_ = -1;
    if (event->button() != Qt::LeftButton || longFired_ || index < 0)
        return;
    if (indexAt(event->position().toPoint()) == index)
        emit tapped(index);
}

} // namespace history_tab
