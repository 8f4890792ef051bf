/*
 * Paints one market row and turns pointer input on it into a tap or a long press. setValues
 * compares the incoming values with the held ones, passes the candle to its child view and queues
 * a repaint of the text area; paintEvent then lays the texts out from values_ and the fonts made
 * in the constructor. Positions are worked out left to right and pass through visual() to be
 * mirrored for right-to-left layouts. A press is held in pressed_, pressAt_, the longPress_ timer
 * and an application-wide event filter, which mousePressEvent sets up and endPress takes down
 * together.
 */
#include "screens/markets/quote_row.h"

#include "app/app_theme.h"
#include "widgets/reading_order.h"

#include <QApplication>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace markets {
namespace {

constexpr int sidePadding = 16;
constexpr int candleGap = 10;
constexpr int badgeGap = 12;
constexpr int chipPadX = 5;
constexpr int chipPadY = 2;
constexpr int spreadGap = 6;
// Pointer travel that turns a press into something else than a tap.
constexpr double touchSlop = 18;

// The switch has no default, so a compiler can warn when a new Tone is not handled here; the
// return after it covers a value outside the enumerators.
QColor toneColor(Tone tone, const AppColors& c) {
    switch (tone) {
    case Tone::primary:
        return c.textPrimary;
    case Tone::secondary:
        return c.textSecondary;
    case Tone::positive:
        return c.positive;
    case Tone::negative:
        return c.negative;
    }
    return c.textPrimary;
}

} // namespace

SessionCandleView::SessionCandleView(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(SessionCandle::size.toSize());
    // Presses on the candle go through to the row beneath, so they count towards its tap and long
    // press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SessionCandleView::setCandle(const CandleValues& values) {
    const SessionCandle next(values);
    // The new candle is compared against the held one; when it would paint the same, the held one
    // stays and no repaint is queued.
    if (!next.shouldRepaint(candle_))
        return;
    candle_ = next;
    update();
}

void SessionCandleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    candle_.paint(p, size());
}

// The look is worked out once from the symbol, while the colours are read at each paint, so a
// theme change needs no more than an update().
AssetBadgeView::AssetBadgeView(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , look_(badgeLook(symbol)) {
    setObjectName(QStringLiteral("assetBadge"));
    setFixedSize(int(badgeSize), int(badgeSize));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void AssetBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBadge(p, {0, 0}, look_, AppColors::current());
}

// The candle and badge views are children of the row, which deletes them with itself.
QuoteRow::QuoteRow(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , name_(displayName(symbol))
    , candle_(new SessionCandleView(this))
    , badge_(new AssetBadgeView(symbol, this)) {
    setObjectName(QStringLiteral("quoteRow:") + symbol);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    symbolFont_ = rowFont(14, 700, this);
    nameFont_ = rowFont(10.5, 400, this);
    priceFont_ = rowFont(14.5, 700, this);
    spreadFont_ = rowFont(9.5, 400, this);
    chipFont_ = rowFont(12, 700, this);
    // A row starts as one without a quote or a candle.
    values_.digits = digits(symbol);
    // Without a quote, a candle or a recorded last bid, quoteRowValues gives these same values, so
    // a first setValues of that kind returns early.
    values_.priceText = QStringLiteral("--");
    values_.changeText = QStringLiteral("0.00%");

    longPress_.setSingleShot(true);
    longPress_.setInterval(longPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The press ends before the signal goes out, so the release that follows finds pressed_
        // false and does not add a tap to the long press. The bid sent is the one held when the
        // timer fires, not the one at the press.
        endPress();
        emit longPressed(symbol_, values_.digits, values_.bid);
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void QuoteRow::setValues(const QuoteRowValues& values) {
    if (values == values_)
        return;
    // Compared before values_ is overwritten. The raw bid, ask and percentage are left out because
    // only their texts and tones are painted: a bid that moves below the shown decimals needs no
    // repaint.
    const bool textsChanged =
        values.priceText != values_.priceText || values.priceTone != values_.priceTone ||
        values.spreadText != values_.spreadText || values.changeText != values_.changeText ||
        values.changeTone != values_.changeTone || values.changeOnBorder != values_.changeOnBorder;
    values_ = values;
    candle_->setCandle(values.candle);
    // Only the texts' part: the candle beside them repaints by itself when it changed.
    if (textsChanged)
        update(visual(QRect(textStart(), 0, width() - textStart(), height())));
}

void QuoteRow::setPricesStale(bool stale) {
    if (stale == pricesStale_)
        return;
    pricesStale_ = stale;
    // The same area as for new texts: the candle and the badge do not fade with stale prices.
    update(visual(QRect(textStart(), 0, width() - textStart(), height())));
}

// Logical x of the symbol and name: with a candle 11 wide and a badge 32 wide it is 16 + 11 + 10 +
// 32 + 12 = 81.
int QuoteRow::textStart() const {
    return sidePadding + candle_->width() + candleGap + badge_->width() + badgeGap;
}

// Returns the rectangle unchanged left to right, and mirrored inside the row right to left: in a
// row 390 wide, a candle at x 16 and 11 wide moves to 390 - 16 - 11 = 363.
QRect QuoteRow::visual(const QRect& logical) const {
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

// Mirrored positions depend on the row's width, so this must run again after a resize as well as
// after a direction change.
void QuoteRow::placeChildren() {
    const int candleX = sidePadding;
    candle_->setGeometry(
        visual(QRect(QPoint(candleX, (height() - candle_->height()) / 2), candle_->size())));
    const int badgeX = candleX + candle_->width() + candleGap;
    badge_->setGeometry(
        visual(QRect(QPoint(badgeX, (height() - badge_->height()) / 2), badge_->size())));
}

void QuoteRow::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void QuoteRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        placeChildren();
    QWidget::changeEvent(event);
}

// Draws the end side first, because the width it takes decides how much is left for the symbol and
// name.
void QuoteRow::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Pinned: the rectangles are mirrored here already, the painter must not turn them again.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;

    p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(c.border, 0.5));

    // The end side: the price over the spread and the change chip.
    const QFontMetrics priceMetrics(priceFont_);
    const QFontMetrics spreadMetrics(spreadFont_);
    const QFontMetrics chipMetrics(chipFont_);
    const int right = width() - sidePadding;
    const int chipW = chipMetrics.horizontalAdvance(values_.changeText) + 2 * chipPadX;
    const int chipH = chipMetrics.height() + 2 * chipPadY;
    // Includes the gap to the chip, so an empty spread takes up neither text width nor gap.
    const int spreadW = values_.spreadText.isEmpty()
                            ? 0
                            : spreadMetrics.horizontalAdvance(values_.spreadText) + spreadGap;
    const int priceW = priceMetrics.horizontalAdvance(values_.priceText);
    // The wider of the two lines sets the block: a price of 70 over a spread of 36 and a chip of
    // 54 gives 90.
    const int blockW = std::max(priceW, spreadW + chipW);
    const int blockH = priceMetrics.height() + 3 + chipH;
    const int top = (height() - blockH) / 2;

    p.setFont(priceFont_);
    p.setPen(staleFaded(toneColor(values_.priceTone, c), pricesStale_));
    p.drawText(visual(QRect(right - blockW, top, blockW, priceMetrics.height())),
               int(end | Qt::AlignVCenter) | ui_kit::leftToRightRun, values_.priceText);

    const int lineTop = top + priceMetrics.height() + 3;
    // The chip ends at the right padding and grows leftwards with its text; the spread is then
    // placed from the chip's left edge.
    const QRect chip(right - chipW, lineTop, chipW, chipH);
    const QColor changeTone = toneColor(values_.changeTone, c);
    const QColor changeColor = staleFaded(changeTone, pricesStale_);
    p.setPen(Qt::NoPen);
    // Faded after the tint: the tint sets the alpha outright and would undo a fade made first.
    p.setBrush(staleFaded(values_.changeOnBorder ? c.border : withOpacity(changeTone, 0.12),
                          pricesStale_));
    p.drawRoundedRect(QRectF(visual(chip)), 3, 3);
    p.setFont(chipFont_);
    p.setPen(changeColor);
    p.drawText(visual(chip), Qt::AlignCenter | ui_kit::leftToRightRun, values_.changeText);
    if (!values_.spreadText.isEmpty()) {
        p.setFont(spreadFont_);
        p.setPen(staleFaded(c.textSecondary, pricesStale_));
        // The gap is taken off the width again: with a text 30 wide, spreadW is 36, so a chip
        // starting at 320 puts the spread at 284 to 314, 6 short of the chip.
        const QRect spread(chip.left() - spreadW, lineTop, spreadW - spreadGap, chipH);
        p.drawText(visual(spread), int(end | Qt::AlignVCenter) | ui_kit::leftToRightRun,
                   values_.spreadText);
    }

    // The middle: the symbol over its name, cut short before the end side.
    const int left = textStart();
    // Keeps 8 free before the end block: 374 - 90 - 8 - 81 = 195 in a row 390 wide. In a narrow
    // row the difference can go negative, and the bound makes that an empty width.
    const int middleW = std::max(right - blockW - 8 - left, 0);
    const QFontMetrics symbolMetrics(symbolFont_);
    const QFontMetrics nameMetrics(nameFont_);
    const int textsH = symbolMetrics.height() + 2 + nameMetrics.height();
    const int textTop = (height() - textsH) / 2;
    p.setFont(symbolFont_);
    p.setPen(c.textPrimary);
    p.drawText(visual(QRect(left, textTop, middleW, symbolMetrics.height())),
               int(start | Qt::AlignVCenter),
               symbolMetrics.elidedText(symbol_, Qt::ElideRight, middleW));
    p.setFont(nameFont_);
    p.setPen(c.textSecondary);
    p.drawText(
        visual(QRect(left, textTop + symbolMetrics.height() + 2, middleW, nameMetrics.height())),
        int(start | Qt::AlignVCenter), nameMetrics.elidedText(name_, Qt::ElideRight, middleW));
}

void QuoteRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    // Kept in global coordinates, so the distance measured later is the pointer's own travel even
    // if the row moves under it while a page scrolls.
    pressAt_ = event->globalPosition();
    longPress_.start();
    qApp->installEventFilter(this);
}

// May run twice for one press, as after a normal release that the filter saw first; stopping an
// idle timer and removing an absent filter do nothing.
void QuoteRow::endPress() {
    pressed_ = false;
    longPress_.stop();
    qApp->removeEventFilter(this);
}

// Returns false throughout, so it only observes and the events go on to their receivers.
bool QuoteRow::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Straight-line travel must exceed 18: a move by (10, 14) is about 17.2 and keeps the
        // press, (12, 14) is about 18.4 and ends it.
        if (pressed_ && QLineF(pressAt_, e->globalPosition()).length() > touchSlop)
            endPress();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Seen before the release reaches anyone: a release taken by a pull ends the press too.
        longPress_.stop();
        qApp->removeEventFilter(this);
        // Cleared on a later turn of the event loop, because this filter runs before
        // mouseReleaseEvent, which still needs pressed_ to recognise a tap.
        QTimer::singleShot(0, this, [this] { pressed_ = false; });
    }
    return false;
}

void QuoteRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Read before endPress clears pressed_. A release outside the row is no tap, even when the
    // pointer travelled less than the slop.
    const bool tap = pressed_ && rect().contains(event->position().toPoint());
    endPress();
    if (tap)
        emit tapped(symbol_);
}

} // namespace markets
