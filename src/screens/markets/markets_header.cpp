/*
 * Paints and drives the header card and the scrolling category chips of the markets tab. The
 * header turns its buttons' clicks into signals of its own and passes label, visibility and unread
 * count down to them. The chip strip measures its labels once per label change, and drawing, hit
 * testing and scroll limits are derived from those widths. A tap on a chip is merely reported: the
 * look changes when the owner calls setSelected(), which starts the fade. Positions are worked out
 * left to right and mirrored at the end for right-to-left layouts.
 */
#include "screens/markets/markets_header.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/markets/quote_painters.h"
#include "widgets/header_card.h"
#include "widgets/line_icons.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace markets {
namespace {

constexpr QRgb badgeRed = 0xFFF44336;
constexpr int cardMargin = 16;
constexpr int chipHeight = 34;
constexpr int chipPadding = 16;
constexpr int chipGap = 8;

void paintHeaderIcon(QPainter& p, HeaderButton::Icon icon, const QRectF& box) {
    using line_icons::Glyph;
    switch (icon) {
    case HeaderButton::Icon::pencil:
        line_icons::paintGlyph(p, Glyph::pencil, box, Qt::white);
        return;
    case HeaderButton::Icon::bell:
        line_icons::paintGlyph(p, Glyph::bell, box, Qt::white);
        return;
    case HeaderButton::Icon::bellPlus: {
        // The bell drawn a little smaller to the left, a plus at its top right.
        line_icons::paintGlyph(p, Glyph::bell,
                               box.adjusted(0, box.height() * 0.12, -box.width() * 0.18, 0),
                               Qt::white);
        // The grid object is not used by name, but it has to exist before the lines are drawn:
        // their coordinates are in its units, not in widget pixels.
        const line_icons::IconGrid grid(p, box, Qt::white, 1.9);
        p.drawLine(QPointF(19.5, 2.5), QPointF(19.5, 8.5));
        p.drawLine(QPointF(16.5, 5.5), QPointF(22.5, 5.5));
        return;
    }
    case HeaderButton::Icon::magnifier: {
        const line_icons::IconGrid grid(p, box, Qt::white, 1.9);
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        return;
    }
    }
}

// The account label with its up-and-down chevron; a tap on either opens the account switch.
class AccountButton : public QAbstractButton {
public:
    explicit AccountButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The expanding width lets the button take the room the icon buttons leave, so long labels
        // are elided as late as possible.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(rowFont(16, 700, this));
    }
    QSize sizeHint() const override { return {120, 36}; }

protected:
    // The chevron follows the end of the text instead of sitting at the button's edge. In a button
    // 120 px wide the text may use 120 - 14 - 4 = 102 px; a label 60 px wide puts the chevron at x
    // = 64.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        constexpr int chevron = 14;
        constexpr int gap = 4;
        const QFontMetrics metrics(font());
        const int room = std::max(width() - chevron - gap, 0);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        // Even an elided text can be wider than a very small room, so the width is capped to keep
        // the chevron from being pushed further out.
        const int textW = std::min(metrics.horizontalAdvance(shown), room);
        const QRect textBox =
            QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, textW, height()));
        p.setFont(font());
        p.setPen(Qt::white);
        // The side is already chosen for the layout direction. Without AlignAbsolute Qt would swap
        // left and right a second time in a right-to-left layout.
        p.drawText(
            textBox,
            int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter),
            shown);
        const QRect chevronBox =
            QStyle::visualRect(layoutDirection(), rect(),
                               QRect(textW + gap, (height() - chevron) / 2, chevron, chevron));
        const line_icons::IconGrid grid(p, chevronBox, withOpacity(Qt::white, 0.8), 2.2);
        p.drawPolyline(QPolygonF({{7, 9.5}, {12, 4.5}, {17, 9.5}}));
        p.drawPolyline(QPolygonF({{7, 14.5}, {12, 19.5}, {17, 14.5}}));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

HeaderButton::HeaderButton(Icon icon, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(icon) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void HeaderButton::setBadge(int count) {
    // An unchanged count costs no repaint, so the setter may be called as often as the caller
    // likes.
    if (count == badge_)
        return;
    badge_ = count;
    update();
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 22 px icon is centred in the 36 px button and covers 7 to 29 in both directions.
    const QRectF box((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
    paintHeaderIcon(p, icon_, box);
    if (badge_ <= 0)
        return;
    const QFont font = rowFont(9, 700, this);
    const QString text = QString::number(badge_);
    const QFontMetricsF metrics(font);
    const double h = 15;
    // The width is at least the height, so one digit sits in a circle and longer numbers stretch
    // it into a pill.
    const double w = std::max(h, metrics.horizontalAdvance(text) + 8);
    // Over the icon's top-right corner (top-left when mirrored).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The outer edge stays fixed and the pill grows inwards: with the icon ending at 29, a 15 px
    // pill spans 18 to 33. Mirrored, it starts at 3 and grows to the right.
    const double x = rtl ? box.left() - 4 : box.right() + 4 - w;
    const QRectF pill(x, box.top() - 4, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(badgeRed));
    p.drawRoundedRect(pill, h / 2, h / 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------------------------

MarketsHeader::MarketsHeader(QWidget* parent)
    : QWidget(parent)
    , label_(QStringLiteral("Select Account")) {
    setObjectName(QStringLiteral("marketsHeader"));
    // The sum must match the layout margins below: 12 above and 4 below leave the card 60 px.
    setFixedHeight(12 + 60 + 4);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(cardMargin, 12, cardMargin, 4);
    auto* card = new ui_kit::GradientHeaderCard(this, 16);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(2);
    // The buttons are created on the header, but adding them to the card's layout makes the card
    // their parent.
    account_ = new AccountButton(this);
    account_->setObjectName(QStringLiteral("accountButton"));
    account_->setText(label_);
    row->addWidget(account_, 1);
    row->addSpacing(8);
    edit_ = new HeaderButton(HeaderButton::Icon::pencil, this);
    edit_->setObjectName(QStringLiteral("editButton"));
    addAlert_ = new HeaderButton(HeaderButton::Icon::bellPlus, this);
    addAlert_->setObjectName(QStringLiteral("addAlertButton"));
    search_ = new HeaderButton(HeaderButton::Icon::magnifier, this);
    search_->setObjectName(QStringLiteral("searchButton"));
    inbox_ = new HeaderButton(HeaderButton::Icon::bell, this);
    inbox_->setObjectName(QStringLiteral("inboxButton"));
    for (HeaderButton* b : {edit_, addAlert_, search_, inbox_})
        row->addWidget(b);
    connect(account_, &QAbstractButton::clicked, this, &MarketsHeader::accountTapped);
    connect(edit_, &QAbstractButton::clicked, this, &MarketsHeader::editTapped);
    connect(addAlert_, &QAbstractButton::clicked, this, &MarketsHeader::addAlertTapped);
    connect(search_, &QAbstractButton::clicked, this, &MarketsHeader::searchTapped);
    connect(inbox_, &QAbstractButton::clicked, this, &MarketsHeader::inboxTapped);
}

void MarketsHeader::setAccountLabel(const QString& label) {
    // label_ and the button's text are set together, so accountLabel() agrees with what is
    // painted.
    if (label == label_)
        return;
    label_ = label;
    account_->setText(label);
    account_->update();
}

void MarketsHeader::setEditVisible(bool visible) {
    // A hidden button drops out of the row, and the account label, which holds the stretch, takes
    // over its room.
    edit_->setVisible(visible);
}

void MarketsHeader::setUnread(int count) {
    inbox_->setBadge(count);
}

// ---------------------------------------------------------------------------------------------

CategoryStrip::CategoryStrip(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("categoryStrip"));
    // Leaves 8 px above and below the chips, which matches the y of 8 in chipRect().
    setFixedHeight(chipHeight + 16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    fade_->setDuration(fadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    // Moves every chip's fill from where it stood when the fade began towards 1 for the selected
    // chip and 0 for the others. A chip caught at 0.4 that becomes selected is at 0.4 + 0.6 * 0.5
    // = 0.7 halfway through. value(i) yields 0 when the saved list is shorter than the present
    // one, as before the first fade.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (int i = 0; i < fill_.size(); ++i) {
            const double to = i == selected_ ? 1.0 : 0.0;
            fill_[i] = fadeFrom_.value(i) + (to - fadeFrom_.value(i)) * t;
        }
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    setLabels(labels);
}

// The selected index is kept across a change of labels, and the fills jump to their final values
// without a fade.
void CategoryStrip::setLabels(const QStringList& labels) {
    labels_ = labels;
    fill_.resize(labels.size());
    for (int i = 0; i < fill_.size(); ++i)
        fill_[i] = i == selected_ ? 1.0 : 0.0;
    layoutChips();
}

void CategoryStrip::layoutChips() {
    // Must be the font paintEvent() uses, or the labels would no longer fit the measured chips.
    const QFontMetrics metrics(rowFont(13, 600, this));
    widths_.clear();
    contentWidth_ = cardMargin;
    for (const QString& label : labels_) {
        const int w = metrics.horizontalAdvance(label) + 2 * chipPadding;
        widths_ << w;
        contentWidth_ += w + chipGap;
    }
    // The loop adds a gap after the last chip too, so it is taken off here. Chips of 60 and 80 px
    // give 16 + 68 + 88 = 172, then 172 + 16 - 8 = 180.
    contentWidth_ += cardMargin - chipGap;
    // The new content may be narrower, so the present offset is clamped again.
    scrollTo(scroll_);
    update();
}

QSize CategoryStrip::sizeHint() const {
    return {contentWidth_, chipHeight + 16};
}

QRect CategoryStrip::chipRect(int index) const {
    // The empty rectangle contains no point, so callers need no check of their own.
    if (index < 0 || index >= widths_.size())
        return {};
    // With widths 60 and 80 and an offset of 20, the second chip starts at 16 - 20 + 60 + 8 = 64.
    int x = cardMargin - scroll_;
    for (int i = 0; i < index; ++i)
        x += widths_[i] + chipGap;
    const QRect logical(x, 8, widths_[index], chipHeight);
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

// Goes through chipRect(), so scrolling and mirroring are accounted for. A point in a gap or
// margin gives -1.
int CategoryStrip::chipAt(QPoint pos) const {
    for (int i = 0; i < widths_.size(); ++i) {
        if (chipRect(i).contains(pos))
            return i;
    }
    return -1;
}

void CategoryStrip::setSelected(int index) {
    if (index == selected_)
        return;
    // Saved before the selection changes, because the running fade writes into fill_. Starting
    // from the current fills lets an interrupted fade go on from what is on screen.
    fadeFrom_ = fill_;
    selected_ = index;
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    fade_->stop();
    fade_->start();
}

void CategoryStrip::scrollTo(int offset) {
    // Content of 500 px in a strip of 360 px can move by 140 px; content that fits gives a limit
    // of 0 and stays put.
    const int limit = std::max(contentWidth_ - width(), 0);
    scroll_ = std::clamp(offset, 0, limit);
    update();
}

void CategoryStrip::resizeEvent(QResizeEvent*) {
    // A wider strip lowers the limit, so an offset that was valid before may have to be pulled
    // back.
    scrollTo(scroll_);
}

void CategoryStrip::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(rowFont(13, 600, this));
    for (int i = 0; i < labels_.size(); ++i) {
        // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the chip.
        const QRectF chip = QRectF(chipRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        const double t = fill_.value(i);
        const double radius = chip.height() / 2;
        // While fading, a chip has both its outline and a translucent fill; at 1 the solid fill
        // replaces the outline.
        if (t < 1) {
            p.setPen(QPen(lerpColor(c.border, c.accent, t), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(chip, radius, radius);
        }
        if (t > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.accent, t));
            p.drawRoundedRect(chip, radius, radius);
        }
        p.setPen(lerpColor(c.textSecondary, Qt::white, t));
        p.drawText(chip, Qt::AlignCenter, labels_[i]);
    }
}

void CategoryStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragged_ = false;
    pressAt_ = event->position().toPoint();
    // The drag is measured from this offset, so moves do not add up and a pointer that returns to
    // its start restores the old position.
    pressScroll_ = scroll_;
}

void CategoryStrip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const int dx = event->position().toPoint().x() - pressAt_.x();
    // Up to 8 px of movement still counts as a tap. Once the limit is passed the gesture stays a
    // drag, even if the pointer comes back.
    if (!dragged_ && std::abs(dx) <= 8)
        return;
    dragged_ = true;
    // Content follows the finger: from an offset of 40, a move of 30 px to the left gives 70.
    // Mirrored content runs the other way, so the sign turns.
    scrollTo(pressScroll_ + (layoutDirection() == Qt::RightToLeft ? dx : -dx));
}

void CategoryStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // A drag that ends over a chip must not select it.
    if (dragged_)
        return;
    const int index = chipAt(event->position().toPoint());
    if (index >= 0)
        emit chipTapped(index);
}

void CategoryStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Sideways movement wins when the event has both directions; otherwise an ordinary vertical
    // wheel scrolls the row.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    // A usual wheel notch reports 120, which moves the row by 30 px; scrollTo() stops it at either
    // end.
    scrollTo(scroll_ - step / 4);
    event->accept();
}

} // namespace markets
